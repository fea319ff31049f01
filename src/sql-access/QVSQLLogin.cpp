/*
 * Holds one login callback for the whole process: SetServerLoginProc replaces it, and
 * GetServerLogin clears both outputs before calling it and gives false when none is installed.
 */
#include "QVSQLLogin.h"

namespace qv {

namespace {

TQVServerLoginProc& LoginProc() {
    static TQVServerLoginProc s_pProc;
    return s_pProc;
}

}  // namespace

void SetServerLoginProc(TQVServerLoginProc p_pProc) { LoginProc() = std::move(p_pProc); }

bool GetServerLogin(const WideString& p_wsServer, bool p_bForceDialog, WideString& p_wsLogin,
                    WideString& p_wsPassword, const TQVConsoleWatch& p_oWatch) {
    p_wsLogin.clear();
    p_wsPassword.clear();
    return LoginProc() && LoginProc()(p_wsServer, p_bForceDialog, p_wsLogin, p_wsPassword, p_oWatch);
}

}  // namespace qv
