/*
 * Holds the drivers behind one interface for asking a server its version, listing servers and
 * databases, checking a login and scripting a database. The COM drivers automate the SQL-OLE or
 * SQL-DMO object in FSQL. They create it on first use and work between ConnectDB and DisconnectDB,
 * so a step that fails in between has to disconnect before its exception leaves. The 2005 driver
 * holds no connection: each call sends a request to the console program, and the answer's error
 * details land in FErrors, which must be read before the next request refills it. Helpers in the
 * base class serve both kinds and use the console program where it answers.
 */
#include "QVDMO_ClientLibraryDrivers.h"

#include "QVFormat.h"
#include "QVWideStd.h"

namespace qv {

// Functions and extended properties are not in this set. The loop in
// TQVSQLDMOUtilCOM::ScriptSQLDatabase spells out the same seven kinds itself, so a change here
// does not reach it.
const TScriptGenObjectSet c_kSQL70TransferObjects{sgoDefaults, sgoProcs, sgoRules, sgoTables,
                                                  sgoTriggers, sgoUDTs, sgoViews};

namespace {

// Class of the COM object that GetClientLibraryVersion and GetCompatVersionsText turn to when the
// console program does not answer the echo.
const WideString c_wsDravlinkClassId = u"{386ABDF7-732A-406A-BD82-E2F07F2F176A}";

// The text becomes the message of ESQLUtilLoginFailed and may be shown or logged, so the password
// goes in only in the form PasswordToLogText gives it.
WideString LoginFailedText(const TQVServerLogin& p_oLogin, const WideString& p_wsError) {
    return u"Login failed - Server=\"" + p_oLogin.m_wsServer + u"\", Login=\"" + p_oLogin.m_wsLogin + u"\", Password=\"" +
           PasswordToLogText(p_oLogin.m_wsPassword) + u"\". SQL Error=\"" + p_wsError + u"\"";
}

// Finds out by creating the object and dropping it at once. Only EOleSysError counts as "not
// registered"; another exception goes on to the caller.
bool ProgIdRegistered(const WideString& p_wsProgId) {
    try {
        CreateOleObject(p_wsProgId);
        return true;
    } catch (const EOleSysError&) {
        return false;
    }
}

// Exception carries its text as a wide string, which is taken as it is; the what() of other
// exceptions is read as UTF-8.
WideString ExceptionMessage(const std::exception& e) {
    const auto* pQV = dynamic_cast<const Exception*>(&e);
    return pQV ? pQV->Message() : Utf8ToWide(e.what());
}

// Reports the errors of an answer without raising them, so the callers below still return whatever
// text came back, even an empty one.
void LogOnlyErrors(const WideString& p_wsLabel, const TDravikAnswer& p_oErrors) {
    if (!p_oErrors.m_wsExceptionText.empty())
        SQLAccessLogDebug(u"Error in " + p_wsLabel + u": " + p_oErrors.m_wsExceptionText);
    if (!p_oErrors.m_wsConnectionInnerExceptionText.empty())
        SQLAccessLogDebug(u"Error (connection inner exception) in " + p_wsLabel + u": " +
                          p_oErrors.m_wsConnectionInnerExceptionText);
}

}  // namespace

// ---- base ------------------------------------------------------------------------------

TQVSQLDMOUtilBase::TQVSQLDMOUtilBase() : FOSDetectUtil(std::make_unique<TQVOSDetectUtil>()) {}

// The text is upper-cased before the search, so a phrase added here must be written in capitals or
// it will not match.
bool TQVSQLDMOUtilBase::IsServerNotFoundError(const WideString& Error) {
    const WideString ws = UpperCase(Error);
    return ws.find(u"SPECIFIED SQL SERVER NOT FOUND") != WideString::npos ||
           ws.find(u"SQL SERVER DOES NOT EXIST") != WideString::npos ||
           ws.find(u"FAILED TO CONNECT TO SERVER") != WideString::npos;
}

bool TQVSQLDMOUtilBase::IsLoginFailedError(const WideString& Error) {
    return UpperCase(Error).find(u"LOGIN FAILED") != WideString::npos;
}

// Success means that ConnectDB did not throw: the result is never false, and a refused login
// reaches the caller as an exception.
bool TQVSQLDMOUtilBase::CheckSQLLogin(const TQVServerLogin& Login, const TQVConsoleWatch&) {
    ConnectDB(Login);
    DisconnectDB();
    return true;
}

// A local 2005 driver sends the request, so its error state stays apart from that of the driver
// being asked.
WideString TQVSQLDMOUtilBase::GetSmoSQLVersionFromVersionText(const WideString& p_wsVersionText) {
    if (!IsDravikRegistered()) return u"(no SMO)";
    TQVSQLDMOUtil2005 oDriver;
    return oDriver.GetSmoSQLVersionFromVersionText(p_wsVersionText);
}

// The base class knows of no further compatibility and hands the set back unchanged; the 2005
// driver asks the console program instead.
TMSSQLVersions TQVSQLDMOUtilBase::Get2008OrNewerCompatVersions(const TMSSQLVersions& p_kSQLVersions) {
    return p_kSQLVersions;
}

// Reads the version from the server's own version text. Names known here are settled locally;
// whatever stays svUnknown, whether the signature is absent or the version is not listed, is
// passed on to the console program at the end.
TMSSQLVersion TQVSQLDMOUtilBase::VersionTextToSQLVersion(const WideString& p_sVersionText) {
    SQLAccessLogDebug(u"VersionTextToSQLVersion, version text: " + p_sVersionText);
    TMSSQLVersion kResult = svUnknown;
    if (p_sVersionText.rfind(u"Microsoft SQL Server", 0) != 0) {
        SQLAccessLogDebug(u"VersionTextToSQLVersion, couldn't find MS signature text");
    } else {
        // The signature is 20 characters long, so the version starts in the 20 after it.
        // "Microsoft SQL Server  2000 - 8.00.194" leaves "2000 - 8.00.194" after trimming, and the
        // token up to the first blank is "2000", which gives sv2000.
        const WideString wsV = p_sVersionText.size() > 20 ? TrimWide(p_sVersionText.substr(20, 20)) : WideString();
        const std::size_t iBlank = wsV.find(u' ');
        if (iBlank != WideString::npos) {
            const WideString wsToken = wsV.substr(0, iBlank);
            auto Starts = [&wsToken](const char16_t* p) { return wsToken.rfind(p, 0) == 0; };
            // Both the product year and the build number are accepted as prefixes, so "7.00"
            // matches "7.0" and "6.50" matches "6.5".
            if (Starts(u"2005") || Starts(u"9.0"))
                kResult = sv2005OrNewer;
            else if (Starts(u"2000") || Starts(u"8.0"))
                kResult = sv2000;
            else if (Starts(u"7.0"))
                kResult = sv70;
            else if (Starts(u"6.5"))
                kResult = sv65;
            else
                SQLAccessLogDebug(u"VersionTextToSQLVersion, couldn't identify version from version string");
        }
    }
    // A text with "2008" or "2019" after the signature matches none of the prefixes and gets here.
    // An empty answer leaves svUnknown; a failed request throws out of this method.
    if (kResult == TMSSQLVersion(svUnknown)) {
        const WideString wsName = GetSmoSQLVersionFromVersionText(p_sVersionText);
        if (!wsName.empty()) kResult = TMSSQLVersion(wsName);
    }
    return kResult;
}

// Sends an echo and compares the answer, which proves that the console program can be started and
// replies. The result is not kept, so each call costs another round trip.
bool TQVSQLDMOUtilBase::IsDravikRegistered() {
    try {
        TDravikAnswer oErrors;
        return TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikEchoRequest{u"IsDravikRegistered"}, oErrors) ==
               u"IsDravikRegistered";
    } catch (const std::exception& e) {
        // A failure to run the program is the normal sign that it is absent, so it is logged and
        // turned into false.
        SQLAccessLogDebug(u"Error in IsDravikRegistered: " + ExceptionMessage(e));
        return false;
    }
}

// The console program goes first and the COM object is the fallback. Errors in the console
// program's answer are only logged, so the returned text can be empty.
WideString TQVSQLDMOUtilBase::GetClientLibraryVersion() {
    if (IsDravikRegistered()) {
        TDravikAnswer oErrors;
        const WideString ws =
            TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikClientLibraryVersionRequest{}, oErrors);
        LogOnlyErrors(u"GetClientLibraryVersion", oErrors);
        return ws;
    }
    // There is no handler on this route: if the class cannot be created, the exception reaches the
    // caller.
    const Variant v = CreateOleObject(c_wsDravlinkClassId)->Call(u"#20");
    return v.m_wsText;
}

// Takes the same two routes as GetClientLibraryVersion. The 2005 driver's
// Get2008OrNewerCompatVersions sends the same request but raises the errors that are only logged
// here.
WideString TQVSQLDMOUtilBase::GetCompatVersionsText(const WideString& p_wsVersionText) {
    if (IsDravikRegistered()) {
        TDravikAnswer oErrors;
        const WideString ws =
            TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikCompatVersionsRequest{p_wsVersionText}, oErrors);
        LogOnlyErrors(u"GetCompatVersionsText", oErrors);
        return ws;
    }
    const Variant v = CreateOleObject(c_wsDravlinkClassId)->Call(u"#19", {Variant::Wide(p_wsVersionText)});
    return v.m_wsText;
}

// Has no COM fallback: without the console program the answer is a fixed text. An exception from
// the request is logged and then passed on.
WideString TQVSQLDMOUtilBase::GetSmoLibVersionInfo() {
    if (!IsDravikRegistered()) return u"(no SMO)";
    try {
        TDravikAnswer oErrors;
        const WideString ws = TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikVersionInfoRequest{}, oErrors);
        LogOnlyErrors(u"GetSmoLibVersionInfo", oErrors);
        return ws;
    } catch (const std::exception& e) {
        SQLAccessLogDebug(u"Error in GetSmoLibVersionInfo: " + ExceptionMessage(e));
        throw;
    }
}

// ---- SQL-OLE and SQL-DMO ---------------------------------------------------------------

void TQVSQLDMOUtilCOM::EnsureLibraryObject() {
    // The flag is set only after the object exists, so a failed creation is tried again on the
    // next call. Later connections reuse the same object.
    if (FInitialized) return;
    FSQL = CreateOleObject(ServerProgId());
    FInitialized = true;
}

// Without a login name the connection uses Windows authentication, which is what LoginSecure
// switches on. It has to be set before Connect, which acts on it.
void TQVSQLDMOUtilCOM::ConnectDB(const TQVServerLogin& Login) {
    EnsureLibraryObject();
    FSQL->SetProperty(u"LoginSecure", Variant::Boolean(!Login.HasLogin()));
    FSQL->Call(u"Connect", {Variant::Wide(Login.m_wsServer), Variant::Wide(Login.m_wsLogin), Variant::Wide(Login.m_wsPassword)});
}

void TQVSQLDMOUtil2000::ConnectDB(const TQVServerLogin& Login) {
    EnsureLibraryObject();
    FSQL->SetProperty(u"LoginSecure", Variant::Boolean(!Login.HasLogin()));
    // Differs from the shared version only in this limit, given in seconds, on how long Connect
    // waits for the server.
    FSQL->SetProperty(u"LoginTimeout", Variant::Integer(30));
    FSQL->Call(u"Connect", {Variant::Wide(Login.m_wsServer), Variant::Wide(Login.m_wsLogin), Variant::Wide(Login.m_wsPassword)});
}

// FSQL is still null when the object was never created, and then there is nothing to disconnect.
void TQVSQLDMOUtilCOM::DisconnectDB() {
    if (FSQL) FSQL->Call(u"Disconnect");
}

// Connects just to read one property and returns the raw text; turning it into a version is the
// work of VersionTextToSQLVersion. The watch is not used, since no console program runs here.
WideString TQVSQLDMOUtilCOM::GetServerVersion(const TQVServerLogin& Login, const TQVConsoleWatch&) {
    SQLAccessLogDebug(VersionLogName() + u" GetServerVersion");
    ConnectDB(Login);
    const WideString wsVersion = FSQL->GetProperty(u"VersionString").m_wsText;
    DisconnectDB();
    SQLAccessLogDebug(VersionLogName() + u" GetServerVersion complete");
    return wsVersion;
}

// Needs no connection, because the application object does the listing. Names are appended to what
// the list already holds.
void TQVSQLDMOUtilCOM::GetSQLServerList(std::vector<WideString>& ServerList) {
    auto pNames = CreateOleObject(ApplicationProgId())->GetObject(u"ListAvailableSQLServers");
    const long long iCount = pNames->GetProperty(u"Count").m_iInt;
    for (long long i = 0; i < iCount; ++i) ServerList.push_back(pNames->Call(u"Item", {Variant::Integer(i)}).m_wsText);
}

void TQVSQLDMOUtil65::GetSQLServerList(std::vector<WideString>& ServerList) {
    // On Windows 9x the list is left as it was, before any OLE object is created.
    if (FOSDetectUtil->FamilyVersion() == wfvWindows9x) return;
    SQLAccessLogDebug(u"Creating SQLOLE object");
    auto pApplication = CreateOleObject(ApplicationProgId());
    std::shared_ptr<IQVAutomationObject> pNames;
    // Only the listing call is translated into ESQLUtilSQLDMOCallFailed. Creating the application
    // object stays outside, so its failure keeps its own type.
    try {
        SQLAccessLogDebug(u"Listing announced network SQL servers");
        pNames = pApplication->GetObject(u"ListAvailableSQLServers");
        SQLAccessLogDebug(u"Listing complete");
    } catch (const EOleException& e) {
        throw ESQLUtilSQLDMOCallFailed(u"EOleException (" + e.Message() +
                                       u") was thrown while attempting to obtain a list of SQL servers.");
    }
    const long long iCount = pNames->GetProperty(u"Count").m_iInt;
    for (long long i = 0; i < iCount; ++i) {
        SQLAccessLogDebug(u"Processing item " + IntToWide(i));
        ServerList.push_back(pNames->Call(u"Item", {Variant::Integer(i)}).m_wsText);
    }
}

// Clears the list first, unlike GetSQLServerList, which appends. If reading fails midway, the
// names read so far stay in the list.
void TQVSQLDMOUtilCOM::GetDatabaseList(const TQVServerLogin& Login, std::vector<WideString>& DatabaseList) {
    EnsureLibraryObject();
    DatabaseList.clear();
    try {
        ConnectDB(Login);
        // Starts after ConnectDB, so only a connection that was really made is closed. The outer
        // handler then sees the error with the connection already gone.
        try {
            auto pDatabases = FSQL->GetObject(u"Databases");
            const long long iCount = pDatabases->GetProperty(u"Count").m_iInt;
            // This collection counts from 1, so its last item has the index iCount.
            for (long long i = 1; i <= iCount; ++i) {
                std::vector<Variant> aArgs{Variant::Integer(i)};
                // Item of SQL-DMO is given a second argument, while SQL-OLE gets the index alone.
                if (IsSQLDMO()) aArgs.push_back(Variant::Wide(u""));
                DatabaseList.push_back(pDatabases->GetObject(u"Item", aArgs)->GetProperty(u"Name").m_wsText);
            }
        } catch (...) {
            DisconnectDB();
            throw;
        }
        DisconnectDB();
    } catch (const Exception& e) {
        // A refused login gets its own type, with server and login in the text, so that callers
        // can tell it from other failures, which pass through unchanged.
        if (IsLoginFailedError(e.Message())) throw ESQLUtilLoginFailed(LoginFailedText(Login, e.Message()));
        throw;
    }
}

// Needs an open connection in FSQL. SQL-OLE errors pass through as they are; SQL-DMO errors are
// reworded, with a missing database told apart from other access failures by the message text.
std::shared_ptr<IQVAutomationObject> TQVSQLDMOUtilCOM::DatabaseItem(const WideString& DB, const WideString& Server) {
    auto pDatabases = FSQL->GetObject(u"Databases");
    if (!IsSQLDMO()) return pDatabases->GetObject(u"Item", {Variant::Wide(DB)});
    try {
        return pDatabases->GetObject(u"Item", {Variant::Wide(DB), Variant::Wide(u"")});
    } catch (const EOleException& e) {
        if (UpperCase(e.Message()).find(u"WAS NOT FOUND IN THE DATABASES COLLECTION") != WideString::npos) {
            const WideString ws = u"Unable to find database \"" + DB + u"\" on server \"" + Server + u"\".";
            // The 2000 driver raises a plain Exception in both cases, so a handler for
            // ESQLUtilDatabaseNotFound or ESQLUtilError does not catch what it throws here.
            if (Is2000()) throw Exception(ws);
            throw ESQLUtilDatabaseNotFound(ws);
        }
        const WideString ws = u"Unable to access database \"" + DB + u"\",  error returned was \"" + e.Message() + u"\".";
        if (Is2000()) throw Exception(ws);
        throw ESQLUtilError(ws);
    }
}

// Connects, describes in a transfer object what to script, and lets the database object write the
// file itself. The two unnamed flags and the watch have no effect in the COM drivers.
std::vector<WideString> TQVSQLDMOUtilCOM::ScriptSQLDatabase(const TQVServerLogin& Login, const WideString& DB,
                                                            const WideString& ScriptFileName, bool OutputUnicode,
                                                            const TScriptGenObjectSet& ScriptGenObjectSet, bool,
                                                            bool, const TQVConsoleWatch&) {
    ConnectDB(Login);
    // Everything up to the closing brace runs connected, so any failure disconnects before it is
    // passed on.
    try {
        auto pDatabase = DatabaseItem(DB, Login.m_wsServer);
        auto pTransfer = CreateOleObject(TransferProgId());
        // True only when all seven kinds are asked for. Tables and views alone leave it false,
        // which switches off CopyAllObjects and the dependencies, and the single switches below
        // then choose. Functions and extended properties do not count.
        bool bAllOf70 = true;
        for (TScriptGenObject k : {sgoDefaults, sgoProcs, sgoRules, sgoTables, sgoTriggers, sgoUDTs, sgoViews})
            bAllOf70 = bAllOf70 && ScriptGenObjectSet.Contains(k);
        auto Set = [&pTransfer](const char16_t* p_wsName, bool p_b) { pTransfer->SetProperty(p_wsName, Variant::Boolean(p_b)); };
        Set(u"CopySchema", true);
        Set(u"DropDestObjectsFirst", true);
        Set(u"IncludeDependencies", bAllOf70);
        Set(u"CopyAllObjects", bAllOf70);
        Set(u"CopyAllDefaults", ScriptGenObjectSet.Contains(sgoDefaults));
        Set(u"CopyAllRules", ScriptGenObjectSet.Contains(sgoRules));
        Set(u"CopyAllStoredProcedures", ScriptGenObjectSet.Contains(sgoProcs));
        Set(u"CopyAllTables", ScriptGenObjectSet.Contains(sgoTables));
        Set(u"CopyAllTriggers", ScriptGenObjectSet.Contains(sgoTriggers));
        Set(u"CopyAllUserDefinedDatatypes", ScriptGenObjectSet.Contains(sgoUDTs));
        Set(u"CopyAllViews", ScriptGenObjectSet.Contains(sgoViews));
        if (Is2000()) {
            // This is the only setting allowed to fail: the failure is logged and scripting goes
            // on without it. A failure in any other setting ends the run.
            try {
                Set(u"CopyAllFunctions", ScriptGenObjectSet.Contains(sgoFunctions));
            } catch (const Exception& e) {
                SQLAccessLogDebug(
                    u"Setting Transfer.CopyAllFunctions failed, most likely SQL 7.0 server accessed with "
                    u"SQL 2000 DMO library: \"" +
                    e.Message() + u"\"");
            }
        }
        // SQL-OLE's value is larger than a signed 32-bit number can hold, hence the 64-bit type.
        long long iScriptType = IsSQLDMO() ? 0x520CD : 0x800120CDLL;
        // The bit is clear in both starting values, so adding it works like setting it: 0x520CD
        // becomes 0x520DD, and 0x800120CD becomes 0x800120DD. It must be added only once.
        if (ScriptGenObjectSet.Contains(sgoTriggers)) iScriptType += 0x10;
        pTransfer->SetProperty(u"ScriptType", Variant::Integer(iScriptType));
        // Only SQL-DMO gets this second property, so with SQL-OLE the wish for Unicode output has
        // no effect.
        if (IsSQLDMO()) {
            // The base value chooses the encoding and extended properties add their bit: Unicode
            // with extended properties gives 0x400004, plain output without them gives 2.
            long long iScript2Type = OutputUnicode ? 4 : 2;
            if (Is2000() && ScriptGenObjectSet.Contains(sgoExtendedProps)) iScript2Type += 0x400000;
            pTransfer->SetProperty(u"Script2Type", Variant::Integer(iScript2Type));
        }
        pDatabase->Call(u"ScriptTransfer", {Variant::Integer(2), Variant::Wide(ScriptFileName)}, pTransfer.get());
    } catch (...) {
        DisconnectDB();
        throw;
    }
    DisconnectDB();
    return {};  // the library says nothing of what it leaves out
}

bool TQVSQLDMOUtil65::IsSQLLibRegistered() { return ProgIdRegistered(u"SQLOLE.SQLServer"); }

bool TQVSQLDMOUtil70::IsSQLLibRegistered() { return ProgIdRegistered(u"SQLDMO.SQLServer"); }

// ---- 2005 or newer ---------------------------------------------------------------------

TQVSQLDMOUtil2005::TQVSQLDMOUtil2005() = default;

// Looks at the general error text alone. That suits the server list, whose request names no server
// and no login.
void TQVSQLDMOUtil2005::CheckExceptionText(const WideString& p_wsLabel) {
    if (!FErrors.m_wsExceptionText.empty())
        throw EQVSQLSMOGeneralFailure(FErrors.m_wsExceptionText + u" [" + p_wsLabel + u"]");
}

// A general error wins over a connection error when the answer holds both. The label in brackets
// tells which request failed.
void TQVSQLDMOUtil2005::FullErrorCheck(const WideString& p_wsLabel) {
    if (!FErrors.m_wsExceptionText.empty())
        throw EQVSQLSMOGeneralFailure(FErrors.m_wsExceptionText + u" [" + p_wsLabel + u"] " + FErrors.m_wsDebugInfo);
    if (!FErrors.m_wsConnectionExceptionText.empty())
        throw EQVSQLSMOConnectionFailure(FErrors.m_wsConnectionExceptionText + u"; " +
                                         FErrors.m_wsConnectionInnerExceptionText + u" [" + p_wsLabel + u"]");
}

// Turns the console program's error kind into the exception type that callers tell apart. Any text
// in the result counts as success, and the error fields are looked at only when it is empty.
WideString TQVSQLDMOUtil2005::GetServerVersion(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) {
    const WideString wsVersion =
        TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikVersionStringRequest{Login}, FErrors, Watch);
    if (!wsVersion.empty()) return wsVersion;
    // These refer into FErrors and do not copy, so no other request may be sent before the
    // exception text is built.
    const WideString& C = FErrors.m_wsConnectionExceptionText;
    const WideString& I = FErrors.m_wsConnectionInnerExceptionText;
    // An answer that is no connection failure at all (the console program could not even
    // try) tells its own text.
    if (C.empty() && I.empty() && !FErrors.m_wsExceptionText.empty()) FullErrorCheck(u"VersionString");
    const WideString wsBoth = u"Exception=" + C + u"; Inner Exception=" + I;
    switch (FErrors.m_kError) {
        case deLoginFailed:
            throw ESQLUtilLoginFailed(u"Login Failed: " + wsBoth);
        // Whatever kept the connection from being made: the server is not there to be used.
        case deServerNotFound:
        case deTimeout:
            throw ESQLUtilServerNotFound(u"Specified SQL Server Not Found: " + wsBoth);
        // The server is there; the inner text says what kept the secure connection from
        // being made.
        case deTLSRefused:
        case deCertificateRejected:
            throw ESQLUtilSecureConnectionFailed(u"Connection Failed: " + wsBoth);
        case deConnectionDropped:
            throw ESQLUtilConnectionDropped(u"Connection Failed: " + wsBoth);
        // These kinds say nothing more exact about the connection, so they leave the switch and
        // end in the general ESQLUtilError below it.
        case deNone:
        case dePermissionMissing:
        case deViewDefinitionMissing:
        case deOther:
            break;
    }
    throw ESQLUtilError(u"Connection Failed: " + wsBoth);
}

void TQVSQLDMOUtil2005::GetSQLServerList(std::vector<WideString>& ServerList) {
    const std::vector<WideString> aNames = TQVDMODravik::ExecuteListResultConsoleOp(TDravikServerListRequest{}, FErrors);
    // Checked before the caller's list is touched, so a reported error adds no names.
    CheckExceptionText(u"GetSQLServerList");
    ServerList.insert(ServerList.end(), aNames.begin(), aNames.end());
}

void TQVSQLDMOUtil2005::GetDatabaseList(const TQVServerLogin& Login, std::vector<WideString>& DatabaseList) {
    const std::vector<WideString> aNames =
        TQVDMODravik::ExecuteListResultConsoleOp(TDravikDatabaseListRequest{Login}, FErrors);
    DatabaseList.insert(DatabaseList.end(), aNames.begin(), aNames.end());
}

// There is nothing to connect, because every request that needs a server carries the login itself.
// Resetting FErrors keeps an earlier request's errors from being taken for this one's.
void TQVSQLDMOUtil2005::ConnectDB(const TQVServerLogin&) { FErrors = TDravikAnswer(); }

// The version request serves as the login check: GetServerVersion throws on failure, and the
// version itself is dropped.
bool TQVSQLDMOUtil2005::CheckSQLLogin(const TQVServerLogin& Login, const TQVConsoleWatch& Watch) {
    ConnectDB(Login);
    GetServerVersion(Login, Watch);
    return true;
}

// Builds the options in the order of the table below, whatever order the set was filled in. Tables
// and views with Unicode output give "TVQO"; an empty set without Unicode gives "Q". The letters
// are read by the console program, so they cannot be changed here alone.
WideString TQVSQLDMOUtil2005::ScriptOptionLetters(const TScriptGenObjectSet& p_kSet, bool p_bOutputUnicode) {
    WideString ws;
    const std::pair<TScriptGenObject, char16_t> aLetters[] = {
        {sgoDefaults, u'D'},
        {sgoFunctions, u'F'},
        {sgoProcs, u'S'},
        {sgoRules, u'R'},
        {sgoTables, u'T'},
        {sgoTriggers, u'I'},
        {sgoUDTs, u'X'},
        {sgoViews, u'V'},
        {sgoExtendedProps, u'E'},
    };
    for (const auto& [k, c] : aLetters)
        if (p_kSet.Contains(k)) ws += c;
    ws += u'Q';
    if (p_bOutputUnicode) ws += u'O';
    return ws;
}

// The console program does the whole job in one request, including the connection, and answers
// with the word "true" and a list of messages about what it left out.
std::vector<WideString> TQVSQLDMOUtil2005::ScriptSQLDatabase(const TQVServerLogin& Login, const WideString& DB,
                                                             const WideString& ScriptFileName, bool OutputUnicode,
                                                             const TScriptGenObjectSet& ScriptGenObjectSet, bool,
                                                             bool Partial, const TQVConsoleWatch& Watch) {
    TDravikScriptDatabaseRequest oRequest;
    oRequest.m_oLogin = Login;
    oRequest.m_wsDatabase = DB;
    oRequest.m_wsScriptFile = ScriptFileName;
    oRequest.m_wsOptionLetters = ScriptOptionLetters(ScriptGenObjectSet, OutputUnicode);
    oRequest.m_bPartial = Partial;
    const WideString wsResult = TQVDMODravik::ExecuteSingleResultConsoleOp(oRequest, FErrors, Watch);
    // Anything but exactly "true", an empty answer included, is a failure.
    if (wsResult != u"true") {
        const WideString& E = FErrors.m_wsExceptionText;
        // Has its own type so that the caller can ask the user and run again with Partial set.
        if (FErrors.m_kError == deViewDefinitionMissing) throw EQVSQLSMOViewDefinitionMissing(E);
        if (FErrors.m_kError == dePermissionMissing) throw EQVSQLSMOUserPermissionError(E);
        throw EQVSQLDMOGeneralFailure(E);
    }
    // An answer of "true" can still carry an error text, and that ends in an exception too.
    FullErrorCheck(u"ScriptDatabase");
    return FErrors.m_aMessages;
}

WideString TQVSQLDMOUtil2005::GetSmoSQLVersionFromVersionText(const WideString& p_wsVersionText) {
    const WideString ws =
        TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikVersionFromTextRequest{p_wsVersionText}, FErrors);
    FullErrorCheck(u"GetVersionFromVersionText");
    return ws;
}

// The set travels as text both ways: ToString writes the request and FromString reads the answer.
TMSSQLVersions TQVSQLDMOUtil2005::Get2008OrNewerCompatVersions(const TMSSQLVersions& p_kSQLVersions) {
    const WideString ws =
        TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikCompatVersionsRequest{p_kSQLVersions.ToString()}, FErrors);
    // Must come before the parsing, so that a failed request is raised and not read as a set of
    // versions.
    FullErrorCheck(u"Get2008OrNewerCompatVersions:GetCompatVersionsText");
    TMSSQLVersions kResult;
    kResult.FromString(ws);
    return kResult;
}

}  // namespace qv
