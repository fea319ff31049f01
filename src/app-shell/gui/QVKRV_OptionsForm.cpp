/*
 * Builds the options dialog and carries the option values between the application's options and
 * the controls. Page methods create the controls and register bindings, pairs of functions that
 * write a value to a control and read it back; the option list adds more bindings by control name.
 * On showing, the options go into a values structure and the bindings' write halves fill the form;
 * on OK or Apply the read halves fill a fresh structure, which the applier checks and stores. The
 * pages must exist before the navigation bar, which finds them by name, and must belong to the
 * dialog before the listed controls are looked up.
 */
#include "QVKRV_OptionsForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "QVFileDialogs.h"
#include "QVGradientFill.h"
#include "QVImageList.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKestrovaGeneral.h"
#include "QVNavigationBar.h"
#include "QVSaveFormPos.h"
#include "QVWinStd.h"

namespace qv {

namespace {

// The navigation bar: section, then (caption, key, image index, page name) per item.
struct TNavItem {
    const char16_t* m_wsCaption;
    // The name ShowPage and the page map know the page by; it has to be unique over the sections.
    const char16_t* m_wsKey;
    // Position in the image list that BuildNavigation fills, 0 to 11.
    int m_iImage;
    // Must equal the object name the page method gives to BuildPage; otherwise the lookup yields
    // null and a click on the item shows nothing.
    const char* m_sPage;
};
// One titled group of the bar. Its place in the list counts: the bar numbers its sections from 1
// in this order.
struct TNavSection {
    const char16_t* m_wsTitle;
    std::vector<TNavItem> m_oItems;
};
const std::vector<TNavSection>& NavSections() {
    // Built on the first call and shared afterwards. Debug has to stay the sixth and last section:
    // PrepareShow deletes the section at index 5, and because nothing follows it the numbers
    // ShowPage counts out of this table still fit the bar.
    static const std::vector<TNavSection> c_oSections = {
        {u"General",
         {{u"User Interface", u"USER_INTERFACE", 3, "tabUserInterface"},
          {u"Messages", u"MESSAGES", 8, "tabMessages"},
          {u"Database Explorer", u"DATABASE_EXPLORER", 1, "tabDatabaseExplorer"},
          {u"Reports", u"REPORTS", 6, "tabReports"},
          {u"File Management", u"FILE_MANAGEMENT", 9, "tabFileManagement"}}},
        {u"Comparison",
         {{u"Filters", u"FILTERS", 7, "tabFilters"}, {u"Text Comparison", u"TEXT_COMPARISON", 10, "tabTextComparison"}}},
        {u"Synchronization", {{u"Synchronization", u"SYNCHRONIZATION", 0, "tabSynchronization"}}},
        {u"Third Party Integration", {{u"Third Party Integration", u"INTEGRATION", 11, "tabThirdPartyIntegration"}}},
        {u"Installation", {{u"Updates", u"UPDATES", 5, "tabWebUpdate"}}},
        {u"Debug", {{u"Settings", u"DEBUG_SETTINGS", 2, "tabDebugSettings"}}},
    };
    return c_oSections;
}

// Our own navigation icons: a tile with a simple picture per page.
QPixmap NavIcon(int p_iIndex) {
    static const QColor c_aTiles[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0x75, 0x75, 0x75),
                                      QColor(0x6a, 0x1b, 0x9a), QColor(0x45, 0x5a, 0x64), QColor(0x00, 0x83, 0x8f),
                                      QColor(0xc6, 0x28, 0x28), QColor(0xef, 0x6c, 0x00), QColor(0xf9, 0xa8, 0x25),
                                      QColor(0x5d, 0x40, 0x37), QColor(0x28, 0x35, 0x93), QColor(0x00, 0x69, 0x5c)};
    QPixmap oPixmap(32, 32);
    oPixmap.fill(Qt::transparent);
    QPainter p(&oPixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The remainder keeps a larger index within the twelve colours, while the picture is chosen by
    // the full index. Index 13 would thus give the second tile with the default circle.
    const QColor kTile = c_aTiles[p_iIndex % 12];
    QLinearGradient oGradient(0, 0, 0, 32);
    oGradient.setColorAt(0, kTile.lighter(140));
    oGradient.setColorAt(1, kTile);
    p.setBrush(oGradient);
    p.setPen(kTile.darker(130));
    // The half-pixel offset puts the middle of the one-pixel outline on pixel centres, so it stays
    // sharp with antialiasing on.
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 6, 6);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (p_iIndex) {
        case 0:  // synchronization: two arrows
            p.drawLine(8, 12, 22, 12);
            p.drawLine(18, 8, 22, 12);
            p.drawLine(18, 16, 22, 12);
            p.drawLine(10, 20, 24, 20);
            p.drawLine(14, 16, 10, 20);
            p.drawLine(14, 24, 10, 20);
            break;
        case 1:  // database: a cylinder
            p.drawEllipse(QRectF(9, 7, 14, 6));
            p.drawLine(9, 10, 9, 22);
            p.drawLine(23, 10, 23, 22);
            // Angles are in sixteenths of a degree and run counter-clockwise from three o'clock:
            // starting at 180 degrees and spanning 180 draws the lower half, the cylinder's bottom
            // edge.
            p.drawArc(QRectF(9, 19, 14, 6), 180 * 16, 180 * 16);
            break;
        case 2:  // debug: a bug
            p.drawEllipse(QRectF(11, 10, 10, 13));
            p.drawLine(8, 13, 11, 14);
            p.drawLine(24, 13, 21, 14);
            p.drawLine(8, 20, 11, 19);
            p.drawLine(24, 20, 21, 19);
            break;
        case 3:  // user interface: a window
            p.drawRect(QRectF(8, 9, 16, 14));
            p.drawLine(8, 13, 24, 13);
            break;
        case 5:  // updates: a downward arrow onto a tray
            p.drawLine(16, 7, 16, 19);
            p.drawLine(11, 14, 16, 19);
            p.drawLine(21, 14, 16, 19);
            p.drawLine(9, 24, 23, 24);
            break;
        case 6:  // reports: a page with lines
            p.drawRect(QRectF(10, 7, 12, 18));
            p.drawLine(13, 12, 19, 12);
            p.drawLine(13, 16, 19, 16);
            p.drawLine(13, 20, 17, 20);
            break;
        case 7:  // filters: a funnel
            p.drawPolygon(QPolygonF({QPointF(8, 9), QPointF(24, 9), QPointF(18, 17), QPointF(18, 24), QPointF(14, 22), QPointF(14, 17)}));
            break;
        case 8:  // messages: a speech bubble
            p.drawRoundedRect(QRectF(7, 8, 18, 12), 3, 3);
            p.drawLine(12, 20, 10, 25);
            p.drawLine(10, 25, 16, 20);
            break;
        case 9:  // file management: a folder
            p.drawPolyline(QPolygonF({QPointF(7, 23), QPointF(7, 10), QPointF(13, 10), QPointF(15, 12), QPointF(25, 12), QPointF(25, 23), QPointF(7, 23)}));
            break;
        case 10:  // text comparison: two columns of lines
            // Four lines per column, at y = 10, 14, 18 and 22.
            for (int y = 10; y <= 22; y += 4) {
                p.drawLine(8, y, 14, y);
                p.drawLine(18, y, 24, y);
            }
            break;
        case 11:  // integration: a plug
            p.drawRect(QRectF(11, 12, 10, 7));
            p.drawLine(13, 8, 13, 12);
            p.drawLine(19, 8, 19, 12);
            p.drawLine(16, 19, 16, 25);
            break;
        // Index 4 ends here; no navigation item uses it, but the image list still needs an entry
        // so that the later pictures keep their positions.
        default: p.drawEllipse(QRectF(10, 10, 12, 12)); break;
    }
    return oPixmap;
}

// The range is also a limit on loaded values: the spin box pulls a value outside it to the nearest
// end, and reading the form then returns that end. With a minimum of 80, a stored 50 shows and
// comes back as 80.
QSpinBox* NamedSpin(const char* p_sName, int p_iMin, int p_iMax, int p_iStep, int p_iHelpContext) {
    auto* pSpin = new QSpinBox;
    pSpin->setObjectName(p_sName);
    pSpin->setRange(p_iMin, p_iMax);
    pSpin->setSingleStep(p_iStep);
    pSpin->setMinimumWidth(90);
    SetHelpContext(pSpin, p_iHelpContext);
    return pSpin;
}

QPushButton* BrowseButton(const char* p_sName, int p_iHelpContext) {
    auto* pButton = new QPushButton(QStringLiteral("..."));
    pButton->setObjectName(p_sName);
    pButton->setFixedWidth(32);
    SetHelpContext(pButton, p_iHelpContext);
    return pButton;
}

// The widgets get their parent when the row is added to a page's layout. They become children of
// the same group box as the widgets added directly, so radio buttons inside a row still exclude
// those outside it. The indent sets an edit under the caption of the button it belongs to.
QHBoxLayout* Row(std::initializer_list<QWidget*> p_oWidgets, int p_iIndent = 0) {
    auto* pRow = new QHBoxLayout;
    if (p_iIndent) pRow->addSpacing(p_iIndent);
    for (QWidget* w : p_oWidgets) pRow->addWidget(w);
    return pRow;
}

// A page's content: its group boxes one under the other.
QWidget* Column(std::initializer_list<QWidget*> p_oGroups) {
    auto* pContent = new QWidget;
    auto* pLayout = new QVBoxLayout(pContent);
    pLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : p_oGroups) pLayout->addWidget(w);
    return pContent;
}

using V = TOptionsFormValues;

// Enables or disables a control that hangs on another one's tick. Its value is left alone, so a
// disabled control is still read back with what it held.
void SetDependent(QWidget* p_pWidget, bool p_bEnabled) {
    p_pWidget->setEnabled(p_bEnabled);
    // An edit shows the window colour while it can be edited and the button face otherwise.
    if (auto* pEdit = qobject_cast<QLineEdit*>(p_pWidget)) {
        QPalette oPalette = pEdit->palette();
        // Taken from the style's standard palette, since the edit's own base colour may already be
        // the grey of an earlier call and could not serve to restore the window colour.
        oPalette.setColor(QPalette::Base, p_bEnabled ? pEdit->style()->standardPalette().color(QPalette::Base)
                                                     : pEdit->style()->standardPalette().color(QPalette::Button));
        pEdit->setPalette(oPalette);
    }
}

}  // namespace

// The order of the steps matters: pages, then navigation, then the content layout that makes the
// pages part of the dialog, then the listed bindings, and last the first page on show. The option
// values are not loaded here but each time the dialog is shown.
TfrmOptions::TfrmOptions(QWidget* p_pParent) : TQVDialog(p_pParent, "frmOptions", QStringLiteral("Options")), m_oImages(std::make_unique<TQVImageList>()) {
    // Its own taskbar button: a top-level window rather than a tool window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_pPages = new QStackedWidget;
    m_pPages->setObjectName(QStringLiteral("pgcOptionDetail"));
    // The page methods also create the controls behind the member pointers, which the dependent
    // rules and the bindings use without a null check, so a page left out here would leave null
    // pointers behind. The order in the stack has no effect on navigation, which goes by name.
    for (QWidget* pPage : {SynchronizationPage(), DatabaseExplorerPage(), IntegrationPage(), UserInterfacePage(),
                           FiltersPage(), WebUpdatePage(), ReportsPage(), DebugPage(), FileManagementPage(),
                           MessagesPage(), TextComparisonPage()})
        m_pPages->addWidget(pPage);
    // Needs the pages in the stack already, as it looks them up among the stack's children.
    BuildNavigation();

    auto* pOK = new QPushButton(QStringLiteral("&OK"));
    pOK->setObjectName(QStringLiteral("btnOK"));
    pOK->setDefault(true);
    SetHelpContext(pOK, 1072);
    auto* pCancel = new QPushButton(QStringLiteral("&Cancel"));
    pCancel->setObjectName(QStringLiteral("btnCancel"));
    SetHelpContext(pCancel, 1073);
    auto* pApply = new QPushButton(QStringLiteral("Apply"));
    pApply->setObjectName(QStringLiteral("btnApply"));
    SetHelpContext(pApply, 1072);
    connect(pOK, &QPushButton::clicked, this, &TfrmOptions::OnOK);
    // Leaves without reading the form, so edits since the last Apply are dropped; what Apply has
    // already stored stays.
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The result is ignored: the dialog stays open whether the values were taken or refused.
    connect(pApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(pOK);
    pButtons->addWidget(pCancel);
    pButtons->addWidget(pApply);

    auto* pBody = new QHBoxLayout;
    pBody->addWidget(m_pNavigation);
    pBody->addWidget(m_pPages, 1);
    fraFeedbackBar1 = SetContent(pBody, pButtons, FixedFeedbackFormData(u"Options Form"));
    // The pages are the dialog's own now, so their controls are found by name.
    BindListedOptions();

    m_pLookAndFeel->clear();
    // The captions depend on the colour depth. LoadOptionsToForm passes the same depth when it
    // loads the values, so the stored style can be found among these entries.
    for (const WideString& ws : LookAndFeelCaptions(GetColorsSupported())) m_pLookAndFeel->addItem(QS(ws));
    ShowPage(QStringLiteral("USER_INTERFACE"));
    resize(700, 520);
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\OptionsForm");
}

// Defined here because the image list's full type is known in this file, which the owning pointer
// needs to delete it.
TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::BuildNavigation() {
    // Pushed in index order, so an item's image number is its position in the list.
    for (int i = 0; i < 12; ++i) m_oImages->Images.push_back(NavIcon(i));
    m_pNavigation = new TQVNavigationBar;
    m_pNavigation->setObjectName(QStringLiteral("qvnavOptions"));
    SetHelpContext(m_pNavigation, 1074);
    // The bar gets a plain pointer; the dialog keeps ownership of the images.
    m_pNavigation->SetImageList(m_oImages.get());
    m_pNavigation->SetIconSpacing(60);
    m_pNavigation->setFixedWidth(150);
    for (const TNavSection& oSection : NavSections()) {
        auto oNew = std::make_unique<TQVNavigationBarSection>(m_pNavigation);
        oNew->SetTitle(oSection.m_wsTitle);
        oNew->SetColor(clBtnShadow);
        for (const TNavItem& oItem : oSection.m_oItems) {
            oNew->AddIcon(std::make_unique<TQVNavigationBarItem>(oItem.m_iImage, oItem.m_wsCaption, oItem.m_wsKey));
            // A page name that matches no page stores null here. ShowPage and the section handler
            // below both test for that and then leave the page on show.
            m_oPageOfKey[QS(oItem.m_wsKey)] = m_pPages->findChild<QWidget*>(QString::fromLatin1(oItem.m_sPage));
        }
        // The section is handed over once its items are in it; the local pointer is empty after
        // the move.
        m_pNavigation->Sections().Add(std::move(oNew));
    }
    connect(m_pNavigation, &TQVNavigationBar::IconClick, this, &TfrmOptions::ShowPage);
    // A section opened by its title shows one of its own pages, its first, unless the page
    // on show is one of them: the page of another section must not stand beside it.
    connect(m_pNavigation, &TQVNavigationBar::SectionClick, this, [this](int p_iSection) {
        // The signal counts sections from 1 and the list from 0: a click on section 2 fetches
        // index 1, Comparison. The section is taken from the bar itself and not from the table, so
        // this also fits after a section has been deleted.
        const TQVNavigationBarSection* pSection = m_pNavigation->Sections().GetSection(p_iSection - 1);
        if (pSection == nullptr || pSection->Count() == 0) return;
        for (int i = 0; i < pSection->Count(); ++i) {
            const auto it = m_oPageOfKey.find(QS(pSection->GetIcon(i).Key()));
            // The page on show already belongs to the opened section. For example, with Reports on
            // show, reopening General keeps Reports and does not jump back to User Interface.
            if (it != m_oPageOfKey.end() && it->second == m_pPages->currentWidget()) return;
        }
        const auto itFirst = m_oPageOfKey.find(QS(pSection->GetIcon(0).Key()));
        if (itFirst != m_oPageOfKey.end() && itFirst->second) m_pPages->setCurrentWidget(itFirst->second);
    });
}

// Shows the page of a key and opens its section in the bar. An unknown key changes nothing, and
// neither does DEBUG_SETTINGS once PrepareShow has taken it out of the map.
void TfrmOptions::ShowPage(const QString& p_sKey) {
    auto it = m_oPageOfKey.find(p_sKey);
    if (it == m_oPageOfKey.end() || !it->second) return;
    m_pPages->setCurrentWidget(it->second);
    // The navigation bar opens the section that holds the page's item.
    int iSection = 0;
    for (const TNavSection& oSection : NavSections()) {
        // Counted up before the items are compared, since the bar numbers sections from 1:
        // TEXT_COMPARISON is found in the second section, so section 2 is opened.
        ++iSection;
        for (const TNavItem& oItem : oSection.m_oItems)
            if (QS(oItem.m_wsKey) == p_sKey) {
                m_pNavigation->SetDisplayedSection(iSection);
                return;
            }
    }
}

QWidget* TfrmOptions::CurrentPage() const { return m_pPages->currentWidget(); }

// Comes from the fixed table and not from the map, so the list includes DEBUG_SETTINGS even when
// that section has been removed from the bar.
QStringList TfrmOptions::PageKeys() const {
    QStringList oKeys;
    for (const TNavSection& oSection : NavSections())
        for (const TNavItem& oItem : oSection.m_oItems) oKeys << QS(oItem.m_wsKey);
    return oKeys;
}

// Wraps a page's content under a coloured title bar. The name becomes the page's object name, by
// which the navigation finds it, and the title bar gets the same name with Title appended, such as
// tabFiltersTitle. The content becomes a child of the page through the layout.
QWidget* TfrmOptions::BuildPage(const char* p_sName, const QString& p_sTitle, QWidget* p_pContent) {
    auto* pPage = new QWidget;
    pPage->setObjectName(p_sName);
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pTitle = new TQVGradientFill;
    pTitle->setObjectName(QStringLiteral("%1Title").arg(p_sName));
    pTitle->SetFill(qvgftLeftToRight);
    pTitle->SetColour1(0x00804020);  // dark blue fading to the dialog's face
    pTitle->SetColour2(clBtnFace);
    pTitle->SetShowText(true);
    pTitle->SetCaption(p_sTitle);
    pTitle->SetAlignment(taLeftJustify);
    QPalette oTitlePalette = pTitle->palette();
    oTitlePalette.setColor(QPalette::WindowText, Qt::white);
    pTitle->setPalette(oTitlePalette);
    pTitle->setFixedHeight(26);
    QFont oFont = pTitle->font();
    oFont.setBold(true);
    pTitle->setFont(oFont);
    pLayout->addWidget(pTitle);
    auto* pInner = new QVBoxLayout;
    pInner->setContentsMargins(8, 4, 4, 4);
    pInner->addWidget(p_pContent);
    // Takes up the spare height, so the group boxes stay at the top at their natural size.
    pInner->addStretch();
    pLayout->addLayout(pInner, 1);
    return pPage;
}

// Makes a click on a check box or radio button re-run the dependent rules; a control that is no
// button is passed over. The clicked signal comes from the user's click and not from setChecked,
// which is why WriteForm runs the rules itself. In a radio group, the buttons that switch a field
// off need connecting as well as the one that switches it on.
void TfrmOptions::Connect(QWidget* p_pControl) {
    if (auto* pButton = qobject_cast<QAbstractButton*>(p_pControl))
        connect(pButton, &QAbstractButton::clicked, this, &TfrmOptions::ApplyDependentRules);
}

// Binds the destination buttons and the hidden multiple-files box itself. The other controls here
// get their values if the option list names them, so their object names must match that list; the
// same goes for controls on the other pages that no page method binds.
QWidget* TfrmOptions::SynchronizationPage() {
    QVBoxLayout* pOut = nullptr;
    QGroupBox* pOutput = VGroup(QStringLiteral("Change Script Output Options"), pOut);
    m_pNoScript = NamedRadio("radChangeScriptNoScriptFile", QStringLiteral("Don't produce change scripts"), 1020);
    m_pInputFolder = NamedRadio("radChangeScriptScriptToInputFolder", QStringLiteral("Script to target script file folder"), 1021);
    m_pInputFolder->setToolTip(QStringLiteral("Scripts will be written out directly to the folder that contains the target script file"));
    m_pSubfolder = NamedRadio("radChangeScriptScriptToSubfolder", QStringLiteral("Script to subfolder within target file folder:"), 1022);
    m_pSubfolder->setToolTip(QStringLiteral("Script file will be written out to a specific subfolder contained in the target script folder"));
    m_pSubFolderEdit = NamedEdit("edtSubFolder", 1023);
    m_pSpecificFolder = NamedRadio("radChangeScriptScriptToFolder", QStringLiteral("Script to specific folder:"), 1024);
    m_pSpecificFolderEdit = NamedEdit("edtSpecificFolder", 1025);
    m_pUseLineLengthLimit = NamedCheck("chkUseLineLengthLimit", QStringLiteral("Limit length of script line:"), 1070);
    m_pLineLengthLimit = NamedSpin("rzspnLineLengthLimit", 80, 100000, 10, 1070);
    m_pScriptMultipleFiles = NamedCheck("chkScriptMultipleFiles",
                                        QStringLiteral("Produce a script file per object (QVKV_OUT_1.SQL, QVKV_OUT_2.SQL etc.)"));
    // Hidden but still bound below, so the stored setting passes through loading and saving
    // unchanged.
    m_pScriptMultipleFiles->setVisible(false);
    pOut->addWidget(m_pNoScript);
    pOut->addWidget(m_pInputFolder);
    pOut->addWidget(m_pSubfolder);
    pOut->addLayout(Row({m_pSubFolderEdit}, 20));
    pOut->addWidget(m_pSpecificFolder);
    pOut->addLayout(Row({m_pSpecificFolderEdit}, 20));
    auto* pLimit = Row({m_pUseLineLengthLimit, m_pLineLengthLimit, new QLabel(QStringLiteral("characters"))});
    pLimit->addStretch();
    pOut->addLayout(pLimit);
    pOut->addWidget(m_pScriptMultipleFiles);

    QVBoxLayout* pOther = nullptr;
    QGroupBox* pOtherGroup = VGroup(QStringLiteral("Other Options"), pOther);
    m_pUpdateDatabase = NamedCheck("chkUpdateDatabase", QStringLiteral("Update database directly if specified"), 1026);
    m_pUpdateDatabase->setToolTip(QStringLiteral(
        "If you specify a target database as opposed to a target script the "
        "transformations will be applied directly to the database"));
    m_pCommandTimeout = NamedSpin("rzspnADOCommandTimeout", 0, 100000, 1, 1071);
    // Stays empty until WriteForm or a change of the value sets its text.
    m_pTimeoutCaption = new QLabel;
    m_pTimeoutCaption->setObjectName(QStringLiteral("lblADOCommandTimeoutUnit"));
    pOther->addWidget(m_pUpdateDatabase);
    auto* pTimeout = Row({LabelFor(QStringLiteral("Command time-out:"), m_pCommandTimeout), m_pCommandTimeout, m_pTimeoutCaption});
    pTimeout->addStretch();
    pOther->addLayout(pTimeout);

    for (QWidget* w : {static_cast<QWidget*>(m_pNoScript), static_cast<QWidget*>(m_pInputFolder),
                       static_cast<QWidget*>(m_pSubfolder), static_cast<QWidget*>(m_pSpecificFolder),
                       static_cast<QWidget*>(m_pUseLineLengthLimit)})
        Connect(w);
    connect(m_pCommandTimeout, &QSpinBox::valueChanged, this, &TfrmOptions::UpdateTimeoutCaption);
    connect(m_pLineLengthLimit, &QSpinBox::valueChanged, this, &TfrmOptions::UpdateTimeoutCaption);
    Bind(
        [this](const V& v) {
            QRadioButton* apDestinations[] = {m_pNoScript, m_pInputFolder, m_pSubfolder, m_pSpecificFolder};
            // The enumeration value is the array index, so the buttons must stand in the
            // enumeration's order. A value beyond csdSpecificFolder selects the button for no
            // change script and does not read past the array.
            apDestinations[v.m_kDestination <= csdSpecificFolder ? v.m_kDestination : csdNoScript]->setChecked(true);
        },
        [this](V& v) {
            // Tested in turn, with the specific folder as the remainder: it is the answer whenever
            // none of the first three buttons is checked.
            v.m_kDestination = m_pNoScript->isChecked()      ? csdNoScript
                               : m_pInputFolder->isChecked() ? csdInputFolder
                               : m_pSubfolder->isChecked()   ? csdSubfolder
                                                             : csdSpecificFolder;
        });
    Bind(m_pScriptMultipleFiles, &V::m_bScriptMultipleFiles);
    return BuildPage("tabSynchronization", QStringLiteral("DATABASE SYNCHRONIZATION"), Column({pOutput, pOtherGroup}));
}

QWidget* TfrmOptions::DatabaseExplorerPage() {
    QVBoxLayout* pLayout = nullptr;
    QGroupBox* pGroup = VGroup(QStringLiteral("Filter Options"), pLayout);
    m_pIncludeSystemDatabases = NamedCheck(
        "chkIncludeSystemDatabases", QStringLiteral("Include \"system\" databases (for example, master, pubs, Northwind)"), 1027);
    pLayout->addWidget(m_pIncludeSystemDatabases);
    return BuildPage("tabDatabaseExplorer", QStringLiteral("DATABASE EXPLORER"), pGroup);
}

QWidget* TfrmOptions::IntegrationPage() {
    QVBoxLayout* pCompare = nullptr;
    QGroupBox* pCompareGroup = VGroup(QStringLiteral("External Comparison Utility"), pCompare);
    m_pUseCompareUtil = NamedCheck("chkUseExternalComparisonUtility", QStringLiteral("Use external comparison utility:"), 1028);
    m_pCompareUtil = NamedEdit("edtExternalComparisonUtility", 1029);
    m_pBrowseCompareUtil = BrowseButton("btnBrowseForCompareUtil", 1075);
    m_pCompareCommandLine = NamedEdit("edtCommandLineFormat", 1030);
    // A starting text; a binding to this edit replaces it when the form is loaded.
    m_pCompareCommandLine->setText(QStringLiteral("*DELETE_TEMP_FILES* [file1] [file2] [caption1] [caption2]"));
    pCompare->addWidget(m_pUseCompareUtil);
    pCompare->addLayout(Row({m_pCompareUtil, m_pBrowseCompareUtil}, 20));
    pCompare->addLayout(Row({LabelFor(QStringLiteral("Command line format:"), m_pCompareCommandLine), m_pCompareCommandLine}, 20));

    QVBoxLayout* pEditor = nullptr;
    QGroupBox* pEditorGroup = VGroup(QStringLiteral("External SQL Editor"), pEditor);
    m_pUseEditor = NamedCheck("chkUseExternalEditor", QStringLiteral("Use external editor:"), 1105);
    m_pEditor = NamedEdit("edtExternalEditor", 1106);
    m_pBrowseEditor = BrowseButton("btnBrowseForEditor", 1108);
    m_pEditorCommandLine = NamedEdit("edtEditorCommandLine", 1107);
    m_pEditorCommandLine->setText(QStringLiteral("[file] [caption] [line]"));
    pEditor->addWidget(m_pUseEditor);
    pEditor->addLayout(Row({m_pEditor, m_pBrowseEditor}, 20));
    pEditor->addLayout(Row({LabelFor(QStringLiteral("Command line format:"), m_pEditorCommandLine), m_pEditorCommandLine}, 20));

    // Ticking either box enables its own path, command line and browse button; the two utilities
    // do not affect each other.
    Connect(m_pUseCompareUtil);
    Connect(m_pUseEditor);
    connect(m_pBrowseCompareUtil, &QPushButton::clicked, this, [this] { BrowseFile(m_pCompareUtil); });
    connect(m_pBrowseEditor, &QPushButton::clicked, this, [this] { BrowseFile(m_pEditor); });
    return BuildPage("tabThirdPartyIntegration", QStringLiteral("THIRD PARTY INTEGRATION"),
                     Column({pCompareGroup, pEditorGroup}));
}

QWidget* TfrmOptions::UserInterfacePage() {
    QVBoxLayout* pIcons = nullptr;
    QGroupBox* pIconGroup = VGroup(QStringLiteral("Icon Set for Comparison Results Treeview"), pIcons);
    m_pMissingExtraIcons = NamedRadio("radMissingExtraIcons", QStringLiteral("&Missing / extra icons"), 1033);
    m_pSourceTargetIcons = NamedRadio("radSourceTargetIcons", QStringLiteral("&Source / target icons"), 1034);
    m_pSourceTargetIconsDim = NamedRadio("radSourceTargetIconsDim", QStringLiteral("Source / target icons (&Dim)"), 1034);
    pIcons->addWidget(m_pMissingExtraIcons);
    pIcons->addWidget(m_pSourceTargetIcons);
    pIcons->addWidget(m_pSourceTargetIconsDim);

    QVBoxLayout* pMisc = nullptr;
    QGroupBox* pMiscGroup = VGroup(QStringLiteral("User Interface Misc."), pMisc);
    m_pAutoCompletion = NamedCheck("chkUIMiscAutoCompletion", QStringLiteral("&Auto-completion for database / script references"), 1076);
    m_pShowOwner = NamedCheck("chkShowOwner", QStringLiteral("Show object &owner in treeview"), 1077);
    // Left empty here; the constructor adds the entries once the pages are built.
    m_pLookAndFeel = new QComboBox;
    m_pLookAndFeel->setObjectName(QStringLiteral("cboLookAndFeel"));
    auto* pReset = new QPushButton(QStringLiteral("&Reset Form Startup Positions"));
    pReset->setObjectName(QStringLiteral("btnResetFormPositions"));
    SetHelpContext(pReset, 1078);
    connect(pReset, &QPushButton::clicked, this, &TfrmOptions::OnResetFormPositions);
    pMisc->addWidget(m_pAutoCompletion);
    pMisc->addWidget(m_pShowOwner);
    auto* pStyle = Row({LabelFor(QStringLiteral("User interface style:"), m_pLookAndFeel), m_pLookAndFeel});
    pStyle->addStretch();
    pMisc->addLayout(pStyle);
    auto* pResetRow = Row({pReset});
    pResetRow->addStretch();
    pMisc->addLayout(pResetRow);

    // A stored icon set that is neither missing/extra nor the dim variant shows as plain
    // source/target, and is then saved as that. Reading tests the first two buttons and takes dim
    // for the rest.
    Bind(
        [this](const V& v) {
            (v.m_kIconSet == sisMissingAndExtra      ? m_pMissingExtraIcons
             : v.m_kIconSet == sisSourceAndTargetDim ? m_pSourceTargetIconsDim
                                                     : m_pSourceTargetIcons)
                ->setChecked(true);
        },
        [this](V& v) {
            v.m_kIconSet = m_pMissingExtraIcons->isChecked()   ? sisMissingAndExtra
                           : m_pSourceTargetIcons->isChecked() ? sisSourceAndTarget
                                                               : sisSourceAndTargetDim;
        });
    Bind(m_pShowOwner, &V::m_bShowOwner);
    // The match is by the exact caption. If the stored style is not among the entries, findText
    // gives -1, the box shows no choice and the value read back is an empty string.
    Bind([this](const V& v) { m_pLookAndFeel->setCurrentIndex(m_pLookAndFeel->findText(QS(v.m_wsLookAndFeel))); },
         [this](V& v) { v.m_wsLookAndFeel = WS(m_pLookAndFeel->currentText()); });
    return BuildPage("tabUserInterface", QStringLiteral("USER INTERFACE"), Column({pIconGroup, pMiscGroup}));
}

// This page registers no bindings of its own; it connects the two boxes that rule over another
// one, check constraint parsing and file group comparison.
QWidget* TfrmOptions::FiltersPage() {
    QVBoxLayout* pParse = nullptr;
    QGroupBox* pParseGroup = VGroup(QStringLiteral("Parsing/Comparison Filters"), pParse);
    m_pFilterSystemTables = NamedCheck("chkMiscFilterSystemTables", QStringLiteral("&Filter out \"system\" tables when parsing scripts"), 1035);
    m_pParseCheckConstraints = NamedCheck("chkMiscParseCheckConstraints",
                                          QStringLiteral("&Parse check constraints to determine whether they're equivalent"), 1052);
    m_pTreatCCAsEqual = NamedCheck("chkMiscTreatCCAsEqual", QStringLiteral("&Treat check constraints that differ by parentheses as equal"), 1053);
    m_pIgnoreDupExtProps = NamedCheck("chkIgnoreDupExtProps", QStringLiteral("&Ignore duplicate extended property definitions"), 1052);
    m_pParseComputedCols = NamedCheck("chkParseComputedCols",
                                      QStringLiteral("Parse computed column definitions to determine whether they're equivalent"), 1052);
    m_pIgnoreSimpleConstraintDiffs = NamedCheck("chkIgnoreSimpleConstraintDiffs", QStringLiteral("Ignore simple constraint differences"), 1052);
    m_pUnnamedDefaults = NamedCheck("chkUseUnnamedDefaultMatchingLogic",
                                    QStringLiteral("Treat unnamed default constraints and DF__*_*__(8 hex digits) names as equal"), 1052);
    pParse->addWidget(m_pFilterSystemTables);
    pParse->addWidget(NoteLabel(QStringLiteral("For example, \"dtproperties\" (created by the ERD designer)")));
    pParse->addWidget(m_pParseCheckConstraints);
    pParse->addWidget(NoteLabel(QStringLiteral(
        "Sometimes the check constraint definition is modified slightly by SQL Server.  This option "
        "will help to determine equivalence by ignoring slight differences.")));
    pParse->addWidget(NoteLabel(QStringLiteral("This option can be turned off to avoid parsing errors with complex check constraints.")));
    pParse->addWidget(m_pTreatCCAsEqual);
    pParse->addWidget(NoteLabel(QStringLiteral(
        "This extends the above option by parsing out parentheses and then comparing check constraints and treating them as equal "
        "when in reality they are equivalent (that is, they perform the same function but have a different definition).")));
    pParse->addWidget(m_pIgnoreDupExtProps);
    pParse->addWidget(NoteLabel(QStringLiteral(
        "SQL Server 2005 may generate duplicate sp_addextendedproperty entries in the SQL scripts.  "
        "A good example of this is the AdventureWorks sample database.")));
    pParse->addWidget(m_pParseComputedCols);
    pParse->addWidget(m_pIgnoreSimpleConstraintDiffs);
    pParse->addWidget(m_pUnnamedDefaults);

    QVBoxLayout* pGroups = nullptr;
    QGroupBox* pFileGroups = VGroup(QStringLiteral("File Groups"), pGroups);
    m_pFileGroupsInComparison = NamedCheck("chkIncludeFileGroupsInComparison", QStringLiteral("Include file &groups in comparison"), 1080);
    m_pFileGroupsInTransform = NamedCheck("chkIncludeFileGroupsInTransform", QStringLiteral("Include file groups in t&ransformation"), 1081);
    pGroups->addWidget(m_pFileGroupsInComparison);
    pGroups->addWidget(NoteLabel(QStringLiteral("Doesn't ignore file group differences between source and target.")));
    pGroups->addWidget(m_pFileGroupsInTransform);
    pGroups->addWidget(NoteLabel(QStringLiteral("File groups are included in SQL that is generated to transform target DB.")));

    Connect(m_pParseCheckConstraints);
    Connect(m_pFileGroupsInComparison);
    return BuildPage("tabFilters", QStringLiteral("FILTERS"), Column({pParseGroup, pFileGroups}));
}

QWidget* TfrmOptions::WebUpdatePage() {
    QVBoxLayout* pAccess = nullptr;
    QGroupBox* pAccessGroup = VGroup(QStringLiteral("Internet Access Settings"), pAccess);
    m_pDialup = NamedCheck("chkWebUpdateDialup", QStringLiteral("Dial-Up Internet Access"), 1046);
    pAccess->addWidget(m_pDialup);

    QVBoxLayout* pSchedule = nullptr;
    QGroupBox* pScheduleGroup = VGroup(QStringLiteral("Schedule"), pSchedule);
    m_pNoUpdateChecks = NamedRadio("radWebUpdateNoUpdateChecks", QStringLiteral("No update checks (user performs check manually)"), 1047);
    m_pRegularChecks = NamedRadio("radWebUpdateRegularChecks", QStringLiteral("Regular update checks      Days between update checks:"), 1048);
    m_pScheduledDays = NamedSpin("spnWebUpdateScheduledDays", 0, 100000, 1, 1049);
    m_pCheckEveryTime = NamedRadio("radWebUpdateCheckEveryTime", QStringLiteral("Check for updates every time the application is used"), 1050);
    pSchedule->addWidget(m_pNoUpdateChecks);
    // The button sits in a row beside its spin box, yet it still belongs to the same group box as
    // the other two and excludes them.
    auto* pDays = Row({m_pRegularChecks, m_pScheduledDays, new QLabel(QStringLiteral("days"))});
    pDays->addStretch();
    pSchedule->addLayout(pDays);
    pSchedule->addWidget(m_pCheckEveryTime);

    auto* pSites = new QGroupBox(QStringLiteral("Web Sites"));
    auto* pGrid = new QGridLayout(pSites);
    m_pUpdateSiteURL = NamedEdit("edtWebUpdateSiteURL", 1051);
    m_pFeedbackURL = NamedEdit("edtFeedbackURL", 1051);
    pGrid->addWidget(LabelFor(QStringLiteral("Updates:"), m_pUpdateSiteURL), 0, 0);
    pGrid->addWidget(m_pUpdateSiteURL, 0, 1);
    pGrid->addWidget(LabelFor(QStringLiteral("Feedback:"), m_pFeedbackURL), 1, 0);
    pGrid->addWidget(m_pFeedbackURL, 1, 1);

    for (QWidget* w : {static_cast<QWidget*>(m_pNoUpdateChecks), static_cast<QWidget*>(m_pRegularChecks),
                       static_cast<QWidget*>(m_pCheckEveryTime)})
        Connect(w);
    // An unknown method shows as checking on every use. Reading has no such fallback: with no
    // button checked it throws, which ends ReadForm. The buttons get their tick from WriteForm, so
    // the form has to be filled before it is read.
    Bind(
        [this](const V& v) {
            (v.m_kWebUpdateMethod == wumManual      ? m_pNoUpdateChecks
             : v.m_kWebUpdateMethod == wumScheduled ? m_pRegularChecks
                                                    : m_pCheckEveryTime)
                ->setChecked(true);
        },
        [this](V& v) {
            if (m_pNoUpdateChecks->isChecked())
                v.m_kWebUpdateMethod = wumManual;
            else if (m_pRegularChecks->isChecked())
                v.m_kWebUpdateMethod = wumScheduled;
            else if (m_pCheckEveryTime->isChecked())
                v.m_kWebUpdateMethod = wumEveryLaunch;
            else
                throw EQVKestrovaGeneral(u"One of the radio buttons for Web Update Method must be checked - internal error.");
        });
    return BuildPage("tabWebUpdate", QStringLiteral("WEB UPDATE SETTINGS"),
                     Column({pAccessGroup, pScheduleGroup, pSites}));
}

QWidget* TfrmOptions::ReportsPage() {
    QVBoxLayout* pLayout = nullptr;
    QGroupBox* pGroup = VGroup(QStringLiteral("Report Settings"), pLayout);
    m_pReportTemplatesFolder = NamedEdit("edtReportTemplatesFolder", 1079);
    QPushButton* pBrowse = BrowseButton("spdBrowserReportTemplateFolder", 1079);
    // The chosen folder goes into the edit alone; it reaches the options with OK or Apply.
    connect(pBrowse, &QPushButton::clicked, this, [this] { BrowseFolder(m_pReportTemplatesFolder); });
    pLayout->addWidget(LabelFor(QStringLiteral("Report Templates Folder:"), m_pReportTemplatesFolder));
    pLayout->addLayout(Row({m_pReportTemplatesFolder, pBrowse}));
    return BuildPage("tabReports", QStringLiteral("REPORTS"), pGroup);
}

QWidget* TfrmOptions::DebugPage() {
    QVBoxLayout* pLayout = nullptr;
    QGroupBox* pGroup = VGroup(QStringLiteral("Report Settings"), pLayout);
    m_pNoDebugLogging = NamedRadio("radNoDebugLogging", QStringLiteral("No Debug Logging"));
    m_pLogTraceToFile = NamedRadio("radLogTraceToFile", QStringLiteral("Log Trace Info To File:"));
    // Needed as a starting state because no binding of this page sets the buttons.
    m_pLogTraceToFile->setChecked(true);
    m_pLogTraceFile = NamedEdit("edtLogTraceFile");
    pLayout->addWidget(m_pNoDebugLogging);
    pLayout->addWidget(m_pLogTraceToFile);
    pLayout->addLayout(Row({m_pLogTraceFile}, 20));
    // Not filled from the options: only read back.
    Bind(nullptr, [this](V& v) {
        v.m_bNoDebugLogging = m_pNoDebugLogging->isChecked();
        v.m_wsLogTraceFile = WS(m_pLogTraceFile->text());
    });
    return BuildPage("tabDebugSettings", QStringLiteral("DEBUG SETTINGS"), pGroup);
}

QWidget* TfrmOptions::FileManagementPage() {
    QVBoxLayout* pTemp = nullptr;
    QGroupBox* pTempGroup = VGroup(QStringLiteral("Temporary Files"), pTemp);
    m_pUseSystemTemp = NamedRadio("radUseWinTempFolder", QStringLiteral("Use the system temporary folder"), 1082);
    m_pUseSpecificTemp = NamedRadio("radUseSpecificTempFolder", QStringLiteral("Use the following temp folder:"), 1082);
    m_pSpecificTemp = NamedEdit("edtSpecificTempFolder", 1082);
    pTemp->addWidget(m_pUseSystemTemp);
    pTemp->addWidget(m_pUseSpecificTemp);
    pTemp->addLayout(Row({m_pSpecificTemp}, 20));
    QVBoxLayout* pProject = nullptr;
    QGroupBox* pProjectGroup = VGroup(QStringLiteral("Project Files"), pProject);
    m_pReopenLastProject = NamedCheck("chkReopenLastProject", QStringLiteral("Re-open the last project on start up"));
    pProject->addWidget(m_pReopenLastProject);
    Connect(m_pUseSystemTemp);
    Connect(m_pUseSpecificTemp);
    // One flag drives two buttons, so exactly one of them is checked on loading, and reading the
    // first is enough.
    Bind([this](const V& v) { (v.m_bUseSystemTempFolder ? m_pUseSystemTemp : m_pUseSpecificTemp)->setChecked(true); },
         [this](V& v) { v.m_bUseSystemTempFolder = m_pUseSystemTemp->isChecked(); });
    return BuildPage("tabFileManagement", QStringLiteral("FILE MANAGEMENT"), Column({pTempGroup, pProjectGroup}));
}

QWidget* TfrmOptions::MessagesPage() {
    QVBoxLayout* pWarnings = nullptr;
    QGroupBox* pWarningGroup = VGroup(QStringLiteral("Warnings"), pWarnings);
    m_pUnicodeParsingWarning = NamedCheck("chkUnicodeParsingWarning", QStringLiteral("Unicode parsing warnings"), 1099);
    m_pUnicodeWarningDialog = NamedCheck("chkUnicodeWarningDialog", QStringLiteral("Unicode warning dialog"), 1100);
    m_pDisabledConstraintsWarning = NamedCheck("chkDisabledConstraintsWarning", QStringLiteral("Disabled constraints warning"), 1111);
    pWarnings->addWidget(m_pUnicodeParsingWarning);
    pWarnings->addWidget(m_pUnicodeWarningDialog);
    pWarnings->addWidget(m_pDisabledConstraintsWarning);

    QVBoxLayout* pLogging = nullptr;
    QGroupBox* pLoggingGroup = VGroup(QStringLiteral("Logging Settings"), pLogging);
    m_pEnableLogging = NamedCheck("chkEnableLogging", QStringLiteral("Enable logging"));
    m_pLogFilePath = NamedEdit("edtLogFilePath", 1029);
    pLogging->addWidget(m_pEnableLogging);
    pLogging->addLayout(Row({LabelFor(QStringLiteral("Log file path:"), m_pLogFilePath), m_pLogFilePath}));
    QVBoxLayout* pLevels = nullptr;
    m_pLoggingLevelGroup = VGroup(QStringLiteral("Logging Level"), pLevels);
    m_pLoggingLevelGroup->setObjectName(QStringLiteral("grpLoggingLevel"));
    // Names, captions, the button array and c_awsLoggingLevels share one index, from 0 for fatal
    // messages to 4 for debug. A level added or moved in one must be changed in the others and in
    // the loop bounds.
    static const char* const c_asNames[] = {"radLogFatal", "radLogError", "radLogWarn", "radLogInfo", "radLogDebug"};
    static const char* const c_asCaptions[] = {"Fatal messages only", "Error or fatal messages", "Warning messages or above",
                                               "Info messages or above", "All messages (including debug)"};
    for (int i = 0; i < 5; ++i) {
        m_apLevels[i] = NamedRadio(c_asNames[i], QString::fromLatin1(c_asCaptions[i]));
        pLevels->addWidget(m_apLevels[i]);
    }
    pLogging->addWidget(m_pLoggingLevelGroup);

    Connect(m_pEnableLogging);
    Bind(m_pEnableLogging, &V::m_bEnableLogging);
    Bind(m_pLogFilePath, &V::m_wsLogFilePath);
    // The index has to lie within 0 to 4, as the button array is read without a check.
    Bind([this](const V& v) { m_apLevels[LoggingLevelIndex(v.m_wsLogLevel)]->setChecked(true); },
         [this](V& v) {
             // The empty level is the loop's sign that nothing has been found yet, so it relies on
             // the fresh structure ReadForm passes in. With the third button checked, i = 2 stores
             // c_awsLoggingLevels[2] and the loop ends.
             for (int i = 0; i < 5 && v.m_wsLogLevel.empty(); ++i)
                 if (m_apLevels[i]->isChecked()) v.m_wsLogLevel = c_awsLoggingLevels[i];
             // Reached when no level button is checked. The logging box being off does not lead
             // here, since the disabled group keeps its checked button.
             if (v.m_wsLogLevel.empty()) throw EQVKestrovaGeneral(u"Unable to determine logging level from form.");
         });
    return BuildPage("tabMessages", QStringLiteral("MESSAGES"), Column({pWarningGroup, pLoggingGroup}));
}

QWidget* TfrmOptions::TextComparisonPage() {
    QVBoxLayout* pGeneral = nullptr;
    QGroupBox* pGeneralGroup = VGroup(QStringLiteral("General"), pGeneral);
    m_pIncludeSupplSQLText = NamedCheck("chkIncludeSupplSQLText", QStringLiteral("Include supplemental SQL text in comparison"), 1054);
    pGeneral->addWidget(m_pIncludeSupplSQLText);
    pGeneral->addWidget(NoteLabel(QStringLiteral(
        "Turning this option on causes Kestrova to include any associated SQL operations in the comparison.  For example, if there "
        "is one CREATE TABLE statement and then this is followed by an ALTER TABLE ADD ... this will also be included.")));
    QVBoxLayout* pSide = nullptr;
    QGroupBox* pSideGroup = VGroup(QStringLiteral("Integrated Side-By-Side Comparison"), pSide);
    m_pIgnoreTrailingWhitespace = NamedCheck("chkIgnoreTrailingWhitespace", QStringLiteral("Ignore trailing whitespace"), 1099);
    pSide->addWidget(m_pIgnoreTrailingWhitespace);
    return BuildPage("tabTextComparison", QStringLiteral("TEXT COMPARISON"), Column({pGeneralGroup, pSideGroup}));
}

// Sets the state of the dependent controls afresh from the present ticks, so it can be called
// repeatedly and in any state, provided the pages are built. A new dependency needs its line here
// and, on its page, a Connect for the button that rules it.
void TfrmOptions::ApplyDependentRules() {
    SetDependent(m_pSubFolderEdit, m_pSubfolder->isChecked());
    SetDependent(m_pSpecificFolderEdit, m_pSpecificFolder->isChecked());
    SetDependent(m_pLineLengthLimit, m_pUseLineLengthLimit->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(m_pCompareUtil), static_cast<QWidget*>(m_pCompareCommandLine),
                       static_cast<QWidget*>(m_pBrowseCompareUtil)})
        SetDependent(w, m_pUseCompareUtil->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(m_pEditor), static_cast<QWidget*>(m_pEditorCommandLine),
                       static_cast<QWidget*>(m_pBrowseEditor)})
        SetDependent(w, m_pUseEditor->isChecked());
    SetDependent(m_pScheduledDays, m_pRegularChecks->isChecked());
    SetDependent(m_pTreatCCAsEqual, m_pParseCheckConstraints->isChecked());
    SetDependent(m_pFileGroupsInTransform, m_pFileGroupsInComparison->isChecked());
    // The condition is turned round here: the folder edit is open unless the system's temporary
    // folder is chosen.
    SetDependent(m_pSpecificTemp, !m_pUseSystemTemp->isChecked());
    // Disabling the group box disables the level buttons inside it as well.
    SetDependent(m_pLoggingLevelGroup, m_pEnableLogging->isChecked());
}

void TfrmOptions::UpdateTimeoutCaption() { m_pTimeoutCaption->setText(QS(TimeoutCaption(m_pCommandTimeout->value()))); }

// Readies the dialog for showing: removes the Debug section once and fills the form from the
// options anew.
void TfrmOptions::PrepareShow() {
    // The flag keeps a second showing from deleting again, and the count makes sure index 5 is the
    // Debug section of the six-section table. If a section is added to or taken from that table,
    // this test fails and Debug stays in the bar.
    if (!m_bDebugSectionRemoved && m_pNavigation->Sections().Count() == 6) {
        // Just the way to the page is removed. The page stays in the stack and its binding is
        // still read by ReadForm.
        m_pNavigation->Sections().Delete(5);
        m_oPageOfKey.erase(QStringLiteral("DEBUG_SETTINGS"));
        m_bDebugSectionRemoved = true;
    }
    m_pNavigation->SetDisplayedSection(0);
    // Runs on each showing, so edits left over from a cancelled visit are replaced by the stored
    // options.
    LoadOptionsToForm();
    SetDependent(m_pSpecificTemp, !m_pUseSystemTemp->isChecked());
}

void TfrmOptions::showEvent(QShowEvent* p_pEvent) {
    // Done before the base class handles the event, so the controls hold their values by then.
    PrepareShow();
    TQVDialog::showEvent(p_pEvent);
}

void TfrmOptions::LoadOptionsToForm() {
    TOptionsFormValues oValues;
    // The values structure stands between the options and the controls; nothing is written to the
    // form until it is filled.
    LoadOptionsToValues(AppOptions(), oValues, GetColorsSupported());
    WriteForm(oValues);
}

// The overload the others end in. The pairs run in the order they were registered, for writing and
// for reading. The write half may be empty, as on the debug page; the read half may not, since
// ReadForm calls it untested.
void TfrmOptions::Bind(std::function<void(const TOptionsFormValues&)> p_fWrite,
                       std::function<void(TOptionsFormValues&)> p_fRead) {
    m_oBindings.push_back({std::move(p_fWrite), std::move(p_fRead)});
}

// The field is given as a pointer to member, so one pair of functions serves any flag of the
// structure: with &V::m_bEnableLogging, v.*p_pValue is v.m_bEnableLogging. The control is held as
// a plain pointer and has to live as long as the binding.
void TfrmOptions::Bind(QCheckBox* p_pCheck, bool TOptionsFormValues::*p_pValue) {
    Bind([p_pCheck, p_pValue](const V& v) { p_pCheck->setChecked(v.*p_pValue); },
         [p_pCheck, p_pValue](V& v) { v.*p_pValue = p_pCheck->isChecked(); });
}

// The text is passed on as typed, with no trimming or checking; judging it is left to
// ApplyChanges.
void TfrmOptions::Bind(QLineEdit* p_pEdit, WideString TOptionsFormValues::*p_pValue) {
    Bind([p_pEdit, p_pValue](const V& v) { p_pEdit->setText(QS(v.*p_pValue)); },
         [p_pEdit, p_pValue](V& v) { v.*p_pValue = WS(p_pEdit->text()); });
}

void TfrmOptions::Bind(QSpinBox* p_pSpin, int TOptionsFormValues::*p_pValue) {
    // setValue limits the number to the spin box's range, so what is read back can differ from
    // what was written.
    Bind([p_pSpin, p_pValue](const V& v) { p_pSpin->setValue(v.*p_pValue); },
         [p_pSpin, p_pValue](V& v) { v.*p_pValue = p_pSpin->value(); });
}

// The value's type decides the control's class in these three overloads: a flag needs a check box,
// a text a line edit and a number a spin box. An option list row that pairs them otherwise finds
// no control and throws.
void TfrmOptions::Bind(const char* p_sControl, bool TOptionsFormValues::*p_pValue) {
    Bind(ListedControl<QCheckBox>(p_sControl), p_pValue);
}

void TfrmOptions::Bind(const char* p_sControl, WideString TOptionsFormValues::*p_pValue) {
    Bind(ListedControl<QLineEdit>(p_sControl), p_pValue);
}

void TfrmOptions::Bind(const char* p_sControl, int TOptionsFormValues::*p_pValue) {
    Bind(ListedControl<QSpinBox>(p_sControl), p_pValue);
}

// The control the option list names; a name the dialog does not have is a fault of the list.
template <typename C>
C* TfrmOptions::ListedControl(const char* p_sControl) const {
    // Searches the whole dialog by class and object name, so a control of that name but another
    // class counts as not found. The lookup runs from the constructor, so a wrong name shows as
    // soon as the dialog is created and not when the value is first used.
    C* pControl = findChild<C*>(QLatin1String(p_sControl));
    if (pControl == nullptr)
        throw Exception(u"The options dialog has no control \"" + Utf8ToWide(p_sControl) + u"\" of the option list");
    return pControl;
}

// A row of the option list with both a dialog value and a control binds them; the others
// are bound by the page that shows them.
template <typename C, typename M>
void TfrmOptions::BindListed(C p_sControl, M p_pValue) {
    // Decided at compile time: for a row with nullptr in either place the call to Bind is dropped
    // from the instance, where it would otherwise have to compile with a null argument.
    if constexpr (!std::is_same_v<C, std::nullptr_t> && !std::is_same_v<M, std::nullptr_t>) Bind(p_sControl, p_pValue);
}

void TfrmOptions::BindListedOptions() {
// Turns each row of the option list into one BindListed call, using the row's last two entries and
// ignoring the rest. An option with a plain flag, text or number therefore needs no binding code
// here, just its control on a page and its row in the list.
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    BindListed(DialogControl, DialogValue);
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
}

// Fills the controls from the values, then brings the parts that depend on them into line.
void TfrmOptions::WriteForm(const TOptionsFormValues& p_oValues) {
    for (const TBinding& oBinding : m_oBindings)
        if (oBinding.m_fWrite) oBinding.m_fWrite(p_oValues);
    // Called outright because a spin box sends no change signal when the new value equals the old
    // one, which would leave the caption empty at first.
    UpdateTimeoutCaption();
    // Has to come after the bindings, as setChecked does not send the clicked signal the rules are
    // connected to.
    ApplyDependentRules();
}

// Collects the form into a new structure, so a field without a binding keeps the structure's own
// default. The bindings for the update method and the logging level can throw, and the exception
// passes on to the caller.
TOptionsFormValues TfrmOptions::ReadForm() const {
    TOptionsFormValues oValues;
    for (const TBinding& oBinding : m_oBindings) oBinding.m_fRead(oValues);
    return oValues;
}

bool TfrmOptions::ApplyChanges() {
    const TOptionsFormValues oValues = ReadForm();
    // The applier decides whether the values are acceptable and, if so, puts them into the
    // application's options. On a refusal the form is left as the user filled it.
    const bool bValid = m_oApplier.ApplyChanges(oValues, AppOptions());
    // The refusal's box is closed: the dialog shows where the missing folder goes.
    if (!bValid && ValidateOptionsValues(oValues) == c_wsSpecificFolderMissing) {
        // The applier returns just yes or no, so the values are validated a second time to learn
        // the reason. For a missing specific folder the page is brought up first, so that the edit
        // receiving the focus is in view; other refusals leave the current page.
        ShowPage(QStringLiteral("SYNCHRONIZATION"));
        m_pSpecificFolderEdit->setFocus();
    }
    return bValid;
}

void TfrmOptions::OnOK() {
    // A refusal keeps the dialog open for correction.
    if (ApplyChanges()) accept();
}

void TfrmOptions::OnResetFormPositions() { ResetFormPositions(m_fDisableSavers); }

// Starts from the path already in the edit and replaces it when a file is chosen; cancelling
// leaves the text alone. The test for an empty selection guards the call to front. The new path
// counts as an edit like any other and is stored with OK or Apply.
void TfrmOptions::BrowseFile(QLineEdit* p_pEdit) {
    QFileDialog oDialog(this, QString(), p_pEdit->text(), QStringLiteral("All Executable Files (*)"));
    oDialog.setFileMode(QFileDialog::ExistingFile);
    FitFileDialogColumns(oDialog);
    if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
        p_pEdit->setText(oDialog.selectedFiles().front());
}

void TfrmOptions::BrowseFolder(QLineEdit* p_pEdit) {
    // The title names the report templates folder, so using this method for another edit would
    // call for a title of its own.
    QFileDialog oDialog(this, QStringLiteral("Select Report Templates Folder"), p_pEdit->text());
    oDialog.setFileMode(QFileDialog::Directory);
    oDialog.setOption(QFileDialog::ShowDirsOnly);
    FitFileDialogColumns(oDialog);
    if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
        p_pEdit->setText(oDialog.selectedFiles().front());
}

}  // namespace qv
