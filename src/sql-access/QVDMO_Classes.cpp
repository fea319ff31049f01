#include "QVDMO_Classes.h"

namespace qv {

namespace {

const WideString c_wsServerListError =
    u"Unable to obtain list of SQL servers.  This error may be caused by a number of issues.  One possible cause is "
    u"that the correct SQL client software is not installed.  Check whether you have SQL-OLE (for SQL 6.5), the "
    u"correct version of SQL-DMO (for SQL 7.0, 2000 and MSDE versions), or SMO (SQL 2005).  Installing SQL "
    u"Enterprise Manager is one of the simplest ways of installing SQL-DMO.  Contact Quorvane support if this does "
    u"not resolve the problem and it can't be explained by any other issues.";

std::unique_ptr<TQVSQLDMO>& Instance() {
    static std::unique_ptr<TQVSQLDMO> s_pInstance;
    return s_pInstance;
}

WideString MessageOf(const std::exception& e) {
    const auto* pQV = dynamic_cast<const Exception*>(&e);
    return pQV ? pQV->Message() : Utf8ToWide(e.what());
}

}  // namespace

TQVSQLDMO::TQVSQLDMO() { InitSQLLibrary(); }

TQVSQLDMO::TQVSQLDMO(TQVSQLDMOContructionOption ConstructionOption) {
    if (ConstructionOption == scoImmediateInit) InitSQLLibrary();
}

void TQVSQLDMO::SQLClientVersionsInstalled(TMSSQLVersions& p_kVersions) {
    p_kVersions = TMSSQLVersions();
    if (FForceSMOOnly) {
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - forcing SMO only");
        p_kVersions = p_kVersions + TMSSQLVersion(sv2005OrNewer);
        return;
    }
    if (!(FForceSQLVersion == TMSSQLVersion(svNone))) {
        p_kVersions = p_kVersions + FForceSQLVersion;
        return;
    }
    if (TQVSQLDMOUtil2005::IsSQLLibRegistered()) {
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - SQL Lib is registered");
        p_kVersions = p_kVersions + TMSSQLVersion(sv2005OrNewer);
        const WideString wsCompat = TQVSQLDMOUtilBase::GetCompatVersionsText(TQVSQLDMOUtilBase::GetClientLibraryVersion());
        WideString wsRest = wsCompat;
        while (!wsRest.empty()) {
            const std::size_t iSep = wsRest.find(u';');
            const WideString wsItem = wsRest.substr(0, iSep);
            wsRest = iSep == WideString::npos ? WideString() : wsRest.substr(iSep + 1);
            if (wsItem.empty() || wsItem == u"sv65" || wsItem == u"sv70" || wsItem == u"sv2000" || wsItem == u"sv2005")
                continue;
            p_kVersions = p_kVersions + TMSSQLVersion(wsItem);
        }
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - compat versions determined");
    } else {
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - SQL Lib isn't registered");
    }
    if (TQVSQLDMOUtil2000::IsSQLLibRegistered()) {
        p_kVersions = p_kVersions + TMSSQLVersion(sv2000);
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - SQL 2000 registered");
    }
    if (TQVSQLDMOUtil70::IsSQLLibRegistered()) {
        p_kVersions = p_kVersions + TMSSQLVersion(sv70);
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - SQL 7.0 registered");
    }
    if (TQVSQLDMOUtil65::IsSQLLibRegistered()) {
        p_kVersions = p_kVersions + TMSSQLVersion(sv65);
        SQLAccessLogDebug(u"SQLClientVersionsInstalled - SQL 6.5 registered");
    }
}

void TQVSQLDMO::InitSQLLibrary() {
    if (FInitialized) return;
    FInitialized = true;
    SQLClientVersionsInstalled(FSQLVersions);
    FSQLDMOUtilBaseRef = GetNewestCachedSQLLibAvail(nullptr);
}

void TQVSQLDMO::GetLibVersionInfo(WideString& p_wsText) {
    const WideString wsInfo = TQVSQLDMOUtilBase::IsDravikRegistered() ? TQVSQLDMOUtilBase::GetSmoLibVersionInfo() : WideString();
    p_wsText = wsInfo.empty() ? WideString(u"44 (no SMO detected)") : u"44 (SMO: " + wsInfo + u")";
    SQLAccessLogDebug(u"GetLibVersionInfo, result=" + p_wsText);
}

TQVSQLDMOUtilBase* TQVSQLDMO::GetLibraryObject(TQVDriverKind p_kKind) {
    switch (p_kKind) {
        case TQVDriverKind::dk65:
            if (!FSQLDMOUtil65) FSQLDMOUtil65 = std::make_unique<TQVSQLDMOUtil65>();
            return FSQLDMOUtil65.get();
        case TQVDriverKind::dk70:
            if (!FSQLDMOUtil70) FSQLDMOUtil70 = std::make_unique<TQVSQLDMOUtil70>();
            return FSQLDMOUtil70.get();
        case TQVDriverKind::dk2000:
            if (!FSQLDMOUtil2000) FSQLDMOUtil2000 = std::make_unique<TQVSQLDMOUtil2000>();
            return FSQLDMOUtil2000.get();
        case TQVDriverKind::dk2005:
            if (!FSQLDMOUtil2005) FSQLDMOUtil2005 = std::make_unique<TQVSQLDMOUtil2005>();
            return FSQLDMOUtil2005.get();
    }
    return nullptr;
}

TQVSQLDMOUtilBase* TQVSQLDMO::GetNewestCachedSQLLibAvail(TQVSQLDMOUtilBase* p_pExclude) {
    TMSSQLVersions kCopy = FSQLVersions;
    if (p_pExclude) {
        const TMSSQLVersion kVersion = p_pExclude->GetSQLLibVersion();
        TLegacyMSSQLVersions kRemove;
        if (kVersion == TMSSQLVersion(sv2005OrNewer))
            kRemove = {sv2005OrNewer};
        else if (kVersion == TMSSQLVersion(sv2000))
            kRemove = {sv2000, sv2005OrNewer};
        else if (kVersion == TMSSQLVersion(sv70))
            kRemove = {sv70, sv2000, sv2005OrNewer};
        else
            kRemove = {sv65, sv70, sv2000, sv2005OrNewer};
        kCopy = kCopy - kRemove;
    }
    if (kCopy.Contains(sv2005OrNewer)) return GetLibraryObject(TQVDriverKind::dk2005);
    if (kCopy.Contains(sv2000)) return GetLibraryObject(TQVDriverKind::dk2000);
    if (kCopy.Contains(sv70)) return GetLibraryObject(TQVDriverKind::dk70);
    if (kCopy.Contains(sv65)) return GetLibraryObject(TQVDriverKind::dk65);
    return nullptr;
}

void TQVSQLDMO::DetermineTargetSQLDBVersion(const TQVServerLogin& p_oLogin, const TQVConsoleWatch& p_oWatch) {
    InitSQLLibrary();
    FTargetDBSQLVersion = svUnknown;
    if (!FSQLDMOUtilBaseRef) return;
    WideString wsVersion;
    try {
        if (TQVSQLDMOUtil2005::IsSQLLibRegistered()) {
            SQLAccessLogDebug(u"DetermineTargetSQLDBVersion, SMO registered");
        } else {
            SQLAccessLogDebug(u"DetermineTargetSQLDBVersion, SMO not registered");
            SQLAccessLogDebug(u"DetermineTargetSQLDBVersion, used SQL DMO/OLE");
        }
        wsVersion = FSQLDMOUtilBaseRef->GetServerVersion(p_oLogin, p_oWatch);
    } catch (const ESQLUtilSecureConnectionFailed&) {
        // Classified by the driver already; its text, which names the server too, would read
        // as a missing server below.
        throw;
    } catch (const ESQLUtilConnectionDropped&) {
        throw;
    } catch (const std::exception& e) {
        const WideString wsMessage = MessageOf(e);
        if (FSQLDMOUtilBaseRef->IsLoginFailedError(wsMessage))
            throw ESQLUtilLoginFailed(u"Login failed - Server=\"" + p_oLogin.m_wsServer + u"\", Login=\"" +
                                      p_oLogin.m_wsLogin + u"\", Password=\"" + PasswordToLogText(p_oLogin.m_wsPassword) +
                                      u"\". SQL Error=\"" +
                                      wsMessage + u"\"");
        if (FSQLDMOUtilBaseRef->IsServerNotFoundError(wsMessage))
            throw ESQLUtilServerNotFound(u"Server not found - Server=\"" + p_oLogin.m_wsServer + u"\". SQL Error=\"" + wsMessage +
                                         u"\"");
        throw;
    }
    SQLAccessLogDebug(u"DetermineTargetSQLDBVersion, server version = " + wsVersion);
    FTargetDBSQLVersion = FSQLDMOUtilBaseRef->VersionTextToSQLVersion(wsVersion);
}

TMSSQLVersions TQVSQLDMO::GetCompatibleVersions(const TMSSQLVersions& p_kInstalled) {
    TMSSQLVersions kResult = p_kInstalled;
    if (FSQLDMOUtilBaseRef) kResult = kResult + FSQLDMOUtilBaseRef->Get2008OrNewerCompatVersions(p_kInstalled);
    if (p_kInstalled.Contains(sv70)) kResult = kResult + TLegacyMSSQLVersions{sv2000, sv2005OrNewer};
    if (p_kInstalled.Contains(sv2005OrNewer)) kResult = kResult + TLegacyMSSQLVersions{sv70, sv2000};
    if (p_kInstalled.Contains(sv2000)) kResult = kResult + TLegacyMSSQLVersions{sv2005OrNewer};
    return kResult;
}

void TQVSQLDMO::GetSQLServerList(std::vector<WideString>& p_oServerList) {
    InitSQLLibrary();
    if (!FSQLDMOUtilBaseRef) throw ESQLUtilError(c_wsServerListError);
    FSQLDMOUtilBaseRef->GetSQLServerList(p_oServerList);
}

void TQVSQLDMO::GetDatabaseList(const TQVServerLogin& p_oLogin, std::vector<WideString>& p_oDatabaseList) {
    InitSQLLibrary();
    DetermineTargetSQLDBVersion(p_oLogin);
    if (TQVSQLDMOUtil2005::IsSQLLibRegistered() && FSQLDMOUtilBaseRef) {
        FSQLDMOUtilBaseRef->GetDatabaseList(p_oLogin, p_oDatabaseList);
        return;
    }
    const TMSSQLVersions kCompatible = GetCompatibleVersions(FSQLVersions);
    if (!kCompatible.Contains(FTargetDBSQLVersion))
        throw ESQLUtilError(c_wsServerListError + u"\r\n\r\nDetected SQL version (" +
                            SQLVersionToDisplayString(FTargetDBSQLVersion) + u") not supported by libraries: " +
                            SQLVersionsToDisplayString(kCompatible) + u".");
    if (TQVSQLDMOUtilBase* pLibrary = GetNewestCachedSQLLibAvail(nullptr))
        pLibrary->GetDatabaseList(p_oLogin, p_oDatabaseList);
}

bool TQVSQLDMO::CheckSQLLogin(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) {
    InitSQLLibrary();
    const std::pair<TLegacyMSSQLVersion, TQVDriverKind> aOrder[] = {
        {sv70, TQVDriverKind::dk70}, {sv65, TQVDriverKind::dk65}, {sv2000, TQVDriverKind::dk2000}, {sv2005OrNewer, TQVDriverKind::dk2005}};
    // What the last library met, so that the user learns why (a rejected certificate, an
    // unreachable server) and not only that nothing could decide.
    WideString wsLastError;
    for (const auto& [kVersion, kKind] : aOrder) {
        if (!FSQLVersions.Contains(kVersion)) continue;
        TQVSQLDMOUtilBase* pDriver = GetLibraryObject(kKind);
        try {
            return pDriver->CheckSQLLogin(Login, Watch);
        } catch (const ESQLUtilCancelled&) {
            throw;  // the user ended the run: no other library is tried
        } catch (const std::exception& e) {
            wsLastError = MessageOf(e);
            if (pDriver->IsLoginFailedError(wsLastError)) return false;
            // Another library may still decide.
        }
    }
    throw ESQLUtilError(
        u"Unable to verify SQL login information.  Either SQL Server is unavailable or SQL client "
        u"software is missing (SQLOLE/SQLDMO)." +
        (wsLastError.empty() ? WideString() : u"\r\n\r\n" + wsLastError));
}

std::vector<WideString> TQVSQLDMO::ScriptSQLDatabase(const TQVServerLogin& p_oLogin, const WideString& p_sDB,
                                                     const WideString& p_sScriptFileName, bool p_bOutputUnicode,
                                                     const TScriptGenObjectSet& p_kScriptGenObjectSet,
                                                     TMSSQLVersion& p_kSQLVersion,
                                                     const TProceedWhenUnsupportedPrompt& p_pProceedWhenUnsupportedPrompt,
                                                     bool p_bPartial, const TQVConsoleWatch& p_oWatch) {
    p_kSQLVersion = svUnknown;
    InitSQLLibrary();
    SQLAccessLogDebug(u"ScriptSQLDatabase, initial SQL versions: " + FSQLVersions.ToString());
    DetermineTargetSQLDBVersion(p_oLogin, p_oWatch);
    const TMSSQLVersions kCompatible = GetCompatibleVersions(FSQLVersions);
    SQLAccessLogDebug(u"ScriptSQLDatabase, compatible SQL versions: " + kCompatible.ToString());
    SQLAccessLogDebug(u"ScriptSQLDatabase, target DB SQL version: " + FTargetDBSQLVersion.ToString());
    bool bGoOn = kCompatible.Contains(FTargetDBSQLVersion);
    if (!bGoOn && p_pProceedWhenUnsupportedPrompt)
        bGoOn = p_pProceedWhenUnsupportedPrompt(SQLVersionsToDisplayString(FSQLVersions),
                                                SQLVersionToDisplayString(FTargetDBSQLVersion));
    if (!bGoOn)
        throw ESQLUtilError(
            u"Unable to script SQL database because SQL client software not installed.\r\n[Version "
            u"detected: \"" +
            SQLVersionToDisplayString(FTargetDBSQLVersion) +
            u"\"; Versions supported: \"" + SQLVersionsToDisplayString(kCompatible) + u"\"])");
    SQLAccessLogDebug(u"ScriptSQLDatabase, client libraries compatible with target DB");
    TQVSQLDMOUtilBase* pLibrary = GetNewestCachedSQLLibAvail(nullptr);
    if (!pLibrary)
        throw ESQLUtilError(u"Unable to script SQL database - failed to use installed SQL client software (\"" +
                            SQLVersionToDisplayString(FTargetDBSQLVersion) + u"\", \"" +
                            SQLVersionsToDisplayString(kCompatible) + u"\")");
    SQLAccessLogDebug(WideString(u"ScriptSQLDatabase, newest cached SQL lib class name: ") + pLibrary->ClassName());
    std::vector<WideString> aLeftOut =
        pLibrary->ScriptSQLDatabase(p_oLogin, p_sDB, p_sScriptFileName, p_bOutputUnicode, p_kScriptGenObjectSet, true,
                                    p_bPartial, p_oWatch);
    p_kSQLVersion = pLibrary->GetSQLLibVersion();
    return aLeftOut;
}

TQVSQLDMO& SQLDMO() {
    if (!Instance()) Instance() = std::make_unique<TQVSQLDMO>(scoDelayedInit);
    return *Instance();
}

void ResetSQLDMO() { Instance() = std::make_unique<TQVSQLDMO>(scoDelayedInit); }

bool SQLUtilSQLClientInstalled() { return SQLUtilSQLClientVersionsInstalled().Count() > 0; }

void SQLUtilInitSQLLibrary() { SQLDMO().InitSQLLibrary(); }

TMSSQLVersions SQLUtilSQLClientVersionsInstalled() {
    TMSSQLVersions k;
    SQLDMO().SQLClientVersionsInstalled(k);
    return k;
}

void SQLUtilGetSQLServerList(std::vector<WideString>& p_oList) {
    SQLDMO().InitSQLLibrary();
    SQLAccessLogDebug(u"Getting SQL Server List (SQL Util)");
    SQLDMO().GetSQLServerList(p_oList);
    SQLAccessLogDebug(u"Got SQL Server List (SQL Util)");
}

void SQLUtilGetDatabaseList(const TQVServerLogin& p_oLogin, std::vector<WideString>& p_oList) {
    SQLDMO().InitSQLLibrary();
    SQLDMO().GetDatabaseList(p_oLogin, p_oList);
}

bool SQLUtilCheckSQLLogin(const TQVServerLogin& p_oLogin, const TQVConsoleWatch& p_oWatch) {
    SQLDMO().InitSQLLibrary();
    return SQLDMO().CheckSQLLogin(p_oLogin, p_oWatch);
}

std::vector<WideString> SQLUtilScriptSQLDatabase(const TQVServerLogin& p_oLogin, const WideString& p_sDB,
                                                 const WideString& p_sScriptFileName, bool p_bUnicode,
                                                 const TScriptGenObjectSet& p_kObjects, TMSSQLVersion& p_kVersion,
                                                 const TProceedWhenUnsupportedPrompt& p_pPrompt, bool p_bPartial,
                                                 const TQVConsoleWatch& p_oWatch) {
    SQLAccessLogDebug(u"ScriptSQLDatabase:server=" + p_oLogin.m_wsServer + u",db=" + p_sDB + u",login=" +
                      p_oLogin.m_wsLogin + u",password=" + PasswordToLogText(p_oLogin.m_wsPassword) + u",file=" +
                      p_sScriptFileName +
                      u",unicode=" + (p_bUnicode ? u"TRUE" : u"FALSE") +
                      u",genobjs=" + ScriptGenObjectSetToString(p_kObjects) + u",partial=" +
                      (p_bPartial ? u"TRUE" : u"FALSE"));
    return SQLDMO().ScriptSQLDatabase(p_oLogin, p_sDB, p_sScriptFileName, p_bUnicode, p_kObjects, p_kVersion, p_pPrompt,
                                      p_bPartial, p_oWatch);
}

void SQLUtilSetForceSMOOnly(bool p_bValue) { SQLDMO().SetForceSMOOnly(p_bValue); }

void SQLUtilSetForceSQLVersion(const TMSSQLVersion& p_kValue) { SQLDMO().SetForceSQLVersion(p_kValue); }

}  // namespace qv
