// The change-script executor on a database target over ODBC. It stands apart from the
// helpers of QVKRV_ODBCExecutor.cpp: it is all of the shell's ODBC, and the program loads it
// with the rest of the database access only for a database target (QVKRV_SQLAccess.h).
#include "QVKRV_ODBCExecutor.h"

#include "QVDMO_Dravik.h"
#include "QVSQLLogin.h"

namespace qv {

namespace {

// The first line of a batch that holds more than blanks, cut to 80 characters.
WideString FirstLineOf(const WideString& p_wsBatch) {
    std::size_t iStart = 0;
    while (iStart < p_wsBatch.size()) {
        std::size_t iEnd = p_wsBatch.find_first_of(u"\r\n", iStart);
        if (iEnd == WideString::npos) iEnd = p_wsBatch.size();
        const WideString wsLine = TrimWide(p_wsBatch.substr(iStart, iEnd - iStart));
        if (!wsLine.empty()) return wsLine.size() > 80 ? wsLine.substr(0, 77) + u"..." : wsLine;
        iStart = iEnd + 1;
    }
    return WideString();
}

}  // namespace

TQVODBCScriptExecutor::TQVODBCScriptExecutor(TQVTargetDatabase p_oTarget, int p_iTimeoutSeconds)
    : m_oTarget(std::move(p_oTarget)), m_iTimeoutSeconds(p_iTimeoutSeconds) {}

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
    m_iBatchNumber = 0;
    m_pConnection = std::make_unique<TQVODBCConnection>();
    try {
        m_pConnection->Open(BuildConnectionRequest(m_oTarget.m_wsServer, m_oTarget.m_wsDatabase, m_wsLogin,
                                                   m_wsPassword, oSettings),
                            oSettings.m_iLoginTimeoutSeconds);
    } catch (const EQVODBCError& e) {
        m_pConnection.reset();
        throw ESQLUtilError(u"Unable to connect to database \"" + m_oTarget.m_wsDatabase + u"\" on server \"" +
                            m_oTarget.m_wsServer + u"\": " +
                            ExplainODBCError(e, m_oTarget.m_wsServer, u"connecting", oSettings));
    }
}

void TQVODBCScriptExecutor::ExecuteBatch(const WideString& p_wsBatch) {
    ++m_iBatchNumber;
    if (!m_pConnection) throw ESQLUtilError(u"No connection to the target database");
    std::vector<WideString> aMessages;
    try {
        m_pConnection->Execute(p_wsBatch, m_iTimeoutSeconds, &aMessages);
    } catch (const EQVODBCError& e) {
        m_aMessages.insert(m_aMessages.end(), aMessages.begin(), aMessages.end());
        const WideString wsStep = u"running batch " + IntToWide(m_iBatchNumber);
        const WideString wsWhy = e.IsTimeout() || e.IsConnectionFailure()
                                     ? ExplainODBCError(e, m_oTarget.m_wsServer, wsStep, TQVODBCSettings())
                                     : e.Message();
        throw ESQLUtilError(u"Batch " + IntToWide(m_iBatchNumber) + u" failed: " + wsWhy +
                            u" (the batch begins: \"" + FirstLineOf(p_wsBatch) + u"\")");
    }
    for (const WideString& ws : aMessages) SQLAccessLogDebug(u"Batch " + IntToWide(m_iBatchNumber) + u": " + ws);
    m_aMessages.insert(m_aMessages.end(), aMessages.begin(), aMessages.end());
}

void TQVODBCScriptExecutor::Disconnect() {
    if (m_pConnection) m_pConnection->Close();
    m_pConnection.reset();
}

}  // namespace qv
