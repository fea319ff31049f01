#include "QVKRV_ApplyScript.h"

#include "QVException.h"
#include "QVKRV_BatchSplit.h"
#include "QVKRV_ErrorConstants.h"
#include "QVKRV_TreeNodeStates.h"

namespace qv {

namespace {

int StateFor(TItemEqualStatus p_kStatus, const WideString& p_wsRoutine, const WideString& p_wsMessage) {
    if (p_kStatus == iesMadeEqual) return siMadeEqual;
    if (p_kStatus == iesMadeEqualOrFailed) return siMadeEqualOrFailed;
    RaiseInternalError(2, p_wsRoutine, p_wsMessage + IntToWide(static_cast<int>(p_kStatus)));
}

bool IsSettled(TItemEqualStatus p_kStatus) {
    return p_kStatus == iesEqual || p_kStatus == iesMadeEqual || p_kStatus == iesMadeEqualOrFailed;
}

// A node without data is open while any descendant with data is.
bool ChildNodesOpen(const TQVTreeNode* p_pNode) {
    for (int i = 0; i < p_pNode->Count(); ++i) {
        const TQVTreeNode* pChild = p_pNode->Item(i);
        if (pChild->Data() ? !IsSettled(pChild->Data()->CompareStatus()) : ChildNodesOpen(pChild)) return true;
    }
    return false;
}

void UpdateDescendentNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus) {
    for (int i = 0; i < p_pNode->Count(); ++i) {
        TQVTreeNode* pChild = p_pNode->Item(i);
        pChild->SetStateIndex(StateFor(p_kStatus, u"MainForm.UpdateDescendentNodeStatus",
                                       u"Unsupported NewNodeStatus value of "));
        if (pChild->Data()) pChild->Data()->SetCompareStatus(p_kStatus);
        UpdateDescendentNodeStatus(pChild, p_kStatus);
    }
}

void UpdateAncestorNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus) {
    for (TQVTreeNode* pParent = p_pNode->Parent(); pParent; pParent = pParent->Parent()) {
        if (ChildNodesOpen(pParent)) return;
        pParent->SetStateIndex(StateFor(p_kStatus, u"MainForm.UpdateAncestorNodeStatus",
                                        u"Unsupported NewNodeStatus value of "));
        if (pParent->Data()) pParent->Data()->SetCompareStatus(p_kStatus);
    }
}

}  // namespace

void TQVScriptExecutorDouble::ExecuteBatch(const WideString& p_wsBatch) {
    if (static_cast<int>(m_aExecuted.size()) == m_iFailAtBatch) throw Exception(m_wsFailureText);
    m_aExecuted.push_back(p_wsBatch);
}

bool ExecuteSQLOnTarget(TQVScriptExecutor* p_pExecutor, const WideString& p_wsScript) {
    if (!p_pExecutor || !p_pExecutor->HasServer()) return false;
    // Without a login nothing runs, and the change is not reported as executed.
    if (!p_pExecutor->ObtainLogin()) return false;
    p_pExecutor->Connect();
    struct TDisconnect {
        TQVScriptExecutor* m_p;
        ~TDisconnect() { m_p->Disconnect(); }
    } oDisconnect{p_pExecutor};
    for (const WideString& wsBatch : SplitScriptIntoBatches(p_wsScript)) p_pExecutor->ExecuteBatch(wsBatch);
    return true;
}

void UpdateNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus) {
    p_pNode->SetStateIndex(
        StateFor(p_kStatus, u"MainForm.UpdateNodeStatus", u"Unsupported ItemEqualStatus constant of "));
    if (TTreeViewCompareResultData* pData = p_pNode->Data()) {
        pData->SetCompareStatus(p_kStatus);
        pData->SetCompareResultTextAsWideString(
            p_kStatus == iesMadeEqual ? u"Source->Target transformation succeeded"
                                      : u"Source->Target transformation failed - unknown state");
    }
    UpdateDescendentNodeStatus(p_pNode, p_kStatus);
    UpdateAncestorNodeStatus(p_pNode, p_kStatus);
}

WideString NothingAppliedReason(bool p_bUpdateDatabase, bool p_bHasServer, const WideString& p_wsNoFileReason) {
    WideString wsWhy;
    if (!p_bUpdateDatabase)
        wsWhy = u"\"Update database directly if specified\" is off";
    else if (!p_bHasServer)
        wsWhy = u"the target is a script file, not a database";
    else
        wsWhy = u"no login was given for the target server";
    return u"The change was not applied: " + wsWhy + u", and " + p_wsNoFileReason + u".  To keep the change, choose "
           u"where change scripts go in Options \u203a Synchronization (for example \"Script to target script file "
           u"folder\")" +
           (p_bHasServer && !p_bUpdateDatabase ? u", or turn on \"Update database directly if specified\" there." : u".");
}

bool ApplyChange(TQVTreeNode* p_pNode, const WideString& p_wsScript, WideString& p_wsMessage,
                 const TQVApplySettings& p_oSettings, TQVChangeScriptFiles& p_oFiles,
                 WideString* p_pwsFileWritten, bool* p_pbExecuted, bool* p_pbNotApplied) {
    if (p_pbExecuted) *p_pbExecuted = false;
    if (p_pbNotApplied) *p_pbNotApplied = false;
    if (p_pwsFileWritten) *p_pwsFileWritten = c_wsNoFile;
    TQVTreeNode* pNode = p_pNode;
    if (pNode && pNode->StateIndex() == siMadeEqual) {
        p_wsMessage = u"Change already applied!";
        return false;
    }
    const bool bHasServer = p_oSettings.m_pExecutor && p_oSettings.m_pExecutor->HasServer();
    auto notApplied = [&] {
        p_wsMessage = NothingAppliedReason(p_oSettings.m_bUpdateDatabase, bHasServer, p_oFiles.NoDestinationReason());
        if (p_pbNotApplied) *p_pbNotApplied = true;
        return false;
    };
    // A change is applied only when a database ran it or a change-script file keeps it:
    // with neither possible nothing is done and the node stays as it was.
    if (!(p_oSettings.m_bUpdateDatabase && bHasServer) && !p_oFiles.HasDestination()) return notApplied();

    bool bSuccess = true;
    bool bExecuted = false;
    try {
        if (p_oSettings.m_bUpdateDatabase) bExecuted = ExecuteSQLOnTarget(p_oSettings.m_pExecutor, p_wsScript);
    } catch (const std::exception& e) {
        bSuccess = false;
        const auto* pQV = dynamic_cast<const Exception*>(&e);
        p_wsMessage = u"Change failed - " + (pQV ? pQV->Message() : Utf8ToWide(e.what()));
    }
    if (p_pbExecuted) *p_pbExecuted = bExecuted;
    const TQVChangeSection kSection = !bSuccess ? chsFailed : bExecuted ? chsSucceeded : chsNotApplied;
    if (bSuccess && !bExecuted) {
        // Only the file can keep this change: the node changes once it is written, and a
        // write that fails (raising) leaves it as it was.
        const WideString wsFile = p_oFiles.AppendChangeScript(p_wsScript, kSection);
        if (p_pwsFileWritten) *p_pwsFileWritten = wsFile;
        if (wsFile == c_wsNoFile) return notApplied();
        if (pNode) UpdateNodeStatus(pNode, iesMadeEqual);
        p_wsMessage = u"Change applied";
        return true;
    }
    // The database ran it (or failed part way): the node says so whatever the file's fate.
    if (pNode) UpdateNodeStatus(pNode, bSuccess ? iesMadeEqual : iesMadeEqualOrFailed);
    if (bSuccess) p_wsMessage = u"Change applied";
    const WideString wsFile = p_oFiles.AppendChangeScript(p_wsScript, kSection);
    if (p_pwsFileWritten) *p_pwsFileWritten = wsFile;
    return bSuccess;
}

}  // namespace qv
