// The main window's compare road: the Compare command's checks, the run off the window's
// thread with its progress, the visible tree and the selected node's details.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_Comparison.h"
#include "QVDMO_Dravik.h"
#include "QVKRV_ComparisonRun.h"
#include "QVKRV_ScriptRef.h"
#include "QVKRV_DBUtils.h"
#include "QVStd.h"
#include "QVKRV_Logging.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_TreeNodeStates.h"
#include "QVKRV_Projects.h"
#include "QVKRV_ReportFunctions.h"
#include "QVKRV_ResultTree.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_RunState.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_SelectFileFrame.h"
#include "VistaHelper.h"

namespace qv {

namespace {

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }

bool FileExists(const WideString& p_wsFile) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(p_wsFile)), ec);
}

}  // namespace

bool TfrmMain::ValidateScriptRefs(WideString& p_wsProblems) const {
    return TQVCompareDriver::ValidateScriptRefs(m_pSelectFile1->ScriptRef(), m_pSelectFile2->ScriptRef(), p_wsProblems);
}

void TfrmMain::actCompareExecute() {
    if (m_bBusyProcessing) return;
    WideString wsProblems;
    if (!ValidateScriptRefs(wsProblems)) {
        // The last comparison's tree does not stand for these sides any more, whatever their
        // names: a script it was made from is gone, or another is named. It leaves the screen
        // with every command that acted on it.
        ClearResultsDisplay();
        ShowStartPrompt();
        VistaMessageDlg(this, u"Unable to continue until the following is corrected: \r\n\r\n" + wsProblems, mtWarning,
                        {mbOK, mbHelp}, 2053);
        return;
    }
    PrepareComparison();
}

void TfrmMain::PrepareComparison() {
    TAppOptions& oOptions = AppOptions();
    bool bChanged = false;
    if (m_pSelectFile1->SelectButtonIsDatabase() != oOptions.SelectButton1IsDatabase()) {
        oOptions.SetSelectButton1IsDatabase(m_pSelectFile1->SelectButtonIsDatabase());
        bChanged = true;
    }
    if (m_pSelectFile2->SelectButtonIsDatabase() != oOptions.SelectButton2IsDatabase()) {
        oOptions.SetSelectButton2IsDatabase(m_pSelectFile2->SelectButtonIsDatabase());
        bChanged = true;
    }
    if (bChanged) {
        try {
            oOptions.SaveToRegistry();
        } catch (const std::exception&) {
        }
    }
    if (!PreCompareChecks()) return;
    ClearResultsDisplay();
    m_bDisableEvents = true;
    m_pTreeModel->Clear();
    m_bDisableEvents = false;
    StartComparison(false);
    AppContext().SaveCompareProjectState();
}

bool TfrmMain::PreCompareChecks() {
    const TQVScriptRef& oRef1 = m_pSelectFile1->ScriptRef();
    const TQVScriptRef& oRef2 = m_pSelectFile2->ScriptRef();
    const bool bDatabase1 = oRef1.IsDatabase();
    const bool bDatabase2 = oRef2.IsDatabase();
    const WideString& wsScript1 = oRef1.ScriptPart();
    const WideString& wsScript2 = oRef2.ScriptPart();
    // Two plain script files may well be one file; a scripted side must not overwrite the
    // other side's script.
    if ((bDatabase1 || bDatabase2) && !wsScript1.empty() && wsScript1 == wsScript2) {
        VistaMessageDlg(this,
                        u"You may not generate scripts to a script file and then compare to that same file.  Please "
                        u"rename one of the script files before proceeding.",
                        mtWarning, {mbOK, mbHelp}, 2004);
        return false;
    }
    if (bDatabase1 && FileExists(wsScript1) && !ConfirmScriptOverwrite(wsScript1)) return false;
    if (bDatabase2 && FileExists(wsScript2) && !ConfirmScriptOverwrite(wsScript2)) return false;
    return true;
}

bool TfrmMain::ConfirmScriptOverwrite(const WideString& p_wsFileName) {
    return VistaMessageDlg(this,
                           u"File \"" + p_wsFileName +
                               u"\" will be overwritten when generating the SQL script from the database.  Do you wish "
                               u"to do this?",
                           mtConfirmation, {mbYes, mbNo, mbHelp}, 2003) == mrYes;
}

void TfrmMain::SetBusy(bool p_bBusy) {
    m_bBusyProcessing = p_bBusy;
    findChild<QWidget*>(QStringLiteral("pnlBaseTop"))->setEnabled(!p_bBusy);
    menuBar()->setEnabled(!p_bBusy);
    m_pToolBar->setEnabled(!p_bBusy);
    if (p_bBusy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    UpdateActions();
}

void TfrmMain::StartComparison(bool p_bRunTransform) {
    if (m_oRun) return;  // one comparison at a time
    // The window's comparison: the selectors' references, and the command line's captions,
    // scripter and transform path, which hold for every one of them, but never its batch
    // files.
    TQVComparisonRequest oRequest;
    oRequest.m_oSource = m_pSelectFile1->ScriptRef();
    oRequest.m_oTarget = m_pSelectFile2->ScriptRef();
    LogDebug(u"Comparison started: " + oRequest.m_oSource.DisplayText() + u" <--> " +
             oRequest.m_oTarget.DisplayText());
    if (!RunState().g_bDiffLauncherMode) SaveCompareHistory(oRequest.m_oSource.Text(), oRequest.m_oTarget.Text());
    BuildCompareHistoryMenu();
    ForgetNodeWindows();
    m_pTreeModel->Clear();
    m_pSelectedNodeData = nullptr;
    ShowDetailOfNode(nullptr);
    // Nothing refers into the comparison on screen any more: it goes now, and the one started
    // here takes its place when it ends.
    m_oComparison.reset();
    m_oChangeScriptFiles->StartComparison(
        ComparisonHeadingLine(oRequest.m_oSource, oRequest.m_oTarget, std::time(nullptr)));
    SetBusy(true);
    m_bRunTransform = p_bRunTransform;
    m_pBottomInfoCaption->setText(QStringLiteral("Busy parsing database scripts..."));
    // The status line beside the progress bar says so at once; the comparison's own steps
    // replace it as they come (a short comparison may end before the first of them shows).
    SetStatusText(u"Busy parsing database scripts...");
    SetProgressMaximum(0);
    ShowProgressBar();

    m_oRun = std::make_shared<TComparisonRun>();
    TComparisonRun* pRun = m_oRun.get();
    // The driver keeps its handlers and the comparison its request after the run: each
    // callback holds the run only weakly and does nothing once the run is gone.
    const std::weak_ptr<TComparisonRun> pWatched = m_oRun;
    const auto OnRun = [pWatched](auto p_fAct) {
        return [pWatched, p_fAct](const auto&... p_aArgs) {
            if (const std::shared_ptr<TComparisonRun> pRunning = pWatched.lock()) p_fAct(*pRunning, p_aArgs...);
        };
    };
    m_oDriver->m_pSetProgressMax = OnRun([](TComparisonRun& p_oRun, std::int32_t p_i) { p_oRun.m_iMax = std::max(0, p_i); });
    m_oDriver->m_pSetProgressPos =
        OnRun([](TComparisonRun& p_oRun, std::int32_t p_i) { p_oRun.m_iPosition = std::max(0, p_i); });
    m_oDriver->m_pOnStatusText = OnRun([](TComparisonRun& p_oRun, const WideString& p_ws) { p_oRun.SetStatus(p_ws); });
    // The messages reach the log with the outcome, after the comparison: a box per message
    // from the worker asked for one click per repeated object before the tree appeared.
    // The console program's steps go to the status line; the Cancel button ends it.
    oRequest.m_oDatabaseWatch.m_pProgress = OnRun([](TComparisonRun& p_oRun, const WideString& p_wsStep) {
        p_oRun.SetStatus(u"Reading the database: " + p_wsStep);
    });
    // Cancel ends the console program at its next look, the reading of the scripts at the
    // next statement of either side and the building of the tree at its next step.
    oRequest.m_pCancelled = [pWatched] {
        const std::shared_ptr<TComparisonRun> pRunning = pWatched.lock();
        return pRunning && pRunning->m_bCancelRequested.load();
    };
    oRequest.m_oDatabaseWatch.m_pCancelled = oRequest.m_pCancelled;
    m_pCancelButton->setEnabled(true);
    m_pCancelButton->setVisible(true);
    oRequest.m_wsSourceCaption = m_oCommandLineRequest.m_wsSourceCaption;
    oRequest.m_wsTargetCaption = m_oCommandLineRequest.m_wsTargetCaption;
    oRequest.m_bForceSQL65 = m_oCommandLineRequest.m_bForceSQL65;
    oRequest.m_bRunTransform = p_bRunTransform;
    oRequest.m_wsTransformPath = m_oCommandLineRequest.m_wsTransformPath;
    oRequest.m_bDisableWarnings = m_oCommandLineRequest.m_bDisableWarnings;
    oRequest.m_bAutoDefaults = m_oCommandLineRequest.m_bAutoDefaults;
    oRequest.TakeSettings(AppOptions(), CurrentProject().Options());
    TQVCompareDriver* pDriver = m_oDriver.get();
    m_oRun->m_oThread.reset(QThread::create([pRun, pDriver, oRequest] {
        try {
            pRun->m_oComparison = std::make_unique<TQVComparison>(pDriver->RunComparison(oRequest));
            return;
        } catch (const ESQLUtilCancelled&) {
            // The user asked for it: no message, the window says it.
            pRun->m_bCancelled = true;
        } catch (const ECompareCancelled&) {
            pRun->m_bCancelled = true;
        } catch (const std::exception& e) {
            VistaMessageDlg(nullptr, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        }
        // Nothing was read: the window still knows which sides it was asked for.
        pRun->m_oComparison = std::make_unique<TQVComparison>(oRequest);
    }));
    connect(m_oRun->m_oThread.get(), &QThread::finished, this, &TfrmMain::ComparisonFinished, Qt::QueuedConnection);
    m_pProgressTimer->start();
    m_oRun->m_oThread->start();
}

void TfrmMain::WaitForComparison() {
    while (m_oRun) QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
}

void TfrmMain::ComparisonFinished() {
    if (!m_oRun) return;
    m_oRun->m_oThread->wait();
    m_pProgressTimer->stop();
    m_pCancelButton->setVisible(false);
    const std::shared_ptr<TComparisonRun> oRun = std::move(m_oRun);
    m_oComparison = std::move(oRun->m_oComparison);
    const TQVComparisonOutcome& oOutcome = m_oComparison->Outcome();
    if (oOutcome.m_oExcludedObjects) m_aExcludedObjects = *oOutcome.m_oExcludedObjects;
    if (!oOutcome.m_wsSourceScriptFile.empty()) m_pSelectFile1->SetLastScriptFile(oOutcome.m_wsSourceScriptFile);
    if (!oOutcome.m_wsTargetScriptFile.empty()) m_pSelectFile2->SetLastScriptFile(oOutcome.m_wsTargetScriptFile);
    m_pBottomInfoCaption->clear();
    if (oOutcome.m_kResult != crSideNotRead) {
        m_pSelectFile1->AddToHistory();
        m_pSelectFile2->AddToHistory();
        PopulateTreeView();
        ShowResultsDisplay();
        m_pTree->expand(m_pTreeModel->index(0, 0));
        m_pTree->setCurrentIndex(m_pTreeModel->index(0, 0));
    } else {
        ShowStartPrompt();
    }
    UpdateProjectOptionsDisplay();
    HideProgressBar();
    SetBusy(false);
    if (oRun->m_bCancelled) SetStatusText(u"Comparison cancelled");
    Trace(u"ComparisonFinished");
    // After the tree, so that the result shows behind the log.
    ShowComparisonMessages(oOutcome);
    if (oOutcome.m_kResult != crSideNotRead) ShowUnicodeWarning(*m_oComparison);
}

void TfrmMain::ShowUnicodeWarning(const TQVComparison& p_oComparison) {
    if (!AppOptions().UnicodeWarningDialog()) return;
    const bool bSource = p_oComparison.SourceDB().ContainsUnicodeChars();
    const bool bTarget = p_oComparison.TargetDB().ContainsUnicodeChars();
    if (!bSource && !bTarget) return;
    const WideString wsSides = bSource && bTarget ? u"Source and Target" : bSource ? u"Source"
                                                                                   : u"Target";
    VistaMessageDlg(this,
                    u"The " + wsSides +
                        u" database(s)/script(s) contain unicode characters.  This warning is being displayed because "
                        u"the \"Unicode Warning Dialog\" option has been turned on.",
                    mtWarning, {mbOK, mbHelp}, 2038);
}

void TfrmMain::ShowComparisonMessages(const TQVComparisonOutcome& p_oOutcome) {
    struct TGroup {
        WideString m_wsSide;
        WideString m_wsFile;
        std::vector<const TQVComparisonMessage*> m_aMessages;
    };
    TGroup aGroups[] = {{u"Source", p_oOutcome.m_wsSourceScriptFile, {}}, {u"Target", p_oOutcome.m_wsTargetScriptFile, {}}};
    for (const TQVComparisonMessage& oMessage : p_oOutcome.m_aMessages) {
        TGroup& oGroup = aGroups[oMessage.m_kSide == msdTarget ? 1 : 0];
        if (oGroup.m_wsFile.empty()) oGroup.m_wsFile = oMessage.m_wsScriptFile;
        oGroup.m_aMessages.push_back(&oMessage);
    }
    if (aGroups[0].m_aMessages.empty() && aGroups[1].m_aMessages.empty()) return;
    m_pMessageLog->ClearErrors();
    for (const TGroup& oGroup : aGroups) {
        if (oGroup.m_aMessages.empty()) continue;
        m_pMessageLog->BeginScript(oGroup.m_wsSide, oGroup.m_wsFile);
        for (const TQVComparisonMessage* pMessage : oGroup.m_aMessages)
            m_pMessageLog->AddErrorWide(MessageLine(*pMessage), pMessage->m_iLine, pMessage->m_iColumn);
    }
    m_pMessageLog->exec();
}

void TfrmMain::PopulateTreeView() {
    if (!m_oComparison) return;
    const bool bWasBusy = m_bBusyProcessing;
    m_bBusyProcessing = true;
    const TQVTreeView& oWork = m_oComparison->Tree();
    const bool bOnlyDifferences = Action(mwaViewShowOnlyDifferentNodes)->isChecked() && !RunState().g_bBatchMode;
    if (oWork.RootCount() > 0) {
        SetStatusText(u"Populating Tree View");
        m_pProgressBar->setMaximum(CountVisibleNodes(oWork, bOnlyDifferences));
        m_pProgressBar->setValue(0);
        m_pProgressBar->setVisible(true);
        m_pTreeModel->Populate(oWork, bOnlyDifferences, [this](int p_i) {
            if (p_i % 200 == 0) m_pProgressBar->setValue(p_i);
        });
        m_pProgressBar->setVisible(false);
        SetStatusText(u"");
    }
    m_bBusyProcessing = bWasBusy;
}

void TfrmMain::UpdateProjectOptionsDisplay() {
    const TScriptGenObjectSet kKinds = CurrentProject().Options().EffectiveScriptGenObjects();
    const TScriptGenObject aKinds[] = {sgoProcs, sgoFunctions, sgoViews, sgoTables, sgoDefaults,
                                       sgoTriggers, sgoRules, sgoUDTs, sgoExtendedProps};
    for (std::size_t i = 0; i < m_aDisplayChecks.size() && i < std::size(aKinds); ++i)
        m_aDisplayChecks[i]->setChecked(kKinds.Contains(aKinds[i]));
}

void TfrmMain::tvwMainWChange() {
    if (m_bDisableEvents || m_pTreeModel == nullptr) return;
    TTreeViewCompareResultData* pData = m_pTreeModel->DataOf(m_pTree->currentIndex());
    m_pSelectedNodeData = pData;
    ShowDetailOfNode(pData);
    if (pData == nullptr) ShowDetailOfStatementNode(m_pTreeModel->WorkNodeOf(m_pTree->currentIndex()));
    UpdateActions();
}

void TfrmMain::ShowDetailOfStatementNode(const TQVTreeNode* p_pNode) {
    // A statement under UNSUPPORTED or UNKNOWN has no record of its own; what the tree knows of
    // it is which side holds it and whether the other side holds the same text.
    const TQVTreeNode* pCategory = p_pNode != nullptr ? p_pNode->Parent() : nullptr;
    if (pCategory == nullptr || pCategory->Data() == nullptr) return;
    const TQVKVNodeType kCategory = pCategory->Data()->NodeType();
    if (kCategory != ntUnsupportedItems && kCategory != ntUnknownItems) return;
    const WideString& wsCaption = p_pNode->Text();
    const bool bSource = wsCaption.rfind(u"SOURCE: ", 0) == 0;
    const bool bTarget = wsCaption.rfind(u"TARGET: ", 0) == 0;
    m_pItemName->setText(Q(bSource || bTarget ? wsCaption.substr(8) : wsCaption));
    m_pItemType->setText(kCategory == ntUnsupportedItems ? QStringLiteral("Unsupported statement")
                                                         : QStringLiteral("Statement of an unknown kind"));
    const TItemEqualStatus kStatus = p_pNode->SameOnBothSides() ? iesEqual : bTarget ? iesMissing
                                                                                     : iesExtra;
    m_pComparisonResult->setText(Q(ItemEqualStatusToDescription(kStatus)));
    m_pDescription->setPlainText(QStringLiteral(
                                     "Compared by its text alone (blanks and line breaks outside literals do not count): %1")
                                     .arg(p_pNode->SameOnBothSides()
                                              ? QStringLiteral("the other side holds the same statement.")
                                              : QStringLiteral("the other side holds no such statement.")));
}

void TfrmMain::ShowDetailOfNode(TTreeViewCompareResultData* p_pData) {
    if (p_pData == nullptr) {
        for (QLineEdit* p : {m_pScript1OpType, m_pScript2OpType, m_pItemName, m_pItemType, m_pComparisonResult})
            p->clear();
        m_pDescription->clear();
        return;
    }
    auto OpText = [](TScriptOperation* p_pOp) {
        return p_pOp != nullptr ? ScriptOperationTypeToString(p_pOp->OperationType()) : WideString(u"None");
    };
    m_pScript1OpType->setText(Q(OpText(p_pData->Item1Operation())));
    m_pScript2OpType->setText(Q(OpText(p_pData->Item2Operation())));
    const WideString wsCaption = NodeItemKindCaption(*p_pData);
    WideString wsName = p_pData->ItemNameAsWideString().empty() ? wsCaption : p_pData->ItemNameAsWideString();
    TItemEqualStatus kShown = p_pData->CompareStatus();
    const QModelIndex oIndex = m_pTree->currentIndex();
    if (m_pTreeModel->DataOf(oIndex) == p_pData) {
        // An object is named as the tree names it (its owner included when the tree shows it).
        if (p_pData->NodeLevel() == nlObject) wsName = m_pTreeModel->data(oIndex).toString().toStdU16String();
        // The root and the categories keep the status they were made with; their image says
        // what their objects add up to, and so does the result shown.
        if (p_pData->NodeLevel() == nlScript || p_pData->NodeLevel() == nlCategory)
            if (const TItemEqualStatus k = StateIndexToStatus(
                    m_pTreeModel->data(oIndex, TQVResultTreeModel::c_iStateIndexRole).toInt());
                k != iesNone)
                kShown = k;
    }
    m_pItemName->setText(Q(wsName));
    m_pItemType->setText(Q(wsCaption));
    m_pComparisonResult->setText(Q(ItemEqualStatusToDescription(kShown)));
    m_pDescription->setPlainText(Q(p_pData->CompareResultTextAsWideString()));
}

void TfrmMain::actSwitchSourceAndTargetExecute() {
    const WideString wsSource = m_pSelectFile1->Text();
    const bool bSourceIsDatabase = m_pSelectFile1->SelectButtonIsDatabase();
    SetSelectorTexts(m_pSelectFile2->Text(), wsSource);
    // Each select button goes with its reference, and shows what the reference is where its
    // text says so: two script files never show two different buttons.
    m_pSelectFile1->SetSelectButtonIsDatabase(m_pSelectFile2->SelectButtonIsDatabase());
    m_pSelectFile2->SetSelectButtonIsDatabase(bSourceIsDatabase);
    m_pSelectFile1->SelectButtonModeFromText();
    m_pSelectFile2->SelectButtonModeFromText();
    PrepareComparison();
}

void TfrmMain::actViewShowOnlyDifferentNodesExecute() {
    if (!HasComparisonResult()) return;
    const TQVTreeNode* pSelected = m_pTreeModel->WorkNodeOf(m_pTree->currentIndex());
    PopulateTreeView();
    m_pTree->expand(m_pTreeModel->index(0, 0));
    const QModelIndex oAgain = m_pTreeModel->IndexOfWorkNode(pSelected);
    if (oAgain.isValid()) m_pTree->setCurrentIndex(oAgain);
}

}  // namespace qv
