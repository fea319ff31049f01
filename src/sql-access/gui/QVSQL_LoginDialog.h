// The shared login dialog: one instance asks for every server's login.
#pragma once
#include "QVDialog.h"

#include "QVText.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qv {

class TSaveFormPos;
class TfraFeedbackBar;

class TfrmLogin : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* p_pParent = nullptr);

    // Empty while the trusted connection is ticked.
    WideString Login() const;
    WideString Password() const;
    void SetupAdditionalData(const WideString& p_wsServer) { m_sServerName = p_wsServer; }
    // Prepares the dialog for a prompt: caption, fields, and the note when logins are not remembered.
    void PrepareFor(const WideString& p_wsServer, const WideString& p_wsLogin, bool p_bCanRemember);
    // Keeps the two connection settings with the server's entry.
    void SaveServerSettings() const;

    QLineEdit* edtUserID;
    QLineEdit* edtPassword;
    QCheckBox* chkUseTrustedConnection;
    // The server's connection settings, kept with its entry when the dialog closes with Login.
    QCheckBox* chkTrustServerCertificate;
    QCheckBox* chkEncryptionOptional;
    QLabel* lblNotRemembered;
    TfraFeedbackBar* fraFeedbackBar1;
    TSaveFormPos* sfpSaveFormPos;

private:
    void UpdateEdits();
    // The feedback bar's data: the server, the trusted-connection box and the login's length;
    // nothing of the password, not even its length.
    void GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const;
    WideString m_sServerName;
};

// Installs the dialog as the login prompt and the login handler as SQL Server access's
// login source. The dialog lives as long as p_pOwner.
TfrmLogin* InstallLoginDialog(QWidget* p_pOwner = nullptr);

}  // namespace qv
