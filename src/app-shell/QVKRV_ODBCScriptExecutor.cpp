// The change-script executor on a database target over ODBC. It stands apart from the
// helpers of QVKRV_ODBCExecutor.cpp: it is all of the shell's ODBC, and the program loads it
// with the rest of the database access only for a database target (QVKRV_SQLAccess.h).
#include "QVKRV_ODBCExecutor.h"

#include "QVDMO_Dravik.h"
#include "QVSQLLogin.h"

#include <chrono>
#include <condition_variable>
#include <thread>

namespace qv {

namespace {

// The first line of a batch that holds more than blanks, cut to 80 characters.
WideString FirstLineOf(const WideString& p_wsBatch) {
    std::size_t iStart = 0;
    // A CR LF pair leaves an empty piece between its two characters, which is skipped like a blank
    // line.
    while (iStart < p_wsBatch.size()) {
        std::size_t iEnd = p_wsBatch.find_first_of(u"\r\n", iStart);
        if (iEnd == WideString::npos) iEnd = p_wsBatch.size();
        const WideString wsLine = TrimWide(p_wsBatch.substr(iStart, iEnd - iStart));
        // 77 characters and three dots make exactly 80.
        if (!wsLine.empty()) return wsLine.size() > 80 ? wsLine.substr(0, 77) + u"..." : wsLine;
        iStart = iEnd + 1;
    }
    return WideString();
}

}  // namespace

TQVODBCScriptExecutor::TQVODBCScriptExecutor(TQVTargetDatabase p_oTarget, int p_iTimeoutSeconds)
    : m_oTarget(std::move(p_oTarget)), m_iTimeoutSeconds(p_iTimeoutSeconds) {}

// A login carried by the reference is taken as it is, even with an empty password; only without
// one is GetServerLogin called, and its false result ends the attempt.
bool TQVODBCScriptExecutor::ObtainLogin() {
    if (m_oTarget.m_bHasLogin) {
        m_wsLogin = m_oTarget.m_wsLogin;
        m_wsPassword = m_oTarget.m_wsPassword;
        return true;
    }
    return GetServerLogin(m_oTarget.m_wsServer, false, m_wsLogin, m_wsPassword);
}

void TQVODBCScriptExecutor::Connect() {
    const TQVODBCSettings oSettings = LoadODBCSettings(m_oTarget.m_wsServer);
    // Numbering starts again with each connection, so the batch numbers in messages count within
    // one script.
    m_iBatchNumber = 0;
    auto pConnection = std::make_unique<TQVODBCConnection>();
    if (m_bCancelled) throw ESQLUtilCancelled(u"Cancelled by the user before the connection was made");
    try {
        pConnection->Open(BuildConnectionRequest(m_oTarget.m_wsServer, m_oTarget.m_wsDatabase, m_wsLogin, m_wsPassword,
                                                 oSettings),
                          oSettings.m_iLoginTimeoutSeconds);
    } catch (const EQVODBCError& e) {
        throw ESQLUtilError(u"Unable to connect to database \"" + m_oTarget.m_wsDatabase + u"\" on server \"" +
                            m_oTarget.m_wsServer + u"\": " +
                            ExplainODBCError(e, m_oTarget.m_wsServer, u"connecting", oSettings));
    }
    // The connection is opened as a local object and handed over only once it is open. The mutex
    // is therefore not held during a slow login, and a Cancel in that time just sets the flag,
    // which ExecuteBatch tests before it runs anything.
    std::lock_guard<std::mutex> oLock(m_oConnectionMutex);
    m_pConnection = std::move(pConnection);
}

// Called from another thread while a batch runs. The flag is set before the interruption so that
// ExecuteBatch, woken by the resulting error, already sees that it was a cancellation. It is not
// reset afterwards: a cancelled executor refuses further connections and batches.
void TQVODBCScriptExecutor::Cancel() {
    m_bCancelled = true;
    std::lock_guard<std::mutex> oLock(m_oConnectionMutex);
    if (m_pConnection) m_pConnection->Interrupt();
}

void TQVODBCScriptExecutor::ExecuteBatch(const WideString& p_wsBatch) {
    // Counted before any check, so a batch that is refused still has its own number in the
    // message.
    ++m_iBatchNumber;
    if (!m_pConnection) throw ESQLUtilError(u"No connection to the target database");
    const WideString wsBatch = u"Batch " + IntToWide(m_iBatchNumber);
    const WideString wsBegins = u" (the batch begins: \"" + FirstLineOf(p_wsBatch) + u"\")";
    if (m_bCancelled) throw ESQLUtilCancelled(wsBatch + u" was not run: cancelled by the user" + wsBegins);
    std::vector<WideString> aMessages;
    // The batch's bound: the connection is ended when it runs out.
    std::mutex oMutex;
    // bDone is guarded by oMutex and tested by the wait itself, so a batch that ends before the
    // watch begins to wait is not missed.
    std::condition_variable oDone;
    bool bDone = false;
    std::atomic<bool> bRanOut{false};
    std::thread oWatch;
    // With a time-out of zero or less no watch is started, and the batch has no bound from this
    // side.
    if (m_iTimeoutSeconds > 0)
        oWatch = std::thread([&, pConnection = m_pConnection.get()] {
            std::unique_lock<std::mutex> oLock(oMutex);
            // With a time-out of 30 seconds the watch acts after 33, which leaves the driver's own
            // time-out the chance to report first.
            if (oDone.wait_for(oLock, std::chrono::seconds(m_iTimeoutSeconds + c_iBatchGraceSeconds), [&] { return bDone; })) return;
            // Set before the interruption, so that the error it causes is put down to the time
            // running out.
            bRanOut = true;
            pConnection->Interrupt();
        });
    // Ends the watch on every way out of the batch, by return or by exception. Destroying a
    // std::thread that is still joinable would terminate the program, and the thread uses locals
    // of this call by reference, so it has to be joined before they go.
    struct TEndWatch {
        std::mutex& m_oMutex;
        std::condition_variable& m_oDone;
        bool& m_bDone;
        std::thread& m_oThread;
        ~TEndWatch() {
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                m_bDone = true;
            }
            m_oDone.notify_all();
            if (m_oThread.joinable()) m_oThread.join();
        }
    };
    try {
        // Declared inside the try block so that it is destroyed before a handler is entered: the
        // watch has then finished, and bRanOut no longer changes while the cause is worked out.
        TEndWatch oEnd{oMutex, oDone, bDone, oWatch};
        m_pConnection->Execute(p_wsBatch, m_iTimeoutSeconds, &aMessages);
    } catch (const EQVODBCError& e) {
        // Messages that arrived before the failure are kept, as they show how far the batch came.
        m_aMessages.insert(m_aMessages.end(), aMessages.begin(), aMessages.end());
        // Its answer was cut off: the server may have run it in part or whole, so it is not
        // simply to be run again.
        const WideString wsUnknown =
            u" Its outcome is unknown: the server may have run it in part or whole; look at the "
            u"database before running it again.";
        // The order of these tests matters. An interruption by Cancel or by the watch also
        // surfaces as an ODBC error and could pass for a broken connection, so the two flags are
        // asked before the error's own kind. What matches none of the four is reported as a plain
        // failure, without the warning of an unknown outcome.
        if (m_bCancelled)
            throw EQVBatchOutcomeUnknown(wsBatch + u" was cancelled by the user while it ran: its connection was ended." +
                                         wsUnknown + wsBegins);
        if (bRanOut)
            throw EQVBatchOutcomeUnknown(wsBatch + u" did not finish within the command time-out of " +
                                         IntToWide(m_iTimeoutSeconds) + u" seconds (and " + IntToWide(c_iBatchGraceSeconds) +
                                         u" seconds' grace) while the server kept it waiting: its connection was ended." +
                                         wsUnknown + wsBegins);
        if (e.IsTimeout())
            throw EQVBatchOutcomeUnknown(wsBatch + u": server \"" + m_oTarget.m_wsServer +
                                         u"\" did not answer within the command time-out of " + IntToWide(m_iTimeoutSeconds) +
                                         u" seconds, and the batch was cancelled (" + e.Message() + u")." + wsUnknown + wsBegins);
        if (e.IsConnectionFailure())
            throw EQVBatchOutcomeUnknown(wsBatch + u": the connection to server \"" + m_oTarget.m_wsServer +
                                         u"\" broke before the batch's answer was read whole (" + e.Message() + u")." +
                                         wsUnknown + wsBegins);
        throw ESQLUtilError(wsBatch + u" failed: " + e.Message() + wsBegins);
    }
    for (const WideString& ws : aMessages) SQLAccessLogDebug(wsBatch + u": " + ws);
    m_aMessages.insert(m_aMessages.end(), aMessages.begin(), aMessages.end());
}

void TQVODBCScriptExecutor::Disconnect() {
    // The pointer is taken out under the mutex and closed outside it: a Cancel from then on finds
    // no connection and need not wait for the closing. A second call finds nothing to close.
    std::unique_ptr<TQVODBCConnection> pConnection;
    {
        std::lock_guard<std::mutex> oLock(m_oConnectionMutex);
        pConnection = std::move(m_pConnection);
    }
    if (pConnection) pConnection->Close();
}

}  // namespace qv
