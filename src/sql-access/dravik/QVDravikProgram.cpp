#include "QVDravikProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <iterator>
#include <fstream>
#include <sstream>

#include "QVDravikWire.h"
#include "QVDravikScripter.h"
#include "QVODBC.h"
#include "QVTempFolder.h"
#include "QVVersion.h"

namespace qv {

namespace {

struct TReleaseName {
    int m_iMajor;
    int m_iMinor;  // -1: any
    const char16_t* m_wsName;
};
const TReleaseName c_aReleases[] = {
    {10, 50, u"SQL Server 2008 R2"},
    {10, -1, u"SQL Server 2008"},
    {11, -1, u"SQL Server 2012"},
    {12, -1, u"SQL Server 2014"},
    {13, -1, u"SQL Server 2016"},
    {14, -1, u"SQL Server 2017"},
    {15, -1, u"SQL Server 2019"},
    {16, -1, u"SQL Server 2022"},
    {17, -1, u"SQL Server 2025"},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Every step of a run ends within its time-out and a few seconds: the driver waits a second
// time for the acknowledgement of the cancel it sends at a query's time-out, and a server
// that trickles its answer a byte at a time is never timed out by it at all. The watch ends
// the run itself: each step (a status line) gets until the connection's login or query
// time-out plus this grace, the whole run until the sum for all its queries; a step that
// runs out writes the time-out answer naming the step and ends the program.
constexpr int c_iStepGraceSeconds = 3;

struct TRunWatch {
    using Clock = std::chrono::steady_clock;
    std::mutex m_oMutex;
    std::condition_variable m_oWake;
    WideString m_wsStep;
    int m_iStepSeconds = 0;  // 0: steps are not timed
    std::optional<Clock::time_point> m_tStepEnd;
    std::optional<Clock::time_point> m_tRunEnd;
    bool m_bAnswered = false;                             // the answer is written (or being written)
    std::function<void(const WideString&)> m_pOnTimeout;  // writes the time-out answer
    std::thread m_oThread;
    bool m_bStop = false;
};

TRunWatch& RunWatch() {
    static TRunWatch s_oWatch;
    return s_oWatch;
}

// The step named in a message when the server stops answering or the connection drops.
WideString CurrentStepText() {
    std::lock_guard<std::mutex> oLock(RunWatch().m_oMutex);
    return RunWatch().m_wsStep;
}

// Status lines of long work: to standard output, one line each, flushed at once, for the
// program that waits (its window's status line, batch mode's standard error).
void ReportTimedStatus(const WideString& p_wsText, int p_iSeconds) {
    TRunWatch& o = RunWatch();
    {
        std::lock_guard<std::mutex> oLock(o.m_oMutex);
        o.m_wsStep = p_wsText;
        if (p_iSeconds > 0)
            o.m_tStepEnd = TRunWatch::Clock::now() + std::chrono::seconds(p_iSeconds + c_iStepGraceSeconds);
        else
            o.m_tStepEnd.reset();
    }
    o.m_oWake.notify_all();
    std::fprintf(stdout, "dravik: %s\n", WideToUtf8(p_wsText).c_str());
    std::fflush(stdout);
}

void ReportStatus(const WideString& p_wsText) {
    int iSeconds = 0;
    {
        std::lock_guard<std::mutex> oLock(RunWatch().m_oMutex);
        iSeconds = RunWatch().m_iStepSeconds;
    }
    ReportTimedStatus(p_wsText, iSeconds);
}

// Steps from now on are timed with the query time-out (0: not timed), and the whole run with
// p_iRunSeconds (0: not bounded).
void TimeSteps(int p_iQuerySeconds, int p_iRunSeconds) {
    TRunWatch& o = RunWatch();
    std::lock_guard<std::mutex> oLock(o.m_oMutex);
    o.m_iStepSeconds = p_iQuerySeconds;
    if (p_iRunSeconds > 0) o.m_tRunEnd = TRunWatch::Clock::now() + std::chrono::seconds(p_iRunSeconds);
}

void StartRunWatch(std::function<void(const WideString&)> p_pOnTimeout) {
    TRunWatch& o = RunWatch();
    o.m_pOnTimeout = std::move(p_pOnTimeout);
    o.m_oThread = std::thread([&o] {
        std::unique_lock<std::mutex> oLock(o.m_oMutex);
        while (!o.m_bStop && !o.m_bAnswered) {
            std::optional<TRunWatch::Clock::time_point> tEnd = o.m_tStepEnd;
            if (o.m_tRunEnd && (!tEnd || *o.m_tRunEnd < *tEnd)) tEnd = o.m_tRunEnd;
            if (!tEnd) {
                o.m_oWake.wait(oLock);
                continue;
            }
            if (TRunWatch::Clock::now() < *tEnd) {
                o.m_oWake.wait_until(oLock, *tEnd);
                continue;
            }
            o.m_bAnswered = true;
            const WideString wsStep = o.m_wsStep;
            oLock.unlock();
            o.m_pOnTimeout(wsStep);
            std::fflush(stdout);
            ::_exit(0);
        }
    });
}

// Stops the watch; false when it has already answered (the program is ending).
bool StopRunWatch() {
    TRunWatch& o = RunWatch();
    {
        std::lock_guard<std::mutex> oLock(o.m_oMutex);
        if (o.m_bAnswered) return false;
        o.m_bAnswered = true;
        o.m_bStop = true;
    }
    o.m_oWake.notify_all();
    if (o.m_oThread.joinable()) o.m_oThread.join();
    return true;
}

// "Reading the catalog: columns" as a message's step: "reading the catalog: columns".
WideString StepText(WideString ws = CurrentStepText()) {
    if (!ws.empty() && ws[0] >= u'A' && ws[0] <= u'Z' && (ws.size() < 2 || !(ws[1] >= u'A' && ws[1] <= u'Z')))
        ws[0] = static_cast<char16_t>(ws[0] + 32);
    return ws;
}

// Thrown by an operation whose connection failed: the two connection lines of the answer.
struct TConnectionFailure {
    WideString m_wsText;
    WideString m_wsInner;
    TQVDravikError m_kKind = deOther;
};

// Thrown when the login may not read the database or its definitions.
class EPermissionMissing : public Exception {
public:
    using Exception::Exception;
};

// Connects as the operations do: the server's default database unless one is named.
void Connect(TQVODBCConnection& p_oConnection, const TQVServerLogin& p_oLogin,
             const WideString& p_wsDatabase = WideString()) {
    const WideString& wsServer = p_oLogin.m_wsServer;
    const TQVODBCSettings oSettings = LoadODBCSettings(p_oLogin.m_oSecurity);
    ReportTimedStatus(u"Connecting to " + wsServer, oSettings.m_iLoginTimeoutSeconds);
    try {
        p_oConnection.Open(BuildConnectionRequest(wsServer, p_wsDatabase, p_oLogin.m_wsLogin, p_oLogin.m_wsPassword,
                                                  oSettings),
                           oSettings.m_iLoginTimeoutSeconds);
    } catch (const EQVODBCError& e) {
        TConnectionFailure oFailure;
        oFailure.m_wsText = u"Failed to connect to server " + wsServer + u".";
        if (e.IsLoginFailure()) {
            oFailure.m_wsInner = e.Message();
            oFailure.m_kKind = deLoginFailed;
        } else {
            oFailure.m_wsInner = u"An error has occurred while establishing a connection to the server: " +
                                 ExplainODBCError(e, wsServer, u"connecting", oSettings, &oFailure.m_kKind);
            // A connection that could not be made for any other reason: the server is not
            // there to be used.
            if (oFailure.m_kKind == deOther) oFailure.m_kKind = deServerNotFound;
        }
        throw oFailure;
    }
    p_oConnection.SetQueryTimeout(oSettings.m_iQueryTimeoutSeconds);
    // Every query from here on ends within its time-out and the grace, and the whole run
    // within that for each catalog query and the few around them.
    const int iQuery = oSettings.m_iQueryTimeoutSeconds;
    const int iQueries = static_cast<int>(DravikCatalogQueries().size()) + 4;
    TimeSteps(iQuery, iQuery > 0 ? iQueries * (iQuery + c_iStepGraceSeconds) : 0);
}

WideString ClientLibraryVersion() { return LoadODBCSettings().m_wsDriver + u" through " + ODBCDriverManagerVersion(); }

// Writes the answer: created exclusively, never through an existing file or link.
bool WriteAnswer(const std::string& p_sPath, const TDravikAnswer& p_oAnswer) {
    const std::string sBytes = EncodeAnswer(p_oAnswer);
    const int iFd = ::open(p_sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (iFd < 0) return false;
    const bool bOk = ::write(iFd, sBytes.data(), sBytes.size()) == static_cast<ssize_t>(sBytes.size());
    ::close(iFd);
    return bOk;
}

bool IsGuidText(const std::string& p_s) {
    if (p_s.size() != 36) return false;
    for (std::size_t i = 0; i < p_s.size(); ++i) {
        const char c = p_s[i];
        const bool bHyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (bHyphen ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Reads and deletes the hand-over file of a secret; it must be ours, a plain file, and
// readable by nobody else.
bool ReadSecret(const std::string& p_sPath, WideString& p_wsSecret) {
    const int iFd = ::open(p_sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (iFd < 0) return false;
    struct stat oStat {};
    const bool bPrivate = ::fstat(iFd, &oStat) == 0 && S_ISREG(oStat.st_mode) && oStat.st_uid == ::getuid() &&
                          (oStat.st_mode & 077) == 0;
    std::string sBytes;
    char aBuffer[4096];
    for (ssize_t n; bPrivate && (n = ::read(iFd, aBuffer, sizeof aBuffer)) > 0;) sBytes.append(aBuffer, static_cast<std::size_t>(n));
    ::close(iFd);
    ::unlink(p_sPath.c_str());
    if (!bPrivate) return false;
    if (!sBytes.empty() && sBytes.back() == '\n') sBytes.pop_back();
    p_wsSecret = DecodeResultLine(Utf8ToWide(sBytes));
    return true;
}

// A login that may not use the database: the text SQL Server gives for it.
WideString NoAccessText(const WideString& p_wsLogin, const WideString& p_wsDatabase) {
    return u"The server principal \"" + p_wsLogin + u"\" is not able to access the database \"" + p_wsDatabase +
           u"\" under the current security context.";
}

// Thrown when the login may read the database but lacks VIEW DEFINITION on it: a partial
// script could be made.
class EViewDefinitionMissing : public EPermissionMissing {
public:
    using EPermissionMissing::EPermissionMissing;
};

// Without VIEW DEFINITION on the database a login sees only part of the catalog and no module
// texts: its script would come out partial without a word, and the objects it cannot see
// would look like extras of the other side. Refused unless the user accepted a partial
// script (p_bPartial); returns whether the login lacks the permission. The catalog queries
// name views and columns that SQL Server 2014 brought (memory-optimized tables, hash indexes;
// sequences came with 2012): an older server is refused before the first of them would fail
// half-way, partial script or not.
bool CheckScriptingRights(TQVODBCConnection& p_oConnection, const WideString& p_wsLogin, const WideString& p_wsDatabase,
                          const WideString& p_wsServer, bool p_bPartial, int& p_iMajor) {
    ReportStatus(u"Checking the login's rights");
    const std::vector<TQVResultSet> aSets = p_oConnection.Execute(c_wsScriptingRightsQuery);
    const bool bAnswered = !aSets.empty() && !aSets[0].m_aRows.empty() && aSets[0].m_aRows[0].size() >= 2 &&
                           aSets[0].m_aRows[0][1].has_value();
    long long iMajor = 0;
    if (!bAnswered || !TryWideToInt(*aSets[0].m_aRows[0][1], iMajor))
        throw Exception(u"The rights of login \"" + p_wsLogin + u"\" on database \"" + p_wsDatabase + u"\" of server \"" +
                        p_wsServer + u"\" could not be checked: the server gave no answer to the check");
    if (iMajor < 12)
        throw Exception(u"Server \"" + p_wsServer + u"\" runs SQL Server version " + IntToWide(iMajor) +
                        u"; reading a database's catalog needs SQL Server 2014 or later");
    p_iMajor = static_cast<int>(iMajor);
    const std::optional<WideString>& oCanView = aSets[0].m_aRows[0][0];
    const bool bCanView = oCanView && TrimWide(*oCanView) == u"1";
    if (!bCanView && !p_bPartial)
        throw EViewDefinitionMissing(u"The login \"" + p_wsLogin + u"\" may open database \"" + p_wsDatabase +
                                     u"\" but lacks the VIEW DEFINITION permission on it: without it the server shows "
                                     u"only part of the catalog and no module texts. Grant it (GRANT VIEW DEFINITION TO "
                                     u"the login's user in that database) or use another login.");
    return !bCanView;
}

// The first message of a partial script: what it cannot name.
WideString PartialScriptText(const WideString& p_wsLogin, const WideString& p_wsDatabase) {
    return u"Partial script: login \"" + p_wsLogin + u"\" lacks the VIEW DEFINITION permission on database \"" +
           p_wsDatabase +
           u"\". Objects whose definitions it cannot see are named below; objects the catalog does "
           u"not show to it at all are neither scripted nor named here (the server hides them).";
}

// The objects left out go to p_aLeftOut.
WideString ScriptDatabase(const TDravikScriptDatabaseRequest& p_oRequest, std::vector<WideString>& p_aLeftOut) {
    const WideString& wsLogin = p_oRequest.m_oLogin.m_wsLogin;
    const WideString& wsDatabase = p_oRequest.m_wsDatabase;
    const WideString& wsFile = p_oRequest.m_wsScriptFile;
    if (wsDatabase.empty()) throw Exception(u"No database was named");
    if (wsFile.empty()) throw Exception(u"No script file was named");
    const TQVScriptKinds kKinds = ScriptKindsFromLetters(p_oRequest.m_wsOptionLetters);
    TQVODBCConnection oConnection;
    try {
        Connect(oConnection, p_oRequest.m_oLogin, wsDatabase);
    } catch (const TConnectionFailure& e) {
        // 4060: the login is valid but may not open the database it asked for.
        if (e.m_wsInner.find(u"Cannot open database") != WideString::npos)
            throw EPermissionMissing(NoAccessText(wsLogin, wsDatabase));
        throw;
    }
    // The catalog queries follow the server's version: the views and columns of newer
    // releases (temporal, graph and ledger tables, encrypted and masked columns) are read
    // where the server has them.
    int iMajor = 0;
    if (CheckScriptingRights(oConnection, wsLogin, wsDatabase, p_oRequest.m_oLogin.m_wsServer, p_oRequest.m_bPartial, iMajor))
        p_aLeftOut.push_back(PartialScriptText(wsLogin, wsDatabase));
    TQVCatalog oCatalog;
    try {
        oCatalog = ReadCatalog(oConnection, iMajor, ReportStatus);
    } catch (const EQVODBCError& e) {
        // 229, 230: a permission on a catalog view was denied.
        if (e.NativeError() == 229 || e.NativeError() == 230 || e.NativeError() == 916)
            throw EPermissionMissing(NoAccessText(wsLogin, wsDatabase) + u" " + e.Message());
        throw;
    }
    const WideString wsScript = ScriptCatalog(oCatalog, kKinds, p_oRequest.m_wsSeparator, ReportStatus, &p_aLeftOut);
    ReportStatus(u"Writing the script file");
    WriteScriptFile(WideToUtf8(wsFile), wsScript, kKinds.m_bUnicode);
    return u"true";
}

}  // namespace

WideString DravikCompatVersionsText() {
    WideString ws = u"sv2005";
    const char16_t* aOrder[] = {u"SQL Server 2008", u"SQL Server 2008 R2", u"SQL Server 2012", u"SQL Server 2014",
                                u"SQL Server 2016", u"SQL Server 2017", u"SQL Server 2019", u"SQL Server 2022",
                                u"SQL Server 2025", u"Azure SQL Database"};
    for (const char16_t* p : aOrder) ws += WideString(u";") + p;
    return ws;
}

WideString DravikVersionFromVersionText(const WideString& p_wsVersionText) {
    // Azure SQL Database reports "Microsoft SQL Azure (RTM) - 12.0...": its 12 is no release.
    if (p_wsVersionText.rfind(u"Microsoft SQL Azure", 0) == 0) return u"Azure SQL Database";
    const WideString wsSignature = u"Microsoft SQL Server ";
    if (p_wsVersionText.rfind(wsSignature, 0) == 0) {
        const WideString wsRest = TrimLeftWide(p_wsVersionText.substr(wsSignature.size()));
        if (wsRest.size() >= 4 && IsDigit(wsRest[0]) && IsDigit(wsRest[1]) && IsDigit(wsRest[2]) && IsDigit(wsRest[3])) {
            WideString wsName = u"SQL Server " + wsRest.substr(0, 4);
            if (wsRest.substr(4, 3) == u" R2") wsName += u" R2";
            for (const TReleaseName& o : c_aReleases)
                if (wsName == o.m_wsName) return wsName;
        }
    }
    // A product version "major.minor.build" after " - ".
    const std::size_t iDash = p_wsVersionText.find(u" - ");
    if (iDash == WideString::npos) return WideString();
    std::size_t i = iDash + 3;
    int iMajor = 0, iMinor = 0;
    if (i >= p_wsVersionText.size() || !IsDigit(p_wsVersionText[i])) return WideString();
    while (i < p_wsVersionText.size() && IsDigit(p_wsVersionText[i])) iMajor = iMajor * 10 + (p_wsVersionText[i++] - u'0');
    if (i < p_wsVersionText.size() && p_wsVersionText[i] == u'.') {
        ++i;
        while (i < p_wsVersionText.size() && IsDigit(p_wsVersionText[i]) && iMinor < 1000)
            iMinor = iMinor * 10 + (p_wsVersionText[i++] - u'0');
    }
    for (const TReleaseName& o : c_aReleases)
        if (o.m_iMajor == iMajor && (o.m_iMinor < 0 || o.m_iMinor == iMinor)) return o.m_wsName;
    return WideString();
}

namespace {

// Each request's result lines.
struct TOperations {
    TDravikAnswer& m_oAnswer;
    void Result(const WideString& p_ws) const { m_oAnswer.m_aResult.push_back(p_ws); }
    void List(const std::vector<WideString>& p_aItems) const {
        Result(IntToWide(static_cast<long long>(p_aItems.size())));
        m_oAnswer.m_aResult.insert(m_oAnswer.m_aResult.end(), p_aItems.begin(), p_aItems.end());
    }

    void operator()(const TDravikEchoRequest& r) const { Result(r.m_wsText); }
    void operator()(const TDravikClientLibraryVersionRequest&) const { Result(ClientLibraryVersion()); }
    void operator()(const TDravikCompatVersionsRequest&) const { Result(DravikCompatVersionsText()); }
    void operator()(const TDravikVersionInfoRequest&) const {
        Result(u"Kestrova console program " + IntToWide(QV_VERSION_MAJOR) + u"." + IntToWide(QV_VERSION_MINOR) + u"." +
               IntToWide(QV_VERSION_RELEASE) + u"; ODBC driver " + LoadODBCSettings().m_wsDriver + u" through " +
               ODBCDriverManagerVersion());
    }
    void operator()(const TDravikVersionFromTextRequest& r) const { Result(DravikVersionFromVersionText(r.m_wsVersionText)); }
    void operator()(const TDravikServerListRequest&) const {
        std::vector<WideString> aNames;
        for (const TQVConfiguredServer& o : ReadConfiguredServers()) aNames.push_back(o.m_wsName);
        List(aNames);
    }
    void operator()(const TDravikDatabaseListRequest& r) const {
        TQVODBCConnection oConnection;
        Connect(oConnection, r.m_oLogin);
        const std::vector<TQVResultSet> aSets = oConnection.Execute(u"SELECT name FROM sys.databases ORDER BY name");
        std::vector<WideString> aNames;
        if (!aSets.empty())
            for (const auto& aRow : aSets.front().m_aRows)
                if (!aRow.empty() && aRow[0]) aNames.push_back(*aRow[0]);
        List(aNames);
    }
    void operator()(const TDravikVersionStringRequest& r) const {
        TQVODBCConnection oConnection;
        Connect(oConnection, r.m_oLogin);
        Result(oConnection.ExecuteScalar(u"SELECT @@VERSION"));
    }
    void operator()(const TDravikScriptDatabaseRequest& r) const { Result(ScriptDatabase(r, m_oAnswer.m_aMessages)); }
};

const TQVServerLogin* LoginOf(const TDravikRequest& p_oRequest) {
    if (const auto* p = std::get_if<TDravikDatabaseListRequest>(&p_oRequest)) return &p->m_oLogin;
    if (const auto* p = std::get_if<TDravikVersionStringRequest>(&p_oRequest)) return &p->m_oLogin;
    if (const auto* p = std::get_if<TDravikScriptDatabaseRequest>(&p_oRequest)) return &p->m_oLogin;
    return nullptr;
}

// A failed request: no result lines, the error's code and texts.
void Fail(TDravikAnswer& p_oAnswer, TQVDravikError p_kError, const WideString& p_wsText) {
    p_oAnswer.m_aResult.clear();
    p_oAnswer.m_kError = p_kError;
    p_oAnswer.m_wsExceptionText = p_wsText;
}

// The answer of a run whose step ran out of time.
TDravikAnswer TimeoutAnswer(const TDravikRequest& p_oRequest, const WideString& p_wsStep) {
    const TQVServerLogin* pLogin = LoginOf(p_oRequest);
    const WideString wsServer = pLogin ? pLogin->m_wsServer : WideString();
    const TQVODBCSettings oSettings = pLogin ? LoadODBCSettings(pLogin->m_oSecurity) : LoadODBCSettings();
    const bool bConnecting = p_wsStep.rfind(u"Connecting to ", 0) == 0;
    TDravikAnswer oAnswer;
    TQVDravikError kKind = deTimeout;
    const WideString wsText = ExplainODBCError(EQVODBCError(u"The server did not answer in time", u"HYT00", 0), wsServer,
                                               bConnecting ? WideString(u"connecting") : StepText(p_wsStep), oSettings, &kKind);
    if (bConnecting) {
        oAnswer.m_kError = kKind;
        oAnswer.m_wsConnectionExceptionText = u"Failed to connect to server " + wsServer + u".";
        oAnswer.m_wsConnectionInnerExceptionText = wsText;
    } else {
        Fail(oAnswer, kKind, wsText);
    }
    if (!IsListOperation(EncodeRequest(p_oRequest).m_wsOpName)) oAnswer.m_aResult.emplace_back();
    return oAnswer;
}

}  // namespace

TDravikAnswer RunDravikOperation(const TDravikRequest& p_oRequest) {
    TDravikAnswer oAnswer;
    try {
        std::visit(TOperations{oAnswer}, p_oRequest);
    } catch (const TConnectionFailure& e) {
        oAnswer.m_aResult.clear();
        oAnswer.m_kError = e.m_kKind;
        oAnswer.m_wsConnectionExceptionText = e.m_wsText;
        oAnswer.m_wsConnectionInnerExceptionText = e.m_wsInner;
    } catch (const EQVODBCError& e) {
        // A time-out or a dropped connection after the login: said with the step it stopped at.
        const TQVServerLogin* pLogin = LoginOf(p_oRequest);
        const WideString wsServer = pLogin ? pLogin->m_wsServer : WideString();
        const TQVODBCSettings oSettings = pLogin ? LoadODBCSettings(pLogin->m_oSecurity) : LoadODBCSettings();
        TQVDravikError kKind = deOther;
        const WideString wsText = e.IsTimeout() || e.IsConnectionFailure()
                                      ? ExplainODBCError(e, wsServer, StepText(), oSettings, &kKind)
                                      : e.Message();
        Fail(oAnswer, kKind, wsText);
    } catch (const EViewDefinitionMissing& e) {
        Fail(oAnswer, deViewDefinitionMissing, e.Message());
    } catch (const EPermissionMissing& e) {
        Fail(oAnswer, dePermissionMissing, e.Message());
    } catch (const Exception& e) {
        Fail(oAnswer, deOther, e.Message());
    } catch (const std::exception& e) {
        Fail(oAnswer, deOther, Utf8ToWide(e.what()));
    }
    // A single-result operation always answers with its result line, empty on failure.
    if (!IsListOperation(EncodeRequest(p_oRequest).m_wsOpName) && oAnswer.m_aResult.empty())
        oAnswer.m_aResult.emplace_back();
    return oAnswer;
}

namespace {

// This program works for the one that started it and never outlives it: it ends when that
// program ends, however it ends (a SIGKILL or a crash included), so that no login stays
// open and no answer is written for nobody. The kernel sends the signal when the parent
// goes; the parent holds the reading end of this program's standard output, so a reading
// end closed means it went before the signal was asked for, and a watch on it covers the
// parent's thread ending before the parent does. Its memory holds a password: it leaves no
// core dump, and no other program of the user may read it.
void EndWithTheParent() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    struct stat oStat {};
    if (::fstat(STDOUT_FILENO, &oStat) != 0 || !S_ISFIFO(oStat.st_mode)) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    auto ParentGone = [](int p_iTimeoutMs) {
        pollfd oPoll{STDOUT_FILENO, 0, 0};
        return ::poll(&oPoll, 1, p_iTimeoutMs) > 0 && (oPoll.revents & (POLLERR | POLLHUP | POLLNVAL));
    };
    if (ParentGone(0)) ::_exit(1);
    std::thread([ParentGone] {
        for (;;)
            if (ParentGone(-1)) ::_exit(1);
    }).detach();
}

}  // namespace

int DravikMain(const std::vector<std::string>& p_aArgs) {
    EndWithTheParent();
    std::size_t i = 1;
    if (p_aArgs.size() < 3 || p_aArgs[1].rfind("F:", 0) != 0 || !IsGuidText(p_aArgs[1].substr(2))) {
        std::fprintf(stderr, "usage: dravik F:<GUID> [S:<index>] <operation> [parameters...]\n");
        return 2;
    }
    const std::string sGuid = p_aArgs[1].substr(2);
    ++i;
    long long iSecretIndex = -1;
    if (p_aArgs[i].rfind("S:", 0) == 0) {
        if (!TryWideToInt(Utf8ToWide(p_aArgs[i].substr(2)), iSecretIndex) || iSecretIndex < 0) {
            std::fprintf(stderr, "dravik: bad secret index\n");
            return 2;
        }
        ++i;
    }
    if (i >= p_aArgs.size()) {
        std::fprintf(stderr, "dravik: no operation\n");
        return 2;
    }
    const WideString wsOpName = Utf8ToWide(p_aArgs[i++]);
    std::vector<WideString> aParams;
    for (; i < p_aArgs.size(); ++i) aParams.push_back(Utf8ToWide(p_aArgs[i]));

    std::string sFolder;
    try {
        sFolder = PrivateTempFolder();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dravik: %s\n", e.what());
        return 1;
    }
    TDravikAnswer oAnswer;
    bool bSecretOk = true;
    if (iSecretIndex >= 0) {
        WideString wsSecret;
        bSecretOk = ReadSecret(sFolder + sGuid + ".qvdx_in", wsSecret) &&
                    iSecretIndex < static_cast<long long>(aParams.size());
        if (bSecretOk) aParams[static_cast<std::size_t>(iSecretIndex)] = wsSecret;
    }
    if (!bSecretOk) {
        oAnswer.m_kError = deOther;
        oAnswer.m_wsExceptionText = u"The password could not be read from its hand-over file";
    } else {
        try {
            const TDravikRequest oRequest = DecodeRequest(TDravikCommand{wsOpName, aParams});
            const std::string sAnswerFile = sFolder + sGuid + ".qvdx_out";
            StartRunWatch([&oRequest, &sAnswerFile](const WideString& p_wsStep) {
                WriteAnswer(sAnswerFile, TimeoutAnswer(oRequest, p_wsStep));
            });
            oAnswer = RunDravikOperation(oRequest);
            // The watch answered meanwhile: it ends the program.
            if (!StopRunWatch())
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        } catch (const Exception& e) {
            // An operation this program does not know: its text, and an empty result line.
            oAnswer.m_kError = deOther;
            oAnswer.m_wsExceptionText = e.Message();
            oAnswer.m_aResult.emplace_back();
        }
    }
    if (!WriteAnswer(sFolder + sGuid + ".qvdx_out", oAnswer)) {
        std::fprintf(stderr, "dravik: unable to write the result file\n");
        return 1;
    }
    return 0;
}

}  // namespace qv
