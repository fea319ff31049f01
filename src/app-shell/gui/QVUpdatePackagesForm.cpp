// The packages window.
#include "QVUpdatePackagesForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_AppFolders.h"
#include "QVSaveFormPos.h"
#include "QVUpdateInfoForm.h"
#include "VistaHelper.h"

namespace qv {

namespace {

// The tick boxes come from the item flags set in ShowPackages, not from the list. Selection and
// ticks are separate: the selected row is the one "Info" describes, the ticked rows are what
// "Download" takes.
QListWidget* CheckList(const char* p_sName) {
    auto* p = new QListWidget;
    p->setObjectName(QString::fromLatin1(p_sName));
    p->setSelectionMode(QAbstractItemView::SingleSelection);
    return p;
}

QWidget* Page(QListWidget* p_pList, const QString& p_sText) {
    auto* pPage = new QWidget;
    auto* pLayout = new QVBoxLayout(pPage);
    // The layout already belongs to pPage, so adding the list makes it a child of the page.
    // Stretch 1 gives the list the spare height and leaves the explanation at its natural size
    // below.
    pLayout->addWidget(p_pList, 1);
    auto* pText = new QLabel(p_sText);
    pText->setWordWrap(true);
    pLayout->addWidget(pText);
    return pPage;
}

// Reads back the pointer ShowPackages stored in the item. It is borrowed from m_oUpdates and holds
// only while that list is alive. A null item, as currentItem() gives for an empty list, yields
// null.
const TQVUpdatePackage* PackageOf(const QListWidgetItem* p_pItem) {
    return p_pItem ? static_cast<const TQVUpdatePackage*>(p_pItem->data(Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

TfrmQVUpdatePackages::TfrmQVUpdatePackages(QWidget* p_pParent) : TQVDialog(p_pParent, "frmQVUpdatePackages", QStringLiteral("Quorvane WebUpdate")) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* pLayout = new QVBoxLayout;
    pgcMain = new QTabWidget;
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    lstUpdates = CheckList("lstUpdates");
    lstInstalls = CheckList("lstInstalls");
    // The updates page must stay at index 0 and the full packages at index 1: UpdateActions,
    // actInfoExecute and ShowPackages tell the pages apart by index.
    pgcMain->addTab(Page(lstUpdates, QStringLiteral(
                                         "The list of packages displayed above apply to an existing product you have installed on your "
                                         "system.  There may also be a full installation package available for the update (see next "
                                         "page).  To find out information about an update use the \"Info\" button.")),
                    QStringLiteral("&Updates"));
    pgcMain->addTab(Page(lstInstalls, QStringLiteral(
                                          "A list of full installation packages are displayed above.  Selecting these packages will "
                                          "allow you to keep existing older versions of the software.")),
                    QStringLiteral("&Full Packages"));
    pLayout->addWidget(pgcMain, 1);
    auto* pButtons = new QHBoxLayout;
    btnInfo = new QPushButton(QStringLiteral("&Info"));
    btnDownload = new QPushButton(QStringLiteral("&Download"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pButtons->addWidget(btnInfo);
    pButtons->addStretch(1);
    pButtons->addWidget(btnDownload);
    pButtons->addWidget(btnCancel);
    fraFeedbackBar1 = SetPlainContent(pLayout, FixedFeedbackFormData(u"WebUpdate Update List Form"));
    // Added after SetPlainContent, so the button row goes below whatever pLayout already holds.
    pLayout->addLayout(pButtons);
    // One details window, created hidden and refilled at each "Info".
    frmInfo = new TfrmQVUpdateInfo(this);

    connect(btnInfo, &QPushButton::clicked, this, &TfrmQVUpdatePackages::actInfoExecute);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmQVUpdatePackages::actDownloadExecute);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged reports a changed tick, which decides "Download"; currentRowChanged reports a
    // new selection, which decides "Info".
    for (QListWidget* p : {lstUpdates, lstInstalls}) {
        connect(p, &QListWidget::itemChanged, this, &TfrmQVUpdatePackages::UpdateActions);
        connect(p, &QListWidget::currentRowChanged, this, &TfrmQVUpdatePackages::UpdateActions);
    }
    connect(pgcMain, &QTabWidget::currentChanged, this, &TfrmQVUpdatePackages::UpdateActions);
    resize(480, 340);
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\WebUpdateForm");
    // Both lists are still empty, so this leaves "Info" and "Download" disabled until packages
    // arrive.
    UpdateActions();
}

TfrmQVUpdatePackages::~TfrmQVUpdatePackages() = default;

bool TfrmQVUpdatePackages::LoadUpdates(const WideString& p_wsUpdateServer, const WideString& p_wsLocation) {
    auto oUpdates = std::make_unique<TQVSoftwareUpdates>();
    // The items hold raw pointers into m_oUpdates, so the lists are emptied before the old
    // packages are released.
    lstUpdates->clear();
    lstInstalls->clear();
    m_oUpdates.reset();
    // Loading goes into a local object, so a failed load leaves the window with no packages rather
    // than a partly read list.
    const bool bLoaded = LoadSoftwareUpdates(*oUpdates, p_wsUpdateServer, p_wsLocation);
    if (bLoaded) ShowPackages(std::move(oUpdates));
    // Needed for the failed load; after a successful one ShowPackages has already done it.
    UpdateActions();
    return bLoaded;
}

// Takes over the packages and rebuilds both pages from them. The pointer must not be null, because
// the loop reads through it at once.
void TfrmQVUpdatePackages::ShowPackages(std::unique_ptr<TQVSoftwareUpdates> p_oUpdates) {
    // Without the blockers, filling the lists would run UpdateActions again and again on
    // half-built pages. The single call at the end makes up for the blocked signals.
    const QSignalBlocker oBlockUpdates(lstUpdates), oBlockInstalls(lstInstalls);
    lstUpdates->clear();
    lstInstalls->clear();
    m_oUpdates = std::move(p_oUpdates);
    for (int i = 0; i < m_oUpdates->Count(); ++i) {
        TQVUpdatePackage& oPackage = m_oUpdates->Item(i);
        QListWidget* pList = oPackage.m_bFullInstall ? lstInstalls : lstUpdates;
        auto* pItem = new QListWidgetItem(QS(oPackage.m_sProductDescription), pList);
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Updates start ticked because "Download" demands that they all are; a full package has to
        // be chosen by the user.
        pItem->setCheckState(oPackage.m_bFullInstall ? Qt::Unchecked : Qt::Checked);
        // Points into m_oUpdates, not to a copy; PackageOf casts it back to the same type.
        pItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&oPackage)));
    }
    for (QListWidget* p : {lstUpdates, lstInstalls})
        if (p->count() > 0) p->setCurrentRow(0);
    // Opens the full packages only when they are all there is: 0 updates and 2 installs give page
    // 1, while 3 updates, or two empty lists, give page 0.
    pgcMain->setCurrentIndex(lstUpdates->count() > 0 || lstInstalls->count() == 0 ? 0 : 1);
    UpdateActions();
}

// The pointers are borrowed from m_oUpdates and end with the next LoadUpdates or ShowPackages, so
// callers should use them at once.
std::vector<const TQVUpdatePackage*> TfrmQVUpdatePackages::ChosenPackages() const {
    std::vector<const TQVUpdatePackage*> a;
    for (QListWidget* p : {lstUpdates, lstInstalls})
        for (int i = 0; i < p->count(); ++i)
            if (p->item(i)->checkState() == Qt::Checked) a.push_back(PackageOf(p->item(i)));
    return a;
}

void TfrmQVUpdatePackages::UpdateActions() {
    QListWidget* pShown = pgcMain->currentIndex() == 0 ? lstUpdates : lstInstalls;
    btnInfo->setEnabled(pShown->count() > 0 && pShown->currentItem() != nullptr);
    // Updates are taken all together; and nothing ticked gives the updater nothing to do.
    bool bAllUpdates = true;
    // With three updates and one unticked the result is false, even if a full package is ticked.
    // With no updates the loop does not run and the result stays true, so one ticked full package
    // is enough.
    for (int i = 0; i < lstUpdates->count(); ++i) bAllUpdates = bAllUpdates && lstUpdates->item(i)->checkState() == Qt::Checked;
    btnDownload->setEnabled(bAllUpdates && !ChosenPackages().empty());
}

// Looks at the visible page only, and does nothing when it has no current item. The details open
// over the main window if Setup named one, otherwise over this window.
void TfrmQVUpdatePackages::actInfoExecute() {
    QListWidget* pShown = pgcMain->currentIndex() == 0 ? lstUpdates : lstInstalls;
    if (const TQVUpdatePackage* pPackage = PackageOf(pShown->currentItem()))
        frmInfo->UpdateFormDetails(*pPackage, m_oParentForm ? m_oParentForm : this);
}

void TfrmQVUpdatePackages::actDownloadExecute() {
    // The method is public and can be called without a click, so the button state is worked out
    // afresh and then serves as the test for a valid choice.
    UpdateActions();
    if (!btnDownload->isEnabled()) return;
    const WideString wsUpdater = GetUpdaterEXEPath();
    try {
        if (!RunUpdaterWithPackages(ChosenPackages(), WideToUtf8(wsUpdater))) {
            // The window stays open for another try.
            VistaMessageDlg(this, UpdaterStartFailedMessage(wsUpdater), mtError, {mbOK}, 0);
            return;
        }
    } catch (const std::exception& e) {
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return;
    }
    // Reached only when the updater was started; the window then closes with the Accepted result.
    // Both failure paths return before it.
    accept();
}

}  // namespace qv
