// One driver per SQL Server client library: SQL-OLE (6.5) and SQL-DMO (7.0 and 2000) through
// their automation objects, and 2005 or newer through the console program. The facade
// (QVDMO_Classes.h) owns at most one of each and talks to them through the base class.
#pragma once
#include <memory>
#include <vector>

#include "MSSQLVersions.h"
#include "QVAutomation.h"
#include "QVDMO_Dravik.h"
#include "QVDMO_Exceptions.h"
#include "QVSQLUtil_Common.h"
#include "QVServerLogin.h"
#include "QVWinStd.h"

namespace qv {

// What a 7.0 transfer can script.
extern const TScriptGenObjectSet c_kSQL70TransferObjects;

class TQVSQLDMOUtilBase {
public:
    TQVSQLDMOUtilBase();
    virtual ~TQVSQLDMOUtilBase() = default;

    virtual void EnsureSQLLibObjectInstantiated() {}
    virtual bool IsServerNotFoundError(const WideString& Error);
    virtual bool IsLoginFailedError(const WideString& Error);
    // The server's version text; a console program's run goes under the watch.
    virtual WideString GetServerVersion(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) = 0;
    virtual void GetSQLServerList(std::vector<WideString>& ServerList) = 0;
    virtual void GetDatabaseList(const TQVServerLogin& Login, std::vector<WideString>& DatabaseList) = 0;
    virtual void ConnectDB(const TQVServerLogin& Login) = 0;
    virtual void DisconnectDB() = 0;
    virtual bool CheckSQLLogin(const TQVServerLogin& Login, const TQVConsoleWatch& Watch);
    // Returns what the script left out, one line per object ("Not scripted: ..."). Partial:
    // the user accepted a script of what a login without VIEW DEFINITION can see. A console
    // program's run goes under the watch.
    virtual std::vector<WideString> ScriptSQLDatabase(const TQVServerLogin& Login, const WideString& DB,
                                                      const WideString& ScriptFileName, bool OutputUnicode,
                                                      const TScriptGenObjectSet& ScriptGenObjectSet,
                                                      bool SQL2000Compatible, bool Partial,
                                                      const TQVConsoleWatch& Watch) = 0;
    virtual TMSSQLVersion GetSQLLibVersion() = 0;
    virtual WideString GetSmoSQLVersionFromVersionText(const WideString& p_wsVersionText);
    virtual TMSSQLVersions Get2008OrNewerCompatVersions(const TMSSQLVersions& p_kSQLVersions);
    virtual const char16_t* ClassName() const = 0;

    TMSSQLVersion VersionTextToSQLVersion(const WideString& p_sVersionText);

    // The console program's queries (asked of the class).
    static bool IsDravikRegistered();
    static WideString GetClientLibraryVersion();
    static WideString GetCompatVersionsText(const WideString& p_wsVersionText);
    static WideString GetSmoLibVersionInfo();

protected:
    std::unique_ptr<TQVOSDetectUtil> FOSDetectUtil;
    bool FInitialized = false;
};

// SQL-OLE and SQL-DMO share their object model for what is used here.
class TQVSQLDMOUtilCOM : public TQVSQLDMOUtilBase {
public:
    WideString GetServerVersion(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) override;
    void GetSQLServerList(std::vector<WideString>& ServerList) override;
    void GetDatabaseList(const TQVServerLogin& Login, std::vector<WideString>& DatabaseList) override;
    void ConnectDB(const TQVServerLogin& Login) override;
    void DisconnectDB() override;
    std::vector<WideString> ScriptSQLDatabase(const TQVServerLogin& Login, const WideString& DB,
                                              const WideString& ScriptFileName, bool OutputUnicode,
                                              const TScriptGenObjectSet& ScriptGenObjectSet,
                                              bool SQL2000Compatible, bool Partial,
                                              const TQVConsoleWatch& Watch) override;

protected:
    virtual WideString ServerProgId() const = 0;
    virtual WideString TransferProgId() const = 0;
    virtual WideString ApplicationProgId() const = 0;
    virtual WideString VersionLogName() const = 0;
    virtual bool IsSQLDMO() const { return true; }
    virtual bool Is2000() const { return false; }
    void EnsureLibraryObject();
    // The database object of DB (SQL-DMO items take an empty owner argument).
    std::shared_ptr<IQVAutomationObject> DatabaseItem(const WideString& DB, const WideString& Server);

    std::shared_ptr<IQVAutomationObject> FSQL;
};

class TQVSQLDMOUtil65 : public TQVSQLDMOUtilCOM {
public:
    void EnsureSQLLibObjectInstantiated() override { EnsureLibraryObject(); }
    static bool IsSQLLibRegistered();
    void GetSQLServerList(std::vector<WideString>& ServerList) override;
    TMSSQLVersion GetSQLLibVersion() override { return sv65; }
    const char16_t* ClassName() const override { return u"TQVSQLDMOUtil65"; }
    // For tests: the operating-system family the server list looks at.
    void SetOSDetectUtil(std::unique_ptr<TQVOSDetectUtil> p_pUtil) { FOSDetectUtil = std::move(p_pUtil); }

protected:
    WideString ServerProgId() const override { return u"SQLOLE.SQLServer"; }
    WideString TransferProgId() const override { return u"SQLOLE.Transfer"; }
    WideString ApplicationProgId() const override { return u"SQLOLE.Application"; }
    WideString VersionLogName() const override { return u"SQL 6.5"; }
    bool IsSQLDMO() const override { return false; }
};

class TQVSQLDMOUtil70 : public TQVSQLDMOUtilCOM {
public:
    static bool IsSQLLibRegistered();
    TMSSQLVersion GetSQLLibVersion() override { return sv70; }
    const char16_t* ClassName() const override { return u"TQVSQLDMOUtil70"; }

protected:
    WideString ServerProgId() const override { return u"SQLDMO.SQLServer"; }
    WideString TransferProgId() const override { return u"SQLDMO.Transfer"; }
    WideString ApplicationProgId() const override { return u"SQLDMO.Application"; }
    WideString VersionLogName() const override { return u"SQL 7.0"; }
};

// The 2000 library answers to the 7.0 library's names; only its connection and version differ.
class TQVSQLDMOUtil2000 : public TQVSQLDMOUtil70 {
public:
    void ConnectDB(const TQVServerLogin& Login) override;
    TMSSQLVersion GetSQLLibVersion() override { return sv2000; }
    const char16_t* ClassName() const override { return u"TQVSQLDMOUtil2000"; }

protected:
    WideString VersionLogName() const override { return u"SQL 2000"; }
    bool Is2000() const override { return true; }
};

// 2005 or newer through the console program.
class TQVSQLDMOUtil2005 : public TQVSQLDMOUtilBase {
public:
    TQVSQLDMOUtil2005();
    static bool IsSQLLibRegistered() { return IsDravikRegistered(); }
    WideString GetServerVersion(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) override;
    void GetSQLServerList(std::vector<WideString>& ServerList) override;
    void GetDatabaseList(const TQVServerLogin& Login, std::vector<WideString>& DatabaseList) override;
    void ConnectDB(const TQVServerLogin& Login) override;
    void DisconnectDB() override {}
    // Reaches the server: the login is checked through "VersionString".
    bool CheckSQLLogin(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) override;
    std::vector<WideString> ScriptSQLDatabase(const TQVServerLogin& Login, const WideString& DB,
                                              const WideString& ScriptFileName, bool OutputUnicode,
                                              const TScriptGenObjectSet& ScriptGenObjectSet,
                                              bool SQL2000Compatible, bool Partial,
                                              const TQVConsoleWatch& Watch) override;
    TMSSQLVersion GetSQLLibVersion() override { return sv2005OrNewer; }
    WideString GetSmoSQLVersionFromVersionText(const WideString& p_wsVersionText) override;
    TMSSQLVersions Get2008OrNewerCompatVersions(const TMSSQLVersions& p_kSQLVersions) override;
    const char16_t* ClassName() const override { return u"TQVSQLDMOUtil2005"; }

    // The option letters of "ScriptDatabase".
    static WideString ScriptOptionLetters(const TScriptGenObjectSet& p_kSet, bool p_bOutputUnicode);
    const TDravikAnswer& LastAnswer() const { return FErrors; }

private:
    void CheckExceptionText(const WideString& p_wsLabel);
    void FullErrorCheck(const WideString& p_wsLabel);
    void LogErrors(const WideString& p_wsLabel);

    TDravikAnswer FErrors;  // the answer of the last operation
};

}  // namespace qv
