/*
 * Turns a script reference into connection data and runs one stored procedure on the target
 * through whatever executor it is given. The executor is driven in a fixed order: server check,
 * login, connection, one batch, disconnection. A procedure name is first split into bare parts and
 * then quoted again part by part, so brackets, double quotes or no quotes at all come out in the
 * same bracketed form.
 */
#include "QVKRV_ODBCExecutor.h"

namespace qv {

namespace {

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
                    // A doubled closing character stands for one literal character inside the
                    // quotes: [a]]b].c gives the parts a]b and c.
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
    // The last part has no dot after it, so it is added here; an empty name thus yields one empty
    // part.
    aParts.push_back(TrimWide(wsPart));
    return aParts;
}

}  // namespace

TQVTargetDatabase TargetDatabaseFromRef(const TQVScriptRef& p_oRef) {
    TQVTargetDatabase oTarget;
    // Without a database the server stays empty, which is what HasServer tests.
    if (!p_oRef.Database().empty()) oTarget.m_wsServer = p_oRef.Server();
    oTarget.m_wsDatabase = p_oRef.Database();
    oTarget.m_bHasLogin = !p_oRef.Login().empty();
    oTarget.m_wsLogin = p_oRef.Login();
    oTarget.m_wsPassword = p_oRef.Password();
    return oTarget;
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
    // The connection is closed after a failed batch too, and the batch's result and message stand
    // whatever happens here.
    try {
        p_oExecutor.Disconnect();
    } catch (const std::exception&) {
        // Closing errors are of no interest.
    }
    return bResult;
}

}  // namespace qv
