#include "QVKRV_InfoDialogs.h"

#include <QApplication>

#include <algorithm>

#include <QFont>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include "QVKRV_AppOptions.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "LblEffct.h"
#include "QVKRV_Feedback.h"
#include "QVKRV_FormHelpers.h"
#include "UrlLabel.h"
#include "lrsbmp32.h"
#include "QVSystemInfo.h"
#include "QVVersionLabel.h"
#include "VistaHelper.h"

namespace qv {

namespace {

WideString LegacyVersionText(TLegacyMSSQLVersion p_kVersion) {
    switch (p_kVersion) {
        case svUnknown: return u"UNKNOWN";
        case svNone: return u"NONE";
        case sv65: return u"SQL Server 6.5";
        case sv70: return u"SQL Server 7.0";
        case sv2000: return u"SQL Server 2000";
        case sv2005OrNewer: return u"SQL Server 2005 or newer";
    }
    return u"?";
}

bool IsBlank(const WideString& p_ws) {
    for (char16_t c : p_ws)
        if (c > u' ') return false;
    return true;
}

QLabel* Centred(const QString& p_sText, const char* p_sName = nullptr) {
    auto* pLabel = new QLabel(p_sText);
    pLabel->setAlignment(Qt::AlignHCenter);
    if (p_sName) pLabel->setObjectName(p_sName);
    return pLabel;
}

}  // namespace

WideString SQLClientVersionsText(const TMSSQLVersions& p_oVersions) {
    WideString wsText;
    for (int i = 0; i < p_oVersions.Count(); ++i) {
        const TMSSQLVersion& k = p_oVersions.Item(i);
        WideString wsLine;
        if (k.IsLegacy())
            wsLine = LegacyVersionText(k.LegacyValue());
        // A bare "2005" or "Unknown: SQL Server 2008" said nothing to the reader: every line
        // names the server versions it stands for.
        else if (k.Value().rfind(u"sv", 0) == 0)
            wsLine = u"SQL Server " + k.Value().substr(2);
        else if (!IsBlank(k.Value()))
            wsLine = k.Value();
        if (wsLine.empty()) continue;
        if (!wsText.empty()) wsText += u"\r\n";
        wsText += wsLine;
    }
    return p_oVersions.Count() == 0 ? WideString(u"(none)") : wsText;
}

namespace {

// Reading a database's catalog asks for views and columns that SQL Server 2014 brought; the
// console program refuses an older server.
constexpr int c_iOldestScriptedRelease = 2014;

// The release year of a "SQL Server 2008 R2" name; 0 for a name that is not a numbered release.
int ReleaseYear(const WideString& p_wsName) {
    const WideString wsPrefix = u"SQL Server ";
    if (p_wsName.rfind(wsPrefix, 0) != 0) return 0;
    int iYear = 0;
    for (std::size_t i = wsPrefix.size(); i < p_wsName.size() && i < wsPrefix.size() + 4; ++i) {
        if (p_wsName[i] < u'0' || p_wsName[i] > u'9') return 0;
        iYear = iYear * 10 + (p_wsName[i] - u'0');
    }
    return iYear;
}

}  // namespace

WideString ScriptableVersionsText(const TMSSQLVersions& p_oVersions) {
    TMSSQLVersions oScriptable;
    for (int i = 0; i < p_oVersions.Count(); ++i) {
        const TMSSQLVersion& k = p_oVersions.Item(i);
        // The old client library families (6.5 to "2005 or newer") script nothing here.
        if (k.IsLegacy() || IsBlank(k.Value())) continue;
        const WideString wsName = SQLClientVersionsText(TMSSQLVersions() + k);
        // A release from 2014 on, or a server that is no numbered release.
        const bool bRelease = wsName.rfind(u"SQL Server ", 0) == 0;
        if (!bRelease || ReleaseYear(wsName) >= c_iOldestScriptedRelease) oScriptable = oScriptable + k;
    }
    return SQLClientVersionsText(oScriptable);
}

WideString SystemInformationText(const WideString& p_wsLibraries, const TMSSQLVersions& p_oVersions) {
    WideString wsLibraries;
    for (WideString wsRest = p_wsLibraries; !wsRest.empty();) {
        const std::size_t iSep = wsRest.find(u"; ");
        const WideString wsPart = TrimWide(wsRest.substr(0, iSep));
        wsRest = iSep == WideString::npos ? WideString() : wsRest.substr(iSep + 2);
        if (wsPart.empty()) continue;
        if (!wsLibraries.empty()) wsLibraries += u"\r\n";
        wsLibraries += wsPart;
    }
    return WideString(c_wsVersionDisplayText) + u"\r\n\r\nClient libraries:\r\n" +
           (wsLibraries.empty() ? WideString(u"(none)") : wsLibraries) +
           u"\r\n\r\nDatabase scripting supports:\r\n" + ScriptableVersionsText(p_oVersions);
}

namespace {

// The title picture: the product's mark on the light grey (204, 204, 204) that the picture
// control leaves transparent, so the dialog's own colour shows around it.
QImage AboutTitlePicture() {
    QImage oImage(64, 64, QImage::Format_RGB32);
    oImage.fill(QColor(204, 204, 204));
    QPainter p(&oImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x8C));
    p.drawRoundedRect(QRect(4, 4, 56, 56), 10, 10);
    // A falcon's wing over a horizon line: the kestrel the product is named after.
    p.setBrush(QColor(0xF2, 0xA9, 0x00));
    p.drawPolygon(QPolygon({QPoint(12, 40), QPoint(32, 16), QPoint(52, 40), QPoint(32, 32)}));
    p.setBrush(Qt::white);
    p.drawRect(QRect(12, 46, 40, 4));
    return oImage;
}

}  // namespace

TAboutAnimation::TAboutAnimation(QWidget* p_pParent) : QWidget(p_pParent) {
    setObjectName(QStringLiteral("aniAbout"));
    setFixedHeight(64);
    setMinimumWidth(200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_oClock.setInterval(c_iFrameMilliseconds);
    connect(&m_oClock, &QTimer::timeout, this, [this] {
        m_iFrame = (m_iFrame + 1) % c_iFrames;
        update();
    });
}

// Two columns of script lines, the source's on the left and the target's on the right; one
// line after the other an arrow runs across from the source's line to the target's, which
// lights up when it arrives. Five lines of twelve frames each make the sixty.
QImage TAboutAnimation::FrameImage(int p_iFrame, const QSize& p_oSize) {
    QImage oImage(p_oSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    oImage.fill(Qt::black);
    const int iFrame = ((p_iFrame % c_iFrames) + c_iFrames) % c_iFrames;
    constexpr int c_iLines = 5, c_iSteps = c_iFrames / c_iLines;
    const int iLine = iFrame / c_iSteps, iStep = iFrame % c_iSteps;
    QPainter p(&oImage);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = oImage.width(), h = oImage.height();
    const int iRow = std::max(2, (h - 8) / c_iLines);
    const int iBar = std::max(1, iRow - 4);
    const int iColumn = std::max(8, w / 4);
    const int xLeft = w / 8, xRight = w - w / 8 - iColumn;
    const QColor oDim(70, 70, 70), oSource(90, 160, 230), oTarget(110, 200, 120);
    for (int i = 0; i < c_iLines; ++i) {
        const int y = 4 + i * iRow;
        // Lines already crossed keep their light; the current one lights when reached.
        const bool bDone = i < iLine || (i == iLine && iStep == c_iSteps - 1);
        p.fillRect(QRect(xLeft, y, iColumn * (i % 2 == 0 ? 4 : 3) / 4, iBar), i <= iLine ? oSource : oDim);
        p.fillRect(QRect(xRight, y, iColumn * (i % 2 == 0 ? 4 : 3) / 4, iBar), bDone ? oTarget : oDim);
    }
    const int y = 4 + iLine * iRow + iBar / 2;
    const int x0 = xLeft + iColumn + 6, x1 = xRight - 6;
    const int x = x0 + (x1 - x0) * iStep / (c_iSteps - 1);
    p.setPen(QPen(QColor(230, 230, 230), 2));
    p.drawLine(x0, y, x, y);
    p.setBrush(QColor(230, 230, 230));
    p.drawPolygon(QPolygon({QPoint(x, y - 4), QPoint(x + 6, y), QPoint(x, y + 4)}));
    return oImage;
}

void TAboutAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, FrameImage(m_iFrame, size()));
}

void TAboutAnimation::showEvent(QShowEvent* p_pEvent) {
    if (m_bPlaying) m_oClock.start();
    QWidget::showEvent(p_pEvent);
}

void TAboutAnimation::hideEvent(QHideEvent* p_pEvent) {
    m_oClock.stop();
    QWidget::hideEvent(p_pEvent);
}

TfrmAbout::TfrmAbout(QWidget* p_pParent) : TQVDialog(p_pParent, "frmAbout", QStringLiteral("About Kestrova")) {
    auto* pPicture = new TTransparentBmp;
    pPicture->setObjectName(QStringLiteral("imgTitle"));
    pPicture->SetTransparentColor(0x00CCCCCC);
    pPicture->SetBitMap(AboutTitlePicture());
    // The control sizes itself to its bitmap; the layout keeps it at that size.
    pPicture->setFixedSize(pPicture->size());
    auto* pTitle = new TLabelEffect;
    pTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont oTitleFont = pTitle->font();
    oTitleFont.setPointSize(20);
    oTitleFont.setBold(true);
    pTitle->setFont(oTitleFont);
    pTitle->SetCaption(QStringLiteral("Kestrova"));
    pTitle->SetAlignment(taCenter);
    pTitle->SetEffectStyle(esRaised);
    pTitle->setMinimumHeight(QFontMetrics(oTitleFont).height() + 8);
    // The maker's site when the build names one; otherwise the label says there is none and
    // opens nothing.
    const QString sSite = QS(MakerSiteURL());
    m_pWebLink = new TUrlLabel;
    m_pWebLink->setObjectName(QStringLiteral("lblWebSite"));
    m_pWebLink->setAlignment(Qt::AlignHCenter);
    m_pWebLink->setText(sSite.isEmpty() ? QStringLiteral("No web address is set in this build") : sSite);
    m_pWebLink->SetURL(sSite);
    if (sSite.isEmpty()) {
        // No address: plain text, not drawn as a link that leads nowhere.
        QFont oPlain = m_pWebLink->font();
        oPlain.setUnderline(false);
        m_pWebLink->setFont(oPlain);
        m_pWebLink->setPalette(QApplication::palette(m_pWebLink));
        m_pWebLink->setCursor(Qt::ArrowCursor);
    }
    auto* pVersion = new TQVVersionLabel;
    pVersion->setObjectName(QStringLiteral("lblVersion"));
    // Major, minor and release, as the title and System Info say them.
    pVersion->SetDisplayFormat(ldfIncludeRevision);
    pVersion->setAlignment(Qt::AlignHCenter);
    const TOSVersionRecord kOS = ReadOSVersion();
    auto* pSystem = Centred(QStringLiteral("Operating system: %1 %2\nComputer name: %3")
                                .arg(QString::fromStdString(kOS.m_sSystemName), QString::fromStdString(kOS.m_sRelease),
                                     QString::fromStdString(HostName())),
                            "lblSystem");
    auto* pNotice = Centred(QStringLiteral("Copyright \u00A9 Quorvane. All rights reserved."), "lblLegal");
    auto* pInfo = new QPushButton(QStringLiteral("System Info"));
    pInfo->setObjectName(QStringLiteral("btnSystemInfo"));
    connect(pInfo, &QPushButton::clicked, this, &TfrmAbout::ShowSystemInfo);
    auto* pClose = new QPushButton(QStringLiteral("Close"));
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(pInfo);
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(pPicture, 0, Qt::AlignHCenter);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(pVersion);
    pLayout->addSpacing(8);
    pLayout->addWidget(pSystem);
    pLayout->addWidget(pNotice);
    pLayout->addWidget(m_pWebLink);
    pLayout->addSpacing(4);
    pLayout->addWidget(new TAboutAnimation);
    pLayout->addStretch();
    pTitle->setMinimumWidth(400);
    fraFeedbackBar1 = SetContent(pLayout, pButtons, FixedFeedbackFormData(u"About Form"));
    SetFixedToContent();
}

void TfrmAbout::ShowSystemInfo() {
    const TMSSQLVersions oVersions = m_fDetect ? m_fDetect() : TMSSQLVersions();
    const WideString wsLibraries = m_fDescribe ? m_fDescribe() : WideString();
    VistaMessageDlgEx(this, u"System Information",
                      u"SQL library detection has been performed, library versions are listed below:",
                      SystemInformationText(wsLibraries, oVersions), mtInformation, {mbOK}, 0);
}

TfrmUpgradeWarnings::TfrmUpgradeWarnings(QWidget* p_pParent) : TQVDialog(p_pParent, "frmUpgradeWarnings", QStringLiteral("Upgrade Warnings/Information")) {
    m_pMessages = new QTextEdit;
    m_pMessages->setObjectName(QStringLiteral("rteMessages"));
    m_pMessages->setReadOnly(true);
    QPalette oPalette = m_pMessages->palette();
    oPalette.setColor(QPalette::Base, oPalette.color(QPalette::Button));
    m_pMessages->setPalette(oPalette);
    auto* pOK = new QPushButton(QStringLiteral("OK"));
    pOK->setDefault(true);
    connect(pOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(new QLabel(QStringLiteral("During the upgrade the following warnings or information was logged:")));
    pLayout->addWidget(m_pMessages, 1);
    pLayout->addWidget(pOK, 0, Qt::AlignRight);
    SetPlainContent(pLayout, nullptr);
    setFixedSize(480, 300);
}

void TfrmUpgradeWarnings::SetUpMessages(const std::vector<WideString>& p_oMessages) {
    WideString wsText;
    for (std::size_t i = 0; i < p_oMessages.size(); ++i) wsText += (i ? u"\r\n\r\n" : u"") + p_oMessages[i];
    m_pMessages->setPlainText(QS(wsText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_bShow = !p_oMessages.empty();
}

QString TfrmUpgradeWarnings::MessagesText() const { return m_pMessages->toPlainText(); }

TfrmObjectsExcluded::TfrmObjectsExcluded(QWidget* p_pParent) : TQVDialog(p_pParent, "frmObjectsExcluded", QStringLiteral("Objects Excluded")) {
    m_pList = new QListWidget;
    m_pList->setObjectName(QStringLiteral("lstObjectsExcluded"));
    SetHelpContext(m_pList, 1112);
    auto* pClose = new QPushButton(QStringLiteral("&Close"));
    pClose->setObjectName(QStringLiteral("btnClose"));
    SetHelpContext(pClose, 1112);
    connect(pClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(m_pList, 1);
    pLayout->addWidget(pClose, 0, Qt::AlignRight);
    SetPlainContent(pLayout, nullptr);
    resize(360, 300);
}

void TfrmObjectsExcluded::SetObjects(const std::vector<WideString>& p_oNames) {
    m_pList->clear();
    for (const WideString& ws : p_oNames) m_pList->addItem(QS(ws));
}

}  // namespace qv
