#include "QVKRV_InfoDialogs.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVSystemInfo.h"
#include "QVVersionLabel.h"
#include "VistaHelper.h"

namespace qv {

namespace {

WideString LegacyVersionText(TLegacyMSSQLVersion p_kVersion) {
    switch (p_kVersion) {
        case svUnknown: return u"UNKNOWN";
        case svNone: return u"NONE";
        case sv65: return u"6.5";
        case sv70: return u"7.0";
        case sv2000: return u"2000";
        case sv2005OrNewer: return u"2005";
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
        else if (k.Value().rfind(u"sv", 0) == 0)
            wsLine = k.Value().substr(2);
        else if (!IsBlank(k.Value()))
            wsLine = u"Unknown: " + k.Value();
        if (wsLine.empty()) continue;
        if (!wsText.empty()) wsText += u"\r\n";
        wsText += wsLine;
    }
    return p_oVersions.Count() == 0 ? WideString(u"(none)") : wsText;
}

TfrmAbout::TfrmAbout(QWidget* p_pParent) : QDialog(p_pParent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Kestrova"));
    auto* pTitle = Centred(QStringLiteral("Kestrova"));
    QFont oTitleFont = pTitle->font();
    oTitleFont.setPointSize(20);
    oTitleFont.setBold(true);
    pTitle->setFont(oTitleFont);
    auto* pVersion = new TQVVersionLabel;
    pVersion->setObjectName(QStringLiteral("lblVersion"));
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
    pLayout->addWidget(pTitle);
    pLayout->addWidget(pVersion);
    pLayout->addSpacing(8);
    pLayout->addWidget(pSystem);
    pLayout->addWidget(pNotice);
    pLayout->addStretch();
    pLayout->addLayout(pButtons);
    fraFeedbackBar1 = SetLayoutWithFeedbackBar(this, pLayout, FixedFeedbackFormData(u"About Form"));
    setFixedSize(420, 260 + fraFeedbackBar1->sizeHint().height());
}

void TfrmAbout::ShowSystemInfo() {
    const TMSSQLVersions oVersions = m_fDetect ? m_fDetect() : TMSSQLVersions();
    VistaMessageDlgEx(this, u"System Information", u"SQL library detection has been performed, library versions are listed below:",
                      SQLClientVersionsText(oVersions), mtInformation, {mbOK}, 0);
}

TfrmUpgradeWarnings::TfrmUpgradeWarnings(QWidget* p_pParent) : QDialog(p_pParent) {
    setObjectName(QStringLiteral("frmUpgradeWarnings"));
    setWindowTitle(QStringLiteral("Upgrade Warnings/Information"));
    m_pMessages = new QTextEdit;
    m_pMessages->setObjectName(QStringLiteral("rteMessages"));
    m_pMessages->setReadOnly(true);
    QPalette oPalette = m_pMessages->palette();
    oPalette.setColor(QPalette::Base, oPalette.color(QPalette::Button));
    m_pMessages->setPalette(oPalette);
    auto* pOK = new QPushButton(QStringLiteral("OK"));
    pOK->setDefault(true);
    connect(pOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("During the upgrade the following warnings or information was logged:")));
    pLayout->addWidget(m_pMessages, 1);
    pLayout->addWidget(pOK, 0, Qt::AlignRight);
    setFixedSize(480, 300);
}

void TfrmUpgradeWarnings::SetUpMessages(const std::vector<WideString>& p_oMessages) {
    WideString wsText;
    for (std::size_t i = 0; i < p_oMessages.size(); ++i) wsText += (i ? u"\r\n\r\n" : u"") + p_oMessages[i];
    m_pMessages->setPlainText(QS(wsText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_bShow = !p_oMessages.empty();
}

QString TfrmUpgradeWarnings::MessagesText() const { return m_pMessages->toPlainText(); }

TfrmObjectsExcluded::TfrmObjectsExcluded(QWidget* p_pParent) : QDialog(p_pParent) {
    setObjectName(QStringLiteral("frmObjectsExcluded"));
    setWindowTitle(QStringLiteral("Objects Excluded"));
    m_pList = new QListWidget;
    m_pList->setObjectName(QStringLiteral("lstObjectsExcluded"));
    SetHelpContext(m_pList, 1112);
    auto* pClose = new QPushButton(QStringLiteral("&Close"));
    pClose->setObjectName(QStringLiteral("btnClose"));
    SetHelpContext(pClose, 1112);
    connect(pClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addWidget(pClose, 0, Qt::AlignRight);
    resize(360, 300);
}

void TfrmObjectsExcluded::SetObjects(const std::vector<WideString>& p_oNames) {
    m_pList->clear();
    for (const WideString& ws : p_oNames) m_pList->addItem(QS(ws));
}

}  // namespace qv
