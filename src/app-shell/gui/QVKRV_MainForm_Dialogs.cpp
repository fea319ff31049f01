// The main window's dialogs: the options (applied to the window at once), the project options,
// the two script operations browsers, the about box, the upgrade warnings, the list of excluded
// objects and the reports, each created once with the window and opened by its command.
#include <QAction>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>

#include "QVKRV_AppOptions.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_Comparison.h"
#include "QVDMO_ClientLibraryDrivers.h"
#include "QVDMO_Classes.h"
#include "QVKRV_InfoDialogs.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_OperationsViewForm.h"
#include "QVKRV_OptionsForm.h"
#include "QVKRV_ProjectOptionsForm.h"
#include "QVKRV_ReportingForm.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_TextCompareForm.h"
#include "QVKRV_RunState.h"
#include "QVKRV_WhatsThis.h"
#include "QVSaveFormPos.h"
#include "QVWideStringList.h"

namespace qv {

// Must run after CreateNodeCommands, which assigns m_pScriptPreview, m_pMessageLog and
// m_pTextCompare: the loop at the end hands these three to the help object along with the dialogs
// made here. Each form takes the window as its parent, so Qt deletes it with the window and no
// destructor code is needed for it.
void TfrmMain::CreateDialogs() {
    m_pOptionsForm = new TfrmOptions(this);
    m_pOptionsForm->SetDisableFormPositionSavers([] { TSaveFormPos::ForgetAllPositions(); });
    m_pProjectOptionsForm = new TfrmProjectOptions(this);
    m_pAboutForm = new TfrmAbout(this);
    m_pAboutForm->SetClientDetection([] { return SQLUtilSQLClientVersionsInstalled(); });
    // The version is asked for only once the library is found registered; otherwise the about box
    // gets an empty description.
    m_pAboutForm->SetLibraryDescription([] {
        return TQVSQLDMOUtilBase::IsDravikRegistered() ? TQVSQLDMOUtilBase::GetSmoLibVersionInfo() : WideString();
    });
    m_pUpgradeWarningsForm = new TfrmUpgradeWarnings(this);
    m_pObjectsExcludedForm = new TfrmObjectsExcluded(this);
    m_pReportingForm = new TfrmReporting(this);
    // Two instances of one class, so that an operation of each side can be open at the same time.
    // The object names tell them apart.
    m_pOperationsView1 = new TfrmOperationsView(this);
    m_pOperationsView1->setObjectName(QStringLiteral("frmOperationsView1"));
    m_pOperationsView2 = new TfrmOperationsView(this);
    m_pOperationsView2->setObjectName(QStringLiteral("frmOperationsView2"));

    // What's-this help on the window and the dialogs that carry help contexts.
    TdmGlobalComponents& oHelp = GlobalComponents();
    oHelp.Attach(this, false);
    for (QWidget* pForm : std::initializer_list<QWidget*>{m_pOptionsForm, m_pProjectOptionsForm, m_pObjectsExcludedForm,
                                                          m_pOperationsView1, m_pOperationsView2, m_pScriptPreview,
                                                          m_pMessageLog, m_pTextCompare})
        oHelp.Attach(pForm);
}

// The two browse buttons share one handler and differ only in the side they pass, 1 or 2.
void TfrmMain::ConnectDialogCommands() {
    connect(Action(mwaViewOptions), &QAction::triggered, this, &TfrmMain::actViewOptionsExecute);
    connect(Action(mwaViewProjectOptions), &QAction::triggered, this, [this] { m_pProjectOptionsForm->exec(); });
    connect(Action(mwaHelpAbout), &QAction::triggered, this, [this] { m_pAboutForm->exec(); });
    connect(Action(mwaViewExcludedObjects), &QAction::triggered, this, &TfrmMain::actViewExcludedObjectsExecute);
    connect(Action(mwaFileReports), &QAction::triggered, this, &TfrmMain::actFileReportsExecute);
    connect(m_pBrowseScript1, &QPushButton::clicked, this, [this] { btnBrowseScriptClick(1); });
    connect(m_pBrowseScript2, &QPushButton::clicked, this, [this] { btnBrowseScriptClick(2); });
}

// Reads the project state kept for the comparison, not the project being edited, so the command
// follows the filters the result was made with. One entry in either list is enough to enable it;
// with no such state it is disabled.
void TfrmMain::UpdateDialogActions() {
    const TKVProject* pCompared = AppContext().CompareProjectState();
    Action(mwaViewExcludedObjects)
        ->setEnabled(pCompared != nullptr && (pCompared->Options().IncludeObjects().Count() > 0 ||
                                              pCompared->Options().ExcludeObjects().Count() > 0));
    Action(mwaHelpAbout)->setEnabled(true);
    const TTreeViewCompareResultData* pNode = m_pSelectedNodeData;
    // Each button depends on its own side: a node with a first operation but no second enables
    // only the first button. While the window is busy both are off.
    m_pBrowseScript1->setEnabled(pNode != nullptr && pNode->Item1Operation() != nullptr && !m_bBusyProcessing);
    m_pBrowseScript2->setEnabled(pNode != nullptr && pNode->Item2Operation() != nullptr && !m_bBusyProcessing);
}

void TfrmMain::actViewOptionsExecute() {
    // The form outlives each opening, so the old delegates are dropped first. Without this, a
    // third opening would leave three delegates and apply the options to the window three times.
    m_pOptionsForm->ClearApplyChangesDelegates();
    m_pOptionsForm->AddApplyChangesDelegate([this](TAppOptions& p_oOptions) { ApplyOptionsToDisplay(p_oOptions); });
    m_pOptionsForm->show();
    m_pOptionsForm->raise();
    m_pOptionsForm->activateWindow();
}

// The list is handed over at each opening, because the form is created once and m_aExcludedObjects
// can change between openings.
void TfrmMain::actViewExcludedObjectsExecute() {
    m_pObjectsExcludedForm->SetObjects(m_aExcludedObjects);
    m_pObjectsExcludedForm->exec();
}

void TfrmMain::actFileReportsExecute() {
    // The comparison is dereferenced below, so its pointer is tested besides the result check.
    if (m_bBusyProcessing || !HasComparisonResult() || !m_oComparison) return;
    m_pReportingForm->m_pReportWritten = [this](const WideString& p_wsFile) {
        SetStatusText(u"Report written to \"" + p_wsFile + u"\"");
    };
    // Both captions come from the request that produced the tree, so the report names the source
    // and target really compared.
    const TQVComparisonRequest& oCompared = m_oComparison->Request();
    RunReportsDialog(*m_pReportingForm, m_oComparison->Tree(), oCompared.m_oSource.Text(), oCompared.m_oTarget.Text());
}

// Side 1 means the source; any other value is taken as the target. The structure, the operation
// and the view are all chosen by the same test and must stay in step.
void TfrmMain::btnBrowseScriptClick(int p_iSide) {
    const TTreeViewCompareResultData* pNode = m_pSelectedNodeData;
    if (pNode == nullptr || !m_oComparison) return;
    const TDBStructure* pStructure = p_iSide == 1 ? &m_oComparison->SourceDB() : &m_oComparison->TargetDB();
    const TScriptOperation* pOperation = p_iSide == 1 ? pNode->Item1Operation() : pNode->Item2Operation();
    if (pOperation == nullptr) return;
    TfrmOperationsView* pView = p_iSide == 1 ? m_pOperationsView1 : m_pOperationsView2;
    // The structure goes in before the search, since the operation belongs to that side's
    // structure.
    pView->SetDBStructure(*pStructure);
    pView->FindOperation(pOperation);
    pView->show();
    pView->raise();
    pView->activateWindow();
}

void TfrmMain::WMShowUpgradeWarnings() {
    Trace(u"WMShowUpgradeWarnings");
    // Leaves before the list is touched, so in batch mode the warnings stay in the context.
    if (RunState().g_bBatchMode) return;
    std::vector<WideString>& aWarnings = AppContext().UpgradeWarnings();
    m_pUpgradeWarningsForm->SetUpMessages(aWarnings);
    // Emptied whether or not the form opens, so a later call passes on only the warnings added
    // since.
    aWarnings.clear();
    if (m_pUpgradeWarningsForm->IsShowFormNeeded()) m_pUpgradeWarningsForm->exec();
}

}  // namespace qv
