/*
 * Builds the modal login dialog and installs it as the prompt that supplies server logins. One
 * dialog serves the prompts in turn: PrepareFor loads it for a server, exec shows it, and on
 * acceptance the connection settings are saved and the login and password are read back. The
 * server name set by PrepareFor is shared by the feedback data and by SaveServerSettings, so
 * PrepareFor has to come first. A ticked trusted connection is handed on as an empty login and an
 * empty password.
 */
#include "QVSQL_LoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "QVGuiThread.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVODBC.h"
#include "QVSQL_LoginHandler.h"
#include "QVSaveFormPos.h"

namespace qv {

namespace {

// Both conversions pass the length with the pointer, so a text is not cut at an embedded zero
// character.
QString ToQ(const WideString& p_ws) { return QString::fromUtf16(p_ws.data(), static_cast<qsizetype>(p_ws.size())); }
WideString FromQ(const QString& p_s) { return WideString(reinterpret_cast<const char16_t*>(p_s.utf16()), p_s.size()); }

}  // namespace

TfrmLogin::TfrmLogin(QWidget* p_pParent) : TQVDialog(p_pParent, "frmLogin", QStringLiteral("Server Login")) {
    auto* pGrid = new QGridLayout;
    auto* lblCaptionLogin = new QLabel("Login:", this);
    lblCaptionLogin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtUserID = new QLineEdit(this);
    edtUserID->setObjectName("edtUserID");
    auto* lblCaptionPassword = new QLabel("Password:", this);
    lblCaptionPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    // No character of the password is shown, not even how many there are.
    edtPassword->setEchoMode(QLineEdit::NoEcho);
    chkUseTrustedConnection = new QCheckBox("Use Trusted Connection", this);
    chkTrustServerCertificate = new QCheckBox("Trust server certificate", this);
    chkTrustServerCertificate->setObjectName("chkTrustServerCertificate");
    chkTrustServerCertificate->setToolTip(
        "Connect even when the server's certificate cannot be checked (a self-signed development server)");
    chkEncryptionOptional = new QCheckBox("Encryption: optional", this);
    chkEncryptionOptional->setObjectName("chkEncryptionOptional");
    chkEncryptionOptional->setToolTip("Connect without encryption when the server offers none (its traffic travels in the clear)");
    lblNotRemembered = new QLabel("No Secret Service is running: this login is not remembered.", this);
    lblNotRemembered->setWordWrap(true);
    lblNotRemembered->setVisible(false);
    auto* pButtons = new QDialogButtonBox(this);
    auto* btnLogin = pButtons->addButton("&Login", QDialogButtonBox::AcceptRole);
    btnLogin->setDefault(true);
    pButtons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    pGrid->addWidget(lblCaptionLogin, 0, 0);
    pGrid->addWidget(edtUserID, 0, 1);
    pGrid->addWidget(lblCaptionPassword, 1, 0);
    pGrid->addWidget(edtPassword, 1, 1);
    pGrid->addWidget(chkUseTrustedConnection, 2, 1);
    pGrid->addWidget(chkTrustServerCertificate, 3, 1);
    pGrid->addWidget(chkEncryptionOptional, 4, 1);
    pGrid->addWidget(lblNotRemembered, 5, 0, 1, 2);
    auto* pButtonRow = new QHBoxLayout;
    pButtonRow->addWidget(pButtons);
    // A callback rather than fixed values: the server name and the boxes are read when the data is
    // asked for, and one dialog serves many servers.
    fraFeedbackBar1 = SetContent(pGrid, pButtonRow, [this](WideString& p_wsFormName, WideString& p_wsData) {
        GetFeedbackFormData(p_wsFormName, p_wsData);
    });
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signal comes only when the box changes its state, which is why PrepareFor also calls
    // UpdateEdits itself.
    connect(chkUseTrustedConnection, &QCheckBox::toggled, this, [this] { UpdateEdits(); });
    // Tall enough for the connection settings below the login.
    resize(280, 226);
    // The login dialog keeps no place of its own: its saver stays off.
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\LoginForm", false);
}

// Counts the characters in the edit, not in Login(): "sa" typed before the trusted connection was
// ticked is still reported as 2.
void TfrmLogin::GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    p_wsFormName = u"DB Login Dialog";
    p_wsData = TfraFeedbackBar::BuildAdditionalDataString(
        {u"Server Name", m_sServerName, u"Use Trusted Connection", chkUseTrustedConnection->isChecked(),
         u"Chars in Login", static_cast<int>(edtUserID->text().size())});
}

WideString TfrmLogin::Login() const {
    return chkUseTrustedConnection->isChecked() ? WideString() : FromQ(edtUserID->text());
}

WideString TfrmLogin::Password() const {
    return chkUseTrustedConnection->isChecked() ? WideString() : FromQ(edtPassword->text());
}

// Only enables or disables the edits. Their texts stay, so unticking the box brings back what was
// typed.
void TfrmLogin::UpdateEdits() {
    const bool bEnabled = !chkUseTrustedConnection->isChecked();
    edtUserID->setEnabled(bEnabled);
    edtPassword->setEnabled(bEnabled);
}

void TfrmLogin::PrepareFor(const WideString& p_wsServer, const WideString& p_wsLogin, bool p_bCanRemember) {
    setWindowTitle(ToQ(u"Login to " + p_wsServer));
    // SaveServerSettings later writes under this name, so it must be the server whose settings are
    // loaded below.
    SetupAdditionalData(p_wsServer);
    chkUseTrustedConnection->setChecked(false);
    // Loading the stored settings replaces those shown for the previous server; accepting with the
    // boxes untouched then writes the same two values back.
    const TQVServerSecurity oSecurity = LoadServerSecurity(p_wsServer);
    chkTrustServerCertificate->setChecked(oSecurity.m_bTrustServerCertificate);
    chkEncryptionOptional->setChecked(oSecurity.m_bEncryptionOptional);
    UpdateEdits();
    // Without a given login, the one typed at the previous prompt stays as a suggestion. The
    // password is cleared at each prompt.
    if (!p_wsLogin.empty()) edtUserID->setText(ToQ(p_wsLogin));
    edtPassword->clear();
    lblNotRemembered->setVisible(!p_bCanRemember);
    edtUserID->setFocus();
}

void TfrmLogin::SaveServerSettings() const {
    // The two values go by position: the certificate setting first, then the encryption setting.
    SaveServerSecurity(m_sServerName, {chkTrustServerCertificate->isChecked(), chkEncryptionOptional->isChecked()});
}

// The prompt holds a guarded pointer because the dialog can be destroyed with its owner while the
// prompt is still installed.
TfrmLogin* InstallLoginDialog(QWidget* p_pOwner) {
    auto* pDialog = new TfrmLogin(p_pOwner);
    QPointer<TfrmLogin> pGuard(pDialog);
    SetLoginPrompt([pGuard](const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword) {
        // The prompt may be asked for by the comparison's thread: the dialog opens on the GUI
        // thread while the asker waits.
        bool bAccepted = false;
        RunOnGuiThread([&] {
            // Tested on the GUI thread, just before use. If the dialog is gone, the prompt answers
            // false, as it does after Cancel.
            if (!pGuard) return;
            pGuard->PrepareFor(p_wsServer, p_wsLogin, CanRememberLogins());
            if (pGuard->exec() != QDialog::Accepted) return;
            // Reached only after Login: a cancelled dialog leaves the stored settings and the
            // caller's login and password as they were.
            pGuard->SaveServerSettings();
            p_wsLogin = pGuard->Login();
            p_wsPassword = pGuard->Password();
            bAccepted = true;
        });
        return bAccepted;
    });
    InstallServerLoginHandler();
    return pDialog;
}

}  // namespace qv
