/*
 * Compares two SQL Server schemas, each given as a script file or as a live database, and on
 * request runs a transform on one node of the result. A database side is first scripted to a file,
 * so both sides are then read as script text. RunComparison prepares the error file and holds the
 * inputs, CompareAndTransform obtains both scripts and passes their paths on in the outcome, and
 * ParseAndCompareScripts loads them and builds the result tree. The error file and the flag for an
 * error box already shown are driver state that these steps share, so one driver handles one run
 * at a time.
 */
#include "QVKRV_CompareDriver.h"

#include <optional>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <tuple>

#include "QVKRV_SQLAccess.h"
#include "QVDravikWire.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_ODBCExecutor.h"
#include "QVKRV_ReportFunctions.h"
#include "QVKRV_AppFolders.h"
#include "QVWideStd.h"
#include "QVKRV_Logging.h"
#include "QVKRV_DisplayTexts.h"
#include "QVKRV_ScriptRefChecks.h"
#include "QVKRV_TempTextFiles.h"
#include "QVKRV_NodeTransform.h"
#include "QVKRV_RunState.h"
#include "QVKRV_ScriptRef.h"
#include "QVKRV_SQLScripter.h"
#include "QVKRV_WorkingDefaultsGrid.h"
#include "QVKR_TextHelpers.h"
#include "QVNewFile.h"
#include "QVTestPause.h"
#include "QVTextFile.h"
#include "VistaHelper.h"
#include "QVFileNames.h"

namespace qv {

namespace {

// The error_code overload keeps a failed lookup, such as a folder that may not be entered, from
// throwing: it counts as "does not exist".
bool PathExists(const WideString& p_wsPath) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(WideToFileName(p_wsPath)), ec);
}

// The separator stays in the result: "/a/b.sql" gives "/a/" and "/b.sql" gives "/", while a bare
// "b.sql" gives ".", the current folder.
WideString FolderOf(const WideString& p_wsFile) {
    const std::size_t iSep = p_wsFile.find_last_of(u'/');
    return iSep == WideString::npos ? WideString(u".") : p_wsFile.substr(0, iSep + 1);
}

void ShowError(const WideString& p_wsText) {
    VistaMessageDlg(nullptr, p_wsText, mtError, {mbOK}, 0);
}

// A script is read more than once (its lines are counted first), and a pipe or a device has
// no end to come back from (/dev/zero never ends at all): a side must be a regular file.
// Checked by name, before it is opened, so that nothing waits on a pipe's writer.
void CheckScriptIsRegularFile(const WideString& p_wsFile) {
    // stat follows links, so a link to a pipe is refused as well. A name that stat cannot examine
    // and a folder both pass here without an exception and are left to the code that opens the
    // file.
    struct stat oStat {};
    if (::stat(WideToFileName(p_wsFile).c_str(), &oStat) == 0 && !S_ISREG(oStat.st_mode) && !S_ISDIR(oStat.st_mode))
        throw EInOutError(u"Cannot open file \"" + p_wsFile + u"\". Not a regular file: only script files can be read");
}

// Whether the console program's script of a database begins with the line that says the
// database's collation is case-sensitive (the script is UTF-16LE with FF FE, or ANSI).
bool ScriptIsOfCaseSensitiveDatabase(const WideString& p_wsFile) {
    // A file that cannot be opened reads as zero bytes and so answers false instead of failing.
    std::ifstream oFile(WideToFileName(p_wsFile), std::ios::binary);
    // The first 256 bytes have to hold the whole line: that is 127 characters of UTF-16 after the
    // two-byte mark, or 256 characters of ANSI.
    char aBytes[256] = {};
    oFile.read(aBytes, sizeof aBytes);
    const std::size_t n = static_cast<std::size_t>(oFile.gcount());
    WideString wsStart;
    if (n >= 2 && static_cast<unsigned char>(aBytes[0]) == 0xFF && static_cast<unsigned char>(aBytes[1]) == 0xFE) {
        // Starts behind the mark and joins two bytes, low one first: 41 00 becomes 0x0041. The
        // test on i + 1 drops an odd last byte instead of reading past what was filled.
        for (std::size_t i = 2; i + 1 < n; i += 2)
            wsStart += static_cast<char16_t>(static_cast<unsigned char>(aBytes[i]) |
                                             (static_cast<unsigned char>(aBytes[i + 1]) << 8));
    } else {
        // The step through unsigned char matters where char is signed: byte E9 becomes 0x00E9,
        // where a direct cast would extend the sign to 0xFFE9.
        for (std::size_t i = 0; i < n; ++i) wsStart += static_cast<char16_t>(static_cast<unsigned char>(aBytes[i]));
    }
    // rfind with position 0 can match at the very start and nowhere else, so this is a "begins
    // with" test.
    return wsStart.rfind(c_wsCaseSensitiveScriptLine, 0) == 0;
}

// The watch of a database side's scripting: the request's; batch mode has no window, and
// the console program's steps go to standard error.
TQVConsoleWatch DatabaseWatchOf(const TQVComparisonRequest& p_oRequest) {
    // Works on a copy, so the request stays as it was and the rest of its watch still applies in
    // batch mode, where just the progress callback is replaced.
    TQVConsoleWatch oWatch = p_oRequest.m_oDatabaseWatch;
    if (p_oRequest.m_bBatch)
        oWatch.m_pProgress = [](const WideString& p_wsStep) {
            std::fprintf(stderr, "%s\n", WideToUtf8(u"Reading the database: " + p_wsStep).c_str());
            std::fflush(stderr);
        };
    return oWatch;
}

}  // namespace

// Looks at the file system and contacts no server. Both sides are checked even when the first one
// fails, so the user sees both problems at once; the result is true when p_wsProblems stays empty.
bool TQVCompareDriver::ValidateScriptRefs(const TQVScriptRef& p_oSourceRef, const TQVScriptRef& p_oTargetRef,
                                          WideString& p_wsProblems) {
    p_wsProblems.clear();
    auto Check = [&](const TQVScriptRef& p_oRef, const WideString& p_wsSide) {
        WideString wsLine;
        if (p_oRef.IsDatabase()) {
            // The script of a database is still to be written, so its folder must exist but the
            // file need not. Without a script name there is nothing to check, because a temporary
            // file will be used.
            const WideString& wsScript = p_oRef.ScriptPart();
            if (!wsScript.empty() && !PathExists(FolderOf(wsScript)))
                wsLine = p_wsSide + u" script folder \"" + ShortenPath(FolderOf(wsScript), 60) + u"\" doesn't exist";
        } else if (!PathExists(p_oRef.Text())) {
            wsLine = p_wsSide + u" script file \"" + ShortenPath(p_oRef.Text(), 60) + u"\" doesn't exist";
        }
        if (wsLine.empty()) return;
        // The line break goes in front of the second problem, so the text neither starts nor ends
        // with an empty line.
        if (!p_wsProblems.empty()) p_wsProblems += u"\r\n";
        p_wsProblems += wsLine;
    };
    Check(p_oSourceRef, u"Source");
    Check(p_oTargetRef, u"Target");
    return p_wsProblems.empty();
}

namespace {

// The program's own exceptions carry a wide message, which is taken as it is; what any other
// exception says is read as UTF-8.
WideString MessageOf(const std::exception& e) {
    const auto* pQV = dynamic_cast<const Exception*>(&e);
    return pQV ? pQV->Message() : Utf8ToWide(e.what());
}

}  // namespace

// Builds the one text that both the error box and the batch error file show when a database could
// not be scripted. The type of the exception selects the advice and the first match wins, so a new
// type derived from one of these has to be tested before its base.
WideString DatabaseScriptingErrorText(const std::exception& p_oError, const WideString& p_wsServer,
                                      const WideString& p_wsDatabase) {
    const WideString wsWords = MessageOf(p_oError);
    const WideString wsReported = u"\r\n\r\nThe client library reported: " + wsWords;
    const WideString wsServer = u"SQL Server \"" + p_wsServer + u"\"";
    const WideString wsNotScripted = u", so database \"" + p_wsDatabase + u"\" was not scripted.";
    if (dynamic_cast<const ESQLUtilServerNotFound*>(&p_oError) != nullptr)
        return wsServer + u" could not be reached" + wsNotScripted +
               u"\r\n\r\nCheck that the server name is right, with its instance (\"host\\instance\") or its port "
               u"(\"host,port\"); that SQL Server is running there and accepts TCP/IP connections (SQL Server "
               u"Configuration Manager, its network protocols); and that no firewall on the way blocks its port (TCP "
               u"1433 unless set otherwise, and UDP 1434 to find a named instance)." +
               wsReported;
    if (dynamic_cast<const ESQLUtilLoginFailed*>(&p_oError) != nullptr)
        return wsServer + u" refused the login" + wsNotScripted +
               u"\r\n\r\nCheck the login name and password, that the login is enabled, and that the server accepts "
               u"SQL Server logins (SQL Server and Windows Authentication mode)." +
               wsReported;
    if (dynamic_cast<const ESQLUtilDatabaseNotFound*>(&p_oError) != nullptr)
        return u"Database \"" + p_wsDatabase + u"\" was not found on " + wsServer +
               u", or the login may not open it.\r\n\r\nCheck the database's name, that it is online, and that the "
               u"login has a user in it." +
               wsReported;
    // Its own words say what was wrong with the secure connection and what to do.
    if (dynamic_cast<const ESQLUtilSecureConnectionFailed*>(&p_oError) != nullptr)
        return wsServer + u" was reached, but no secure connection could be made with it" + wsNotScripted +
               u"\r\n\r\n" + wsWords;
    // Errors of other types get no advice, just the client library's own words.
    return u"Database \"" + p_wsDatabase + u"\" on " + wsServer + u" could not be scripted." + wsReported;
}

// ScriptDatabaseWithLogin hands this to ScriptSQLDatabase as the callback that decides whether to
// go on. Anything but Yes, including a box closed without an answer, counts as a refusal.
bool ConfirmUnsupportedServerVersion(const WideString& p_wsLibraryVersions, const WideString& p_wsServerVersion) {
    const WideString wsText =
        u"An unsupported target SQL Server version has been detected (\"" + EscapeWideChars(p_wsServerVersion) +
        u"\").\r\n\r\nIt may not be possible to perform this operation with the installed DMO/SMO libraries (" +
        EscapeWideChars(p_wsLibraryVersions) +
        u") as they may not be new enough or Kestrova itself may be out of date.  Do you wish to proceed anyway?";
    return VistaMessageDlgEx(nullptr, u"Unsupported SQL Server Version", u"Proceed with operation?", wsText,
                             mtWarning, {mbYes, mbNo}, 2060) == mrYes;
}

// Gives the path of the script to read for one side. For a script file that is the reference's own
// text, and the structure, the version and the left-out list stay untouched. For a database the
// script is made first, and the scripter and the case rule of p_oDB are set from what was found.
WideString TQVCompareDriver::GenerateScriptForRef(const TQVComparisonRequest& p_oRequest, const TQVScriptRef& p_oRef,
                                                  TDBStructure& p_oDB, TMSSQLVersion& p_kVersion,
                                                  std::vector<WideString>& p_aLeftOut) {
    if (!p_oRef.IsDatabase()) return p_oRef.Text();
    Status(
        u"Busy generating database scripts, this may take a while.  Progress bar will not be updated during this "
        u"operation.");
    if (!p_oRequest.m_bBatch) Status(u"Generating script for \"" + ShortenPath(p_oRef.DisplayText(), 55) + u"\"");
    WideString wsFile;
    try {
        wsFile = ScriptDatabaseToFile(p_oRef, p_oRequest.m_kObjectKinds, DatabaseWatchOf(p_oRequest), p_kVersion,
                                      p_aLeftOut, p_oRequest.m_bBatch);
    } catch (...) {
        // The status text is cleared before the exception goes on, or the window would go on
        // saying that it is busy scripting.
        Status(WideString());
        throw;
    }
    Status(WideString());
    // Replaces the scripter that CompareAndTransform chose for this side before the server's
    // version was known.
    if (p_kVersion == TMSSQLVersion(sv65)) p_oDB.SetSQLScripter(&Scripter65());
    // A database of a case-sensitive collation may hold T and t: its side compares so.
    p_oDB.SetCaseSensitiveNames(!wsFile.empty() && ScriptIsOfCaseSensitiveDatabase(wsFile));
    // An empty path tells the caller that the side could not be scripted, although no exception
    // was thrown.
    return wsFile;
}

// Scripts to the file named in the reference or, when none is named, to a file in the temp folder
// whose name is built from the server and the database. The path comes back as the result and the
// objects left out come back in p_aLeftOut.
WideString TQVCompareDriver::ScriptDatabaseToFile(const TQVScriptRef& p_oRef, const TScriptGenObjectSet& p_kKinds,
                                                  const TQVConsoleWatch& p_oWatch, TMSSQLVersion& p_kVersion,
                                                  std::vector<WideString>& p_aLeftOut,
                                                  bool p_bBatch) {
    const WideString& wsServer = p_oRef.Server();
    const WideString& wsDatabase = p_oRef.Database();
    const WideString& wsScript = p_oRef.ScriptPart();
    // GenerateScriptForRef comes here with databases alone; this stops a direct call with a
    // reference to a script file.
    if (!p_oRef.IsDatabase())
        throw EQVInvalidScriptRef(u"Script reference \"" + p_oRef.DisplayText() + u"\" invalid - extracted Server=\"" +
                                  wsServer + u"\", DB=\"" + wsDatabase + u"\", Script=\"" + wsScript + u"\"");
    if (!wsScript.empty()) {
        // The path is returned whether or not scripting succeeded, because ScriptDatabaseWithLogin
        // reports most failures in a box and returns normally. That is why CompareAndTransform
        // also looks whether the file exists.
        p_aLeftOut = ScriptDatabaseWithLogin(p_oRef.ServerLogin(), wsDatabase, wsScript, p_kKinds, p_oWatch, p_kVersion,
                                             p_bBatch);
        return wsScript;
    }
    const WideString wsFolder = GetAppTempFolder();
    // The test for an empty name also protects the call to back() below, which needs at least one
    // character.
    if (wsFolder.empty() || !PathExists(wsFolder)) {
        VistaMessageDlg(nullptr, u"Temp \"" + wsFolder + u"\" folder does not exist, unable to generate script file", mtError,
                        {mbOK}, 2002);
        p_aLeftOut = ScriptDatabaseWithLogin(p_oRef.ServerLogin(), wsDatabase, WideString(), p_kKinds, p_oWatch,
                                             p_kVersion, p_bBatch);
        // With no file to read, the empty path makes CompareAndTransform end the run with
        // crSideNotRead.
        return WideString();
    }
    const WideString wsBase = (wsFolder.back() == u'/' ? wsFolder : wsFolder + u"/") + EscapeForFileName(wsServer) +
                              u"_" + wsDatabase;
    WideString wsFile = wsBase + u"_AllObjects.sql";
    // A script left from an earlier run is deleted and its name used again. If it cannot be
    // deleted the next name is tried: _AllObjects.sql, then _AllObjects_2.sql, then
    // _AllObjects_3.sql, until a name is free.
    for (int i = 2; PathExists(wsFile) && !DeleteFileIfExists(wsFile); ++i)
        wsFile = wsBase + u"_AllObjects_" + IntToWide(i) + u".sql";
    p_aLeftOut =
        ScriptDatabaseWithLogin(p_oRef.ServerLogin(), wsDatabase, wsFile, p_kKinds, p_oWatch, p_kVersion, p_bBatch);
    return wsFile;
}

namespace {

// The third choice of the permission question, offered where only VIEW DEFINITION is missing.
constexpr int c_iScriptPartially = c_iFirstCustomButtonId;

// The permission question: the server's words say which permission is missing. p_bPartial
// adds the choice of a partial script and what it means.
int AskForAnotherLogin(const WideString& p_wsServerWords, bool p_bPartial) {
    WideString wsText =
        u"Supplied login is unable to script database objects.  Please supply an alternate user "
        u"name and password.  You will be prompted unless you click \"Cancel\".\r\n\r\n" +
        p_wsServerWords;
    // Without the partial choice the box has just OK and Cancel, so the caller can get
    // c_iScriptPartially back only if it passed p_bPartial as true.
    if (!p_bPartial) return VistaMessageDlg(nullptr, wsText, mtConfirmation, {mbOK, mbCancel}, 2056);
    wsText +=
        u"\r\n\r\n\"Script Partially\" scripts only what this login can see. Objects it cannot see are "
        u"missing from the script: with this database as the source, the change script would treat them as "
        u"extras of the target (and drop them there). Every object left out that the login can name is listed "
        u"in the messages.";
    return VistaMessageDlg(nullptr, wsText, mtConfirmation, {mbOK, mbCancel},
                           {TQVCustomButton{c_iScriptPartially, u"Script Partially"}}, 2056);
}

}  // namespace

// Scripts one database, asking for another login when permissions are missing, and returns the
// objects left out. An empty list has two meanings: nothing was left out, or the method gave up.
// Callers have to judge success by the script file, while m_bSideErrorShown tells whether the user
// has already seen the reason.
std::vector<WideString> TQVCompareDriver::ScriptDatabaseWithLogin(const TQVServerLogin& p_oLogin,
                                                                  const WideString& p_wsDatabase,
                                                                  const WideString& p_wsScriptFile,
                                                                  const TScriptGenObjectSet& p_kKinds,
                                                                  const TQVConsoleWatch& p_oWatch,
                                                                  TMSSQLVersion& p_kVersion, bool p_bBatch) {
    const WideString& p_wsServer = p_oLogin.m_wsServer;
    // Copies, because GetServerLogin writes a new name and password into them while p_oLogin has
    // to stay as it was.
    WideString wsLogin = p_oLogin.m_wsLogin, wsPassword = p_oLogin.m_wsPassword;
    // A login name in the reference is used together with its password, even an empty one;
    // GetServerLogin is called only when the reference has no name.
    bool bHaveLogin = !wsLogin.empty() || SQLAccess().GetServerLogin(p_wsServer, false, wsLogin, wsPassword, p_oWatch);
    bool bPartial = false;  // the user accepted a script of what the login can see
    // A certificate the user chose to trust is not checked: batch mode says so once per
    // server, on standard error and in the error file.
    if (p_bBatch && (p_oLogin.m_oSecurity.m_bTrustServerCertificate || SQLAccess().LoadServerSecurity(p_wsServer).m_bTrustServerCertificate)) {
        bool bSaid = false;
        // The list belongs to the driver and not to this call, so comparing two databases on the
        // same server writes the note once and not once for each side.
        for (const WideString& ws : m_aUncheckedCertificates) bSaid = bSaid || SameText(ws, p_wsServer);
        if (!bSaid) {
            m_aUncheckedCertificates.push_back(p_wsServer);
            const WideString wsNote = u"The certificate of server \"" + p_wsServer +
                                      u"\" was not checked: \"Trust server certificate\" is set for it, so the "
                                      u"connection is encrypted but the server's identity is not proven.";
            std::fprintf(stderr, "%s\n", WideToUtf8(wsNote).c_str());
            m_oErrorFile.AppendLines({wsNote, u""});
        }
    }
    // Four attempts at most. A further attempt follows only a permission error that was answered
    // with a new login or with the partial script; success and the other errors leave the loop at
    // once.
    for (int iAttempt = 1; iAttempt <= 4; ++iAttempt) {
        if (!bHaveLogin) {
            // The version variable is shared by both sides, so it is reset here: otherwise the
            // source's version would be recorded for a target that was never reached. Only the
            // first attempt can get here, since a later refusal to log in returns further down.
            p_kVersion = svUnknown;
            VistaMessageDlg(nullptr, u"Unable to login to SQL Server \"" + p_wsServer + u"\"", mtError, {mbOK}, 2001);
            m_bSideErrorShown = true;
            return {};
        }
        // The handlers are tried from top to bottom, so cancelling and missing permissions must
        // stay in front of the general std::exception, which would otherwise take them.
        try {
            // The login object is built anew on each attempt, so a name and password entered after
            // a permission error take effect here, as does bPartial.
            std::vector<WideString> aLeftOut =
                SQLAccess().ScriptSQLDatabase(SQLAccess().ServerLogin(p_wsServer, wsLogin, wsPassword), p_wsDatabase,
                                              p_wsScriptFile, true, p_kKinds, p_kVersion,
                                              ConfirmUnsupportedServerVersion, bPartial, p_oWatch);
            return aLeftOut;
        } catch (const ESQLUtilCancelled&) {
            throw;  // the user ended the run: nothing to ask or show
        } catch (const EQVSQLSMOUserPermissionError& e) {
            // Batch mode stops here: its error file names the missing permission.
            if (p_bBatch) m_oErrorFile.AppendLines({e.Message(), u""});
            // Batch mode is never offered a partial script, because nobody is there to accept that
            // objects will be missing.
            const bool bMayBePartial = !p_bBatch && dynamic_cast<const EQVSQLSMOViewDefinitionMissing*>(&e) != nullptr;
            const int iAnswer = AskForAnotherLogin(e.Message(), bMayBePartial);
            if (bMayBePartial && iAnswer == c_iScriptPartially) {
                bPartial = true;  // the same login again, scripting what it can see
                continue;
            }
            // m_bSideErrorShown stays false on this way out, so CompareAndTransform still says
            // that the side could not be scripted.
            if (iAnswer != mrOk) return {};
            // The new login is tried at once; the login dialog keeps it in the cache.
            bHaveLogin = SQLAccess().GetServerLogin(p_wsServer, true, wsLogin, wsPassword, p_oWatch);
            if (!bHaveLogin) return {};
        } catch (const std::exception& e) {
            // One box says what went wrong, in the words of the person running the server.
            const WideString wsText = DatabaseScriptingErrorText(e, p_wsServer, p_wsDatabase);
            if (p_bBatch) m_oErrorFile.AppendLines({wsText, u""});
            VistaMessageDlg(nullptr, wsText, mtError, {mbOK}, 2057);
            // Keeps CompareAndTransform from adding its general box on top of this one.
            m_bSideErrorShown = true;
            return {};
        }
    }
    return {};
}

// Runs one comparison from start to end and returns it with its tree, messages and result. A
// cancelled run does not return a result: the cancel exception passes through to the caller.
TQVComparison TQVCompareDriver::RunComparison(const TQVComparisonRequest& p_oRequest) {
    const bool bBatch = p_oRequest.m_bBatch;
    // Each run starts with a new error file object. With a window it gets an empty name and Create
    // is not called, yet later steps append to it in both modes, so appending has to work on an
    // error file that was not created.
    m_oErrorFile = TQVErrorFile(bBatch ? p_oRequest.m_wsErrorsFile : WideString());
    // Whatever an output's name comes to lead to, it never replaces a compared script.
    TQVHeldInputs oInputs;
    // Only script files exist at this point; a database's script is made later. oInputs lives to
    // the end of this method, so the hold covers the report and the transform as well, and it is
    // taken before any output is created.
    for (const TQVScriptRef* pRef : {&p_oRequest.m_oSource, &p_oRequest.m_oTarget})
        if (!pRef->IsDatabase()) oInputs.Hold(pRef->ScriptFile());
    if (bBatch) {
        // Nothing is opened yet under an output's name: the error file is a temporary file
        // until it is closed, and the report's name is only tried.
        m_oErrorFile.Create(Now());
        // The report is written after the whole comparison, so a name that cannot be created is
        // found here, before the long work starts.
        if (!p_oRequest.m_wsOutputFile.empty()) TQVNewFile::CheckCanCreate(p_oRequest.m_wsOutputFile);
    }
    TQVComparison oComparison(p_oRequest);
    oComparison.Outcome().m_kResult = CompareAndTransform(oComparison);
    // Must follow the last message, since until it is closed the error file exists just as a
    // temporary file.
    m_oErrorFile.Close();
    return oComparison;
}

// Obtains both scripts, compares them, runs the transform if one was requested and sums the run up
// in one result. A side that gives no script, or an error while reading and comparing, ends it
// with crSideNotRead; a cancel is passed on as an exception without any message.
TQVComparisonResult TQVCompareDriver::CompareAndTransform(TQVComparison& p_oComparison) {
    const TQVComparisonRequest& p_oRequest = p_oComparison.Request();
    TQVComparisonOutcome& p_oOutcome = p_oComparison.Outcome();
    TDBStructure& oSourceDB = p_oComparison.SourceDB();
    TDBStructure& oTargetDB = p_oComparison.TargetDB();
    TSourceTargetName& oNames = p_oComparison.Names();
    const TQVScriptRef& oSourceRef = p_oRequest.m_oSource;
    const TQVScriptRef& oTargetRef = p_oRequest.m_oTarget;
    const bool bBatch = p_oRequest.m_bBatch;
    LogDebug(u"Comparison started: " + oSourceRef.DisplayText() + u" <--> " + oTargetRef.DisplayText());

    // A starting choice for both sides, made before any server has been asked.
    // GenerateScriptForRef and the version check before the comparison may replace it.
    TSQLScripter* pScripter = p_oRequest.m_bForceSQL65 ? &Scripter65() : &Scripter70();
    oSourceDB.SetSQLScripter(pScripter);
    oTargetDB.SetSQLScripter(pScripter);
    // One copy of the settings for the whole comparison, shared by both sides and the names.
    const TQVCompareSettings oSettings = std::make_shared<const TQVCompareOptions>(p_oRequest.m_oOptions);
    oSourceDB.SetCompareSettings(oSettings);
    oTargetDB.SetCompareSettings(oSettings);
    oNames.SetCompareSettings(oSettings);
    oNames.m_bAutoDefaults = p_oRequest.m_bAutoDefaults;
    // May be null. The grid is then fetched further down, and only if a transform runs.
    oNames.m_pWorkingDefaults = m_pWorkingDefaults;

    // Both sides share the version: it holds the one of the last database scripted.
    TMSSQLVersion kVersion = svUnknown;
    WideString wsSourceFile;
    std::vector<WideString> aSourceLeftOut, aTargetLeftOut;
    m_bSideErrorShown = false;
    try {
        wsSourceFile = GenerateScriptForRef(p_oRequest, oSourceRef, oSourceDB, kVersion, aSourceLeftOut);
    } catch (const ESQLUtilCancelled&) {
        throw;  // the user ended the run: no message
    } catch (const std::exception& e) {
        // ScriptDatabaseWithLogin handles most errors itself; what arrives here was thrown outside
        // its handlers, so the box has not been shown yet.
        ShowError(MessageOf(e));
        if (bBatch) m_oErrorFile.AppendLines({MessageOf(e), u""});
        m_bSideErrorShown = true;
    }
    // Recorded before the check below, so the outcome has the version even when the script turns
    // out to be missing. A script file has no server version to record.
    if (oSourceRef.IsDatabase()) p_oOutcome.m_kSourceVersion = kVersion;
    // An empty path means that nothing was scripted. A path named in a database reference comes
    // back even if scripting gave up, so for a database the file itself is looked for too.
    if (wsSourceFile.empty() || (oSourceRef.IsDatabase() && !PathExists(wsSourceFile))) {
        // A box that said why is enough: a second one would only repeat that it failed.
        if (!m_bSideErrorShown) ShowError(u"Unable to script source item ref");
        m_oErrorFile.AppendLines({u"Unable to script source item ref", u""});
        return crSideNotRead;
    }
    p_oOutcome.m_wsSourceScriptFile = wsSourceFile;
    // Called before parsing, so in the outcome these messages stand ahead of the parse messages.
    KeepLeftOut(msdSource, wsSourceFile, aSourceLeftOut, p_oOutcome);
    WideString wsTargetFile;
    // Cleared again, so that the flag speaks of the target alone and a box shown for the source
    // cannot silence the target's.
    m_bSideErrorShown = false;
    try {
        wsTargetFile = GenerateScriptForRef(p_oRequest, oTargetRef, oTargetDB, kVersion, aTargetLeftOut);
    } catch (const ESQLUtilCancelled&) {
        throw;  // the user ended the run: no message
    } catch (const std::exception& e) {
        ShowError(MessageOf(e));
        if (bBatch) m_oErrorFile.AppendLines({MessageOf(e), u""});
        m_bSideErrorShown = true;
    }
    if (oTargetRef.IsDatabase()) p_oOutcome.m_kTargetVersion = kVersion;
    if (wsTargetFile.empty() || (oTargetRef.IsDatabase() && !PathExists(wsTargetFile))) {
        if (!m_bSideErrorShown) ShowError(u"Unable to script target item ref");
        m_oErrorFile.AppendLines({u"Unable to script target item ref", u""});
        return crSideNotRead;
    }
    p_oOutcome.m_wsTargetScriptFile = wsTargetFile;
    KeepLeftOut(msdTarget, wsTargetFile, aTargetLeftOut, p_oOutcome);
    // The transform writes with the target's scripter. If the target is a script file, kVersion
    // still holds the version of a source database, which then decides; with two script files it
    // is still svUnknown and the scripter chosen above stays.
    if (kVersion == TMSSQLVersion(sv2005OrNewer)) oTargetDB.SetSQLScripter(&Scripter2005());

    // Errors found while loading a side are stored and thrown again inside this call, so a script
    // that cannot be parsed ends here, just like a failure while building the tree.
    try {
        ParseAndCompareScripts(p_oComparison);
    } catch (const ECompareCancelled&) {
        throw;  // the user ended the run: no message
    } catch (const std::exception& e) {
        const WideString wsMessage = Utf8ToWide(e.what());
        ShowError(wsMessage);
        m_oErrorFile.WriteComparisonErrorsToFile({wsMessage}, c_iComparisonErrorMessageId);
        return crSideNotRead;
    }

    // Both are needed: the request to transform and the path of the node to start from. Otherwise
    // the run ends with the comparison.
    if (p_oRequest.m_bRunTransform && !p_oRequest.m_wsTransformPath.empty()) {
        // Transform hook (change scripts of tree nodes): errors go to the error file.
        TQVTransformRequest oRequest;
        oRequest.m_wsPath = p_oRequest.m_wsTransformPath;
        oRequest.m_wsGenerateFile = p_oRequest.m_wsGenerateFile;
        oRequest.m_bDisableWarnings = p_oRequest.m_bDisableWarnings;
        // Inside this block the name hides the shared compare settings declared above; from here
        // on oSettings means the settings of the change script.
        const TQVChangeScriptSettings& oSettings = p_oRequest.m_oChangeSettings;
        oRequest.m_bDoNotPreserveData = oSettings.m_bDoNotPreserveData;
        oRequest.m_oApply.m_bUpdateDatabase = oSettings.m_bUpdateDatabase;
        oRequest.m_oApply.m_bBatchMode = bBatch;
        // A database target runs the change over ODBC.
        std::unique_ptr<TQVScriptExecutor> pExecutor;
        // pExecutor owns the executor and the request just borrows the pointer, so it has to live
        // until TransformNodeByPath returns. For a script file it stays null and there is no
        // database to run the change on.
        if (oTargetRef.IsDatabase()) {
            pExecutor = SQLAccess().NewScriptExecutor(TargetDatabaseFromRef(oTargetRef), oSettings.m_iCommandTimeout);
            oRequest.m_oApply.m_pExecutor = pExecutor.get();
        }
        TQVChangeScriptFiles oFiles;
        oFiles.m_bBatchMode = bBatch;
        oFiles.m_wsAlterSQLFile = p_oRequest.m_wsAlterSQLFile;
        oFiles.TakeSettings(oSettings);
        // Taken from the outcome and not from the request, because for a database target this is
        // the script generated during this run.
        oFiles.m_wsTargetScriptFile = p_oOutcome.m_wsTargetScriptFile;
        oFiles.StartComparison(ComparisonHeadingLine(oSourceRef, oTargetRef, std::time(nullptr)));
        std::vector<WideString> aErrors;
        // New NOT NULL columns of rebuilt tables: the run's grid gives their values; with
        // -autodefaults it fills them itself, without it a run with no window cannot ask and
        // the transform is abandoned.
        if (!oNames.m_pWorkingDefaults) {
            TQVWorkingDefaults& oDefaults = WorkingDefaultsDialog();
            oDefaults.m_pShowMessage = [](const WideString& p_wsText) {
                VistaMessageDlg(nullptr, p_wsText, mtWarning, {mbOK}, 0);
            };
            oNames.m_pWorkingDefaults = &oDefaults;
        }
        // A run without a window that is interrupted while it applies ends through the
        // error file, which says what ran.
        std::optional<TQVCancelOnEndingSignals> oSignals;
        // Needs an executor to cancel, so a batch run against a script file leaves the signals
        // alone. Declared after pExecutor, it is also destroyed first if the transform throws.
        if (bBatch && pExecutor) oSignals.emplace(pExecutor.get());
        const bool bTransformed = TransformNodeByPath(p_oComparison.Tree(), p_oComparison.ScriptContext(oNames), oRequest,
                                                      oTargetDB.SQLScripter(), oFiles, aErrors);
        // The transform is over, so a signal should no longer reach the executor while the errors
        // are being reported.
        oSignals.reset();
        // A failed transform shows each error in a box and logs it. After a successful one the
        // errors go to the error file alone and do not change the result.
        if (!bTransformed) {
            for (const WideString& wsText : aErrors) {
                ShowError(wsText);
                m_oErrorFile.AppendLines({u"Error During Transform: " + wsText, u""});
            }
            return crTransformFailed;
        }
        for (const WideString& wsText : aErrors) m_oErrorFile.AppendLines({u"Error During Transform: " + wsText, u""});
    }
    // A database side that left objects out was compared without them: the run is not whole.
    bool bIncomplete = false;
    // Runs after the transform, so an incomplete side does not prevent a change script; it just
    // changes the result from crSuccess to crSideIncomplete. One affected side is enough, and a
    // failed transform has already returned its own result.
    for (const auto& [oRef, kSide, wsSide] :
         {std::tuple{&oSourceRef, msdSource, u"source"}, std::tuple{&oTargetRef, msdTarget, u"target"}}) {
        const auto IsLeftOutOfSide = [kSide](const TQVComparisonMessage& p_oMessage) {
            return p_oMessage.m_kKind == cmkLeftOut && p_oMessage.m_kSide == kSide;
        };
        // Relies on the messages that KeepLeftOut stored, which carry both the kind and the side.
        // A side read from a script file is skipped.
        if (!oRef->IsDatabase() ||
            std::none_of(p_oOutcome.m_aMessages.begin(), p_oOutcome.m_aMessages.end(), IsLeftOutOfSide))
            continue;
        bIncomplete = true;
        m_oErrorFile.AppendLines({u"The " + WideString(wsSide) + u" database's script left out the objects named "
                                                                 u"above: the comparison and any change script do not cover them.",
                                  u""});
    }
    return bIncomplete ? crSideIncomplete : crSuccess;
}

// The caption from the request is preferred, which spares the user the name of a generated
// temporary file; without one the path is shown, shortened to 55.
void TQVCompareDriver::ShowParsingStatus(const WideString& p_wsFile, const WideString& p_wsCaption) {
    Status(u"Parsing SQL for \"" + (p_wsCaption.empty() ? ShortenPath(p_wsFile, 55) : p_wsCaption) + u"\"");
}

// Turns what the loader reported into messages of the outcome, adding the side and the script,
// which the loader's own messages do not carry here.
void TQVCompareDriver::KeepParseMessages(const TDBLoadOutcome& p_oLoad, TQVMessageSide p_kSide,
                                         const WideString& p_wsFile, TQVComparisonOutcome& p_oOutcome) {
    for (const TQVParseMessage& oParsed : p_oLoad.m_aMessages) {
        TQVComparisonMessage oMessage;
        oMessage.m_kSide = p_kSide;
        oMessage.m_wsScriptFile = p_wsFile;
        oMessage.m_iLine = oParsed.m_iLine;
        oMessage.m_iColumn = oParsed.m_iColumn;
        // Whatever is not a warning is kept as an error, so a further severity would count as an
        // error too.
        oMessage.m_kKind = oParsed.m_kSeverity == msWarning ? cmkParseWarning : cmkParseError;
        oMessage.m_wsText = oParsed.m_wsText;
        p_oOutcome.m_aMessages.push_back(std::move(oMessage));
    }
}

// These messages get no line or column, because an object that was left out has no place in the
// script.
void TQVCompareDriver::KeepLeftOut(TQVMessageSide p_kSide, const WideString& p_wsFile,
                                   const std::vector<WideString>& p_aLeftOut, TQVComparisonOutcome& p_oOutcome) {
    for (const WideString& wsLine : p_aLeftOut) {
        TQVComparisonMessage oMessage;
        oMessage.m_kSide = p_kSide;
        oMessage.m_wsScriptFile = p_wsFile;
        oMessage.m_kKind = cmkLeftOut;
        oMessage.m_wsText = wsLine;
        p_oOutcome.m_aMessages.push_back(std::move(oMessage));
    }
}

// Writes one side's section of the error file: heading, objects left out, parse messages, then
// warnings. The messages are read from the outcome, so KeepParseMessages must have run before.
void TQVCompareDriver::ReportBatchSide(const TDBStructure& p_oDB, TQVMessageSide p_kSide,
                                       const TDBLoadOutcome& p_oLoad, const TQVComparisonOutcome& p_oOutcome) {
    const WideString wsSide = p_kSide == msdTarget ? u"Target" : u"Source";
    m_oErrorFile.AppendLines({wsSide + u" Script", u""});
    m_oErrorFile.WriteLeftOutToErrorFile(p_oOutcome.m_aMessages, p_kSide);
    if (p_oLoad.m_bMessages) m_oErrorFile.WriteParseMessagesToErrorFile(p_oOutcome.m_aMessages, p_kSide);
    // Thrown after the messages are written, so the error file shows what led up to the failure.
    // If the source fails, the target's section is not written at all, and the warnings of a
    // failed side are left out.
    if (p_oLoad.m_pError) std::rethrow_exception(p_oLoad.m_pError);
    WriteSideWarnings(p_oDB, wsSide);
}

// Both conditions can hold at once, giving two lines; if neither does, an empty list is appended.
void TQVCompareDriver::WriteSideWarnings(const TDBStructure& p_oDB, const WideString& p_wsSide) {
    std::vector<WideString> aWarnings;
    if (p_oDB.ContainsUnicodeChars())
        aWarnings.push_back(u"WARNING: " + p_wsSide +
                            u" database/script contains Unicode characters (the database's code page may not hold "
                            u"them in char, varchar and text columns)");
    if (p_oDB.DisabledConstraintsFound())
        aWarnings.push_back(u"WARNING: " + p_wsSide + u" database/script contains disabled constraints");
    m_oErrorFile.AppendLines(aWarnings);
}

// Loads both scripts and fills the tree of the comparison. The script paths come from the outcome,
// so CompareAndTransform must have stored both before calling. Failures leave as exceptions.
void TQVCompareDriver::ParseAndCompareScripts(TQVComparison& p_oComparison) {
    const TQVComparisonRequest& p_oRequest = p_oComparison.Request();
    TQVComparisonOutcome& p_oOutcome = p_oComparison.Outcome();
    TDBStructure& oSourceDB = p_oComparison.SourceDB();
    TDBStructure& oTargetDB = p_oComparison.TargetDB();
    const bool p_bBatch = p_oRequest.m_bBatch;
    const WideString& p_wsSourceFile = p_oOutcome.m_wsSourceScriptFile;
    const WideString& p_wsTargetFile = p_oOutcome.m_wsTargetScriptFile;
    // Both sides are checked before either is read, so a pipe given as the target is refused
    // before the source has been parsed.
    CheckScriptIsRegularFile(p_wsSourceFile);
    CheckScriptIsRegularFile(p_wsTargetFile);
    // The two sides are read at once. Headless, the error file still tells of the source
    // first and then of the target, exactly as when one was read after the other; a window
    // hears of one side after the other.
    TDBSideBySideWatch oWatch;
    // In batch mode the watch stays empty: there is no progress to show, and the request's cancel
    // check is not passed on.
    if (!p_bBatch) {
        oWatch.m_pOnSideShown = [&](int p_iSide) {
            // Side 0 is the source; any other number is taken as the target.
            if (p_iSide == 0)
                ShowParsingStatus(p_wsSourceFile, p_oRequest.m_wsSourceCaption);
            else
                ShowParsingStatus(p_wsTargetFile, p_oRequest.m_wsTargetCaption);
        };
        oWatch.m_pSetPos = m_pSetProgressPos;
        oWatch.m_pSetMax = m_pSetProgressMax;
        oWatch.m_pCancelled = p_oRequest.m_pCancelled;
    }
    TDBLoadOutcome oSource, oTarget;
    // A side that fails keeps its exception in m_pError, so the other side's outcome can still be
    // looked at. The errors are thrown again below, in the order source, then target.
    LoadSQLSideBySide(oSourceDB, p_wsSourceFile, oSource, oTargetDB, p_wsTargetFile, oTarget,
                      p_oRequest.m_oOptions.m_bExcludeSystemTables, oWatch);
    // Keeps one list, not both joined: the target's if the source was read and the target got as
    // far as excluding objects, otherwise the source's. That is what reading one after the other
    // would leave, with the second list replacing the first.
    if (!oSource.m_pError && oTarget.m_oExcluded.m_bStarted)
        p_oOutcome.m_oExcludedObjects = oTarget.m_oExcluded.m_aNames;
    else if (oSource.m_oExcluded.m_bStarted)
        p_oOutcome.m_oExcludedObjects = oSource.m_oExcluded.m_aNames;
    // Has to come before the batch reports and before any stored error is thrown, so that the
    // outcome has the messages even when the run fails here.
    KeepParseMessages(oSource, msdSource, p_wsSourceFile, p_oOutcome);
    // The target's messages count only when the source was read.
    if (!oSource.m_pError) KeepParseMessages(oTarget, msdTarget, p_wsTargetFile, p_oOutcome);
    if (p_bBatch) {
        ReportBatchSide(oSourceDB, msdSource, oSource, p_oOutcome);
        ReportBatchSide(oTargetDB, msdTarget, oTarget, p_oOutcome);
    } else {
        // The source's error goes first, so if both sides failed the user hears about the source.
        if (oSource.m_pError) std::rethrow_exception(oSource.m_pError);
        if (oTarget.m_pError) std::rethrow_exception(oTarget.m_pError);
    }

    // Kept in the outcome; headless, each also goes to the error file as it comes.
    const TQVComparisonErrorHandler pErrors = [&](const TQVComparisonMessage& p_oMessage) {
        // The message arrives as const, so a copy is made to add the path of the script it belongs
        // to.
        TQVComparisonMessage oMessage = p_oMessage;
        oMessage.m_wsScriptFile = oMessage.m_kSide == msdTarget ? p_wsTargetFile : p_wsSourceFile;
        p_oOutcome.m_aMessages.push_back(oMessage);
        if (p_bBatch) m_oErrorFile.WriteComparisonErrorsToFile({oMessage.m_wsText}, c_iComparisonErrorMessageId);
    };
    // A window shows the building's steps and may stop it.
    TQVTreeBuildWatch oBuildWatch;
    // As with loading, batch mode leaves the watch empty and the building runs through without
    // status or cancel check.
    if (!p_bBatch) {
        oBuildWatch.m_pStatus = m_pOnStatusText;
        oBuildWatch.m_pSetMax = m_pSetProgressMax;
        oBuildWatch.m_pSetPos = m_pSetProgressPos;
        oBuildWatch.m_pCancelled = p_oRequest.m_pCancelled;
    }
    TQVResultTreeBuilder oBuilder(p_oComparison.Tree(), oSourceDB, oTargetDB);
    // Fills the tree inside p_oComparison, which the report below and the transform in
    // CompareAndTransform then use. Differences that cannot be handled arrive through pErrors
    // while it runs.
    oBuilder.BuildComparisonTree(p_oRequest.m_kObjectKinds, pErrors, p_oComparison.Names(), oBuildWatch);
    // Written before CompareAndTransform starts any transform, so the report shows the differences
    // as they were compared.
    if (p_bBatch && !p_oRequest.m_wsOutputFile.empty()) {
        PauseForTest("BEFORE_REPORT");
        WriteBatchReport(p_oComparison.Tree(), p_oRequest.m_wsOutputFile, p_oRequest.m_wsOutputFormat, Now());
    }
}

// Fills in the object kinds, the compare options and the change script settings, each worked out
// from the application's options, the project's or both. The rest of the request, such as the two
// sides and the output names, is left as it was.
void TQVComparisonRequest::TakeSettings(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject) {
    m_kObjectKinds = p_oProject.EffectiveScriptGenObjects();
    m_oOptions = CompareOptionsOf(p_oOptions, p_oProject);
    m_oChangeSettings = ChangeScriptSettingsOf(p_oOptions, p_oProject);
}

}  // namespace qv
