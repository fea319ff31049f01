// The main window: its creation, first showing, closing and destruction, the command line's
// roads once the window exists, the private window messages as queued calls, the status
// bar with its progress display, and the context-help mode. The work behind the commands
// lives in the core (comparison driver, result tree, projects); the window shows it.
#pragma once
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "QVKRV_AppOptions.h"
#include "QVKRV_ComparisonRequest.h"
#include "QVKRV_TransformTable.h"
#include "QVText.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QTreeView;

namespace qv {

class TQVChangeScriptFiles;
class TQVCompareDriver;
class TQVComparison;
class TQVMRUList;
class TQVResultTreeModel;
class TQVSQLStatements;
class TQVTreeNode;
class TTreeViewCompareResultData;
class TSaveFormPos;
class TfraSelectFile;
class TfrmConfigureWebUpdate;
class TfrmQVUpdatePackages;
class TfrmAbout;
class TfrmObjectsExcluded;
class TfrmOperationsView;
class TfrmOptions;
class TfrmProjectOptions;
class TfrmReporting;
class TfrmUpgradeWarnings;
class TfrmDefaultsForFields;
class TfrmMessageLog;
class TfrmScriptPreview;
class TfrmTextCompare;

// The main window's caption before a project names it.
inline constexpr const char16_t* c_wsMainFormCaption = u"Quorvane Kestrova " QV_VERSION_NUMBER_TEXT;
// Where the main window keeps its place.
inline constexpr const char16_t* c_wsMainFormPositionKey = u"Software\\Quorvane\\Kestrova-2.3.5\\FormPositions\\MainForm";
// The start prompt on the empty result area.
inline constexpr const char16_t* c_wsStartPrompt =
    u"SELECT DATABASES OR SCRIPT FILES TO COMPARE, THEN PRESS THE COMPARE BUTTON";
// Message id of the missing-client-library warning at the first run of a new version.
inline constexpr int c_iNoSQLClientWarningId = 2030;

// The main window's commands. Each is one QAction of the window, made from its row of the
// action table; the action's objectName is the row's name, by which the What's-this help,
// saved state and tests may find it.
enum TQVMainAction {
    mwaFileNew,
    mwaFileOpen,
    mwaFileSave,
    mwaFileSaveAs,
    mwaFileClose,
    mwaCompare,
    mwaCompare2,
    mwaRedoCompare,
    mwaFileExit,
    mwaSelectSourceDatabase,
    mwaBrowseSourceScript,
    mwaSelectTargetDatabase,
    mwaBrowseTargetScript,
    mwaSwitchSourceAndTarget,
    mwaNodeMakeTargetLikeSource,
    mwaNodePreviewChangeFirst,
    mwaNodeClearWorkingDefaults,
    mwaNodeCompareSQLText,
    mwaViewSourceFile,
    mwaViewTargetFile,
    mwaViewExcludedObjects,
    mwaViewShowOnlyDifferentNodes,
    mwaFileReports,
    mwaViewProjectOptions,
    mwaViewOptions,
    mwaViewCommandLine,
    mwaHelpContents,
    mwaContextHelp,
    mwaWebUpdate,
    mwaSubmitFeedback,
    mwaHelpAbout,
};
inline constexpr std::size_t c_iMainActionCount = mwaHelpAbout + 1;

// One row of the main window's action table.
struct TQVMainActionDef {
    TQVMainAction m_kId;
    const char* m_sName;
    const char* m_sCaption;
    const char* m_sHint;
    int m_iGlyph;  // TQVActionGlyph, or -1
    QKeySequence m_oShortcut;
};

// The items of the node menu that are not commands of the window itself (those, such as
// Preview Change First, stand in it as they are).
enum TQVNodeMenuItem {
    nmiMakeTargetLikeSource,  // Make Target Like Source under a caption of its own
    nmiExecuteProcedureSeparator,
    nmiExecuteProcedure,
    nmiIncludeObject,
    nmiExcludeObject,
};
inline constexpr std::size_t c_iNodeMenuItemCount = nmiExcludeObject + 1;

// Always holds: exists from the program's first window to its end; shown and hidden, never
// recreated. m_bBusyProcessing is set exactly while a comparison is prepared or run, or a
// node's change script is built.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // p_aArguments[0] is the program path. Runs the window's creation (FormCreate).
    explicit TfrmMain(std::vector<WideString> p_aArguments, QWidget* p_pParent = nullptr);
    ~TfrmMain() override;

    // ---- status display and progress ---------------------------------------------------
    void SetStatusText(const WideString& p_wsText);
    void ShowStatus(const WideString& p_wsText);
    void ShowHintText(const WideString& p_wsText);
    // A negative count raises ERangeError.
    void SetProgressMaximum(int p_iCount);
    void SetProgressPosition(int p_iPosition);
    void ShowProgressBar();
    void HideProgressBar();
    void ClearResultsDisplay();
    void ShowResultsDisplay();
    void ShowStartPrompt();
    bool HasComparisonResult() const;
    // Raises EQVKestrovaGeneral for a value outside the three sets.
    void SetStatusIconSet(TStatusIconSet p_kSet);
    TStatusIconSet StatusIconSet() const { return m_kStatusIconSet; }

    // ---- the window's life ---------------------------------------------------------------
    // The first showing's work (FormShow); run once, when the window is first shown.
    void FormShow();
    void ApplyOptionsToDisplay(const TAppOptions& p_oOptions);
    void ShowDefaultPage();
    void ShowDiffLauncherPage(const WideString& p_wsSourceCaption, const WideString& p_wsTargetCaption);
    // Keeps the error and posts the command-line error exit; only the last error shows.
    void SetCommandLineError(const WideString& p_wsText, int p_iMessageId);
    // An error of the command line waits for its exit.
    bool CommandLineErrorPending() const { return m_bCommandLineErrorPending; }

    // ---- the private window messages, each posted to run after the current event ------------
    void PostRunBatch();
    void PostStartComparison();
    void PostCheckForUpdates();
    void PostCommandLineErrorExit();
    void PostShowUpgradeWarnings();

    // ---- context help ------------------------------------------------------------------------
    // Runs the help mode until a help context was found or the mode was left.
    void EnterHelpMode();
    void LeaveHelpMode();
    bool InHelpMode() const { return m_bHelpMode; }

    // ---- what tests and the program's other parts read ---------------------------------------
    bool BusyProcessing() const { return m_bBusyProcessing; }
    TSaveFormPos* FormPositionSaver() const { return m_pSaveFormPos; }
    TfraSelectFile* SourceSelector() const { return m_pSelectFile1; }
    TfraSelectFile* TargetSelector() const { return m_pSelectFile2; }
    // The window's command; every id has one.
    QAction* Action(TQVMainAction p_kId) const { return m_aActions[p_kId]; }
    // The action table: one row per command, the one place that lists them.
    static std::span<const TQVMainActionDef> ActionTable();
    QLabel* MessagePane() const { return m_pMessagePane; }
    QProgressBar* ProgressBar() const { return m_pProgressBar; }
    QPushButton* CancelButton() const { return m_pCancelButton; }
    QLabel* BottomInfoCaption() const { return m_pBottomInfoCaption; }
    QWidget* ResultsPanel() const { return m_pResultsPanel; }
    QTreeView* ResultTree() const { return m_pTree; }
    const WideString& FormBaseCaption() const { return m_sFormBaseCaption; }
    // The steps of creation and first showing as they ran, for the log and for tests.
    const std::vector<WideString>& StartupTrace() const { return m_aStartupTrace; }
    // Ends the program with an exit status; QCoreApplication::exit unless replaced (tests).
    std::function<void(int)> m_pEndProgram;
    // Enables and disables the actions by the state of the window (the update handlers).
    void UpdateActions();

    // ---- comparing -----------------------------------------------------------------------------
    void actCompareExecute();
    // Problem lines for missing inputs, the source first; true when there is none.
    bool ValidateScriptRefs(WideString& p_wsProblems) const;
    void PrepareComparison();
    bool PreCompareChecks();
    bool ConfirmScriptOverwrite(const WideString& p_wsFileName);
    // Starts the comparison of the selector texts; the parsing and comparing run off the
    // window's thread, and ComparisonFinished follows on it.
    void StartComparison(bool p_bRunTransform);
    // Waits (running the message loop) until no comparison runs; for tests and for closing.
    void WaitForComparison();
    void PopulateTreeView();
    void UpdateProjectOptionsDisplay();
    TQVResultTreeModel* TreeModel() const { return m_pTreeModel; }
    TQVCompareDriver* Driver() const { return m_oDriver.get(); }
    // The last comparison this window ran (null before the first and while one runs); what it
    // shows and what its node commands act on.
    TQVComparison* Comparison() const { return m_oComparison.get(); }
    // The data of the selected node, or null.
    TTreeViewCompareResultData* SelectedNodeData() const { return m_pSelectedNodeData; }

    // ---- the selected node's commands --------------------------------------------------------
    // Enables the node commands by the selected node (and disables them while busy).
    void UpdateNodeActions();
    // The handlers of the node commands: each finds the selected node and gives it to the
    // command, which acts on it in the comparison on screen.
    void actNodeMakeTargetLikeSourceExecute();
    void actNodePreviewChangeFirstExecute();
    void actNodeClearWorkingDefaultsExecute();
    void actNodeCompareSQLTextExecute();
    // The node menu's own update: Include and Exclude Object, the first item's caption.
    void popNodeMenuPopup();
    void itmExecuteProcedureClick();
    void itmNodeMenuExcludeObjectClick();
    void itmNodeMenuIncludeObjectClick();
    // The node's change script as text: applied at once unless a preview is asked for or a
    // conversion warning applies (a failure shows its box, then the preview), else shown in
    // the preview, whose Proceed applies it to this node. A change that drops tables or
    // columns with their rows is applied, on either road, only once the user says Yes to the
    // question that names them.
    void ApplyStatements(TQVTreeNode* p_pNode, const TQVSQLStatements& p_oStatements, bool p_bConvertWarning,
                         bool p_bPreview, const std::vector<TQVDroppedWithRows>& p_aDropped = {});
    bool DropsConfirmed(const std::vector<TQVDroppedWithRows>& p_aDropped);
    // Executes (when direct update is on) and records the change of the node of the
    // comparison on screen; the node and its relatives take their new state. False with the
    // message when it failed or was applied before. *p_pbExplained is set when the message is
    // for a box of its own: the change was neither executed nor written (what to turn on), or
    // its change script could not be written.
    bool ApplyChangeToNode(TQVTreeNode* p_pNode, const WideString& p_wsText, WideString& p_wsMessage,
                           bool* p_pbExplained = nullptr);
    // The work-tree node behind the selection, or null.
    TQVTreeNode* SelectedWorkNode() const;
    QMenu* NodePopupMenu() const { return m_pNodePopup; }
    QAction* NodeMenuItem(TQVNodeMenuItem p_kItem) const { return m_aNodeMenuItems[p_kItem]; }
    TfrmScriptPreview* ScriptPreview() const { return m_pScriptPreview; }
    TfrmMessageLog* MessageLog() const { return m_pMessageLog; }
    TfrmDefaultsForFields* DefaultsForm() const { return m_pDefaultsForm; }
    TfrmTextCompare* TextCompareForm() const { return m_pTextCompare; }

    // ---- projects ------------------------------------------------------------------------------
    bool LoadProjectFile(const WideString& p_wsFileName, WideString& p_wsProblem);
    void SaveProjectFile(const WideString& p_wsFileName);
    bool SaveProjectAs();
    // False when the user cancelled.
    bool AskSaveChanges();
    void NewProject();
    void NewProjectAndClear();
    void CloseProject();
    void ProjectRefsFromSelectors();
    void SetSelectorTexts(const WideString& p_wsSource, const WideString& p_wsTarget);
    void UpdateTitle();
    void BuildMRUMenu();
    void BuildCompareHistoryMenu();
    void ReopenLastProject();
    void RestoreLastComparison();
    QMenu* ReopenMenu() const { return m_pReopenMenu; }
    QMenu* HistoryMenu() const { return m_pHistoryMenu; }
    const WideString& ProjectFileName() const { return m_sProjectFileName; }
    // Chooses a project file to open (p_bSave false) or to save to; the file dialogs unless
    // replaced (tests). Empty: cancelled.
    std::function<WideString(bool p_bSave)> m_pChooseProjectFile;

    // ---- feedback and web update -----------------------------------------------------------
    // The explicit check for new releases (the menu command); the scheduled one is
    // WMCheckForUpdates.
    void actWebUpdateExecute();
    // The feedback glyph's form data: the source and target texts and the number of nodes.
    WideString FeedbackFormData() const;
    QLabel* FeedbackPane() const { return m_pFeedbackPane; }
    // The packages window, created on first use.
    TfrmQVUpdatePackages& UpdatePackagesForm();
    // The first-run preference dialog's answer (OK or not), then the rest of the check;
    // after a person's OK (the preference or the Internet question) the check reports what
    // it found.
    void ApplyWebUpdatePreference(bool p_bAccepted);
    void ContinueUpdateCheck(bool p_bUserAnswered = false);
    // Shows the packages window, or says that none are available or the list could not be
    // fetched.
    void ShowUpdateCheckOutcome(bool p_bLoaded, const WideString& p_wsLocation);
    TfrmConfigureWebUpdate* ConfigureWebUpdateForm() const { return m_pConfigureWebUpdate; }
    // Shows the packages window modally unless replaced (tests).
    std::function<void(TfrmQVUpdatePackages&)> m_pShowUpdatePackages;
    // ---- the dialogs of the commands, created once with the window -------------------------
    TfrmOptions* OptionsForm() const { return m_pOptionsForm; }
    TfrmProjectOptions* ProjectOptionsForm() const { return m_pProjectOptionsForm; }
    TfrmAbout* AboutForm() const { return m_pAboutForm; }
    TfrmUpgradeWarnings* UpgradeWarningsForm() const { return m_pUpgradeWarningsForm; }
    TfrmObjectsExcluded* ObjectsExcludedForm() const { return m_pObjectsExcludedForm; }
    TfrmReporting* ReportingForm() const { return m_pReportingForm; }
    // The script operations browser of the source (1) or the target (2).
    TfrmOperationsView* OperationsView(int p_iSide) const { return p_iSide == 1 ? m_pOperationsView1 : m_pOperationsView2; }

protected:
    void showEvent(QShowEvent* p_pEvent) override;
    void closeEvent(QCloseEvent* p_pEvent) override;
    bool event(QEvent* p_pEvent) override;
    bool eventFilter(QObject* p_pWatched, QEvent* p_pEvent) override;

private:
    void FormCreate();
    // The window's parts, built once by FormCreate.
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateCentralArea();
    void CreateStatusBar();
    void ConnectCommands();
    void Trace(const WideString& p_wsStep);

    // The handlers of the private window messages.
    void WMRunBatch();
    void WMStartComparison();
    void WMCheckForUpdates();
    void WMCommandLineErrorExit();
    void WMShowUpgradeWarnings();

    // The command line, once the window exists; false on the reset road.
    bool ProcessCommandLine();
    void ResetRoad();
    void ScheduleUpdateCheck();
    void EndProgram(int p_iExitCode);
    void DeleteFilesOnExit();

    void ComparisonFinished();
    void tvwMainWChange();
    void ShowDetailOfNode(TTreeViewCompareResultData* p_pData);
    // The details of a node without a record: a statement under UNSUPPORTED or UNKNOWN.
    void ShowDetailOfStatementNode(const TQVTreeNode* p_pNode);
    class TComparisonRun;
    // The parse and comparison messages of a finished comparison, in one message log with a
    // group per script; nothing when there are none.
    void ShowComparisonMessages(const TQVComparisonOutcome& p_oOutcome);
    // With the option "Unicode warning dialog" on: the warning that names the sides whose
    // scripts hold characters above U+00FF (message 2038).
    void ShowUnicodeWarning(const TQVComparison& p_oComparison);
    void ProjectMRUClick(const WideString& p_wsFileName);
    void CompareHistoryClick(int p_iEntry);
    void actSwitchSourceAndTargetExecute();
    void actViewShowOnlyDifferentNodesExecute();
    void SetBusy(bool p_bBusy);
    // While one lives the window takes no command (a node command that lets the events run
    // must not see a comparison started meanwhile free the node it works on), with a status
    // text when one is given.
    class TBusyWhile {
    public:
        explicit TBusyWhile(TfrmMain& p_oMain, const WideString& p_wsStatus = WideString());
        ~TBusyWhile();
        TBusyWhile(const TBusyWhile&) = delete;
        TBusyWhile& operator=(const TBusyWhile&) = delete;

    private:
        TfrmMain& m_oMain;
        bool m_bStatus;
    };
    void CreateNodeCommands();
    // Closes the preview and drops its callback: the nodes it refers to are about to go.
    void ForgetNodeWindows();
    void tvwMainWContextPopup(const QPoint& p_oPos);
    // The node commands, each on the node given (null: nothing to do).
    void TransformNode(TQVTreeNode* p_pNode, bool p_bPreview);
    void ClearWorkingDefaultsOf(const TQVTreeNode* p_pNode);
    void ExecuteProcedureOf(const TTreeViewCompareResultData* p_pData);
    void ExcludeObjectOf(const TTreeViewCompareResultData* p_pData);
    void IncludeObjectOf(const TTreeViewCompareResultData* p_pData);
    void CompareSQLTextOf(const TTreeViewCompareResultData* p_pData);

    // The dialogs' commands.
    void CreateDialogs();
    void ConnectDialogCommands();
    void UpdateDialogActions();
    void actViewOptionsExecute();
    void actViewExcludedObjectsExecute();
    void actFileReportsExecute();
    void btnBrowseScriptClick(int p_iSide);

    // The help mode's filter: true when the event was consumed.
    bool HelpModeFilter(QObject* p_pWatched, QEvent* p_pEvent);
    void HelpModeFound(int p_iContext);

    std::vector<WideString> m_aArguments;
    std::vector<WideString> m_aStartupTrace;
    bool m_bShownOnce = false;
    bool m_bClosing = false;

    // The window's own state.
    std::unique_ptr<TQVMRUList> m_oMRUList;
    bool m_bHelpMode = false;
    bool m_bHandled = false;
    bool m_bBusyProcessing = false;
    bool m_bDisableEvents = false;
    WideString m_sFormBaseCaption;
    WideString m_sProjectName;
    WideString m_sProjectFileName;
    TStatusIconSet m_kStatusIconSet = sisMissingAndExtra;
    bool m_bSQLClientInstalled = false;

    // The driver runs the comparisons; the last one it ran is kept here, owning both
    // structures and the tree the visible tree's model refers into.
    std::unique_ptr<TQVCompareDriver> m_oDriver;
    std::unique_ptr<TQVComparison> m_oComparison;
    TQVResultTreeModel* m_pTreeModel = nullptr;
    // Shared with the watch of the comparison it runs, which holds it only weakly.
    std::shared_ptr<TComparisonRun> m_oRun;
    QTimer* m_pProgressTimer = nullptr;
    TTreeViewCompareResultData* m_pSelectedNodeData = nullptr;
    bool m_bRunTransform = false;
    // What the rules kept out of the last script read (View Excluded Objects).
    std::vector<WideString> m_aExcludedObjects;
    // What the command line asked for: the batch road's comparison, and for every comparison
    // of this window the captions, the scripter, the transform path and its switches.
    TQVComparisonRequest m_oCommandLineRequest;
    // The command-line error that waits for its exit (the last one kept).
    bool m_bCommandLineErrorPending = false;
    WideString m_wsCommandLineErrorText;
    int m_iCommandLineErrorId = 0;
    // The change-script file of this window's comparisons.
    std::unique_ptr<TQVChangeScriptFiles> m_oChangeScriptFiles;

    // The windows of the node commands, created once with the main window.
    TfrmScriptPreview* m_pScriptPreview = nullptr;
    TfrmMessageLog* m_pMessageLog = nullptr;
    TfrmDefaultsForFields* m_pDefaultsForm = nullptr;
    TfrmTextCompare* m_pTextCompare = nullptr;
    QMenu* m_pNodePopup = nullptr;
    std::array<QAction*, c_iNodeMenuItemCount> m_aNodeMenuItems{};

    // The window's parts.
    std::array<QAction*, c_iMainActionCount> m_aActions{};
    TSaveFormPos* m_pSaveFormPos = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QMenu* m_pReopenMenu = nullptr;
    QMenu* m_pHistoryMenu = nullptr;
    QStackedWidget* m_pPages = nullptr;
    QWidget* m_pTabDefault = nullptr;
    QWidget* m_pTabDiffLauncher = nullptr;
    TfraSelectFile* m_pSelectFile1 = nullptr;
    TfraSelectFile* m_pSelectFile2 = nullptr;
    QPushButton* m_pCompareButton = nullptr;
    QLabel* m_pSourceCaption = nullptr;
    QLabel* m_pTargetCaption = nullptr;
    QFrame* m_pBottomInfo = nullptr;
    QLabel* m_pBottomInfoCaption = nullptr;
    QWidget* m_pResultsPanel = nullptr;
    QTreeView* m_pTree = nullptr;
    std::vector<QCheckBox*> m_aDisplayChecks;
    QLineEdit* m_pItemName = nullptr;
    QLineEdit* m_pItemType = nullptr;
    QLineEdit* m_pScript1OpType = nullptr;
    QLineEdit* m_pScript2OpType = nullptr;
    QLineEdit* m_pComparisonResult = nullptr;
    QTextEdit* m_pDescription = nullptr;
    QPushButton* m_pBrowseScript1 = nullptr;
    QPushButton* m_pBrowseScript2 = nullptr;
    QLabel* m_pFeedbackPane = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    // Shown beside the progress bar while a comparison runs; ends the database scripting.
    QPushButton* m_pCancelButton = nullptr;
    // The change being applied to the database, while it runs: the Cancel button ends it.
    class TQVScriptExecutor* m_pApplying = nullptr;
    QLabel* m_pFillerPane = nullptr;
    TfrmQVUpdatePackages* m_pUpdatePackages = nullptr;
    TfrmConfigureWebUpdate* m_pConfigureWebUpdate = nullptr;
    void ConnectFeedbackAndWebUpdate();

    // The dialogs, children of the window.
    TfrmOptions* m_pOptionsForm = nullptr;
    TfrmProjectOptions* m_pProjectOptionsForm = nullptr;
    TfrmAbout* m_pAboutForm = nullptr;
    TfrmUpgradeWarnings* m_pUpgradeWarningsForm = nullptr;
    TfrmObjectsExcluded* m_pObjectsExcludedForm = nullptr;
    TfrmReporting* m_pReportingForm = nullptr;
    TfrmOperationsView* m_pOperationsView1 = nullptr;
    TfrmOperationsView* m_pOperationsView2 = nullptr;
};

// Whether the scheduled update check is due: every launch or the very first run, or with
// the schedule when the last check plus the days lies before now (dates as days since 30
// December 1899).
bool IsUpdateCheckDue(TROVerIredevMethod p_kMethod, bool p_bFirstTimeRun, double p_dLastCheck, int p_iDays,
                      double p_dNow);
// The present moment as days since 30 December 1899, local time.
double NowAsDateTime();

// The settings of the program's options and of the project the window shows, as they are now:
// a node's change script, asked for after the comparison, follows them.
TQVCompareOptions CurrentCompareOptions();
TQVChangeScriptSettings CurrentChangeScriptSettings();

}  // namespace qv
