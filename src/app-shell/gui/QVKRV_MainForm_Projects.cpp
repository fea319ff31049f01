// The main window's projects: the title, new, open, save, save as and close with the save
// prompt, the recent projects and the compare history menus.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <filesystem>

#include "QVKRV_MainForm.h"
#include "QVFileDialogs.h"
#include "QVKRV_DisplayTexts.h"
#include "QVKRV_Projects.h"
#include "QVKRV_RegistryUtils.h"
#include "QVKRV_ReportFunctions.h"
#include "QVKRV_RunState.h"
#include "QVKRV_SelectFileFrame.h"
#include "VistaHelper.h"

namespace qv {

namespace {

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }

// A file name or reference in a menu item's caption: an "&" in it is shown, not taken as the
// item's shortcut letter.
WideString MenuText(const WideString& p_ws) {
    WideString ws;
    for (char16_t c : p_ws) {
        ws += c;
        // Qt draws a doubled "&" as one and underlines nothing: "R&D.kvx" is handed over as
        // "R&&D.kvx".
        if (c == u'&') ws += c;
    }
    return ws;
}
WideString W(const QString& p_s) { return p_s.toStdU16String(); }

// The error_code overload does not throw when the lookup fails; such a file simply counts as
// missing.
bool FileExists(const WideString& p_wsFile) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(p_wsFile)), ec);
}

constexpr int c_iProjectFileProblemId = 2028;

}  // namespace

void TfrmMain::UpdateTitle() { setWindowTitle(Q(ProjectTitle(m_sProjectName, m_sFormBaseCaption))); }

void TfrmMain::SetSelectorTexts(const WideString& p_wsSource, const WideString& p_wsTarget) {
    m_pSelectFile1->SetText(p_wsSource);
    m_pSelectFile2->SetText(p_wsTarget);
    m_pSelectFile1->SetAutoComplete(AppOptions().DBRefAutoCompletion());
    m_pSelectFile2->SetAutoComplete(AppOptions().DBRefAutoCompletion());
}

// AskSaveChanges relies on this copy to notice references typed into the selectors since the
// project's state was saved.
void TfrmMain::ProjectRefsFromSelectors() {
    CurrentProject().SetSourceDBRef(m_pSelectFile1->Text());
    CurrentProject().SetTargetDBRef(m_pSelectFile2->Text());
}

// A false return or an exception from the read leaves the form's name, title, selectors and recent
// list as they were, because they are set after the read has succeeded. Callers have to handle
// both outcomes.
bool TfrmMain::LoadProjectFile(const WideString& p_wsFileName, WideString& p_wsProblem) {
    // The qualifier is needed: a plain LoadProjectFile would find this member and call itself
    // without end.
    if (!qv::LoadProjectFile(p_wsFileName, p_wsProblem)) return false;
    SetSelectorTexts(CurrentProject().SourceDBRef(), CurrentProject().TargetDBRef());
    m_pSelectFile1->EditBox()->setFocus();
    m_sProjectName = ProjectNameFromFileName(p_wsFileName);
    m_sProjectFileName = p_wsFileName;
    UpdateTitle();
    AddProjectToMRU(p_wsFileName);
    BuildMRUMenu();
    // The selectors' texts go back into the project before its state is saved, because
    // AskSaveChanges makes the same copy before it asks IsProjectModified. A text the selectors
    // had altered would otherwise pass for a change by the user.
    ProjectRefsFromSelectors();
    AppContext().SaveProjectState();
    AppContext().ClearCompareProjectState();
    ClearResultsDisplay();
    ShowStartPrompt();
    UpdateProjectOptionsDisplay();
    return true;
}

// An exception from the write passes to the caller, and the recent list is then left alone, since
// the file is added to it after the write.
void TfrmMain::SaveProjectFile(const WideString& p_wsFileName) {
    m_sProjectFileName = p_wsFileName;
    m_sProjectName = ProjectNameFromFileName(p_wsFileName);
    UpdateTitle();
    qv::SaveProjectFile(p_wsFileName);
    AddProjectToMRU(p_wsFileName);
    BuildMRUMenu();
}

// Returns true once the file has been written. A cancelled choice and a failed write both give
// false, which AskSaveChanges passes on as its own answer.
bool TfrmMain::SaveProjectAs() {
    WideString wsFile;
    if (m_pChooseProjectFile) {
        wsFile = m_pChooseProjectFile(true);
    } else {
        QFileDialog oDialog(this, QStringLiteral("Save Kestrova Project File"));
        oDialog.setAcceptMode(QFileDialog::AcceptSave);
        oDialog.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Kestrova Project Files (*.kvx)")});
        // "All Files" stands first in the list and would be preselected without this call.
        oDialog.selectNameFilter(QStringLiteral("Kestrova Project Files (*.kvx)"));
        // Completes a name typed without an extension: "orders" becomes "orders.kvx".
        oDialog.setDefaultSuffix(QStringLiteral("kvx"));
        FitFileDialogColumns(oDialog);
        if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
            wsFile = W(oDialog.selectedFiles().front());
    }
    if (wsFile.empty()) return false;
    try {
        SaveProjectFile(wsFile);
    } catch (const std::exception& e) {
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

// True means the caller may go on and replace the project, false that it must stop. Yes gives true
// if the save succeeds, and for a project without a file name that includes choosing one in
// SaveProjectAs.
bool TfrmMain::AskSaveChanges() {
    ProjectRefsFromSelectors();
    if (!AppContext().IsProjectModified()) return true;
    const int iAnswer = VistaMessageDlg(this, u"Changes to the current project have not been saved.  Do you wish to save?",
                                        mtWarning, {mbYes, mbNo, mbCancel, mbHelp}, 2043);
    if (iAnswer == mrCancel) return false;
    // Any answer other than Yes or Cancel goes on and leaves the changes unsaved.
    if (iAnswer != mrYes) return true;
    if (m_sProjectFileName.empty()) return SaveProjectAs();
    try {
        SaveProjectFile(m_sProjectFileName);
    } catch (const std::exception& e) {
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

// Leaves the selectors and the results display untouched; NewProjectAndClear resets those as well.
void TfrmMain::NewProject() {
    m_sProjectName.clear();
    m_sProjectFileName.clear();
    UpdateTitle();
    AppContext().NewCurrentProject();
    TProjectOptions& oOptions = CurrentProject().Options();
    // In batch mode the options stay as NewCurrentProject made them, so a user's saved defaults do
    // not affect the run.
    if (!RunState().g_bBatchMode) oOptions.Assign(AppOptions().DefaultProjectOptions());
    if (RunState().g_bIncludeExtendedProps) {
        TScriptGenObjectSet kKinds = oOptions.ScriptGenObjects();
        kKinds.Include(sgoExtendedProps);
        oOptions.SetScriptGenObjects(kKinds);
    }
    // Comes after the options are set, so that the defaults applied above do not count as unsaved
    // changes.
    AppContext().SaveProjectState();
    AppContext().ClearCompareProjectState();
}

void TfrmMain::NewProjectAndClear() {
    NewProject();
    SetSelectorTexts(u"", u"");
    ClearResultsDisplay();
    ShowStartPrompt();
}

// Does not ask about unsaved changes; that has to happen before the call. The references put back
// from the history are copied into the project and its state is saved a second time, or the fresh
// project would at once look modified.
void TfrmMain::CloseProject() {
    NewProjectAndClear();
    RestoreLastComparison();
    ProjectRefsFromSelectors();
    AppContext().SaveProjectState();
}

void TfrmMain::RestoreLastComparison() {
    WideString wsSource, wsTarget;
    ReadCompareHistoryEntry(1, wsSource, wsTarget);
    SetSelectorTexts(wsSource, wsTarget);
}

void TfrmMain::BuildMRUMenu() {
    // The first entry is the history submenu; the recent projects follow the separator.
    const QList<QAction*> aActions = m_pReopenMenu->actions();
    // The list is a copy of the menu's actions, so removing items does not shift the indexes still
    // to come.
    for (int i = 2; i < aActions.size(); ++i) {
        m_pReopenMenu->removeAction(aActions[i]);
        // Deletion is deferred because ProjectMRUClick rebuilds this menu while the clicked item
        // is still emitting its signal.
        aActions[i]->deleteLater();
    }
    try {
        LoadProjectMRU(*m_oMRUList);
    } catch (const std::exception&) {
        // An unreadable list is treated as empty, leaving the menu without recent projects.
        m_oMRUList->Clear(false);
    }
    for (int i = 0; i < m_oMRUList->Count(); ++i) {
        // The click handler captures this copy and not the index, so an item opens the file it
        // shows even if the list's order has changed since.
        const WideString wsFile = m_oMRUList->Items(i);
        // Numbered from 0 as the history of comparisons is: the digit 0 to 9 picks one of the
        // ten entries from the keyboard.
        QAction* pItem = m_pReopenMenu->addAction(Q(u"&" + IntToWide(i) + u" " + MenuText(wsFile)));
        pItem->setData(i);
        pItem->setStatusTip(Q(wsFile));
        connect(pItem, &QAction::triggered, this, [this, wsFile] { ProjectMRUClick(wsFile); });
    }
}

// An entry that is missing or fails to load is dropped from the recent list, and the menu is
// rebuilt before the message appears.
void TfrmMain::ProjectMRUClick(const WideString& p_wsFileName) {
    if (!FileExists(p_wsFileName)) {
        RemoveProjectFromMRU(p_wsFileName);
        BuildMRUMenu();
        VistaMessageDlg(this, u"Unable to open project file: \"" + p_wsFileName + u"\"", mtError, {mbOK, mbHelp}, 2029);
        return;
    }
    WideString wsProblem;
    bool bLoaded = false;
    try {
        bLoaded = LoadProjectFile(p_wsFileName, wsProblem);
    } catch (const std::exception& e) {
        wsProblem = Utf8ToWide(e.what());
    }
    if (!bLoaded) {
        RemoveProjectFromMRU(p_wsFileName);
        BuildMRUMenu();
        VistaMessageDlg(this, wsProblem, mtWarning, {mbOK, mbHelp}, c_iProjectFileProblemId);
    }
}

// A missing file is passed over without a message, and a failed load is reported but keeps its
// entry, unlike in ProjectMRUClick.
void TfrmMain::ReopenLastProject() {
    if (!AppOptions().ReopenLastProject() || AppOptions().LastProjectWasUnnamed()) return;
    if (m_oMRUList->Count() == 0 || !FileExists(m_oMRUList->Items(0))) return;
    WideString wsProblem;
    bool bLoaded = false;
    try {
        bLoaded = LoadProjectFile(m_oMRUList->Items(0), wsProblem);
    } catch (const std::exception& e) {
        wsProblem = Utf8ToWide(e.what());
    }
    if (!bLoaded) VistaMessageDlg(this, wsProblem, mtWarning, {mbOK, mbHelp}, c_iProjectFileProblemId);
}

void TfrmMain::BuildCompareHistoryMenu() {
    m_pHistoryMenu->clear();
    for (int n = 1; n <= c_iMaxCompareHistory; ++n) {
        WideString wsSource, wsTarget;
        ReadCompareHistoryEntry(n, wsSource, wsTarget);
        // The first entry with both sides empty ends the menu, so nothing after a gap is shown.
        if (wsSource.empty() && wsTarget.empty()) break;
        // Shortened before MenuText doubles each "&", so that the limit applies to the visible
        // characters and no pair is cut in two.
        const WideString wsSource45 = ShortenPath(wsSource, 45), wsTarget45 = ShortenPath(wsTarget, 45);
        QAction* pItem = m_pHistoryMenu->addAction(
            Q(u"&" + IntToWide(n - 1) + u": " + MenuText(wsSource45) + u" -> " + MenuText(wsTarget45)));
        pItem->setData(n);
        pItem->setStatusTip(
            Q(ReplaceHintSeparator(wsSource45) + u" -> " + ReplaceHintSeparator(wsTarget45)));
        // Captures the entry's number, from 1 where the caption counts from 0; CompareHistoryClick
        // reads the entry again, so the menu has to be rebuilt whenever the history changes.
        connect(pItem, &QAction::triggered, this, [this, n] { CompareHistoryClick(n); });
    }
    UpdateActions();
}

// The selectors are filled before the question, so Cancel still leaves the chosen references in
// them.
void TfrmMain::CompareHistoryClick(int p_iEntry) {
    WideString wsSource, wsTarget;
    ReadCompareHistoryEntry(p_iEntry, wsSource, wsTarget);
    SetSelectorTexts(wsSource, wsTarget);
    if (VistaMessageDlg(this, u"Do you wish to proceed with the comparison?", mtConfirmation, {mbOK, mbCancel, mbHelp},
                        2012) != mrOk)
        return;
    PrepareComparison();
}

}  // namespace qv
