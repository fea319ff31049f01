// The login dialog over the real chain to the TDS responder.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "QVSQLLogin.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVSQL_LoginDialog.h"
#include "QVSQL_LoginHandler.h"
#include "QVSecretStore.h"

#undef QV_TEST_SOURCE_DIR
// Has to be set before the support header below is included, so that the header sees the parent
// folder and not gui.
#define QV_TEST_SOURCE_DIR QV_SOURCE_DIR "/tests/sql-access"
#include "../SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

// Fixture for the prompt tests: the base class supplies the responder, and this class adds a
// secret store in memory and the dialog that answers login prompts.
class LoginDialog : public SQLAccessChain {
protected:
    void SetUp() override {
        SQLAccessChain::SetUp();
        SetSecretStore(std::make_unique<TMemorySecrets>());
        // The fixture owns the dialog. It is destroyed only after TearDown has taken the prompt
        // hooks away, so no hook outlives it.
        m_pDialog.reset(InstallLoginDialog());
    }
    void TearDown() override {
        SetLoginPrompt(nullptr);
        SetServerLoginProc(nullptr);
        SetSecretStore(nullptr);
        SQLAccessChain::TearDown();
    }
    // The next prompt is answered with this login (or cancelled); its caption is recorded.
    void AnswerNextPrompt(const QString& p_sLogin, const QString& p_sPassword, bool p_bOk = true) {
        // Queue the answer before the call that prompts. The timer cannot fire until an event loop
        // runs, which is the prompt's own loop, so the fields are filled while the dialog is open.
        QTimer::singleShot(0, [=, this] {
            m_aCaptions.push_back(m_pDialog->windowTitle());
            // isVisibleTo tells whether the note would show within the dialog, whether or not the
            // dialog itself is on screen.
            m_bNoteShown = m_pDialog->lblNotRemembered->isVisibleTo(m_pDialog.get());
            m_pDialog->edtUserID->setText(p_sLogin);
            m_pDialog->edtPassword->setText(p_sPassword);
            p_bOk ? m_pDialog->accept() : m_pDialog->reject();
        });
    }
    std::unique_ptr<TfrmLogin> m_pDialog;
    QStringList m_aCaptions;
    bool m_bNoteShown = false;
};

TEST_F(LoginDialog, FailingLoginPromptsAndAGoodOneIsCached) {
    EXPECT_EQ(m_pDialog->edtPassword->echoMode(), QLineEdit::NoEcho);
    AnswerNextPrompt("sa", "secret");
    WideString wsLogin, wsPassword;
    ASSERT_TRUE(qv::GetServerLogin(Server(), false, wsLogin, wsPassword));
    EXPECT_EQ(m_aCaptions, QStringList{"Login to " + QString::fromStdString(m_oResponder.ServerName())});
    EXPECT_FALSE(m_bNoteShown);
    EXPECT_TRUE(HasCachedLogin(Server()));
    // Next time the cached login is used without a prompt.
    ASSERT_TRUE(qv::GetServerLogin(Server(), false, wsLogin, wsPassword));
    // No answer was queued for the second call, so the login had to come from the cache; the
    // caption count stays at 1.
    EXPECT_EQ(m_aCaptions.size(), 1);
    EXPECT_EQ(wsPassword, u"secret");
}

// The server's two connection settings show in the dialog and are kept with its entry: the
// stand-in offers no encryption, so the login gets through only with "Encryption: optional".
TEST_F(LoginDialog, ConnectionSettingsAreKeptWithTheServer) {
    // Starts with both settings off, so that the click on "Encryption: optional" is what lets the
    // login through.
    SaveServerSecurity(Server(), {});
    QTimer::singleShot(0, [this] {
        EXPECT_FALSE(m_pDialog->chkTrustServerCertificate->isChecked());
        EXPECT_FALSE(m_pDialog->chkEncryptionOptional->isChecked());
        m_pDialog->edtUserID->setText("sa");
        m_pDialog->edtPassword->setText("secret");
        m_pDialog->chkEncryptionOptional->click();
        m_pDialog->accept();
    });
    WideString wsLogin, wsPassword;
    ASSERT_TRUE(qv::GetServerLogin(Server(), false, wsLogin, wsPassword)) << "the login went through without the setting";
    // The first value is the certificate setting and the second the encryption one: only the
    // second box was clicked, which gives {false, true}. Another server, Reports, still has the
    // defaults.
    EXPECT_EQ(LoadServerSecurity(Server()), (TQVServerSecurity{false, true}));
    EXPECT_EQ(LoadServerSecurity(u"Reports"), TQVServerSecurity());
    // The next prompt for the server shows what it keeps.
    SaveServerSecurity(Server(), {true, true});
    m_pDialog->PrepareFor(Server(), u"sa", true);
    EXPECT_TRUE(m_pDialog->chkTrustServerCertificate->isChecked());
    EXPECT_TRUE(m_pDialog->chkEncryptionOptional->isChecked());
}

TEST_F(LoginDialog, WrongLoginIsNotCached) {
    // A single answer is queued, so the call has to give up after one refused login instead of
    // asking again.
    AnswerNextPrompt("sa", "wrong-pass");
    WideString wsLogin, wsPassword;
    EXPECT_FALSE(qv::GetServerLogin(Server(), false, wsLogin, wsPassword));
    EXPECT_EQ(m_aCaptions.size(), 1);
    EXPECT_FALSE(HasCachedLogin(Server()));
}

TEST_F(LoginDialog, TrustedConnectionEmptiesTheLoginAndTheNoteShowsWithoutSecretService) {
    m_pDialog->edtUserID->setText("sa");
    m_pDialog->chkUseTrustedConnection->setChecked(true);
    EXPECT_FALSE(m_pDialog->edtUserID->isEnabled());
    // The trusted connection makes Login() return nothing, but the typed "sa" stays in the box.
    // PrepareFor with an empty login enables the box again and leaves that text there.
    EXPECT_TRUE(m_pDialog->Login().empty());
    m_pDialog->PrepareFor(u"Reports", u"", false);
    EXPECT_TRUE(m_pDialog->edtUserID->isEnabled());
    EXPECT_EQ(m_pDialog->edtUserID->text(), "sa");
    EXPECT_TRUE(m_pDialog->lblNotRemembered->isVisibleTo(m_pDialog.get()));
}

}  // namespace

namespace qv {
namespace {

// Regression: the feedback data used to carry the password's length.
TEST(LoginDialogFeedback, TheFeedbackDataHoldsNothingOfThePassword) {
    TfrmLogin oDialog;
    oDialog.PrepareFor(u"SQL01", u"ann", true);
    oDialog.edtPassword->setText(QStringLiteral("s3cret!"));
    WideString wsForm, wsData;
    oDialog.fraFeedbackBar1->FeedbackFormData(wsForm, wsData);
    EXPECT_EQ(wsForm, u"DB Login Dialog");
    EXPECT_EQ(wsData, u"Server Name = SQL01; Use Trusted Connection = No; Chars in Login = 3");
    EXPECT_EQ(wsData.find(u"Password"), WideString::npos);
    // The password has 7 characters, so a 7 in the data would give its length away. The 3 in the
    // expected text counts "ann".
    EXPECT_EQ(wsData.find(u"7"), WideString::npos);
}

}  // namespace
}  // namespace qv
