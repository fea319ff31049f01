// The select server and database dialog over the real chain to the TDS responder: the
// server list with the user's additions and removals, databases listed when a server is
// first expanded, system databases hidden, the login prompt after a refused login, and
// listing errors kept in the tree.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "QVSQLLogin.h"
#include "QVDLG_SelectDBDialog.h"
#include "QVSQL_LoginDialog.h"
#include "QVSQL_LoginHandler.h"
#include "QVSecretStore.h"
#include "VistaHelper.h"

#undef QV_TEST_SOURCE_DIR
#define QV_TEST_SOURCE_DIR QV_SOURCE_DIR "/tests/sql-access"
#include "../SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

// Records every message box and answers OK.
struct RecordingSink : IQVMessageBoxSink {
    std::vector<WideString> m_aTexts;
    int ShowTaskDialog(const TQVTaskDialogRequest& p_o) override {
        m_aTexts.push_back(p_o.m_wsText);
        return IDOK;
    }
};

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }

class SelectDatabase : public SQLAccessChain {
protected:
    void SetUp() override {
        SQLAccessChain::SetUp();
        SetSecretStore(std::make_unique<TMemorySecrets>());
        SetMessageBoxSink(&m_oSink);
        m_pLogin.reset(InstallLoginDialog());
        m_pDialog = std::make_unique<TdlgSelectDatabase>();
    }
    void TearDown() override {
        m_pDialog.reset();
        SetLoginPrompt(nullptr);
        SetServerLoginProc(nullptr);
        SetSecretStore(nullptr);
        SetMessageBoxSink(nullptr);
        SQLAccessChain::TearDown();
    }
    // Servers named by the client library: the sections of the FreeTDS configuration.
    void ConfigureServers(const std::string& p_sSections) {
        std::ofstream(m_oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n"
                                                   << p_sSections;
    }
    QTreeWidgetItem* Root() const { return m_pDialog->tvwMain->topLevelItem(0); }
    QStringList Texts(const QTreeWidgetItem* p_pNode) const {
        QStringList a;
        for (int i = 0; i < p_pNode->childCount(); ++i) a << p_pNode->child(i)->text(0);
        return a;
    }
    QStringList ServerTexts() const { return Root() ? Texts(Root()) : QStringList(); }
    QTreeWidgetItem* ServerNode(const QString& p_s) const {
        for (int i = 0; Root() && i < Root()->childCount(); ++i)
            if (Root()->child(i)->text(0) == p_s) return Root()->child(i);
        return nullptr;
    }
    TTreeNodeState StateOf(const QTreeWidgetItem* p_p) const { return TdlgSelectDatabase::NodeInfo(p_p)->m_kState; }
    void Setup(const WideString& p_wsServer = {}, const WideString& p_wsDatabase = {}) {
        m_pDialog->SetServerName(p_wsServer);
        m_pDialog->SetDatabaseName(p_wsDatabase);
        m_pDialog->SetupTreeView();
    }
    // Runs p_pAction once p_pWindow shows (a timer of no delay could fire while the dialog
    // still lists databases, before it is shown).
    static void WhenShown(QWidget* p_pWindow, std::function<void()> p_pAction) {
        auto* pTimer = new QTimer(p_pWindow);
        pTimer->setInterval(10);
        QObject::connect(pTimer, &QTimer::timeout, [=] {
            if (!p_pWindow->isVisible()) return;
            pTimer->stop();
            pTimer->deleteLater();
            p_pAction();
        });
        pTimer->start();
    }
    // The next login prompt is answered with this login (or cancelled).
    void AnswerNextPrompt(const QString& p_sLogin, const QString& p_sPassword, bool p_bOk = true) {
        WhenShown(m_pLogin.get(), [=, this] {
            m_aPrompts.push_back(m_pLogin->windowTitle());
            m_pLogin->edtUserID->setText(p_sLogin);
            m_pLogin->edtPassword->setText(p_sPassword);
            p_bOk ? m_pLogin->accept() : m_pLogin->reject();
        });
    }
    void ClickNode(QTreeWidgetItem* p_pNode) {
        m_pDialog->tvwMain->scrollToItem(p_pNode);
        QTest::mouseClick(m_pDialog->tvwMain->viewport(), Qt::LeftButton, {},
                          m_pDialog->tvwMain->visualItemRect(p_pNode).center());
        // The click's queued handling, with the prompt it opens.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    bool ListedDatabases() const {
        for (const std::string& s : m_oResponder.Batches())
            if (s.find("sys.databases") != std::string::npos) return true;
        return false;
    }

    RecordingSink m_oSink;
    std::unique_ptr<TfrmLogin> m_pLogin;
    std::unique_ptr<TdlgSelectDatabase> m_pDialog;
    QStringList m_aPrompts;
};

TEST_F(SelectDatabase, NoServersAndNoOverridesGiveExactlyLocal) {
    ConfigureServers("");
    Setup();
    ASSERT_EQ(m_pDialog->tvwMain->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "Servers");
    EXPECT_EQ(ServerTexts(), QStringList{"(Local)"});
    // Not expanded yet: only the placeholder below it.
    QTreeWidgetItem* pLocal = Root()->child(0);
    ASSERT_EQ(pLocal->childCount(), 1);
    EXPECT_EQ(StateOf(pLocal->child(0)), tnsExpandList);
    EXPECT_FALSE(ListedDatabases());
}

TEST_F(SelectDatabase, ServerListWithOverridesPersists) {
    // Announced: Sales Server and Reports; the user adds one and deletes Reports.
    Setup();
    EXPECT_EQ(ServerTexts(), (QStringList{"Sales Server", "Reports"}));
    m_pDialog->AddServer();
    QTreeWidgetItem* pNew = ServerNode("New Server");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(StateOf(pNew), tnsNewServer);
    EXPECT_TRUE(pNew->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(ServerNode("Sales Server")->flags() & Qt::ItemIsEditable);
    // A second one while the first is unnamed is refused.
    m_pDialog->AddServer();
    ASSERT_EQ(m_oSink.m_aTexts.size(), 1u);
    EXPECT_EQ(m_oSink.m_aTexts[0], u"New server entry already exists.  Please rename that before adding another one.");
    // Named like an existing server: it stays "New Server", and nothing is stored.
    pNew->setText(0, "Sales Server");
    QApplication::processEvents();
    EXPECT_EQ(pNew->text(0), "New Server");
    EXPECT_TRUE(ReadServerOverrides(kServerAddList).empty());
    pNew->setText(0, "Archive");
    QApplication::processEvents();
    EXPECT_EQ(StateOf(pNew), tnsServer);
    ASSERT_EQ(pNew->childCount(), 1);
    EXPECT_EQ(StateOf(pNew->child(0)), tnsExpandList);
    m_pDialog->tvwMain->setCurrentItem(ServerNode("Reports"));
    EXPECT_TRUE(m_pDialog->actDeleteServer->isEnabled());
    m_pDialog->DeleteServer();
    EXPECT_EQ(ServerTexts(), (QStringList{"Sales Server", "Archive"}));
    EXPECT_EQ(ReadServerOverrides(kServerAddList), std::vector<WideString>{u"Archive"});
    EXPECT_EQ(ReadServerOverrides(kServerRemoveList), std::vector<WideString>{u"Reports"});

    // A new dialog reads them back; show hidden servers brings Reports back.
    m_pDialog = std::make_unique<TdlgSelectDatabase>();
    Setup();
    EXPECT_EQ(ServerTexts(), (QStringList{"Sales Server", "Archive"}));
    m_pDialog->chkShowHiddenServers->setChecked(true);
    EXPECT_EQ(ServerTexts(), (QStringList{"Sales Server", "Reports", "Archive"}));
    // Database nodes and the root are no servers: neither can be deleted.
    m_pDialog->tvwMain->setCurrentItem(Root());
    EXPECT_FALSE(m_pDialog->actDeleteServer->isEnabled());
    EXPECT_FALSE(m_pDialog->actLogOnToServer->isEnabled());
}

TEST_F(SelectDatabase, DatabasesListedOnFirstExpansionWithoutSystemDatabases) {
    ConfigureServers("[Sales Server]\n\thost = 127.0.0.1\n\tport = " + std::to_string(m_oResponder.Port()) + "\n");
    ASSERT_TRUE(WriteCachedLogin(u"Sales Server", u"sa", u"secret"));
    Setup();
    QTreeWidgetItem* pServer = ServerNode("Sales Server");
    ASSERT_NE(pServer, nullptr);
    EXPECT_FALSE(ListedDatabases()) << "nothing is asked before a server is expanded";
    pServer->setExpanded(true);
    EXPECT_EQ(Texts(pServer), QStringList{"Sales"});
    EXPECT_EQ(StateOf(pServer->child(0)), tnsDatabase);
    EXPECT_EQ(pServer->text(0), "Sales Server") << "the expanding note is gone";
    EXPECT_EQ(m_oResponder.Logins().back(), (std::pair<std::string, std::string>{"sa", "secret"}));
    // Selecting the database fills the boxes and enables OK and the script box.
    EXPECT_FALSE(m_pDialog->btnOK->isEnabled());
    m_pDialog->tvwMain->setCurrentItem(pServer->child(0));
    EXPECT_EQ(m_pDialog->edtServerName->text(), "Sales Server");
    EXPECT_EQ(m_pDialog->edtDatabase->text(), "Sales");
    EXPECT_TRUE(m_pDialog->btnOK->isEnabled());
    EXPECT_EQ(m_pDialog->rzstpTextStatus->text(), "More information is available for this node");

    // Showing system databases rebuilds the tree around the chosen database.
    m_pDialog->chkShowHiddenDBs->setChecked(true);
    pServer = ServerNode("Sales Server");
    EXPECT_EQ(Texts(pServer), (QStringList{"master", "model", "msdb", "Sales", "tempdb"}));
    EXPECT_EQ(m_pDialog->tvwMain->currentItem()->text(0), "Sales");
}

// The settings of the server in the server box show beside it and are kept with its entry;
// the stand-in offers no encryption, so its databases are listed only with "Encryption:
// optional".
TEST_F(SelectDatabase, ServerConnectionSettingsShowAndAreKept) {
    ConfigureServers("[Sales Server]\n\thost = 127.0.0.1\n\tport = " + std::to_string(m_oResponder.Port()) + "\n");
    ASSERT_TRUE(WriteCachedLogin(u"Sales Server", u"sa", u"secret"));
    SaveServerSecurity(u"Sales Server", {});
    Setup();
    EXPECT_FALSE(m_pDialog->chkEncryptionOptional->isEnabled()) << "no server chosen yet";
    QTreeWidgetItem* pServer = ServerNode("Sales Server");
    ASSERT_NE(pServer, nullptr);
    m_pDialog->tvwMain->setCurrentItem(pServer);
    EXPECT_EQ(m_pDialog->edtServerName->text(), "Sales Server");
    ASSERT_TRUE(m_pDialog->chkEncryptionOptional->isEnabled());
    EXPECT_FALSE(m_pDialog->chkEncryptionOptional->isChecked());
    EXPECT_FALSE(m_pDialog->chkTrustServerCertificate->isChecked());
    pServer->setExpanded(true);
    ASSERT_EQ(pServer->childCount(), 1);
    EXPECT_EQ(StateOf(pServer->child(0)), tnsError) << "listed without encryption";
    EXPECT_NE(pServer->child(0)->data(0, Qt::UserRole + 1).toString().size(), 0);

    m_pDialog->chkEncryptionOptional->click();
    EXPECT_EQ(LoadServerSecurity(u"sales server"), (TQVServerSecurity{false, true}));
    // Another server in the box shows its own settings.
    m_pDialog->edtServerName->setText("Reports");
    EXPECT_FALSE(m_pDialog->chkEncryptionOptional->isChecked());
    m_pDialog->edtServerName->setText("Sales Server");
    EXPECT_TRUE(m_pDialog->chkEncryptionOptional->isChecked());
    m_pDialog->chkShowHiddenDBs->setChecked(true);  // rebuilds the tree
    pServer = ServerNode("Sales Server");
    pServer->setExpanded(true);
    EXPECT_TRUE(Texts(pServer).contains("Sales"));
}

TEST_F(SelectDatabase, RefusedLoginShowsClickToLoginAndAGoodOneIsCached) {
    AppendServerOverride(kServerAddList, Server());
    m_pDialog->show();
    Setup(Server());
    // No cached login: the server refuses, and the placeholder asks for a login.
    QTreeWidgetItem* pServer = ServerNode(Q(Server()));
    ASSERT_NE(pServer, nullptr);
    ASSERT_EQ(pServer->childCount(), 1);
    QTreeWidgetItem* pNode = pServer->child(0);
    EXPECT_EQ(pNode->text(0), "[click to login]");
    EXPECT_EQ(StateOf(pNode), tnsLoginFailed);
    EXPECT_EQ(TdlgSelectDatabase::NodeInfo(pNode)->m_sInfoText, u"Unable to login to SQL Server");
    EXPECT_EQ(m_pDialog->tvwMain->currentItem(), pNode);
    EXPECT_TRUE(m_pDialog->edtDatabase->text().isEmpty());

    // A wrong login: asked, refused again, not remembered.
    AnswerNextPrompt("sa", "wrong-pass");
    ClickNode(pNode);
    EXPECT_EQ(m_aPrompts, QStringList{"Login to " + Q(Server())});
    EXPECT_EQ(Texts(pServer), QStringList{"[click to login]"});
    EXPECT_FALSE(HasCachedLogin(Server()));

    // The right one: the databases, and the login is remembered.
    AnswerNextPrompt("sa", "secret");
    ClickNode(pServer->child(0));
    EXPECT_EQ(m_aPrompts.size(), 2);
    EXPECT_EQ(Texts(pServer), QStringList{"Sales"});
    EXPECT_TRUE(HasCachedLogin(Server()));
    for (const std::string& s : m_aLog) EXPECT_EQ(s.find("secret"), std::string::npos) << s;

    // Removing the cached login brings the prompt back on the next showing.
    m_pDialog->tvwMain->setCurrentItem(pServer);
    m_pDialog->RemoveCachedLogin();
    EXPECT_FALSE(HasCachedLogin(Server()));
}

// Where no Secret Service runs nothing is remembered, yet the login given in the dialog
// still lists the databases while it is open.
struct NoSecretService : TQVSecretStore {
    bool Store(const WideString&, const std::string&) override { return false; }
    bool Lookup(const WideString&, std::string&) override { return false; }
    void Clear(const WideString&) override {}
    bool Available() override { return false; }
};

TEST_F(SelectDatabase, LogOnWithoutSecretServiceListsTheDatabasesWithoutRemembering) {
    SetSecretStore(std::make_unique<NoSecretService>());
    AppendServerOverride(kServerAddList, Server());
    m_pDialog->show();
    Setup();
    m_pDialog->tvwMain->setCurrentItem(ServerNode(Q(Server())));
    ASSERT_TRUE(m_pDialog->actLogOnToServer->isEnabled());
    AnswerNextPrompt("sa", "secret");
    m_pDialog->LogOnToServer();
    EXPECT_EQ(m_aPrompts.size(), 1);
    // Rebuilt around the selected server, which is expanded with the login just given.
    QTreeWidgetItem* pServer = ServerNode(Q(Server()));
    EXPECT_TRUE(pServer->isExpanded());
    EXPECT_EQ(Texts(pServer), QStringList{"Sales"});
    EXPECT_FALSE(HasCachedLogin(Server()));
    // The login lasts only while the dialog is open.
    m_pDialog->done(QDialog::Accepted);
    Setup(Server());
    EXPECT_EQ(Texts(ServerNode(Q(Server()))), QStringList{"[click to login]"});
}

TEST_F(SelectDatabase, ListingErrorStaysInTheTreeWithItsMessage) {
    const WideString wsGone = Server();
    m_oResponder.Stop();
    AppendServerOverride(kServerAddList, wsGone);
    ASSERT_TRUE(WriteCachedLogin(wsGone, u"sa", u"secret"));
    Setup(wsGone);
    QTreeWidgetItem* pNode = ServerNode(Q(wsGone))->child(0);
    EXPECT_EQ(pNode->text(0), "[right-click for error message]");
    EXPECT_EQ(StateOf(pNode), tnsError);
    m_pDialog->tvwMain->setCurrentItem(pNode);
    EXPECT_EQ(m_pDialog->rzstpTextStatus->text(), "Use \"More Information...\" for extended error info");
    ASSERT_TRUE(m_pDialog->actMoreInformation->isEnabled());
    m_pDialog->MoreInformation();
    ASSERT_EQ(m_oSink.m_aTexts.size(), 1u);
    EXPECT_EQ(m_oSink.m_aTexts[0].rfind(u"Extended information: \"Server not found - Server=\"" + wsGone, 0), 0u)
        << WideToUtf8(m_oSink.m_aTexts[0]);
    bool bLogged = false;
    for (const std::string& s : m_aLog) bLogged = bLogged || s.rfind("GetDatabaseNodes - Exception: Server not found", 0) == 0;
    EXPECT_TRUE(bLogged);
}

TEST_F(SelectDatabase, ExecuteReturnsTheChoiceAndTheScriptOnlyWhenTicked) {
    ConfigureServers("[Sales Server]\n\thost = 127.0.0.1\n\tport = " + std::to_string(m_oResponder.Port()) + "\n");
    ASSERT_TRUE(WriteCachedLogin(u"Sales Server", u"sa", u"secret"));
    m_pDialog->SetServerName(u"sales server");
    m_pDialog->SetDatabaseName(u"SALES");
    m_pDialog->SetScriptName(u"/tmp/out.sql");
    EXPECT_TRUE(m_pDialog->chkGenerateDLLScript->isChecked());
    bool bShownAsChosen = false, bScriptEnabled = false, bScriptDisabledWhenCleared = false;
    WhenShown(m_pDialog.get(), [&] {
        // The database of the boxes is found (in another letter case) and selected.
        QTreeWidgetItem* pCurrent = m_pDialog->tvwMain->currentItem();
        bShownAsChosen = pCurrent != nullptr && pCurrent->text(0) == "Sales" && m_pDialog->btnOK->isEnabled();
        bScriptEnabled = m_pDialog->edtScriptName->isEnabled();
        m_pDialog->chkGenerateDLLScript->setChecked(false);
        bScriptDisabledWhenCleared = !m_pDialog->edtScriptName->isEnabled() && !m_pDialog->btnBrowseScript->isEnabled();
        m_pDialog->btnOK->click();
    });
    EXPECT_TRUE(m_pDialog->Execute(false, nullptr));
    EXPECT_TRUE(bShownAsChosen);
    EXPECT_TRUE(bScriptEnabled);
    EXPECT_TRUE(bScriptDisabledWhenCleared);
    EXPECT_EQ(m_pDialog->ServerName(), u"Sales Server");
    EXPECT_EQ(m_pDialog->DatabaseName(), u"Sales");
    EXPECT_EQ(m_pDialog->ScriptName(), u"");
    EXPECT_EQ(m_pDialog->tvwMain->topLevelItemCount(), 0) << "the tree is cleared on closing";

    // Cancel: false. OK stays off while the database box is empty.
    m_pDialog->SetDatabaseName(u"");
    bool bOkEnabled = true;
    WhenShown(m_pDialog.get(), [&] {
        m_pDialog->edtDatabase->clear();
        bOkEnabled = m_pDialog->btnOK->isEnabled() || m_pDialog->chkGenerateDLLScript->isEnabled();
        m_pDialog->btnCancel->click();
    });
    EXPECT_FALSE(m_pDialog->Execute(false, nullptr));
    EXPECT_FALSE(bOkEnabled);
}

}  // namespace
