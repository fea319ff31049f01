// The one way to SQL Server besides the execution of change scripts: the process-wide
// facade TQVSQLDMO finds the installed client libraries, picks the newest, asks the server
// for its version, decides whether the libraries can handle it (asking through a callback
// when they cannot) and routes server lists, database lists, login checks and the scripting
// of a whole database to the right driver. The rest of the program calls the SQLUtil...
// routines below.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "QVDMO_ClientLibraryDrivers.h"

namespace qv {

// The question whether to go on with a server version the libraries may not support: the
// display texts of the installed libraries' versions and of the server's version.
using TProceedWhenUnsupportedPrompt =
    std::function<bool(const WideString& p_wsSupported, const WideString& p_wsUnsupported)>;

enum TQVSQLDMOContructionOption { scoImmediateInit,
                                  scoDelayedInit };

enum class TQVDriverKind { dk65,
                           dk70,
                           dk2000,
                           dk2005 };

class TQVSQLDMO {
public:
    TQVSQLDMO();
    explicit TQVSQLDMO(TQVSQLDMOContructionOption ConstructionOption);

    bool ForceSMOOnly() const { return FForceSMOOnly; }
    void SetForceSMOOnly(bool p_b) { FForceSMOOnly = p_b; }
    const TMSSQLVersion& ForceSQLVersion() const { return FForceSQLVersion; }
    void SetForceSQLVersion(const TMSSQLVersion& p_k) { FForceSQLVersion = p_k; }

    void InitSQLLibrary();
    void SQLClientVersionsInstalled(TMSSQLVersions& p_kVersions);
    void GetLibVersionInfo(WideString& p_wsText);
    void GetSQLServerList(std::vector<WideString>& p_oServerList);
    void GetDatabaseList(const TQVServerLogin& p_oLogin, std::vector<WideString>& p_oDatabaseList);
    bool CheckSQLLogin(const TQVServerLogin& Login, const TQVConsoleWatch& Watch = {});
    // Returns what the script left out, one line per object. p_bPartial: the user accepted a
    // script of what a login without VIEW DEFINITION can see. The console program's runs
    // that reach the server (its version, the script) go under the watch.
    std::vector<WideString> ScriptSQLDatabase(const TQVServerLogin& p_oLogin, const WideString& p_sDB, const WideString& p_sScriptFileName,
                                              bool p_bOutputUnicode, const TScriptGenObjectSet& p_kScriptGenObjectSet,
                                              TMSSQLVersion& p_kSQLVersion,
                                              const TProceedWhenUnsupportedPrompt& p_pProceedWhenUnsupportedPrompt, bool p_bPartial,
                                              const TQVConsoleWatch& p_oWatch);

    // The state detection left (tests).
    const TMSSQLVersions& SQLVersions() const { return FSQLVersions; }
    TQVSQLDMOUtilBase* CurrentLibrary() const { return FSQLDMOUtilBaseRef; }
    const TMSSQLVersion& TargetDBSQLVersion() const { return FTargetDBSQLVersion; }
    TQVSQLDMOUtilBase* GetLibraryObject(TQVDriverKind p_kKind);
    TQVSQLDMOUtilBase* GetNewestCachedSQLLibAvail(TQVSQLDMOUtilBase* p_pExclude);
    TMSSQLVersions GetCompatibleVersions(const TMSSQLVersions& p_kInstalled);
    void DetermineTargetSQLDBVersion(const TQVServerLogin& p_oLogin, const TQVConsoleWatch& p_oWatch = {});

private:
    bool FForceSMOOnly = false;
    TMSSQLVersion FForceSQLVersion = svNone;
    TQVSQLDMOUtilBase* FSQLDMOUtilBaseRef = nullptr;
    bool FInitialized = false;
    TMSSQLVersion FTargetDBSQLVersion = svUnknown;
    std::unique_ptr<TQVSQLDMOUtil65> FSQLDMOUtil65;
    std::unique_ptr<TQVSQLDMOUtil70> FSQLDMOUtil70;
    std::unique_ptr<TQVSQLDMOUtil2000> FSQLDMOUtil2000;
    std::unique_ptr<TQVSQLDMOUtil2005> FSQLDMOUtil2005;
    TMSSQLVersions FSQLVersions;
};

// The one instance (made with delayed initialisation on first use).
TQVSQLDMO& SQLDMO();
// A fresh instance in its place (tests).
void ResetSQLDMO();

bool SQLUtilSQLClientInstalled();
void SQLUtilInitSQLLibrary();
TMSSQLVersions SQLUtilSQLClientVersionsInstalled();
void SQLUtilGetSQLServerList(std::vector<WideString>& p_oList);
void SQLUtilGetDatabaseList(const TQVServerLogin& p_oLogin, std::vector<WideString>& p_oList);
// The console program's run goes under the watch, which may end it (ESQLUtilCancelled).
bool SQLUtilCheckSQLLogin(const TQVServerLogin& p_oLogin, const TQVConsoleWatch& p_oWatch = {});
// Returns what the script left out, one line per object ("Not scripted: ..."). A login without
// VIEW DEFINITION raises EQVSQLSMOViewDefinitionMissing unless p_bPartial (the user accepted
// a script of what it can see; the answer's first line then says the script is partial).
// The console program's steps go to the watch, which may end the run (ESQLUtilCancelled).
std::vector<WideString> SQLUtilScriptSQLDatabase(const TQVServerLogin& p_oLogin, const WideString& p_sDB,
                                                 const WideString& p_sScriptFileName, bool p_bUnicode,
                                                 const TScriptGenObjectSet& p_kObjects, TMSSQLVersion& p_kVersion,
                                                 const TProceedWhenUnsupportedPrompt& p_pPrompt, bool p_bPartial,
                                                 const TQVConsoleWatch& p_oWatch);
void SQLUtilSetForceSMOOnly(bool p_bValue);
void SQLUtilSetForceSQLVersion(const TMSSQLVersion& p_kValue);

}  // namespace qv
