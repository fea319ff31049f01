// Applying a change script to the target: the executor that runs its batches on a
// database, the apply step that marks the tree node made equal or failed and records the
// change in the change-script file, and the status roll-up through the tree.
#pragma once
#include <memory>
#include <vector>

#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"

namespace qv {

// Runs batches on the target database: over ODBC (QVKRV_ODBCExecutor.h) for a database
// target; tests use the recording one of tests/support.
class TQVScriptExecutor {
public:
    virtual ~TQVScriptExecutor() = default;
    // A server name is known for the target (a script-file target has none).
    virtual bool HasServer() const = 0;
    // Obtains the login for the server; false when none was given (the user cancelled).
    virtual bool ObtainLogin() = 0;
    // Opens the connection the batches of one script run on, and closes it again.
    virtual void Connect() {}
    virtual void Disconnect() {}
    // Executes one batch unchanged; a failure raises (EQVBatchOutcomeUnknown when the batch
    // may have run in part or whole).
    virtual void ExecuteBatch(const WideString& p_wsBatch) = 0;
    // From any thread: ends the batch that runs now, and no batch runs after it.
    virtual void Cancel() {}
};

// A batch whose answer was cut off (the connection broke, a time-out or a cancel ended it):
// the server may have run it in part or whole.
class EQVBatchOutcomeUnknown : public Exception {
public:
    using Exception::Exception;
};

// How far a script got: its batches, how many ran before the one that raised, and whether
// that one's outcome is unknown.
struct TQVScriptProgressCount {
    int m_iBatches = 0;
    int m_iRan = 0;
    bool m_bFailed = false;
    bool m_bOutcomeUnknown = false;
};
// "Batch 1 of 3 ran before batch 2 and is not undone. Batch 3 was not run." for a run that stopped.
WideString PartialRunText(const TQVScriptProgressCount& p_oCount);

// Executes the script's batches in order, without a transaction: the first failing batch
// raises, the ones before it stay applied and the ones after it are not run. True when the
// script was executed; false when nothing was executed (no executor, no server, no login).
// p_pCount, when given, says how far it got.
bool ExecuteSQLOnTarget(TQVScriptExecutor* p_pExecutor, const WideString& p_wsScript,
                        TQVScriptProgressCount* p_pCount = nullptr);

// While it lives, a signal that would end a run without a window (an interrupt, a
// termination, a hang-up, a quit) cancels the executor's batch instead, so that the run
// ends through its error path: the error file says which batches ran and which was cut off.
// The handlers of before come back when it goes.
class TQVCancelOnEndingSignals {
public:
    explicit TQVCancelOnEndingSignals(TQVScriptExecutor* p_pExecutor);
    ~TQVCancelOnEndingSignals();
    TQVCancelOnEndingSignals(const TQVCancelOnEndingSignals&) = delete;
    TQVCancelOnEndingSignals& operator=(const TQVCancelOnEndingSignals&) = delete;
    // The signal that came, 0 when none did.
    static int Received();

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_pImpl;
};

struct TQVApplySettings {
    TQVScriptExecutor* m_pExecutor = nullptr;
    bool m_bUpdateDatabase = true;  // direct update of the target
    bool m_bBatchMode = false;
};

// Applies the change of the node (null: no node to mark). "Change already applied!" when the node
// already reads made equal (nothing executed or written). A change counts as applied only
// when a database executed it or a change-script file received it: when neither can happen
// (no database to run it on, or direct update off, and no change-script folder) nothing is
// done, the message says what to turn on in the options and *p_pbNotApplied is set.
// Otherwise executes when direct update is on; the node becomes made equal ("Change
// applied") or, when a batch failed, made equal or failed ("Change failed - " and the
// error). The change is recorded in the change-script file: failed, succeeded when
// executed, and not applied when it was not executed. A change that only the file keeps
// changes the node once the file is written; a write error (EInOutError) then leaves the
// node as it was. Returns the success; p_pbExecuted tells whether the script ran on a
// database.
bool ApplyChange(TQVTreeNode* p_pNode, const WideString& p_wsScript, WideString& p_wsMessage,
                 const TQVApplySettings& p_oSettings, TQVChangeScriptFiles& p_oFiles,
                 WideString* p_pwsFileWritten = nullptr, bool* p_pbExecuted = nullptr,
                 bool* p_pbNotApplied = nullptr);
// Why a change was neither executed nor written, and what in the options would keep it.
WideString NothingAppliedReason(bool p_bUpdateDatabase, bool p_bHasServer, const WideString& p_wsNoFileReason);

// The node and its data take the state image made equal for iesMadeEqual or made equal or
// failed for iesMadeEqualOrFailed, with the result text; its descendants follow, and each
// ancestor none of whose children is still open. Other statuses raise the internal error
// number 2.
void UpdateNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus);

}  // namespace qv
