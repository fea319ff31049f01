// The shell's way to SQL Server: scripting a database into a file (with the login and the
// server's security settings, under the watch of the comparison that asks), the change-script
// executor on a database target, and the debug log of the database access. The database access and the libraries
// under it (ODBC, TLS, the desktop's secret store) are a module of the program
// (qvksva-sql.so, beside the program in the build tree, in lib/kestrova when installed),
// opened only when a comparison names a database: a run on two script files maps none of
// them. A program that links the database access in (the window module, the tests) gets it
// in process instead, with the same calls. Every entry is bound when the module is opened;
// a module that cannot be used raises one Exception that says so and what to do.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "MSSQLVersions.h"
#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVKRV_ODBCExecutor.h"
#include "QVServerLogin.h"

namespace qv {

class TQVSQLAccess {
public:
    virtual ~TQVSQLAccess() = default;
    // The login's test reaches the server under the watch (GetServerLogin of QVSQLLogin.h).
    virtual bool GetServerLogin(const WideString& p_wsServer, bool p_bForceDialog, WideString& p_wsLogin,
                                WideString& p_wsPassword, const TQVConsoleWatch& p_oWatch) = 0;
    virtual TQVServerSecurity LoadServerSecurity(const WideString& p_wsServer) = 0;
    // The login with the server's security settings (ServerLogin of QVServerLogin.h).
    virtual TQVServerLogin ServerLogin(const WideString& p_wsServer, const WideString& p_wsLogin,
                                       const WideString& p_wsPassword) = 0;
    // SQLUtilScriptSQLDatabase of QVDMO_Classes.h.
    virtual std::vector<WideString> ScriptSQLDatabase(const TQVServerLogin& p_oLogin, const WideString& p_wsDatabase,
                                                      const WideString& p_wsScriptFile, bool p_bUnicode,
                                                      const TScriptGenObjectSet& p_kObjects, TMSSQLVersion& p_kVersion,
                                                      const TProceedWhenUnsupportedPrompt& p_pPrompt, bool p_bPartial,
                                                      const TQVConsoleWatch& p_oWatch) = 0;
    // The ODBC change-script executor on the target (TQVODBCScriptExecutor).
    virtual std::unique_ptr<TQVScriptExecutor> NewScriptExecutor(TQVTargetDatabase p_oTarget,
                                                                 int p_iTimeoutSeconds) = 0;
    virtual void SetDebugLog(std::function<void(const WideString&)> p_pLog) = 0;
};

// The database access, in process or opened from the module at the first call.
TQVSQLAccess& SQLAccess();

// The debug log, kept until the database access is opened (it opens nothing itself) and
// handed to it then.
void SetDatabaseDebugLog(std::function<void(const WideString&)> p_pLog);

}  // namespace qv

// The in-process database access, where the program links it in (QVKRV_SQLAccessInProcess.cpp;
// a program that does not link it opens the module).
extern "C" qv::TQVSQLAccess* QVKSVA_SQLAccessInProcess();
