#include "QVDravikProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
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
    {10, 50, u"SQL Server 2008 R2"}, {10, -1, u"SQL Server 2008"}, {11, -1, u"SQL Server 2012"},
    {12, -1, u"SQL Server 2014"},    {13, -1, u"SQL Server 2016"}, {14, -1, u"SQL Server 2017"},
    {15, -1, u"SQL Server 2019"},    {16, -1, u"SQL Server 2022"}, {17, -1, u"SQL Server 2025"},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Status lines of long work: to standard output, one line each, flushed at once, for the
// program that waits (its window's status line, batch mode's standard error).
// The step named in a message when the server stops answering or the connection drops.
WideString& CurrentStep() {
    static WideString s_wsStep;
    return s_wsStep;
}

void ReportStatus(const WideString& p_wsText) {
    CurrentStep() = p_wsText;
    std::fprintf(stdout, "dravik: %s\n", WideToUtf8(p_wsText).c_str());
    std::fflush(stdout);
}

// "Reading the catalog" as a message's step: "reading the catalog".
WideString StepText() {
    WideString ws = CurrentStep();
    if (!ws.empty() && ws[0] >= u'A' && ws[0] <= u'Z' && (ws.size() < 2 || !(ws[1] >= u'A' && ws[1] <= u'Z')))
        ws[0] = static_cast<char16_t>(ws[0] + 32);
    return ws;
}

// Thrown by an operation whose connection failed: the two connection lines of the answer.
struct TConnectionFailure {
    WideString m_wsText;
    WideString m_wsInner;
};

// Connects as the operations do: the server's default database unless one is named.
void Connect(TQVODBCConnection& p_oConnection, const WideString& p_wsLogin, const WideString& p_wsPassword,
             const WideString& p_wsServer, const WideString& p_wsDatabase = WideString()) {
    const TQVODBCSettings oSettings = LoadODBCSettings(p_wsServer);
    ReportStatus(u"Connecting to " + p_wsServer);
    try {
        p_oConnection.Open(BuildConnectionRequest(p_wsServer, p_wsDatabase, p_wsLogin, p_wsPassword, oSettings),
                           oSettings.m_iLoginTimeoutSeconds);
    } catch (const EQVODBCError& e) {
        TConnectionFailure oFailure;
        oFailure.m_wsText = u"Failed to connect to server " + p_wsServer + u".";
        oFailure.m_wsInner = e.IsLoginFailure() ? e.Message()
                                                : u"An error has occurred while establishing a connection to the server: " +
                                                      ExplainODBCError(e, p_wsServer, u"connecting", oSettings);
        throw oFailure;
    }
    p_oConnection.SetQueryTimeout(oSettings.m_iQueryTimeoutSeconds);
}

const WideString& Param(const std::vector<WideString>& p_aParams, std::size_t p_i) {
    static const WideString s_wsEmpty;
    return p_i < p_aParams.size() ? p_aParams[p_i] : s_wsEmpty;
}

WideString ClientLibraryVersion() { return LoadODBCSettings().m_wsDriver + u" through " + ODBCDriverManagerVersion(); }

// Writes the answer: created exclusively, never through an existing file or link.
bool WriteAnswer(const std::string& p_sPath, const TDravikAnswer& p_oAnswer) {
    std::string sBytes;
    auto Line = [&sBytes](const WideString& p_ws) {
        sBytes += WideToUtf8(EncodeResultLine(p_ws));
        sBytes += "\r\n";
    };
    Line(p_oAnswer.m_wsExceptionText);
    Line(p_oAnswer.m_wsConnectionExceptionText);
    Line(p_oAnswer.m_wsConnectionInnerExceptionText);
    Line(p_oAnswer.m_wsDebugInfo);
    for (const WideString& ws : p_oAnswer.m_aResult) Line(ws);
    sBytes += WideToUtf8(c_wsResultEndMarker);
    sBytes += "\r\n";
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

// Without VIEW DEFINITION on the database a login sees only part of the catalog and no module
// texts: its script would come out partial without a word, and the objects it cannot see
// would look like extras of the other side. The catalog views need SQL Server 2005 or later.
void CheckScriptingRights(TQVODBCConnection& p_oConnection, const WideString& p_wsLogin, const WideString& p_wsDatabase,
                          const WideString& p_wsServer) {
    ReportStatus(u"Checking the login's rights");
    const std::vector<TQVResultSet> aSets = p_oConnection.Execute(c_wsScriptingRightsQuery);
    const bool bAnswered = !aSets.empty() && !aSets[0].m_aRows.empty() && aSets[0].m_aRows[0].size() >= 2 &&
                           aSets[0].m_aRows[0][1].has_value();
    long long iMajor = 0;
    if (!bAnswered || !TryWideToInt(*aSets[0].m_aRows[0][1], iMajor))
        throw Exception(u"The rights of login \"" + p_wsLogin + u"\" on database \"" + p_wsDatabase + u"\" of server \"" +
                        p_wsServer + u"\" could not be checked: the server gave no answer to the check");
    if (iMajor < 9)
        throw Exception(u"Server \"" + p_wsServer + u"\" runs SQL Server version " + IntToWide(iMajor) +
                        u"; reading a database's catalog needs SQL Server 2005 or later");
    const std::optional<WideString>& oCanView = aSets[0].m_aRows[0][0];
    if (!oCanView || TrimWide(*oCanView) != u"1")
        throw Exception(NoAccessText(p_wsLogin, p_wsDatabase) + u" The login lacks the VIEW DEFINITION permission on database \"" +
                        p_wsDatabase + u"\": without it the server shows only part of the catalog and no module texts. "
                        u"Grant it (GRANT VIEW DEFINITION TO the login's user in that database) or use another login.");
}

// Parameters: login, password, server, database, script file, batch separator, option letters.
WideString ScriptDatabase(const std::vector<WideString>& p_aParams) {
    const WideString& wsLogin = Param(p_aParams, 0);
    const WideString& wsDatabase = Param(p_aParams, 3);
    const WideString& wsFile = Param(p_aParams, 4);
    if (wsDatabase.empty()) throw Exception(u"No database was named");
    if (wsFile.empty()) throw Exception(u"No script file was named");
    const TQVScriptKinds kKinds = ScriptKindsFromLetters(Param(p_aParams, 6));
    TQVODBCConnection oConnection;
    try {
        Connect(oConnection, wsLogin, Param(p_aParams, 1), Param(p_aParams, 2), wsDatabase);
    } catch (const TConnectionFailure& e) {
        // 4060: the login is valid but may not open the database it asked for.
        if (e.m_wsInner.find(u"Cannot open database") != WideString::npos) throw Exception(NoAccessText(wsLogin, wsDatabase));
        throw;
    }
    CheckScriptingRights(oConnection, wsLogin, wsDatabase, Param(p_aParams, 2));
    TQVCatalog oCatalog;
    try {
        oCatalog = ReadCatalog(oConnection, ReportStatus);
    } catch (const EQVODBCError& e) {
        // 229, 230: a permission on a catalog view was denied.
        if (e.NativeError() == 229 || e.NativeError() == 230 || e.NativeError() == 916)
            throw Exception(NoAccessText(wsLogin, wsDatabase) + u" " + e.Message());
        throw;
    }
    const WideString wsScript = ScriptCatalog(oCatalog, kKinds, Param(p_aParams, 5), ReportStatus);
    ReportStatus(u"Writing the script file");
    WriteScriptFile(WideToUtf8(wsFile), wsScript, kKinds.m_bUnicode);
    return u"true";
}

}  // namespace

WideString DravikCompatVersionsText() {
    WideString ws = u"sv2005";
    const char16_t* aOrder[] = {u"SQL Server 2008", u"SQL Server 2008 R2", u"SQL Server 2012", u"SQL Server 2014",
                                u"SQL Server 2016", u"SQL Server 2017",    u"SQL Server 2019", u"SQL Server 2022",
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

TDravikAnswer RunDravikOperation(const WideString& p_wsOpName, const std::vector<WideString>& p_aParams) {
    TDravikAnswer oAnswer;
    try {
        if (p_wsOpName == u"Echo") {
            oAnswer.m_aResult.push_back(Param(p_aParams, 0));
        } else if (p_wsOpName == u"GetClientLibraryVersion") {
            oAnswer.m_aResult.push_back(ClientLibraryVersion());
        } else if (p_wsOpName == u"GetCompatVersionsText") {
            oAnswer.m_aResult.push_back(DravikCompatVersionsText());
        } else if (p_wsOpName == u"GetVersionInfo") {
            oAnswer.m_aResult.push_back(u"Kestrova console program " + IntToWide(QV_VERSION_MAJOR) + u"." + IntToWide(QV_VERSION_MINOR) + u"." + IntToWide(QV_VERSION_RELEASE) + u"; ODBC driver " +
                                        LoadODBCSettings().m_wsDriver + u" through " + ODBCDriverManagerVersion());
        } else if (p_wsOpName == u"GetVersionFromVersionText") {
            oAnswer.m_aResult.push_back(DravikVersionFromVersionText(Param(p_aParams, 0)));
        } else if (p_wsOpName == u"GetSQLServerList") {
            const std::vector<TQVConfiguredServer> aServers = ReadConfiguredServers();
            oAnswer.m_aResult.push_back(IntToWide(static_cast<long long>(aServers.size())));
            for (const TQVConfiguredServer& o : aServers) oAnswer.m_aResult.push_back(o.m_wsName);
        } else if (p_wsOpName == u"GetDatabaseList") {
            TQVODBCConnection oConnection;
            Connect(oConnection, Param(p_aParams, 0), Param(p_aParams, 1), Param(p_aParams, 2));
            const std::vector<TQVResultSet> aSets = oConnection.Execute(u"SELECT name FROM sys.databases ORDER BY name");
            std::vector<WideString> aNames;
            if (!aSets.empty())
                for (const auto& aRow : aSets.front().m_aRows)
                    if (!aRow.empty() && aRow[0]) aNames.push_back(*aRow[0]);
            oAnswer.m_aResult.push_back(IntToWide(static_cast<long long>(aNames.size())));
            oAnswer.m_aResult.insert(oAnswer.m_aResult.end(), aNames.begin(), aNames.end());
        } else if (p_wsOpName == u"VersionString") {
            TQVODBCConnection oConnection;
            Connect(oConnection, Param(p_aParams, 0), Param(p_aParams, 1), Param(p_aParams, 2));
            oAnswer.m_aResult.push_back(oConnection.ExecuteScalar(u"SELECT @@VERSION"));
        } else if (p_wsOpName == u"ScriptDatabase") {
            oAnswer.m_aResult.push_back(ScriptDatabase(p_aParams));
        } else {
            oAnswer.m_wsExceptionText = u"Unknown operation \"" + p_wsOpName + u"\"";
        }
    } catch (const TConnectionFailure& e) {
        oAnswer.m_aResult.clear();
        oAnswer.m_wsConnectionExceptionText = e.m_wsText;
        oAnswer.m_wsConnectionInnerExceptionText = e.m_wsInner;
    } catch (const EQVODBCError& e) {
        // A time-out or a dropped connection after the login: said with the step it stopped at.
        oAnswer.m_aResult.clear();
        const WideString wsServer = Param(p_aParams, 2);
        oAnswer.m_wsExceptionText = e.IsTimeout() || e.IsConnectionFailure()
                                        ? ExplainODBCError(e, wsServer, StepText(), LoadODBCSettings(wsServer))
                                        : e.Message();
    } catch (const Exception& e) {
        oAnswer.m_aResult.clear();
        oAnswer.m_wsExceptionText = e.Message();
    } catch (const std::exception& e) {
        oAnswer.m_aResult.clear();
        oAnswer.m_wsExceptionText = Utf8ToWide(e.what());
    }
    // A single-result operation always answers with its result line, empty on failure.
    const bool bList = p_wsOpName == u"GetSQLServerList" || p_wsOpName == u"GetDatabaseList";
    if (!bList && oAnswer.m_aResult.empty()) oAnswer.m_aResult.emplace_back();
    return oAnswer;
}

int DravikMain(const std::vector<std::string>& p_aArgs) {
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
    if (bSecretOk)
        oAnswer = RunDravikOperation(wsOpName, aParams);
    else
        oAnswer.m_wsExceptionText = u"The password could not be read from its hand-over file";
    if (!WriteAnswer(sFolder + sGuid + ".qvdx_out", oAnswer)) {
        std::fprintf(stderr, "dravik: unable to write the result file\n");
        return 1;
    }
    return 0;
}

}  // namespace qv
