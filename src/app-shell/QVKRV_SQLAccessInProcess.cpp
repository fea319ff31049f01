// The database access in process: the calls of QVKRV_SQLAccess.h made straight to the
// database libraries. The same file is the entry of the program's database module.
#include "QVKRV_SQLAccess.h"

#include "QVSQLLogin.h"

namespace qv {

namespace {

class TQVSQLAccessInProcess final : public TQVSQLAccess {
public:
    bool GetServerLogin(const WideString& p_wsServer, bool p_bForceDialog, WideString& p_wsLogin,
                        WideString& p_wsPassword, const TQVConsoleWatch& p_oWatch) override {
        return qv::GetServerLogin(p_wsServer, p_bForceDialog, p_wsLogin, p_wsPassword, p_oWatch);
    }
    TQVServerSecurity LoadServerSecurity(const WideString& p_wsServer) override {
        return qv::LoadServerSecurity(p_wsServer);
    }
    TQVServerLogin ServerLogin(const WideString& p_wsServer, const WideString& p_wsLogin,
                               const WideString& p_wsPassword) override {
        return qv::ServerLogin(p_wsServer, p_wsLogin, p_wsPassword);
    }
    std::vector<WideString> ScriptSQLDatabase(const TQVServerLogin& p_oLogin, const WideString& p_wsDatabase,
                                              const WideString& p_wsScriptFile, bool p_bUnicode,
                                              const TScriptGenObjectSet& p_kObjects, TMSSQLVersion& p_kVersion,
                                              const TProceedWhenUnsupportedPrompt& p_pPrompt, bool p_bPartial,
                                              const TQVConsoleWatch& p_oWatch) override {
        return SQLUtilScriptSQLDatabase(p_oLogin, p_wsDatabase, p_wsScriptFile, p_bUnicode, p_kObjects, p_kVersion,
                                        p_pPrompt, p_bPartial, p_oWatch);
    }
    std::unique_ptr<TQVScriptExecutor> NewScriptExecutor(TQVTargetDatabase p_oTarget, int p_iTimeoutSeconds) override {
        return std::make_unique<TQVODBCScriptExecutor>(std::move(p_oTarget), p_iTimeoutSeconds);
    }
    void SetDebugLog(std::function<void(const WideString&)> p_pLog) override {
        SetSQLAccessDebugLog(std::move(p_pLog));
    }
};

}  // namespace

}  // namespace qv

extern "C" __attribute__((visibility("default"))) qv::TQVSQLAccess* QVKSVA_SQLAccessInProcess() {
    static qv::TQVSQLAccessInProcess s_oAccess;
    return &s_oAccess;
}
