// The select server and database dialog: a tree of the servers the client library names and
// the ones the user added, whose databases are listed when a server is first expanded, with
// the server and database chosen and optionally a file into which the database's script is
// also written. A server that refuses the cached login shows "[click to login]"; listing
// errors stay in the tree and are explained by "More Information...".
#pragma once
#include "QVDialog.h"
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "QVException.h"
#include "QVSQL_ServerLists.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class TQVFeedbackGlyph;
class TSaveFormPos;

// What a node of the tree stands for; every node but the root "Servers" has one.
struct TTreeNodeInfo {
    TTreeNodeState m_kState = tnsNormal;
    WideString m_sInfoText;  // the error message of an error node, else the node's name
};

// Raised when the tree does not have the shape the dialog gave it.
class EQVInvalidTree : public Exception {
public:
    using Exception::Exception;
};

class TdlgSelectDatabase : public TQVDialog {
    Q_OBJECT
public:
    explicit TdlgSelectDatabase(QWidget* p_pParent = nullptr);

    // Shows the dialog modally; true unless it was cancelled.
    bool Execute(bool p_bDisplaySystemTables, QWidget* p_pParentForm);

    WideString ServerName() const { return m_sServerName; }
    WideString DatabaseName() const { return m_sDatabaseName; }
    WideString ScriptName() const { return m_sScriptName; }
    void SetServerName(const WideString& p_ws);
    void SetDatabaseName(const WideString& p_ws);
    // Ticks "Generate DDL Script from database" exactly when the name is not empty.
    void SetScriptName(const WideString& p_ws);
    // The cached login of the server named in the server box.
    WideString UserName() const;
    WideString Password() const;
    // The form name and context data that feedback about this dialog carries.
    void GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const;

    // The node's info; null for the root (and for an item of no tree of this dialog).
    static std::optional<TTreeNodeInfo> NodeInfo(const QTreeWidgetItem* p_pNode);
    void SetupTreeView();
    QTreeWidgetItem* FindDatabaseNode(QTreeWidgetItem* p_pServer, const WideString& p_wsDatabase);

    // The pop-up menu's commands.
    void AddServer();
    void DeleteServer();
    void LogOnToServer();
    void RemoveCachedLogin();
    void MoreInformation();

    // Closing takes the boxes' texts and clears the tree.
    void done(int p_iResult) override;

    // Chooses the script file (the save dialog unless replaced: tests).
    std::function<WideString(const WideString& p_wsFolder, const WideString& p_wsFile)> m_pChooseFile;

    QTreeWidget* tvwMain;
    QCheckBox* chkShowHiddenServers;
    QCheckBox* chkShowHiddenDBs;
    QLineEdit* edtServerName;
    QLineEdit* edtDatabase;
    // The connection settings of the server in the server box, kept with its entry.
    QCheckBox* chkTrustServerCertificate;
    QCheckBox* chkEncryptionOptional;
    QCheckBox* chkGenerateDLLScript;
    QLineEdit* edtScriptName;
    QPushButton* btnBrowseScript;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QMenu* popServerOps;
    QAction* actAddServer;
    QAction* actDeleteServer;
    QAction* actLogOnToServer;
    QAction* actRemoveCachedLogin;
    QAction* actMoreInformation;
    QStatusBar* RzStatusBar1;
    TQVFeedbackGlyph* rzspnFeedback;
    TSaveFormPos* sfpSaveFormPos;
    QLabel* rzstpTextStatus;

private:
    void LoadTreeView();
    void ClearTree();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* p_pParent, const WideString& p_wsText, TTreeNodeState p_kState,
                             const WideString& p_wsInfo, int p_iImage);
    void SetNode(QTreeWidgetItem* p_pNode, const WideString& p_wsText, TTreeNodeState p_kState,
                 const WideString& p_wsInfo, int p_iImage);
    QTreeWidgetItem* FindServerNode(const WideString& p_wsServer) const;
    QTreeWidgetItem* NewServerNode() const;
    void GetDatabaseNodes(QTreeWidgetItem* p_pServer);
    void LoginFailedNodeClicked(const WideString& p_wsServer);
    void NewServerEdited();
    void SelectionChanged();
    void FollowSelection();
    void UpdateControls();
    void ShowServerSecurity();
    bool m_bLoadingSecurity = false;
    void SaveServerSecurityBoxes();
    void UpdateMenu();
    void BrowseScript();
    void DisplayOptionChanged();
    void RebuildTree();

    QWidget* m_oParentForm = nullptr;
    WideString m_sServerName;
    WideString m_sDatabaseName;
    WideString m_sScriptName;
    bool m_bDisplaySystemTables = false;
    bool m_bDisplayAllServers = false;
    bool m_bInternalCall = false;
    int m_iTreeGeneration = 0;  // counts the clearings of the tree
    std::vector<TQVServerListItem> m_oServerList;
    // Logins given in this showing of the dialog that are not known to work yet, or that work
    // but could not be remembered (no Secret Service): server name -> login and password.
    std::map<WideString, std::pair<WideString, WideString>> m_oGivenLogins;
};

// The one dialog of the program, created with p_pOwner on first use (again after the owner
// went away).
TdlgSelectDatabase& SelectDatabaseDialog(QWidget* p_pOwner = nullptr);

}  // namespace qv
