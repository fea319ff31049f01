/*
 * Runs a selector row whose edit text is its central state: each change of that text, typed or
 * set, is read again into a script reference before listeners hear of it, and the browse and view
 * commands start from that reference. A browse command ends by setting a new text, which takes the
 * same path. The recent references are kept in the key store under the selector's history name; a
 * change loads the stored list, alters it, saves it if need be and refills the combo box. Setup
 * supplies the owner window for the dialogs; without one the commands use the frame or its window.
 */
#include "QVKRV_SelectFileFrame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "QVFileDialogs.h"
#include "QVDLG_SelectDBDialog.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_Icons.h"
#include "QVKRV_RegistryUtils.h"
#include "QVKR_ScriptRefText.h"
#include "QVKeyStore.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_ExternalPrograms.h"
#include "QVShell.h"
#include "QVWideStd.h"
#include "VistaHelper.h"
#include <filesystem>

namespace qv {

namespace {

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }
WideString W(const QString& p_s) { return p_s.toStdU16String(); }

constexpr const char16_t* c_wsHistoryKey = u"\\Software\\Quorvane\\Kestrova-2.3\\MRU";
// Applied by AddToHistory alone; loading the list or removing an entry does not shorten it to
// this.
constexpr int c_iMaxHistory = 10;

}  // namespace

TfraSelectFile::TfraSelectFile(const WideString& p_wsLabel, const WideString& p_wsHistoryName, QWidget* p_pParent)
    : QFrame(p_pParent), m_wsHistoryName(p_wsHistoryName) {
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLabel = new QLabel(Q(p_wsLabel), this);
    m_pLabel->setObjectName(QStringLiteral("lblFile"));
    m_pLabel->setMinimumWidth(56);
    m_pEdit = new QComboBox(this);
    m_pEdit->setObjectName(QStringLiteral("edtFileName"));
    m_pEdit->setEditable(true);
    // Without this, Enter would put the typed text straight into the combo box's list, past the
    // stored history.
    m_pEdit->setInsertPolicy(QComboBox::NoInsert);
    m_pEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pEdit->setMinimumContentsLength(30);
    m_pEdit->lineEdit()->setPlaceholderText(QStringLiteral("script file or database reference"));
    m_pLabel->setBuddy(m_pEdit);

    m_pActBrowseDatabases = new QAction(ActionIcon(agBrowseDatabase), QStringLiteral("&Select database"), this);
    m_pActBrowseDatabases->setObjectName(QStringLiteral("actBrowseDatabases"));
    m_pActSelectFile = new QAction(ActionIcon(agBrowseScript), QStringLiteral("&Browse for script"), this);
    m_pActSelectFile->setObjectName(QStringLiteral("actSelectFile"));
    m_pActViewFile = new QAction(ActionIcon(agViewFile), QStringLiteral("&View File"), this);
    m_pActViewFile->setObjectName(QStringLiteral("actViewFile"));
    m_pDropDown = new QMenu(this);
    m_pDropDown->setObjectName(QStringLiteral("popSelectObjectDropDown"));
    m_pDropDown->addAction(m_pActBrowseDatabases);
    m_pDropDown->addAction(m_pActSelectFile);

    m_pSelectButton = new QToolButton(this);
    m_pSelectButton->setObjectName(QStringLiteral("btnSelectObject2"));
    SetHelpContext(m_pSelectButton, 1101);
    // The button's main part still sends clicked and runs the command of the current mode; only
    // the arrow opens the menu with both commands.
    m_pSelectButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_pSelectButton->setMenu(m_pDropDown);
    m_pSelectButton->setToolTip(QStringLiteral("Browse for a script file or a database"));
    m_pViewButton = new QToolButton(this);
    m_pViewButton->setObjectName(QStringLiteral("btnViewFile"));
    m_pViewButton->setDefaultAction(m_pActViewFile);

    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pEdit, 1);
    pLayout->addWidget(m_pSelectButton);
    pLayout->addWidget(m_pViewButton);

    // Goes through the actions rather than their handlers, so a disabled action does nothing here.
    connect(m_pSelectButton, &QToolButton::clicked, this, [this] {
        if (m_bSelectButtonIsDatabase)
            m_pActBrowseDatabases->trigger();
        else
            m_pActSelectFile->trigger();
    });
    connect(m_pActBrowseDatabases, &QAction::triggered, this, &TfraSelectFile::actBrowseDatabasesExecute);
    connect(m_pActSelectFile, &QAction::triggered, this, &TfraSelectFile::actSelectFileExecute);
    connect(m_pActViewFile, &QAction::triggered, this, &TfraSelectFile::actViewFileExecute);
    // Every change of the edit text, typed or set, passes here first.
    connect(m_pEdit, &QComboBox::editTextChanged, this, [this](const QString& p_sText) {
        // The reference is replaced before the signal goes out, so a listener that calls ScriptRef
        // gets the reading of the new text.
        m_oScriptRef = TQVScriptRef(W(p_sText));
        emit TextChanged();
    });
    // Qt sends activated only for a choice made by the user, so a text set by the program leaves
    // the button's mode alone.
    connect(m_pEdit, &QComboBox::activated, this, [this](int) { edtFileNameClick(); });
    // A right click on an entry of the drop-down list offers to remove it from the history.
    m_pEdit->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pEdit->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p_oAt) {
        const QModelIndex oIndex = m_pEdit->view()->indexAt(p_oAt);
        if (!oIndex.isValid()) return;
        // The entry's text is copied before the menu opens, because RemoveFromHistory clears and
        // refills the list that the index points into.
        const WideString wsEntry = W(oIndex.data().toString());
        QMenu oMenu(m_pEdit->view());
        QAction* pRemove = oMenu.addAction(QStringLiteral("&Remove item from history list"));
        pRemove->setObjectName(QStringLiteral("itmRemoveFromHistory"));
        if (oMenu.exec(m_pEdit->view()->viewport()->mapToGlobal(p_oAt)) == pRemove) RemoveFromHistory(wsEntry);
    });
    SetSelectButtonMode(false);
    // Comes last: refilling the box can change its edit text, and the handler connected above must
    // already be there to keep the reference in step.
    LoadHistory();
}

void TfraSelectFile::RemoveFromHistory(const WideString& p_wsEntry) {
    ChangeStoredHistory([&](TQVMRUList& p_oList) {
        bool bExists = false;
        TQVMRUData* pObject = nullptr;
        p_oList.Remove(p_wsEntry, bExists, pObject);
        return bExists;
    });
}

// Works on a freshly loaded copy of the stored list, not on the combo box's items, so entries
// stored under the same history name since the last load are kept. When the key cannot be opened
// for reading, p_fChange gets an empty list.
void TfraSelectFile::ChangeStoredHistory(const std::function<bool(TQVMRUList&)>& p_fChange) {
    try {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        TQVMRUList oList;
        if (oStore.OpenKeyReadOnly(c_wsHistoryKey)) oList.LoadFromRegistry(oStore, m_wsHistoryName);
        // The key is opened for writing only after p_fChange has returned true, so a removal that
        // finds nothing writes nothing.
        if (p_fChange(oList) && oStore.OpenKey(c_wsHistoryKey, true)) oList.SaveToRegistry(oStore, m_wsHistoryName);
    } catch (const std::exception&) {
        // The history is a convenience: a key store that cannot be written keeps the old one.
    }
    // Outside the try block, so the box is refilled from what is really stored even after a failed
    // save.
    const WideString wsCurrent = Text();
    LoadHistory();
    SetText(wsCurrent);
}

void TfraSelectFile::Setup(bool p_bShowSystemDatabases, bool p_bSelectButtonIsDatabase, bool p_bAutoComplete,
                           QWidget* p_pParentForm) {
    m_pParentForm = p_pParentForm;
    SetAutoComplete(p_bAutoComplete);
    m_bShowSystemDatabases = p_bShowSystemDatabases;
    // Database mode is granted only while the browse action is enabled. DisableDBBrowse may
    // therefore come before or after this call: before, the request falls back to file mode here;
    // after, it resets the mode itself.
    SetSelectButtonMode(p_bSelectButtonIsDatabase && m_pActBrowseDatabases->isEnabled());
}

void TfraSelectFile::DisableDBBrowse() {
    m_pActBrowseDatabases->setEnabled(false);
    m_pActBrowseDatabases->setStatusTip(QStringLiteral("[install db client software to enable this feature]"));
    m_pActBrowseDatabases->setToolTip(m_pActBrowseDatabases->statusTip());
    SetSelectButtonMode(false);
}

// Does not test whether databases can be browsed; a caller that passes true has to do so first.
void TfraSelectFile::SetSelectButtonMode(bool p_bDatabase) {
    m_bSelectButtonIsDatabase = p_bDatabase;
    m_pSelectButton->setIcon(ActionIcon(p_bDatabase ? agBrowseDatabase : agBrowseScript));
}

// Records the file together with the edit text of this moment. The view command offers the file
// only while the text still matches, so call this before the text changes.
void TfraSelectFile::SetLastScriptFile(const WideString& p_wsFileName) {
    m_sLastScriptFileName = p_wsFileName;
    m_sLastEditBoxText = Text();
}

WideString TfraSelectFile::Text() const { return W(m_pEdit->currentText()); }

void TfraSelectFile::SetText(const WideString& p_wsText) {
    // SetAutoComplete(false) also overwrites the setting, so it is saved here and put back
    // afterwards.
    const bool bAutoComplete = m_bAutoComplete;
    SetAutoComplete(false);
    m_pEdit->setEditText(Q(p_wsText));
    SetAutoComplete(bAutoComplete);
}

void TfraSelectFile::SetAutoComplete(bool p_b) {
    m_bAutoComplete = p_b;
    if (!p_b) {
        m_pEdit->setCompleter(nullptr);
        return;
    }
    // An editable QComboBox starts with a completer of its own that also completes inline and
    // ignores case, so one that is already there is kept.
    if (m_pEdit->completer() != nullptr) return;
    // Completion works on the combo box's own model and so follows the history whenever the list
    // is refilled.
    auto* pCompleter = new QCompleter(m_pEdit->model(), m_pEdit);
    pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    pCompleter->setCompletionMode(QCompleter::InlineCompletion);
    m_pEdit->setCompleter(pCompleter);
}

QStringList TfraSelectFile::History() const {
    QStringList a;
    for (int i = 0; i < m_pEdit->count(); ++i) a << m_pEdit->itemText(i);
    return a;
}

void TfraSelectFile::LoadHistory() {
    // Clearing the box drops its text, and the first item added to an empty combo box becomes
    // current and fills the edit. The text is therefore saved here and restored last; listeners
    // may get TextChanged for the texts in between.
    const QString sText = m_pEdit->currentText();
    m_pEdit->clear();
    try {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        TQVMRUList oList;
        if (oStore.OpenKeyReadOnly(c_wsHistoryKey)) oList.LoadFromRegistry(oStore, m_wsHistoryName);
        for (int i = 0; i < oList.Count(); ++i) m_pEdit->addItem(Q(oList.Items(i)));
    } catch (const std::exception&) {
        // An unreadable history leaves the list empty.
    }
    m_pEdit->setEditText(sText);
}

void TfraSelectFile::AddToHistory() {
    // A reference's login and password never go into the history.
    const WideString wsText = m_oScriptRef.DisplayText();
    if (wsText.empty()) return;
    ChangeStoredHistory([&](TQVMRUList& p_oList) {
        bool bExists = false;
        p_oList.Add(wsText, bExists);
        p_oList.LimitTo(c_iMaxHistory, false);
        // Stored even when the entry was already listed, since its move to the top changes the
        // order.
        return true;
    });
}

void TfraSelectFile::SetSelectButtonIsDatabase(bool p_bDatabase) {
    SetSelectButtonMode(p_bDatabase && m_pActBrowseDatabases->isEnabled());
}

void TfraSelectFile::edtFileNameClick() { SelectButtonModeFromText(); }

void TfraSelectFile::SelectButtonModeFromText() {
    const TQVScriptRef& oRef = ScriptRef();
    // A database reference met while browsing is disabled matches neither branch, because the
    // second one wants server and database empty; the mode then stays as it was. The same holds
    // for an empty text, which has no script part.
    if (oRef.IsDatabase() && m_pActBrowseDatabases->isEnabled())
        SetSelectButtonMode(true);
    else if (!oRef.ScriptPart().empty() && oRef.Server().empty() && oRef.Database().empty())
        SetSelectButtonMode(false);
}

void TfraSelectFile::actBrowseDatabasesExecute() {
    if (!m_pActBrowseDatabases->isEnabled()) return;
    SetSelectButtonMode(true);
    // A copy, not a reference: the edit text may change while the dialog is open, and the login
    // and password are needed after it closes.
    const TQVScriptRef oRef = ScriptRef();
    // A plain file name is not offered as the script to generate.
    const bool bPlainFile = oRef.Server().empty() && oRef.Database().empty();
    QWidget* pOwner = m_pParentForm != nullptr ? m_pParentForm : window();
    TdlgSelectDatabase& oDialog = SelectDatabaseDialog(pOwner);
    oDialog.SetServerName(oRef.Server());
    oDialog.SetDatabaseName(oRef.Database());
    oDialog.SetScriptName(bPlainFile ? WideString() : oRef.ScriptPart());
    try {
        // Cancelling leaves the text untouched, but the button stays in database mode.
        if (!oDialog.Execute(m_bShowSystemDatabases, pOwner)) return;
    } catch (const std::exception& e) {
        // The program's own exceptions carry a wide message; the text of other ones is converted
        // from UTF-8.
        const auto* pError = dynamic_cast<const Exception*>(&e);
        VistaMessageDlg(pOwner, pError != nullptr ? pError->Message() : Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return;
    }
    WideString wsText;
    // The login and password come from the old reference, so they survive the choice of another
    // database.
    FormatScriptRef(oDialog.ServerName(), oDialog.DatabaseName(), oDialog.ScriptName(), oRef.Login(), oRef.Password(),
                    wsText);
    SetText(wsText);
}

void TfraSelectFile::actSelectFileExecute() {
    SetSelectButtonMode(false);
    const WideString wsScript = ScriptRef().ScriptPart();
    const QFileInfo oInfo(Q(wsScript));
    // A relative name is resolved against the current directory. For "/work/db/a.sql" the folder
    // is "/work/db" and the file "a.sql"; with no script the folder stays empty.
    const WideString wsFolder = wsScript.empty() ? WideString() : W(oInfo.absolutePath());
    const WideString wsFile = W(oInfo.fileName());
    WideString wsChosen;
    if (m_pChooseFile) {
        wsChosen = m_pChooseFile(wsFolder, wsFile);
    } else {
        QFileDialog oDialog(m_pParentForm != nullptr ? m_pParentForm : this, QStringLiteral("Select input script file"),
                            Q(wsFolder));
        oDialog.setFileMode(QFileDialog::ExistingFile);
        oDialog.setNameFilters({QStringLiteral("All SQL Files (*.sql)"), QStringLiteral("All Files (*)")});
        if (!wsFile.empty()) oDialog.selectFile(Q(wsFile));
        FitFileDialogColumns(oDialog);
        if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
            wsChosen = W(QFileInfo(oDialog.selectedFiles().front()).absoluteFilePath());
    }
    // An empty choice means cancelled and keeps the text. A chosen file replaces the whole text,
    // including any server and database named there.
    if (!wsChosen.empty()) SetText(wsChosen);
}

void TfraSelectFile::actViewFileExecute() {
    QWidget* pOwner = m_pParentForm != nullptr ? m_pParentForm : this;
    WideString wsFile = ScriptRef().ScriptPart();
    // Only a text without a script part can lead to the recorded file, and only if it equals the
    // recorded text after trimming and regardless of case: "Sales " still matches "sales".
    if (wsFile.empty() && !m_sLastEditBoxText.empty() &&
        QString::fromStdU16String(TrimWide(Text()))
                .compare(QString::fromStdU16String(TrimWide(m_sLastEditBoxText)), Qt::CaseInsensitive) == 0)
        wsFile = m_sLastScriptFileName;  // the temporary script of the last comparison
    if (wsFile.empty()) {
        VistaMessageDlg(pOwner,
                        u"No script file was specified.  Although this is allowed you will first need to execute a "
                        u"comparison to view the temp file that is generated.",
                        mtWarning, {mbOK, mbHelp}, 2059);
        return;
    }
    // With the error code overload a path that cannot be examined does not throw; it is reported
    // like a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(WideToUtf8(wsFile)), ec)) {
        VistaMessageDlg(pOwner, u"Unable to find file \"" + wsFile + u"\".", mtWarning, {mbOK, mbHelp}, 2010);
        return;
    }
    // An enabled external editor is the sole choice: if it fails to start, the message is shown
    // and the desktop's program is not tried.
    if (AppOptions().ExternalEditorEnabled()) {
        if (!LaunchExternalEditor(wsFile, u"Viewing", 1))
            VistaMessageDlg(pOwner,
                            u"Unable to launch specified viewer, make sure that the application path and command-line "
                            u"options are correct.",
                            mtWarning, {mbOK, mbHelp}, 2058);
        return;
    }
    // The desktop's program for the file type, through xdg-open with the file as one argument.
    if (!(m_pOpenFile ? m_pOpenFile(wsFile) : DesktopOpen(WideToUtf8(wsFile))))
        VistaMessageDlg(pOwner,
                        u"Unable to launch viewer, make sure that an application is associated with the file "
                        u"extension.",
                        mtWarning, {mbOK, mbHelp}, 2011);
}

}  // namespace qv
