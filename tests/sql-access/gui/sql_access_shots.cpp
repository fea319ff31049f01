// Writes pictures of the login dialog and the select-database dialog into the folder given
// as argument. The console program is replaced by a stand-in that names two servers: one
// that lists its databases and one that refuses the login; a third, added by hand, cannot
// be reached.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdlib>
#include <map>

#include "QVDLG_SelectDBDialog.h"
#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVSQL_LoginDialog.h"
#include "QVSQL_LoginHandler.h"
#include "QVSecretStore.h"

namespace {

using namespace qv;

// Keeps logins in memory for the length of the run, so the pictures need no Secret Service and
// leave nothing in one.
struct TMemorySecrets : TQVSecretStore {
    std::map<WideString, std::string> m_aSecrets;
    bool Store(const WideString& s, const std::string& v) override { return m_aSecrets[s] = v, true; }
    bool Lookup(const WideString& s, std::string& v) override {
        auto it = m_aSecrets.find(s);
        // When the key is missing the && stops early, so v keeps its old value and the result is
        // false.
        return it != m_aSecrets.end() && (v = it->second, true);
    }
    void Clear(const WideString& s) override { m_aSecrets.erase(s); }
    bool Available() override { return true; }
};

// Answers the dialogs' commands from fixed data, chosen by operation name and server, so that one
// run shows a working server, a refused login and an unreachable server.
class TPicturedServers : public TDravikExecutor {
public:
    TDravikAnswer Execute(const TDravikCommand& p_oCommand) override {
        TDravikAnswer p_oErrors;
        // A reference into the answer: what the branches assign to p_aResult is returned with
        // p_oErrors.
        std::vector<WideString>& p_aResult = p_oErrors.m_aResult;
        const WideString& p_wsOpName = p_oCommand.m_wsOpName;
        const std::vector<WideString>& p_aParams = p_oCommand.m_aParams;
        // The server name is the third parameter. Commands with fewer parameters get an empty
        // name, so the operations that need no server are matched first; otherwise they would end
        // in the not-found branch.
        const WideString wsServer = p_aParams.size() > 2 ? p_aParams[2] : WideString();
        if (p_wsOpName == u"Echo") {
            p_aResult = p_aParams;
        } else if (p_wsOpName == u"GetClientLibraryVersion") {
            p_aResult = {u"FreeTDS through unixODBC"};
        } else if (p_wsOpName == u"GetCompatVersionsText") {
            p_aResult = {u"sv2005;SQL Server 2019"};
        } else if (p_wsOpName == u"GetVersionFromVersionText") {
            p_aResult = {u"SQL Server 2019"};
        } else if (p_wsOpName == u"GetSQLServerList") {
            // A list starts with its count as text, followed by that many names: "2" and two
            // servers here, "6" and six databases below.
            p_aResult = {u"2", u"Sales Server", u"Reports"};
        } else if (wsServer == u"Sales Server" && p_wsOpName == u"VersionString") {
            p_aResult = {u"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)"};
        } else if (wsServer == u"Sales Server" && p_wsOpName == u"GetDatabaseList") {
            p_aResult = {u"6", u"HumanResources", u"Inventory", u"master", u"msdb", u"Sales", u"tempdb"};
        } else if (wsServer == u"Reports") {
            p_oErrors.m_kError = deLoginFailed;
            p_oErrors.m_wsConnectionExceptionText = u"Failed to connect to server Reports.";
            p_oErrors.m_wsConnectionInnerExceptionText = u"Login failed for user ''.";
            p_aResult = {u""};
        } else {
            p_oErrors.m_kError = deServerNotFound;
            p_oErrors.m_wsConnectionExceptionText = u"Failed to connect to server " + wsServer + u".";
            p_oErrors.m_wsConnectionInnerExceptionText =
                u"An error has occurred while establishing a connection to the server: Unable to connect to data "
                u"source";
            p_aResult = {u""};
        }
        return p_oErrors;
    }
};

// Searches the servers below the root and gives nullptr for an empty tree or an unknown name. main
// uses the result at once, so the name must already be in the tree.
QTreeWidgetItem* ServerNode(TdlgSelectDatabase& p_oDialog, const QString& p_sName) {
    QTreeWidgetItem* pRoot = p_oDialog.tvwMain->topLevelItem(0);
    for (int i = 0; pRoot && i < pRoot->childCount(); ++i)
        if (pRoot->child(i)->text(0) == p_sName) return pRoot->child(i);
    return nullptr;
}

void Save(QWidget& p_oWindow, const QString& p_sDir, const char* p_sName) {
    // Lets pending layout and paint events run first, so the picture shows the window's latest
    // state.
    QApplication::processEvents();
    p_oWindow.grab().save(p_sDir + "/" + p_sName);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication oApp(argc, argv);
    const QString sDir = argc > 1 ? argv[1] : ".";
    // The pictures' servers live in a key store of their own, never the user's.
    QTemporaryDir oRegistry;
    ::setenv("QV_REGISTRY_DIR", QDir(oRegistry.path()).filePath("registry").toUtf8().constData(), 1);
    SetSecretStore(std::make_unique<TMemorySecrets>());
    // Set before the first dialog is built, so that the server and database lists come from
    // TPicturedServers and no real server is asked.
    TQVDMODravik::SetExecutorFactory([] { return std::make_unique<TPicturedServers>(); });

    qv::TfrmLogin oLogin;
    oLogin.PrepareFor(u"Sales Server", u"sa", true);
    oLogin.edtPassword->setText("secret");
    oLogin.show();
    Save(oLogin, sDir, "login_dialog.png");
    // The false makes the dialog show its note that the login is not remembered; the note changes
    // the space needed, hence adjustSize.
    oLogin.PrepareFor(u"Reports", u"", false);
    oLogin.adjustSize();
    Save(oLogin, sDir, "login_dialog_not_remembered.png");
    oLogin.hide();

    // A database chosen on a server that answers; the refused login and the unreachable
    // server below the other two.
    WriteCachedLogin(u"Sales Server", u"sa", u"secret");
    WriteCachedLogin(u"Archive", u"sa", u"secret");
    // GetSQLServerList does not name Archive, so it must be added before SetupTreeView builds the
    // tree.
    AppendServerOverride(kServerAddList, u"Archive");
    TdlgSelectDatabase oDialog;
    oDialog.SetServerName(u"Sales Server");
    oDialog.SetDatabaseName(u"Sales");
    oDialog.SetScriptName(u"/home/ana/scripts/sales.sql");
    oDialog.show();
    oDialog.SetupTreeView();
    // Databases are listed when a server is expanded, so this is what brings up the refused login
    // and the not-found error.
    for (const char* s : {"Reports", "Archive"}) ServerNode(oDialog, s)->setExpanded(true);
    // System databases are hidden, so of the six names HumanResources, Inventory and Sales remain,
    // and index 2 is Sales.
    oDialog.tvwMain->setCurrentItem(ServerNode(oDialog, "Sales Server")->child(2));
    Save(oDialog, sDir, "select_database.png");
    // A failed listing leaves one node below the server, which holds the error.
    oDialog.tvwMain->setCurrentItem(ServerNode(oDialog, "Archive")->child(0));
    Save(oDialog, sDir, "select_database_error_node.png");
    oDialog.SetDatabaseName(u"");
    oDialog.AddServer();
    Save(oDialog, sDir, "select_database_new_server.png");
    oDialog.done(QDialog::Rejected);

    // Nothing announced and nothing added: the local server alone, OK not yet possible.
    TQVDMODravik::SetExecutorFactory([] {
        // Changes only the server list, to a count of "0" with no names; other commands go on to
        // TPicturedServers.
        struct TNoServers : TPicturedServers {
            TDravikAnswer Execute(const TDravikCommand& p_oCommand) override {
                if (p_oCommand.m_wsOpName != u"GetSQLServerList") return TPicturedServers::Execute(p_oCommand);
                TDravikAnswer oAnswer;
                oAnswer.m_aResult = {u"0"};
                return oAnswer;
            }
        };
        return std::make_unique<TNoServers>();
    });
    // The added server is stored outside the dialog, so without this Archive would be listed in
    // the new dialog too.
    RemoveServerOverride(kServerAddList, u"Archive");
    TdlgSelectDatabase oLocal;
    oLocal.SetServerName(u"");
    oLocal.SetDatabaseName(u"");
    oLocal.SetScriptName(u"");
    oLocal.show();
    oLocal.SetupTreeView();
    Save(oLocal, sDir, "select_database_local_only.png");
    oLocal.done(QDialog::Rejected);
    // Drops the factory and the store while oApp still exists, so neither outlasts the application
    // object.
    TQVDMODravik::SetExecutorFactory(nullptr);
    SetSecretStore(nullptr);
    return 0;
}
