// Change scripts on the target database over ODBC: one connection per script, each batch
// executed as it is with all its results and messages read (PRINT output is no error), the
// query time-out of the options, and a failing batch named by its number and first line.
// Also the execution of one stored procedure on the target.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "QVKRV_ApplyScript.h"
#include "QVKRV_ScriptRef.h"
#include "QVODBC.h"

namespace qv {

struct TQVTargetDatabase {
    WideString m_wsServer;
    WideString m_wsDatabase;
    // The reference's own login; when it has none the login comes from GetServerLogin.
    bool m_bHasLogin = false;
    WideString m_wsLogin;
    WideString m_wsPassword;
};

// The target of a reference text: empty server for a script file.
TQVTargetDatabase TargetDatabaseFromRef(const TQVScriptRef& p_oRef);

class TQVODBCScriptExecutor : public TQVScriptExecutor {
public:
    TQVODBCScriptExecutor(TQVTargetDatabase p_oTarget, int p_iTimeoutSeconds);

    bool HasServer() const override { return !m_oTarget.m_wsServer.empty(); }
    bool ObtainLogin() override;
    void Connect() override;
    // Each batch ends within the command time-out and a few seconds' grace, whatever the
    // server sends meanwhile: the driver's own time-out waits for silence, and a server that
    // trickles its answer is never silent. A batch that runs out, or is cancelled, has its
    // connection ended and its outcome unknown.
    void ExecuteBatch(const WideString& p_wsBatch) override;
    void Disconnect() override;
    void Cancel() override;
    static constexpr int c_iBatchGraceSeconds = 3;

    // The messages of the batches run (PRINT output and the like), in order.
    const std::vector<WideString>& Messages() const { return m_aMessages; }

private:
    TQVTargetDatabase m_oTarget;
    int m_iTimeoutSeconds;
    WideString m_wsLogin;
    WideString m_wsPassword;
    std::unique_ptr<TQVODBCConnection> m_pConnection;
    std::mutex m_oConnectionMutex;  // m_pConnection's pointer, for Cancel from another thread
    std::atomic<bool> m_bCancelled{false};
    int m_iBatchNumber = 0;
    std::vector<WideString> m_aMessages;
};

// A procedure name as the tree gives it ("p", "dbo.p", "[dbo].[p]") quoted part by part.
WideString QuoteProcedureName(const WideString& p_wsName);

// "EXEC" of the procedure on the target; false with the error text when it failed, false
// with an empty text when the target has no server or no login was given.
bool ExecuteProcedureOnTarget(TQVScriptExecutor& p_oExecutor, const WideString& p_wsProcedure,
                              WideString& p_wsErrorMessage);

}  // namespace qv
