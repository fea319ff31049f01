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

// The parts of a multi-part name, with their brackets or double quotes removed.
std::vector<WideString> NameParts(const WideString& p_wsName) {
    std::vector<WideString> aParts;
    WideString wsPart;
    for (std::size_t i = 0; i < p_wsName.size(); ++i) {
        const char16_t c = p_wsName[i];
        if (c == u'[' || c == u'"') {
            const char16_t cClose = c == u'[' ? u']' : u'"';
            for (++i; i < p_wsName.size(); ++i) {
                if (p_wsName[i] == cClose) {
                    if (i + 1 < p_wsName.size() && p_wsName[i + 1] == cClose) {
                        wsPart += cClose;
                        ++i;
                        continue;
                    }
                    break;
                }
                wsPart += p_wsName[i];
            }
        } else if (c == u'.') {
            aParts.push_back(TrimWide(wsPart));
            wsPart.clear();
        } else {
            wsPart += c;
        }
    }
    aParts.push_back(TrimWide(wsPart));
    return aParts;
}

}  // namespace

TQVTargetDatabase TargetDatabaseFromRef(const TQVScriptRef& p_oRef) {
    TQVTargetDatabase oTarget;
    if (!p_oRef.Database().empty()) oTarget.m_wsServer = p_oRef.Server();
    oTarget.m_wsDatabase = p_oRef.Database();
    oTarget.m_bHasLogin = !p_oRef.Login().empty();
    oTarget.m_wsLogin = p_oRef.Login();
    oTarget.m_wsPassword = p_oRef.Password();
    return oTarget;
}

TQVTargetDatabase TargetDatabaseFromRef(const WideString& p_wsRef) { return TargetDatabaseFromRef(TQVScriptRef(p_wsRef)); }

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

WideString QuoteProcedureName(const WideString& p_wsName) {
    WideString ws;
    for (const WideString& wsPart : NameParts(p_wsName)) {
        if (!ws.empty()) ws += u'.';
        ws += u'[';
        for (char16_t c : wsPart) {
            ws += c;
            if (c == u']') ws += u']';
        }
        ws += u']';
    }
    return ws;
}

bool ExecuteProcedureOnTarget(TQVScriptExecutor& p_oExecutor, const WideString& p_wsProcedure,
                              WideString& p_wsErrorMessage) {
    p_wsErrorMessage.clear();
    if (!p_oExecutor.HasServer() || !p_oExecutor.ObtainLogin()) return false;
    try {
        p_oExecutor.Connect();
    } catch (const Exception& e) {
        p_wsErrorMessage = e.Message();
        return false;
    }
    bool bResult = true;
    try {
        p_oExecutor.ExecuteBatch(u"EXEC " + QuoteProcedureName(p_wsProcedure));
    } catch (const Exception& e) {
        p_wsErrorMessage = e.Message();
        bResult = false;
    }
    try {
        p_oExecutor.Disconnect();
    } catch (const std::exception&) {
        // Closing errors are of no interest.
    }
    return bResult;
}

}  // namespace qv
