// The source and target selector: a reference typed or picked from the recent ones (a
// script file name, or a database reference), a select button that browses for a script
// file or a database, and the view-file command. The comparison takes the reference the
// edit text reads as.
#pragma once
#include <QFrame>
#include <functional>

#include "QVKRV_ScriptRef.h"
#include "QVText.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace qv {
class TQVMRUList;
}

namespace qv {

class TfraSelectFile : public QFrame {
    Q_OBJECT
public:
    // p_wsLabel is "Source:" or "Target:"; p_wsHistoryName names the recent-references list.
    TfraSelectFile(const WideString& p_wsLabel, const WideString& p_wsHistoryName, QWidget* p_pParent = nullptr);

    void Setup(bool p_bShowSystemDatabases, bool p_bSelectButtonIsDatabase, bool p_bAutoComplete,
               QWidget* p_pParentForm);
    void DisableDBBrowse();
    bool SelectButtonIsDatabase() const { return m_bSelectButtonIsDatabase; }
    // Puts the select button in database mode (when databases can be browsed) or file mode.
    void SetSelectButtonIsDatabase(bool p_bDatabase);
    // The select button's mode as the edit text says: database mode for a reference with a
    // server and a database, file mode for a plain script; otherwise it stays.
    void SelectButtonModeFromText();
    void SetLastScriptFile(const WideString& p_wsFileName);
    const WideString& LastScriptFileName() const { return m_sLastScriptFileName; }

    WideString Text() const;
    // The edit text read as a script reference, read once whenever the text changes.
    const TQVScriptRef& ScriptRef() const { return m_oScriptRef; }
    // Sets the edit text with auto-completion off while it is set.
    void SetText(const WideString& p_wsText);
    bool AutoComplete() const { return m_bAutoComplete; }
    void SetAutoComplete(bool p_b);
    // Puts the edit text at the top of the recent references and stores the list.
    void AddToHistory();
    void LoadHistory();
    // Takes the entry out of the stored recent references (the menu item "&Remove item from
    // history list" of the drop-down list); the edit text stays as it is.
    void RemoveFromHistory(const WideString& p_wsEntry);
    QStringList History() const;

    QComboBox* EditBox() const { return m_pEdit; }
    QAction* BrowseDatabasesAction() const { return m_pActBrowseDatabases; }
    QAction* SelectFileAction() const { return m_pActSelectFile; }
    QAction* ViewFileAction() const { return m_pActViewFile; }

    void actBrowseDatabasesExecute();
    void actSelectFileExecute();
    void actViewFileExecute();

    // Chooses the file of the select-file command (the open dialog unless replaced: tests).
    std::function<WideString(const WideString& p_wsFolder, const WideString& p_wsFile)> m_pChooseFile;
    // Opens a file with the desktop's program (xdg-open unless replaced: tests).
    std::function<bool(const WideString& p_wsFile)> m_pOpenFile;

signals:
    void TextChanged();

private:
    void SetSelectButtonMode(bool p_bDatabase);
    // Loads the stored recent references, lets p_fChange change them (true: store them again)
    // and shows the list as stored, the edit text as it was.
    void ChangeStoredHistory(const std::function<bool(TQVMRUList&)>& p_fChange);
    void edtFileNameClick();

    WideString m_wsHistoryName;
    bool m_bShowSystemDatabases = false;
    bool m_bSelectButtonIsDatabase = false;
    bool m_bAutoComplete = true;
    QWidget* m_pParentForm = nullptr;
    WideString m_sLastScriptFileName;
    WideString m_sLastEditBoxText;
    TQVScriptRef m_oScriptRef;  // of the edit text as it is

    QLabel* m_pLabel = nullptr;
    QComboBox* m_pEdit = nullptr;
    QToolButton* m_pSelectButton = nullptr;
    QToolButton* m_pViewButton = nullptr;
    QMenu* m_pDropDown = nullptr;
    QAction* m_pActBrowseDatabases = nullptr;
    QAction* m_pActSelectFile = nullptr;
    QAction* m_pActViewFile = nullptr;
};

}  // namespace qv
