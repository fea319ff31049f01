// The main window's commands on the selected tree node: their enabling, the node menu, the
// change script of the node shown in the preview or applied at once, the working defaults,
// running a stored procedure on the target, leaving objects out of the next comparison, and
// the side-by-side comparison of the node's two SQL texts.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QMenu>
#include <QTreeView>
#include <cassert>
#include <exception>
#include <thread>

#include "QVException.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_Comparison.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_DefaultsForFieldsForm.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_TempTextFiles.h"
#include "QVKRV_ExternalPrograms.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_NodeTransform.h"
#include "QVKRV_ODBCExecutor.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_RunState.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVKRV_SourceTargetNodeClasses.h"
#include "QVKRV_TextCompareForm.h"
#include "QVKRV_TreeNodeStates.h"
#include "QVKRV_WorkingDefaultsGrid.h"
#include "QVMessageLoop.h"
#include "QVWideStd.h"
#include "VistaHelper.h"

namespace qv {

namespace {

constexpr const char16_t* c_wsPartialComparisonWarning =
    u"Transform process may fail - project options are set to perform partial comparison.  It is recommended that "
    u"you abort this operation and change the project options to include all objects in the comparison.  You will "
    u"also need to redo the comparison operation.  Continue?";

// The hourglass for the length of a scope.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

WideString MessageOf(const std::exception& p_oError) {
    const auto* pOwn = dynamic_cast<const Exception*>(&p_oError);
    return pOwn != nullptr ? pOwn->Message() : Utf8ToWide(p_oError.what());
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------

void TfrmMain::CreateNodeCommands() {
    m_oChangeScriptFiles = std::make_unique<TQVChangeScriptFiles>();
    m_pScriptPreview = new TfrmScriptPreview(this);
    m_pMessageLog = new TfrmMessageLog(this);
    m_pDefaultsForm = new TfrmDefaultsForFields(WorkingDefaultsDialog(), this);
    m_pTextCompare = new TfrmTextCompare(this);
    // New NOT NULL columns of rebuilt tables ask this window's grid for their values.
    m_oDriver->m_pWorkingDefaults = &WorkingDefaultsDialog();

    connect(Action(mwaNodeMakeTargetLikeSource), &QAction::triggered, this,
            &TfrmMain::actNodeMakeTargetLikeSourceExecute);
    connect(Action(mwaNodePreviewChangeFirst), &QAction::triggered, this, &TfrmMain::actNodePreviewChangeFirstExecute);
    connect(Action(mwaNodeClearWorkingDefaults), &QAction::triggered, this,
            &TfrmMain::actNodeClearWorkingDefaultsExecute);
    connect(Action(mwaNodeCompareSQLText), &QAction::triggered, this, &TfrmMain::actNodeCompareSQLTextExecute);

    m_pNodePopup = new QMenu(this);
    m_pNodePopup->setObjectName(QStringLiteral("popNodeMenu"));
    // The first item stands for Make Target Like Source under a caption of its own.
    auto* pFirst = m_pNodePopup->addAction(Action(mwaNodeMakeTargetLikeSource)->icon(), QString());
    pFirst->setObjectName(QStringLiteral("itmNodeMakeTargetLikeSource"));
    m_aNodeMenuItems[nmiMakeTargetLikeSource] = pFirst;
    // It shows the command's key as the Node menu does; the key stays the command's own
    // while the popup is closed (the item's copy acts only inside the open popup).
    pFirst->setShortcut(Action(mwaNodeMakeTargetLikeSource)->shortcut());
    pFirst->setShortcutContext(Qt::WidgetShortcut);
    connect(pFirst, &QAction::triggered, Action(mwaNodeMakeTargetLikeSource), &QAction::trigger);
    m_pNodePopup->addAction(Action(mwaNodePreviewChangeFirst));
    m_pNodePopup->addAction(Action(mwaNodeClearWorkingDefaults));
    auto* pExecuteSeparator = m_pNodePopup->addSeparator();
    pExecuteSeparator->setObjectName(QStringLiteral("itmPopNodeSepExecProc"));
    m_aNodeMenuItems[nmiExecuteProcedureSeparator] = pExecuteSeparator;
    auto* pExecute = m_pNodePopup->addAction(QStringLiteral("E&xecute Procedure"));
    pExecute->setObjectName(QStringLiteral("itmExecuteProcedure"));
    m_aNodeMenuItems[nmiExecuteProcedure] = pExecute;
    connect(pExecute, &QAction::triggered, this, &TfrmMain::itmExecuteProcedureClick);
    m_pNodePopup->addSeparator();
    auto* pInclude = m_pNodePopup->addAction(QStringLiteral("&Include Object"));
    pInclude->setObjectName(QStringLiteral("itmNodeMenuIncludeObject"));
    m_aNodeMenuItems[nmiIncludeObject] = pInclude;
    connect(pInclude, &QAction::triggered, this, &TfrmMain::itmNodeMenuIncludeObjectClick);
    auto* pExclude = m_pNodePopup->addAction(QStringLiteral("&Exclude Object"));
    pExclude->setObjectName(QStringLiteral("itmNodeMenuExcludeObject"));
    m_aNodeMenuItems[nmiExcludeObject] = pExclude;
    connect(pExclude, &QAction::triggered, this, &TfrmMain::itmNodeMenuExcludeObjectClick);
    m_pNodePopup->addSeparator();
    m_pNodePopup->addAction(Action(mwaNodeCompareSQLText));
    connect(m_pNodePopup, &QMenu::aboutToShow, this, [this] {
        UpdateNodeActions();
        popNodeMenuPopup();
    });
    connect(m_pTree, &QWidget::customContextMenuRequested, this, &TfrmMain::tvwMainWContextPopup);
}

void TfrmMain::ForgetNodeWindows() {
    m_pScriptPreview->m_pApplyMethod = {};
    m_pScriptPreview->hide();
    m_pTextCompare->hide();
}

// ---- enabling ------------------------------------------------------------------------------

TQVTreeNode* TfrmMain::SelectedWorkNode() const {
    if (m_pTreeModel == nullptr || m_pTree == nullptr) return nullptr;
    // The visible tree refers into the tree of the comparison on screen, which this window
    // may change.
    return const_cast<TQVTreeNode*>(m_pTreeModel->WorkNodeOf(m_pTree->currentIndex()));
}

void TfrmMain::UpdateNodeActions() {
    const bool bOnScreen = !m_bBusyProcessing && HasComparisonResult();
    const TQVNodeActionState oState = bOnScreen ? NodeActionState(SelectedWorkNode()) : TQVNodeActionState();
    Action(mwaNodeMakeTargetLikeSource)->setEnabled(oState.m_bTransform);
    Action(mwaNodePreviewChangeFirst)->setEnabled(oState.m_bTransform);
    Action(mwaNodeClearWorkingDefaults)->setEnabled(oState.m_bClearWorkingDefaults);
    Action(mwaNodeCompareSQLText)->setEnabled(oState.m_bCompareSQLText);
    if (m_pNodePopup == nullptr) return;
    auto* pFirst = NodeMenuItem(nmiMakeTargetLikeSource);
    pFirst->setEnabled(oState.m_bTransform);
    NodeMenuItem(nmiExecuteProcedureSeparator)->setVisible(oState.m_bExecuteProcedureVisible);
    auto* pExecute = NodeMenuItem(nmiExecuteProcedure);
    pExecute->setVisible(oState.m_bExecuteProcedureVisible);
    pExecute->setEnabled(oState.m_bExecuteProcedureEnabled);
}

void TfrmMain::popNodeMenuPopup() {
    const TTreeViewCompareResultData* pData = m_pSelectedNodeData;
    bool bExcluded = false;
    const bool bObject = !m_bBusyProcessing && pData != nullptr && pData->NodeLevel() == nlObject &&
                         pData->ItemObjectName() != nullptr;
    if (bObject)
        bExcluded = CurrentProject().Options().ExcludeObjects().IndexOf(pData->ItemObjectName()->ObjectNameAsWideString()) >= 0;
    NodeMenuItem(nmiExcludeObject)->setEnabled(bObject && !bExcluded);
    NodeMenuItem(nmiIncludeObject)->setEnabled(bObject && bExcluded);
    const TAppOptions& oOptions = AppOptions();
    const bool bWriteOnly = oOptions.ChangeScriptDestination() != csdNoScript && !oOptions.ChangeScriptUpdateDatabase();
    NodeMenuItem(nmiMakeTargetLikeSource)
        ->setText(bWriteOnly ? QStringLiteral("&Write To Change Script") : QStringLiteral("&Make Target Like Source"));
}

void TfrmMain::tvwMainWContextPopup(const QPoint& p_oPos) {
    const QModelIndex oIndex = m_pTree->indexAt(p_oPos);
    if (!oIndex.isValid()) return;
    {
        TBusyCursor oCursor;
        m_pTree->setCurrentIndex(oIndex);
    }
    m_pNodePopup->exec(m_pTree->viewport()->mapToGlobal(p_oPos));
}

// ---- the change script of a node ------------------------------------------------------------

void TfrmMain::actNodeMakeTargetLikeSourceExecute() { TransformNode(SelectedWorkNode(), false); }

void TfrmMain::actNodePreviewChangeFirstExecute() {
    TQVTreeNode* pNode = SelectedWorkNode();
    const TTreeViewCompareResultData* pData = pNode != nullptr ? pNode->Data() : nullptr;
    const TKVProject* pCompared = AppContext().CompareProjectState();
    if (pData != nullptr && pData->NodeLevel() == nlScript && pCompared != nullptr &&
        pCompared->Options().IsPartialComparison() &&
        VistaMessageDlg(this, c_wsPartialComparisonWarning, mtWarning, {mbOK, mbCancel, mbHelp}, 2041) != mrOk)
        return;
    TransformNode(pNode, true);
}

void TfrmMain::TransformNode(TQVTreeNode* p_pNode, bool p_bPreview) {
    if (p_pNode == nullptr || m_bBusyProcessing || !HasComparisonResult() || !m_oComparison) return;
    TQVComparison& oComparison = *m_oComparison;
    TQVSQLStatements oStatements;
    bool bConvertWarning = false;
    std::vector<TQVDroppedWithRows> aDropped;
    try {
        // The script of a large category or of the full comparison takes a while: the window
        // says so and takes no command meanwhile, where a click used to wait unseen and a
        // second one queued behind it.
        TBusyWhile oBuilding(*this, u"Building the change script");
        TSourceTargetName oNames = oComparison.NamesWithOptions(CurrentCompareOptions());
        oNames.m_pWorkingDefaults = &WorkingDefaultsDialog();
        oNames.m_bAutoDefaults = m_oCommandLineRequest.m_bAutoDefaults;
        GetChangeScriptForNode(oComparison.Tree(), p_pNode, oComparison.ScriptContext(oNames),
                               oComparison.TargetDB().SQLScripter(), CurrentChangeScriptSettings().m_bDoNotPreserveData,
                               oStatements, bConvertWarning);
        // What the script leaves out is named at its head, as the batch road names it; a node
        // whose whole change is left out has nothing to apply.
        const TQVScriptLeftOut oLeftOut = ChangeScriptLeftOut(oComparison.Tree(), p_pNode, oComparison.SourceDB(), &oComparison.TargetDB());
        if (oStatements.Count() == 0 && !oLeftOut.m_aObjects.empty()) {
            WideString wsLines;
            for (const WideString& wsLine : oLeftOut.m_aObjects) wsLines += wsLine + u"\r\n";
            VistaMessageDlg(this, u"Nothing was applied.\r\n" + wsLines, mtWarning, {mbOK}, 0);
            return;
        }
        // The tables and columns it drops with their rows head the script, as on the batch road.
        aDropped = DroppedWithRows(oStatements);
        const WideString wsHead = DroppedWithRowsHead(aDropped) + oLeftOut.Head();
        if (!wsHead.empty()) {
            TQVSQLStatements oHead;
            oHead.AddStatementAsBatch(TrimWide(wsHead), sstComments);
            oStatements.AddStatementsFirst(oHead);
        }
    } catch (const EAbort&) {
        // The working defaults were cancelled: the change is abandoned without a word.
        return;
    } catch (const std::exception& e) {
        VistaMessageDlg(this, MessageOf(e), mtError, {mbOK, mbHelp}, 2020);
        return;
    }
    ApplyStatements(p_pNode, oStatements, bConvertWarning, p_bPreview, aDropped);
}

bool TfrmMain::DropsConfirmed(const std::vector<TQVDroppedWithRows>& p_aDropped) {
    if (p_aDropped.empty()) return true;
    // No is the answer Enter gives: rows are never lost by a key pressed in passing.
    return VistaMessageDlg(this, DroppedWithRowsQuestion(p_aDropped), mtWarning, {mbNo}, {{mrYes, u"&Yes"}}, 0) ==
           mrYes;
}

void TfrmMain::ApplyStatements(TQVTreeNode* p_pNode, const TQVSQLStatements& p_oStatements, bool p_bConvertWarning,
                               bool p_bPreview, const std::vector<TQVDroppedWithRows>& p_aDropped) {
    const WideString wsText = p_oStatements.AsWideString(c_wsBatchDelimiter, c_wsStatementDelimiter);
    if (!p_bPreview && !p_bConvertWarning) {
        if (!DropsConfirmed(p_aDropped)) return;
        WideString wsMessage;
        bool bExplained = false;
        const bool bApplied = ApplyChangeToNode(p_pNode, wsText, wsMessage, &bExplained);
        // Not applied for a reason the message gives, or a change script that could not be
        // written: one box says so, and there is nothing to preview.
        if (bExplained) {
            VistaMessageDlg(this, wsMessage, mtWarning, {mbOK}, 0);
            return;
        }
        if (bApplied) return;
        VistaMessageDlg(this,
                        u"Unable to apply all changes.  Some changes may have been applied while others may not.  "
                        u"Please review the SQL script to try and determine what caused the failure.  If necessary "
                        u"submit any bugs / suggestions to Quorvane.  Error Message: \"" +
                            wsMessage + u"\".",
                        mtError, {mbOK, mbHelp}, 2020);
    }
    m_pScriptPreview->SetPreviewText(wsText);
    m_pScriptPreview->SetConvertWarning(p_bConvertWarning);
    // Proceed acts on the node the preview was opened for, wherever the selection is by then.
    m_pScriptPreview->m_pApplyMethod = [this, p_pNode, p_aDropped](WideString& p_wsText, WideString& p_wsMessage) {
        // Declined: nothing is applied and the preview stays, without a further box.
        if (!DropsConfirmed(p_aDropped)) {
            p_wsMessage.clear();
            return false;
        }
        bool bExplained = false;
        const bool bApplied = ApplyChangeToNode(p_pNode, p_wsText, p_wsMessage, &bExplained);
        // Applied, yet its change script could not be written: the preview closes, the box
        // tells why the file lacks it.
        if (bApplied && bExplained) VistaMessageDlg(this, p_wsMessage, mtWarning, {mbOK}, 0);
        return bApplied;
    };
    m_pScriptPreview->show();
    m_pScriptPreview->raise();
    m_pScriptPreview->activateWindow();
}

TfrmMain::TBusyWhile::TBusyWhile(TfrmMain& p_oMain, const WideString& p_wsStatus)
    : m_oMain(p_oMain), m_bStatus(!p_wsStatus.empty()) {
    m_oMain.SetBusy(true);
    if (m_bStatus) m_oMain.ShowStatus(p_wsStatus);
}

TfrmMain::TBusyWhile::~TBusyWhile() {
    if (m_bStatus) m_oMain.SetStatusText(u"");
    m_oMain.SetBusy(false);
}

namespace {

// The database calls of an apply run on a thread of their own while the window's events run,
// so that the window is not frozen while a batch waits for the server and its Cancel button
// can end it. The login is asked on the window's thread (it may show the login dialog).
class TQVApplyWithEvents : public TQVScriptExecutor {
public:
    explicit TQVApplyWithEvents(TQVScriptExecutor& p_oInner) : m_oInner(p_oInner) {}
    bool HasServer() const override { return m_oInner.HasServer(); }
    bool ObtainLogin() override { return m_oInner.ObtainLogin(); }
    void Connect() override {
        WithEvents([this] { m_oInner.Connect(); });
    }
    void ExecuteBatch(const WideString& p_wsBatch) override {
        WithEvents([this, &p_wsBatch] { m_oInner.ExecuteBatch(p_wsBatch); });
    }
    // Called on the way out of a failed run too: a failure to close is of no interest.
    void Disconnect() override {
        try {
            WithEvents([this] { m_oInner.Disconnect(); });
        } catch (...) {
        }
    }
    void Cancel() override { m_oInner.Cancel(); }

private:
    template <class TCall>
    static void WithEvents(TCall p_fCall) {
        QEventLoop oLoop;
        std::exception_ptr pError;
        std::thread oThread([&] {
            try {
                p_fCall();
            } catch (...) {
                pError = std::current_exception();
            }
            QMetaObject::invokeMethod(&oLoop, "quit", Qt::QueuedConnection);
        });
        oLoop.exec();
        oThread.join();
        if (pError) std::rethrow_exception(pError);
    }
    TQVScriptExecutor& m_oInner;
};

}  // namespace

bool TfrmMain::ApplyChangeToNode(TQVTreeNode* p_pNode, const WideString& p_wsText, WideString& p_wsMessage,
                                 bool* p_pbExplained) {
    if (p_pbExplained) *p_pbExplained = false;
    // A node to apply belongs to the comparison on screen; without one there is nothing.
    if (p_pNode == nullptr || !m_oComparison) {
        p_wsMessage = u"The comparison this change belongs to is no longer on screen.";
        return false;
    }
    // Where the change script goes follows the options in force now, not those of the
    // comparison.
    const TQVChangeScriptSettings oNow = CurrentChangeScriptSettings();
    const TQVScriptRef& oTarget = m_oComparison->Request().m_oTarget;
    TQVChangeScriptFiles& oFiles = *m_oChangeScriptFiles;
    oFiles.m_bBatchMode = false;
    oFiles.TakeSettings(oNow);
    oFiles.m_wsTargetScriptFile = oTarget.ScriptPart();
    TQVApplySettings oSettings;
    oSettings.m_bUpdateDatabase = oNow.m_bUpdateDatabase;
    std::unique_ptr<TQVODBCScriptExecutor> pExecutor;
    std::unique_ptr<TQVApplyWithEvents> pWithEvents;
    if (oTarget.IsDatabase()) {
        pExecutor = std::make_unique<TQVODBCScriptExecutor>(TargetDatabaseFromRef(oTarget), oNow.m_iCommandTimeout);
        pWithEvents = std::make_unique<TQVApplyWithEvents>(*pExecutor);
        oSettings.m_pExecutor = pWithEvents.get();
    }
    bool bSuccess = false;
    bool bExecuted = false;
    bool bNotApplied = false;
    WideString wsFile;
    {
        // The events run while the change is applied; a comparison started meanwhile would
        // free the node.
        TBusyWhile oApplying(*this);
        ProcessMessages();
        TBusyCursor oCursor;
        // Cancel ends the batch that runs and leaves the rest unrun.
        struct TCancellable {
            TfrmMain& m_oMain;
            TCancellable(TfrmMain& p_oMain, TQVScriptExecutor* p_pExecutor) : m_oMain(p_oMain) {
                m_oMain.m_pApplying = p_pExecutor;
                if (!p_pExecutor) return;
                m_oMain.m_pCancelButton->setToolTip(QStringLiteral("Stop applying the change"));
                m_oMain.m_pCancelButton->setEnabled(true);
                m_oMain.m_pCancelButton->setVisible(true);
            }
            ~TCancellable() {
                if (m_oMain.m_pApplying) {
                    m_oMain.m_pCancelButton->setVisible(false);
                    m_oMain.m_pCancelButton->setToolTip(QStringLiteral("Stop reading the database"));
                }
                m_oMain.m_pApplying = nullptr;
            }
        } oCancellable(*this, oSettings.m_pExecutor);
        try {
            bSuccess = ApplyChange(p_pNode, p_wsText, p_wsMessage, oSettings, oFiles, &wsFile, &bExecuted, &bNotApplied);
        } catch (const std::exception& e) {
            // Only the recording can fail here: the node keeps the state it reached (made
            // equal only when the database ran the change).
            p_wsMessage = MessageOf(e);
            bNotApplied = true;
            bSuccess = p_pNode->StateIndex() == siMadeEqual;
            wsFile = c_wsNoFile;
        }
    }
    if (p_pbExplained) *p_pbExplained = bNotApplied;
    ProcessMessages();
    m_pTreeModel->RefreshStateIndexes();
    ShowDetailOfNode(m_pSelectedNodeData);
    UpdateActions();
    if (bSuccess && !bExecuted && wsFile != c_wsNoFile)
        VistaMessageDlg(this, u"Change script \"" + wsFile + u"\" updated.", mtInformation, {mbOK}, 0);
    return bSuccess;
}

// ---- the other node commands ------------------------------------------------------------------

void TfrmMain::actNodeClearWorkingDefaultsExecute() { ClearWorkingDefaultsOf(SelectedWorkNode()); }

void TfrmMain::ClearWorkingDefaultsOf(const TQVTreeNode* p_pNode) {
    if (p_pNode == nullptr || !m_oComparison) return;
    {
        // No comparison starts while the events run: the node stays in the tree it is
        // cleared in.
        TBusyWhile oClearing(*this);
        TBusyCursor oCursor;
        ProcessMessages();
        ClearWorkingDefaultsOfNode(m_oComparison->Tree(), p_pNode);
    }
    ProcessMessages();
}

void TfrmMain::itmExecuteProcedureClick() { ExecuteProcedureOf(m_pSelectedNodeData); }

void TfrmMain::ExecuteProcedureOf(const TTreeViewCompareResultData* p_pData) {
    if (p_pData == nullptr || p_pData->ItemObjectName() == nullptr || !m_oComparison) return;
    const WideString wsName =
        ObjectNameToQuotedText(*p_pData->ItemObjectName(), m_oComparison->TargetDB().SQLScripter());
    TQVODBCScriptExecutor oExecutor(TargetDatabaseFromRef(m_oComparison->Request().m_oTarget),
                                    AppOptions().ADOCommandTimeout());
    WideString wsError;
    bool bDone = false;
    {
        TBusyCursor oCursor;
        bDone = ExecuteProcedureOnTarget(oExecutor, wsName, wsError);
    }
    if (bDone)
        VistaMessageDlg(this,
                        u"Successfully executed stored procedure \"" + EscapeWideChars(wsName) +
                            u"\" in target database.",
                        mtInformation, {mbOK, mbHelp}, 2055);
    else
        VistaMessageDlg(this,
                        u"Error while trying to execute stored procedure \"" + EscapeWideChars(wsName) +
                            u"\". Error message: \"" + wsError + u"\".",
                        mtError, {mbOK, mbHelp}, 2055);
}

void TfrmMain::itmNodeMenuExcludeObjectClick() { ExcludeObjectOf(m_pSelectedNodeData); }

void TfrmMain::ExcludeObjectOf(const TTreeViewCompareResultData* p_pData) {
    if (p_pData == nullptr || p_pData->NodeLevel() != nlObject || p_pData->ItemObjectName() == nullptr) return;
    TQVStringList& oExcluded = CurrentProject().Options().ExcludeObjects();
    const WideString wsName = p_pData->ItemObjectName()->ObjectNameAsWideString();
    if (oExcluded.IndexOf(wsName) < 0) oExcluded.Add(wsName);
}

void TfrmMain::itmNodeMenuIncludeObjectClick() { IncludeObjectOf(m_pSelectedNodeData); }

void TfrmMain::IncludeObjectOf(const TTreeViewCompareResultData* p_pData) {
    if (p_pData == nullptr || p_pData->NodeLevel() != nlObject || p_pData->ItemObjectName() == nullptr) return;
    TQVStringList& oExcluded = CurrentProject().Options().ExcludeObjects();
    const int iIndex = oExcluded.IndexOf(p_pData->ItemObjectName()->ObjectNameAsWideString());
    if (iIndex >= 0) oExcluded.Delete(iIndex);
}

void TfrmMain::actNodeCompareSQLTextExecute() { CompareSQLTextOf(m_pSelectedNodeData); }

void TfrmMain::CompareSQLTextOf(const TTreeViewCompareResultData* p_pData) {
    if (p_pData == nullptr || p_pData->Item1Operation() == nullptr || p_pData->Item2Operation() == nullptr) return;
    WideString awsFiles[2], awsCaptions[2];
    TScriptOperation* aOps[2] = {p_pData->Item1Operation(), p_pData->Item2Operation()};
    try {
        for (int i = 0; i < 2; ++i) {
            const WideString wsSuppl = AppOptions().CompareIncludeSupplSQLText() && aOps[i]->GetSupplText() != nullptr
                                           ? aOps[i]->GetSupplText()->GetTextWide()
                                           : WideString();
            const WideString wsText = aOps[i]->GetSQLText() != nullptr ? aOps[i]->GetSQLText()->GetTextWide() : WideString();
            WriteTextToTempFile(wsText, wsSuppl, awsFiles[i]);
            awsCaptions[i] = WideString(i == 0 ? u"Source: " : u"Target: ") +
                             (aOps[i]->GetObjectName() != nullptr ? ObjectNameToDisplayText(*aOps[i]->GetObjectName())
                                                                  : WideString());
        }
    } catch (const std::exception& e) {
        VistaMessageDlg(this, MessageOf(e), mtError, {mbOK}, 0);
        return;
    }
    if (AppOptions().CompareUtilEnabled()) {
        WideString wsError;
        if (!LaunchCompareUtility(awsFiles[0], awsFiles[1], awsCaptions[0], awsCaptions[1], wsError) &&
            !wsError.empty())
            VistaMessageDlg(this, wsError, mtWarning, {mbOK, mbHelp}, 2023);
        return;
    }
    try {
        m_pTextCompare->CompareTextFiles(awsFiles[0], awsFiles[1], AppOptions().CompareUtilIgnoreTrailingWhitespace());
    } catch (const std::exception& e) {
        VistaMessageDlg(this, MessageOf(e), mtError, {mbOK}, 0);
        return;
    }
    m_pTextCompare->show();
    m_pTextCompare->raise();
    m_pTextCompare->activateWindow();
}

}  // namespace qv
