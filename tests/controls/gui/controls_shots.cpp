// Writes controls.png: a sheet with every small control in its states.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "LblEffct.h"
#include "QVCaptionPanel.h"
#include "QVDisplayCheckBox.h"
#include "QVGradientFill.h"
#include "QVNavigationBar.h"
#include "QVVersionLabel.h"
#include "UrlLabel.h"
#include "QVShotsSupport.h"
#include "lrsbmp32.h"

using namespace qv;

namespace {

QGroupBox* Group(const QString& p_sTitle, QLayout* p_pLayout) {
    auto* pBox = new QGroupBox(p_sTitle);
    pBox->setLayout(p_pLayout);
    return pBox;
}

QWidget* Captioned(QWidget* p_pControl, const QString& p_sText) {
    auto* pHolder = new QWidget;
    auto* pLayout = new QVBoxLayout(pHolder);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(3);
    p_pControl->setFixedSize(p_pControl->size());
    pLayout->addWidget(p_pControl, 0, Qt::AlignHCenter);
    auto* pText = new QLabel(p_sText);
    pText->setAlignment(Qt::AlignHCenter);
    QFont oSmall = pText->font();
    oSmall.setPointSize(8);
    pText->setFont(oSmall);
    pLayout->addWidget(pText);
    return pHolder;
}

TQVNavigationBar* MakeBar(const char16_t* const* p_aTitles, int p_iSections, int p_iIcons) {
    static const char16_t* const kCaptions[] = {u"General", u"Scripts", u"Compare", u"Reports", u"Tables", u"Logins"};
    auto* pBar = new TQVNavigationBar;
    pBar->resize(110, 260);
    for (int s = 0; s < p_iSections; ++s) {
        auto oSection = std::make_unique<TQVNavigationBarSection>(pBar);
        oSection->SetTitle(p_aTitles[s]);
        for (int i = 0; i < p_iIcons; ++i)
            oSection->AddIcon(std::make_unique<TQVNavigationBarItem>(0, kCaptions[i % 6], kCaptions[i % 6]));
        pBar->Sections().Add(std::move(oSection));
    }
    return pBar;
}

void SendMouse(QWidget* p_pWidget, QEvent::Type p_kType, QPoint p_kAt, Qt::MouseButtons p_kButtons) {
    QMouseEvent oEvent(p_kType, p_kAt, p_pWidget->mapToGlobal(p_kAt),
                       p_kType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, p_kButtons, Qt::NoModifier);
    QApplication::sendEvent(p_pWidget, &oEvent);
}

QWidget* NavigationBars() {
    static const char16_t* const kTitles[] = {u"Database", u"Comparison", u"Scripts", u"Reports"};
    auto* pRow = new QHBoxLayout;

    auto* pPlain = MakeBar(kTitles, 4, 3);
    pRow->addWidget(Captioned(pPlain, QStringLiteral("first section open")));

    auto* pHover = MakeBar(kTitles, 4, 3);
    pHover->SetDisplayedSection(2);
    pHover->SetScrollType(nbstNone);
    pRow->addWidget(Captioned(pHover, QStringLiteral("hover over an icon")));

    auto* pScrolled = MakeBar(kTitles, 3, 6);
    pScrolled->SetDisplayedSection(3);
    pScrolled->Sections().GetSection(2)->SetTopIconIndex(1);
    pRow->addWidget(Captioned(pScrolled, QStringLiteral("scrolled: both arrows")));

    auto* pDrag = MakeBar(kTitles, 2, 3);
    pDrag->Sections().GetSection(0)->SetColor(0x808000);
    pRow->addWidget(Captioned(pDrag, QStringLiteral("dragging: drop divider")));

    auto* pFull = MakeBar(kTitles, 1, 2);
    pFull->SetSelectStyle(nbssFullButton);
    pRow->addWidget(Captioned(pFull, QStringLiteral("one section, full button")));

    auto* pEmpty = MakeBar(kTitles, 0, 0);
    pRow->addWidget(Captioned(pEmpty, QStringLiteral("no sections")));

    // The states that follow the mouse: a hover frame, a held icon over a gap, a pressed
    // full-width button.
    SendMouse(pHover, QEvent::MouseMove, {55, 58}, Qt::NoButton);
    SendMouse(pDrag, QEvent::MouseButtonPress, {55, 40}, Qt::LeftButton);
    SendMouse(pDrag, QEvent::MouseMove, {55, 142}, Qt::LeftButton);
    SendMouse(pFull, QEvent::MouseButtonPress, {55, 40}, Qt::LeftButton);
    return Group(QStringLiteral("Navigation bar"), pRow);
}

QWidget* Gradients() {
    auto* pGrid = new QGridLayout;
    auto* pTitle = new TQVGradientFill;
    pTitle->resize(470, 15);
    pTitle->SetFill(qvgftLeftToRight);
    pTitle->SetColour1(clBtnShadow);
    pTitle->SetColour2(clBtnFace);
    pTitle->SetShowText(true);
    pTitle->SetCaption(QStringLiteral("DATABASE SYNCHRONIZATION"));
    QFont oBold = pTitle->font();
    oBold.setBold(true);
    pTitle->setFont(oBold);
    pGrid->addWidget(Captioned(pTitle, QStringLiteral("options page title: left to right, button shadow to face")), 0, 0, 1, 3);

    struct Kind {
        TQVGradientFillType kFill;
        const char* sName;
    };
    const Kind kKinds[] = {{qvgftTopToBottom, "top to bottom"}, {qvgftTopToBottomIn, "top to bottom, in"}, {qvgftTopToBottomOut, "top to bottom, out"}, {qvgftLeftToRight, "left to right"}, {qvgftLeftToRightIn, "left to right, in"}, {qvgftLeftToRightOut, "left to right, out"}};
    for (int i = 0; i < 6; ++i) {
        auto* pFill = new TQVGradientFill;
        pFill->resize(150, 48);
        pFill->SetFill(kKinds[i].kFill);
        if (i == 0) {
            pFill->SetShowText(true);
            pFill->SetCaption(QStringLiteral("Caption shown"));
            QPalette oPalette = pFill->palette();
            oPalette.setColor(QPalette::WindowText, Qt::white);
            pFill->setPalette(oPalette);
        }
        if (i >= 3) {
            pFill->SetColour1(0x00D0A060);
            pFill->SetColour2(0x00402010);
        }
        pGrid->addWidget(Captioned(pFill, QString::fromLatin1(kKinds[i].sName)), 1 + i / 3, i % 3);
    }
    pGrid->setRowStretch(3, 1);
    return Group(QStringLiteral("Gradient title"), pGrid);
}

QWidget* CaptionPanels() {
    auto* pGrid = new QGridLayout;
    pGrid->setHorizontalSpacing(0);
    const char* const kCaptions[] = {"Package:", "Version:", "Size:", "Left-justified, still right:"};
    for (int i = 0; i < 4; ++i) {
        auto* pPanel = new TQVCaptionPanel;
        pPanel->setFixedSize(170, 21);
        pPanel->SetCaption(QString::fromLatin1(kCaptions[i]));
        if (i == 3) pPanel->SetAlignment(taLeftJustify);
        auto* pEdit = new QLineEdit(i == 0 ? QStringLiteral("Kestrova") : i == 1 ? QStringLiteral("2.3.6")
                                                                                 : QString());
        pEdit->setFixedSize(150, 21);
        pGrid->addWidget(pPanel, i, 0);
        pGrid->addWidget(pEdit, i, 1);
    }
    auto* pNone = new TQVCaptionPanel;
    pNone->setFixedSize(170, 21);
    pNone->SetBevelOuter(bvNone);
    pNone->SetCaption(QStringLiteral("No outer bevel:"));
    pGrid->addWidget(pNone, 4, 0);
    return Group(QStringLiteral("Caption panel"), pGrid);
}

QWidget* CheckBoxes() {
    auto* pColumn = new QVBoxLayout;
    struct Box {
        TCheckedState kState;
        const char* sCaption;
        bool bEnabled;
    };
    const Box kBoxes[] = {{csChecked, "MSI Installer", true},
                          {csUnchecked, "Restart required", true},
                          {csUnknown, "Undecided", true},
                          {csChecked, "Disabled, checked", false},
                          {csUnknown, "Disabled, undecided", false}};
    for (const Box& k : kBoxes) {
        auto* pBox = new TQVDisplayCheckBox;
        pBox->setFixedSize(170, 16);
        pBox->SetCheckedState(k.kState);
        pBox->SetCaption(QString::fromLatin1(k.sCaption));
        pBox->setEnabled(k.bEnabled);
        pColumn->addWidget(pBox);
    }
    auto* pWrap = new TQVDisplayCheckBox;
    pWrap->setFixedSize(170, 30);
    pWrap->SetWordWrap(true);
    pWrap->SetTextLayout(tlCenter);
    pWrap->SetCaption(QStringLiteral("A longer caption wrapped and centred"));
    pColumn->addWidget(pWrap);
    return Group(QStringLiteral("Display check box"), pColumn);
}

QWidget* Labels() {
    auto* pGrid = new QGridLayout;
    struct Effect {
        TEffectStyle kStyle;
        TColourScheme kScheme;
        const char* sName;
    };
    const Effect kEffects[] = {{esRaised, csWindows, "raised"}, {esSunken, csWindows, "sunken"}, {esShadow, csText, "shadow"}, {esFlying, csEmbossed, "flying"}, {esRaised, csGold, "gold"}, {esRaised, csSteel, "steel"}};
    for (int i = 0; i < 6; ++i) {
        auto* pLabel = new TLabelEffect;
        pLabel->resize(150, 40);
        pLabel->SetCaption(QStringLiteral("Kestrova"));
        pLabel->SetColourScheme(kEffects[i].kScheme);
        pLabel->SetEffectStyle(kEffects[i].kStyle);
        pGrid->addWidget(Captioned(pLabel, QString::fromLatin1(kEffects[i].sName)), i / 3, i % 3);
    }
    auto* pTurned = new TLabelEffect;
    pTurned->resize(90, 140);
    pTurned->SetCaption(QStringLiteral("Upwards"));
    pTurned->SetAngle(90);
    pTurned->SetTransparent(false);
    pTurned->SetColor(0x00F0E8E0);
    pGrid->addWidget(Captioned(pTurned, QStringLiteral("angle 90")), 0, 3, 2, 1);

    auto* pLinks = new QVBoxLayout;
    auto* pUrl = new TUrlLabel;
    pUrl->setText(QStringLiteral("https://www.quorvane.example/kestrova"));
    pLinks->addWidget(pUrl);
    for (TQVVerLabelDisplayFormat kFormat : {ldfDefault, ldfIncludeRevision, ldfShowOnlyVersion}) {
        auto* pVersion = new TQVVersionLabel;
        pVersion->SetVersion({2, 3, 6, 965});
        pVersion->SetDisplayFormat(kFormat);
        pLinks->addWidget(pVersion);
    }
    auto* pBuilt = new TQVVersionLabel;
    pBuilt->setText(QStringLiteral("This build: ") + pBuilt->text());
    pLinks->addWidget(pBuilt);

    // A picture whose magenta background takes the control's colour.
    QImage oPicture(32, 32, QImage::Format_RGB32);
    oPicture.fill(QColor(255, 0, 255));
    {
        QPainter p(&oPicture);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(QColor(40, 110, 200));
        p.setPen(QColor(20, 60, 120));
        p.drawEllipse(4, 4, 23, 23);
        p.setBrush(QColor(250, 210, 60));
        p.drawRect(12, 12, 8, 8);
    }
    auto* pBitmaps = new QHBoxLayout;
    auto* pAsIs = new TTransparentBmp;
    pAsIs->SetBitMap(oPicture);
    pBitmaps->addWidget(Captioned(pAsIs, QStringLiteral("as is")));
    auto* pKeyed = new TTransparentBmp;
    pKeyed->SetBitMap(oPicture);
    pKeyed->SetTransparentColor(0x00FF00FF);
    pBitmaps->addWidget(Captioned(pKeyed, QStringLiteral("magenta transparent")));
    auto* pEmpty = new TTransparentBmp;
    pBitmaps->addWidget(Captioned(pEmpty, QStringLiteral("empty")));
    pBitmaps->addStretch();
    pLinks->addLayout(pBitmaps);
    auto* pLinkBox = new QWidget;
    pLinkBox->setLayout(pLinks);
    pGrid->addWidget(pLinkBox, 0, 4, 2, 1);
    return Group(QStringLiteral("Labels: effect label, URL label, version label, transparent bitmap"), pGrid);
}

}  // namespace

int main(int argc, char** argv) {
    shots::UseOffscreenPlatform();
    QApplication oApp(argc, argv);
    shots::UsePictureFont();
    if (!shots::HasFolderArgument(argc, argv)) return 2;
    QWidget oSheet;
    auto* pLayout = new QGridLayout(&oSheet);
    pLayout->addWidget(NavigationBars(), 0, 0, 1, 2);
    pLayout->addWidget(Gradients(), 1, 0, 2, 1);
    pLayout->addWidget(CaptionPanels(), 1, 1);
    pLayout->addWidget(CheckBoxes(), 2, 1);
    pLayout->addWidget(Labels(), 3, 0, 1, 2);
    oSheet.setAutoFillBackground(true);
    oSheet.adjustSize();
    oSheet.show();
    QApplication::processEvents();
    const QString sFile = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("controls.png"));
    return shots::WritePicture(oSheet, sFile) ? 0 : 1;
}
