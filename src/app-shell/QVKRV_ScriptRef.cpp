#include "QVKRV_ScriptRef.h"

#include "QVKR_ScriptRefText.h"
#include "QVSQLUtil_Common.h"

namespace qv {

TQVScriptRef::TQVScriptRef(const WideString& p_wsText) : m_wsText(p_wsText) {
    ParseScriptRef(p_wsText, m_oLogin.m_wsServer, m_wsDatabase, m_wsScript, m_oLogin.m_wsLogin,
                   m_oLogin.m_wsPassword);
}

WideString TQVScriptRef::DisplayText() const {
    if (Login().empty() && Password().empty()) return m_wsText;
    WideString wsResult;
    FormatScriptRef(Server(), m_wsDatabase, m_wsScript, Login().empty() ? WideString() : WideString(u"(removed)"),
                    PasswordToLogText(Password()), wsResult);
    return wsResult;
}

}  // namespace qv
