// The console program against a stand-in server that stops answering, names in every
// language, and long module texts: what reaches the caller and the script file.
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <atomic>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>

#include "QVCatalogFixture.h"
#include "QVDMO_Dravik.h"
#include "QVDravikProgram.h"
#include "QVDravikScripter.h"
#include "QVKeyStore.h"
#include "QVProcess.h"
#include "SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

class DravikLive : public SQLAccessChain {
protected:
    void SetQueryTimeout(int p_iSeconds) {
        TKeyStore oStore;
        ASSERT_TRUE(oStore.OpenKey(u"Software\\Quorvane\\Kestrova-2.3", true));
        oStore.WriteInteger(u"ADOCommandTimeout", p_iSeconds);
    }
    // What the script left out, as the answer's message channel names it; the run goes under
    // the watch.
    std::vector<WideString> Script(const WideString& p_wsDatabase, const std::string& p_sFile, bool p_bPartial = false,
                                   const TQVConsoleWatch& p_oWatch = {}) {
        TMSSQLVersion kVersion;
        return SQLUtilScriptSQLDatabase(ServerLogin(Server(), u"sa", u"secret"), p_wsDatabase, Utf8ToWide(p_sFile), true,
                                        TScriptGenObjectSet{sgoDefaults, sgoFunctions, sgoProcs, sgoRules, sgoTables,
                                                            sgoTriggers, sgoUDTs, sgoViews, sgoExtendedProps},
                                        kVersion, nullptr, p_bPartial, p_oWatch);
    }
    // The rights check answers: VIEW DEFINITION (1 or 0) and the server's major version.
    void AnswerRights(int p_iCanView, int p_iMajor) {
        m_oResponder.LoadFixtureText(std::string("@query ") + WideToUtf8(c_wsScriptingRightsQuery) +
                                     "\n@columns can_view_definition:int|major_version:int\n@row " +
                                     std::to_string(p_iCanView) + "|" + std::to_string(p_iMajor) + "\n");
    }
    // A Unicode script file as text.
    static std::u16string ReadScript(const std::string& p_sFile) {
        const std::string s = ReadBytes(p_sFile);
        std::u16string ws;
        for (std::size_t i = 2; i + 1 < s.size(); i += 2)
            ws += static_cast<char16_t>(static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8));
        return ws;
    }
    // A script file as UTF-8 text, whether it was written in UTF-16 or in 8-bit text.
    static std::string ScriptFileText(const std::string& p_sFile) {
        const std::string sBytes = ReadBytes(p_sFile);
        return sBytes.rfind("\xFF\xFE", 0) == 0 ? WideToUtf8(ReadScript(p_sFile)) : sBytes;
    }
    // Batch mode compares database "Sales" of the stand-in with a script of one table: the
    // output of p_sProgram (standard error included), its exit status; report.txt and
    // errors.txt in the test's folder.
    bool CompareSalesInBatch(const std::string& p_sProgram, std::string& p_sOutput, int& p_iExit, int p_iTimeoutMs,
                             const std::vector<std::string>& p_aMore = {}) {
        const std::string sTarget = m_oDir.file("target.sql");
        std::ofstream(sTarget) << "CREATE TABLE dbo.T (a int)\nGO\n";
        std::vector<std::string> aArgs{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", p_sProgram, "-batch",
                                       "||" + m_oResponder.ServerName() + "|Sales||sa|secret", sTarget, "-o",
                                       m_oDir.file("report.txt"), "-e", m_oDir.file("errors.txt")};
        aArgs.insert(aArgs.end(), p_aMore.begin(), p_aMore.end());
        return RunAndCapture(aArgs, p_sOutput, p_iExit, p_iTimeoutMs);
    }
    // The server stops answering half-way through the catalog, at the columns.
    void StallOnTheCatalog() {
        TCatalogFixture oCatalog;
        oCatalog.AddObject(u"dbo", u"T", u"U");
        oCatalog.Install(m_oResponder);
        for (const TQVCatalogQuery& q : DravikCatalogQueries())
            if (WideString(q.m_wsName) == u"columns") m_oResponder.m_sStallOnQueryPrefix = WideToUtf8(q.m_wsText);
        ASSERT_FALSE(m_oResponder.m_sStallOnQueryPrefix.empty());
    }
};

// The fault: catalog queries had no time-out and the program waited for the console program
// without limit, so a server that stopped answering left the comparison waiting for ever. And
// every catalog query was one step, "Reading the catalog", so the message could not say which
// query the server stopped in.
TEST_F(DravikLive, StalledServerEndsAtTheTimeOutNamingTheStep) {
    SetQueryTimeout(2);
    StallOnTheCatalog();
    std::vector<WideString> aSteps;
    try {
        Script(u"Sales", m_oDir.file("stalled.sql"), false,
               {[&aSteps](const WideString& p_ws) { aSteps.push_back(p_ws); }, nullptr});
        ADD_FAILURE() << "scripting a server that stopped answering succeeded";
    } catch (const std::exception& e) {
        const auto* pOwn = dynamic_cast<const Exception*>(&e);
        const WideString wsMessage = pOwn ? pOwn->Message() : Utf8ToWide(e.what());
        EXPECT_NE(wsMessage.find(u"did not answer in time"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_NE(wsMessage.find(u"reading the catalog: columns"), WideString::npos) << WideToUtf8(wsMessage);
    }
    EXPECT_EQ(m_oResponder.StalledBatches(), 1);
    // The steps reached the watcher as the console program named them, a query each.
    EXPECT_NE(std::find(aSteps.begin(), aSteps.end(), u"Reading the catalog: database"), aSteps.end());
    ASSERT_FALSE(aSteps.empty());
    EXPECT_EQ(aSteps.back(), u"Reading the catalog: columns") << "the last step is the query the server stopped in";
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("stalled.sql")));
}

// The faults: a server that stopped answering ended the run only after twice the query
// time-out (the driver waits again for the acknowledgement of its cancel), and one that
// trickled its answer a byte a second was never timed out (only the last-resort watch of
// this side, about fifty minutes with the defaults, ended it). Each ends within the time-out
// and a few seconds of the query the server stopped in (the ceiling is generous: this checks
// the outcome, not a speed; the connection and the queries before the stall are not counted,
// since a loaded machine may take seconds for them).
TEST_F(DravikLive, StalledAndTricklingServersEndWithinTheTimeOut) {
    constexpr int c_iTimeout = 8;
    SetQueryTimeout(c_iTimeout);
    StallOnTheCatalog();
    const std::string sColumns = m_oResponder.m_sStallOnQueryPrefix;
    for (const bool bTrickle : {false, true}) {
        SCOPED_TRACE(bTrickle ? "trickling" : "stalled");
        m_oResponder.m_sStallOnQueryPrefix = bTrickle ? std::string() : sColumns;
        m_oResponder.m_sTrickleOnQueryPrefix = bTrickle ? sColumns : std::string();
        const int iStalled = m_oResponder.StalledBatches();
        try {
            Script(u"Sales", m_oDir.file("slow.sql"));
            ADD_FAILURE() << "scripting a server that does not answer in time succeeded";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(u"did not answer in time while reading the catalog: columns"), WideString::npos)
                << WideToUtf8(e.Message());
        }
        const auto tEnd = std::chrono::steady_clock::now();
        ASSERT_EQ(m_oResponder.StalledBatches(), iStalled + 1) << "the server was not asked the query it stops in";
        const auto iSeconds =
            std::chrono::duration_cast<std::chrono::seconds>(tEnd - m_oResponder.LastStallStart()).count();
        EXPECT_LT(iSeconds, c_iTimeout + 6) << "the run ended " << iSeconds << " s after the server stopped answering, with a time-out of "
                                            << c_iTimeout << " s";
        EXPECT_FALSE(std::filesystem::exists(m_oDir.file("slow.sql")));
    }
}

// The fault: a connection dropped in the middle of an answer gave "The batch failed" or an
// empty message. It says now that the connection was lost, and in which step.
TEST_F(DravikLive, ADroppedConnectionSaysSoNamingTheStep) {
    StallOnTheCatalog();
    m_oResponder.m_sDropOnQueryPrefix = m_oResponder.m_sStallOnQueryPrefix;
    m_oResponder.m_sStallOnQueryPrefix.clear();
    try {
        Script(u"Sales", m_oDir.file("dropped.sql"));
        ADD_FAILURE() << "scripting over a dropped connection succeeded";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(u"was lost while reading the catalog: columns"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_EQ(e.Message().find(u"The batch failed"), WideString::npos) << WideToUtf8(e.Message());
    }
    EXPECT_EQ(m_oResponder.StalledBatches(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("dropped.sql")));
}

// Batch mode: the console program's steps on standard error, and a stalled server ends the
// run at the time-out with the failure status and the step named.
TEST_F(DravikLive, BatchModeStopsAtTheTimeOut) {
    const std::string sProgram = std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva";
    if (!std::filesystem::exists(sProgram)) GTEST_SKIP() << "build the qvksva target for batch mode";
    SetQueryTimeout(2);
    StallOnTheCatalog();
    std::string sOutput;
    int iExit = -1;
    ASSERT_TRUE(CompareSalesInBatch(sProgram, sOutput, iExit, 300000));
    EXPECT_EQ(iExit, 1) << sOutput;
    EXPECT_NE(sOutput.find("Reading the database: Reading the catalog: columns"), std::string::npos) << sOutput;
    EXPECT_NE(sOutput.find("did not answer in time while reading the catalog: columns"), std::string::npos) << sOutput;
    // The error file carries the cause as standard error does, not only that the side was
    // not read.
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_NE(sErrors.find("did not answer in time while reading the catalog: columns"), std::string::npos) << sErrors;
}

// The fault: interrupting a batch run while a query was stalled left the console program
// running with its connection open until its own time-out, and its files in the private
// temporary folder. Each of the signals that end a run now ends the console program and
// removes its files. A quit did not (it was not handled), nor did a SIGKILL of the run or
// its crash: the console program now ends with the program that started it, within a second.
TEST_F(DravikLive, AnInterruptedBatchRunLeavesNothingRunning) {
    const std::string sProgram = std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva";
    if (!std::filesystem::exists(sProgram)) GTEST_SKIP() << "build the qvksva target for batch mode";
    SetQueryTimeout(600);
    StallOnTheCatalog();
    const std::string sTarget = m_oDir.file("target.sql");
    std::ofstream(sTarget) << "CREATE TABLE dbo.T (a int)\nGO\n";
    // The run's own temporary folder, so that only its files are looked at.
    const std::string sTemp = m_oDir.file("tmp");
    std::filesystem::create_directories(sTemp);
    const char* pOldTemp = std::getenv("TMPDIR");
    const std::string sOldTemp = pOldTemp ? pOldTemp : "";
    // A quit leaves no core file of the run behind.
    rlimit oCore{};
    ::getrlimit(RLIMIT_CORE, &oCore);
    oCore.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &oCore);
    // Running: its /proc entry is there and it is not a zombie waiting to be reaped.
    auto Running = [](pid_t p_iPid) {
        const std::string sStat = ReadBytes("/proc/" + std::to_string(p_iPid) + "/stat");
        const std::size_t iEnd = sStat.rfind(')');
        return sStat.find("(dravik)") != std::string::npos && iEnd != std::string::npos && iEnd + 2 < sStat.size() &&
               sStat[iEnd + 2] != 'Z' && sStat[iEnd + 2] != 'X';
    };
    for (const int iSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(::strsignal(iSignal));
        const int iStalled = m_oResponder.StalledBatches();
        ::setenv("TMPDIR", sTemp.c_str(), 1);
        pid_t iRun = -1;
        const int iSpawn = SpawnProcess({sProgram, "-batch", "||" + m_oResponder.ServerName() + "|Sales||sa|secret", sTarget,
                                         "-o", m_oDir.file("report.txt"), "-e", m_oDir.file("errors.txt")},
                                        iRun);
        if (pOldTemp)
            ::setenv("TMPDIR", sOldTemp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        ASSERT_EQ(iSpawn, 0);
        // The console program, once the server has stopped answering it.
        std::vector<pid_t> aConsole;
        for (int i = 0; i < 600 && (m_oResponder.StalledBatches() == iStalled || aConsole.empty()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            aConsole.clear();
            for (const auto& oEntry : std::filesystem::directory_iterator("/proc")) {
                const std::string sStat = ReadBytes(oEntry.path().string() + "/stat");
                const std::size_t iEnd = sStat.rfind(')');
                if (iEnd == std::string::npos || sStat.find("(dravik)") == std::string::npos) continue;
                int iParent = 0;
                if (std::sscanf(sStat.c_str() + iEnd + 1, " %*c %d", &iParent) == 1 && iParent == iRun)
                    aConsole.push_back(static_cast<pid_t>(std::stol(oEntry.path().filename().string())));
            }
        }
        ASSERT_GT(m_oResponder.StalledBatches(), iStalled) << "the run did not reach the stalled query";
        ASSERT_FALSE(aConsole.empty()) << "the console program was not seen";
        ::kill(iRun, iSignal);
        int iStatus = 0;
        ASSERT_TRUE(WaitForProcess(iRun, 30000, &iStatus)) << "the run did not end";
        EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == iSignal) << iStatus;
        // A killed run cannot wait for it: the console program ends by itself.
        if (iSignal == SIGKILL) std::this_thread::sleep_for(std::chrono::seconds(1));
        for (const pid_t iPid : aConsole)
            EXPECT_FALSE(Running(iPid)) << "the console program still runs: "
                                        << ReadBytes("/proc/" + std::to_string(iPid) + "/stat");
        for (const auto& oEntry : std::filesystem::recursive_directory_iterator(sTemp))
            EXPECT_FALSE(oEntry.is_regular_file()) << "left behind: " << oEntry.path();
    }
}

// Cancel ends the console program at once: long before the query's own time-out.
TEST_F(DravikLive, CancelEndsTheConsoleProgram) {
    SetQueryTimeout(600);
    StallOnTheCatalog();
    EXPECT_THROW(Script(u"Sales", m_oDir.file("cancelled.sql"), false,
                        {nullptr, [this] { return m_oResponder.StalledBatches() > 0; }}),
                 ESQLUtilCancelled);
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("cancelled.sql")));
}

// The fault: answers passed through an 8-bit code page, so Продажи was listed as "???????"
// and 販売 as "??", and names and module texts outside it were damaged.
TEST_F(DravikLive, NamesInEveryLanguageRoundTrip) {
    m_oResponder.LoadFixtureText(
        "@query SELECT name FROM sys.databases ORDER BY name\n@columns name:sysname\n"
        "@row master\n@row Продажи\n@row 販売\n");
    std::vector<WideString> aDatabases;
    SQLUtilGetDatabaseList(ServerLogin(Server(), u"sa", u"secret"), aDatabases);
    EXPECT_EQ(aDatabases, (std::vector<WideString>{u"master", u"Продажи", u"販売"}));

    TCatalogFixture oCatalog;
    const long long iTable = oCatalog.AddObject(u"продажи", u"Клиенты", u"U");
    oCatalog.AddColumn(iTable, u"名前", u"nvarchar", 50, 0, 0, false);
    oCatalog.AddModule(u"dbo", u"процедура_販売", u"P", u"CREATE PROCEDURE [dbo].[процедура_販売] AS SELECT N'販売'\r\n");
    oCatalog.Install(m_oResponder);
    Script(u"Продажи", m_oDir.file("names.sql"));
    EXPECT_EQ(m_oResponder.Databases().back(), "Продажи") << "the database is chosen by its own name";
    const std::u16string wsScript = ReadScript(m_oDir.file("names.sql"));
    for (const char16_t* wsPart : {u"CREATE TABLE [продажи].[Клиенты]", u"[名前] [nvarchar](50) NOT NULL",
                                   u"CREATE PROCEDURE [dbo].[процедура_販売] AS SELECT N'販売'"})
        EXPECT_NE(wsScript.find(wsPart), std::u16string::npos) << WideToUtf8(wsPart) << "\n"
                                                               << WideToUtf8(wsScript);
}

// The fault: every column was declared nvarchar(4000), so a longer module text was cut (or
// hung the client): long values come as nvarchar(max) and are read whole.
TEST_F(DravikLive, LongModuleDefinitionIsReadWhole) {
    std::u16string wsBody = u"CREATE PROCEDURE [dbo].[Long] AS\r\n";
    for (int i = 0; wsBody.size() < 200000; ++i) wsBody += u"SELECT " + Utf8ToWide(std::to_string(i)) + u" -- Ж\r\n";
    wsBody.resize(200000 - 2);
    wsBody += u"\r\n";
    TCatalogFixture oCatalog;
    oCatalog.AddModule(u"dbo", u"Long", u"P", wsBody);
    oCatalog.Install(m_oResponder);
    Script(u"Sales", m_oDir.file("long.sql"));
    const std::u16string wsScript = ReadScript(m_oDir.file("long.sql"));
    EXPECT_NE(wsScript.find(wsBody.substr(0, wsBody.size() - 2)), std::u16string::npos)
        << "the 200,000-character definition is not in the script whole (script of " << wsScript.size() << " characters)";
}

// The fault: temporal tables, encrypted and masked columns (SQL Server 2016), graph tables
// (2017) and ledger tables (2022) were read by no catalog query, so their database was
// scripted as plain tables, exit 0. The views and columns of a release are asked of that
// release and later ones only, as the pinned list says; a 2019 server's temporal table comes
// out system-versioned.
TEST_F(DravikLive, CatalogQueriesFollowTheServersVersion) {
    TCatalogFixture oCatalog;
    const long long iHistory = oCatalog.AddObject(u"dbo", u"DeptHistory", u"U");
    oCatalog.AddColumn(iHistory, u"ID", u"int", 0, 0, 0, false);
    oCatalog.AddColumn(iHistory, u"ValidFrom", u"datetime2", 0, 0, 7, false);
    oCatalog.AddColumn(iHistory, u"ValidTo", u"datetime2", 0, 0, 7, false);
    const long long iDept = oCatalog.AddObject(u"dbo", u"Dept", u"U");
    oCatalog.AddColumn(iDept, u"ID", u"int", 0, 0, 0, false);
    oCatalog.AddColumn(iDept, u"ValidFrom", u"datetime2", 0, 0, 7, false);
    oCatalog.AddColumn(iDept, u"ValidTo", u"datetime2", 0, 0, 7, false);
    oCatalog.AddIndex(iDept, u"dbo", u"PK_Dept", 1, true, true, {1});
    const std::u16string wsDept = TCatalogFixture::N(iDept), wsHistory = TCatalogFixture::N(iHistory);
    oCatalog.AddRow(u"temporal_tables", {wsDept, u"2", wsHistory, u"2", u"3"});
    oCatalog.AddRow(u"temporal_tables", {wsHistory, u"1", std::nullopt, std::nullopt, std::nullopt});
    oCatalog.AddRow(u"column_options", {wsDept, u"2", u"1", u"0", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    oCatalog.AddRow(u"column_options", {wsDept, u"3", u"2", u"0", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    for (int iMajor : {12, 13, 14, 15, 16}) {
        SCOPED_TRACE("major version " + std::to_string(iMajor));
        oCatalog.Install(m_oResponder);
        AnswerRights(1, iMajor);
        const std::size_t iBefore = m_oResponder.Batches().size();
        const std::string sFile = m_oDir.file("v" + std::to_string(iMajor) + ".sql");
        EXPECT_TRUE(Script(u"Sales", sFile).empty());
        const std::vector<std::string> aAll = m_oResponder.Batches();
        std::set<std::string> oSent;
        for (std::size_t i = iBefore; i < aAll.size(); ++i) oSent.insert(TTdsResponder::NormaliseQuery(aAll[i]));
        for (const auto& q : TCatalogFixture::ExpectedQueries())
            EXPECT_EQ(oSent.count(TTdsResponder::NormaliseQuery(q.m_sText)), q.m_iSinceMajor <= iMajor ? 1u : 0u)
                << WideToUtf8(q.m_wsName) << " since " << q.m_iSinceMajor;
        const std::string sScript = WideToUtf8(ReadScript(sFile));
        if (iMajor < 13) {
            EXPECT_EQ(sScript.find("SYSTEM_VERSIONING"), std::string::npos) << sScript;
            continue;
        }
        for (const char* sPart : {"\t[ValidFrom] [datetime2](7) GENERATED ALWAYS AS ROW START NOT NULL,\r\n"
                                  "\t[ValidTo] [datetime2](7) GENERATED ALWAYS AS ROW END NOT NULL,\r\n",
                                  "\tPERIOD FOR SYSTEM_TIME ([ValidFrom], [ValidTo])\r\n) ON [PRIMARY]\r\nWITH\r\n(\r\n"
                                  "SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[DeptHistory])\r\n)\r\n"})
            EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n--- in ---\n"
                                                              << sScript;
        EXPECT_LT(sScript.find("CREATE TABLE [dbo].[DeptHistory]"), sScript.find("CREATE TABLE [dbo].[Dept](")) << sScript;
    }
}

// The fault: in a case-sensitive database, tables T and t (and columns Code and CODE of one
// table) were compared as one, and then such a database was refused altogether. Now a side
// read from a case-sensitive database matches names exactly: both tables and both columns
// are compared and reported. The change script, which finds objects by their names ignoring
// case, is not made for such pairs, and the run says so. A script file keeps its rule: there
// a second t after T repeats it, whatever the file says of itself.
TEST_F(DravikLive, NamesDifferingOnlyInCaseInACaseSensitiveDatabaseAreBothCompared) {
    TCatalogFixture oCatalog;
    oCatalog.SetDatabaseCollation(u"Latin1_General_100_CS_AS");
    oCatalog.AddColumn(oCatalog.AddObject(u"dbo", u"T", u"U"), u"a", u"int");
    oCatalog.AddColumn(oCatalog.AddObject(u"dbo", u"t", u"U"), u"b", u"int");
    const long long iTwoColumns = oCatalog.AddObject(u"dbo", u"Pair", u"U");
    oCatalog.AddColumn(iTwoColumns, u"Code", u"int");
    oCatalog.AddColumn(iTwoColumns, u"CODE", u"int");
    oCatalog.Install(m_oResponder);
    const std::string sFile = m_oDir.file("cs.sql");
    EXPECT_TRUE(Script(u"Sales", sFile).empty());
    const std::string sScript = WideToUtf8(ReadScript(sFile));
    EXPECT_EQ(sScript.rfind("-- Case-sensitive database, collation Latin1_General_100_CS_AS\r\n", 0), 0u) << sScript;
    for (const char* sPart : {"CREATE TABLE [dbo].[T]", "CREATE TABLE [dbo].[t]", "[Code] [int]", "[CODE] [int]"})
        EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n"
                                                          << sScript;

    const std::string sProgram = std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva";
    if (!std::filesystem::exists(sProgram)) GTEST_SKIP() << "build the qvksva target for batch mode";
    const std::string sTarget = m_oDir.file("target.sql");
    std::ofstream(sTarget) << "CREATE TABLE dbo.T (a int)\nGO\nCREATE TABLE dbo.Pair (Code int)\nGO\n";
    auto Compare = [&](const std::vector<std::string>& p_aMore, std::string& p_sOutput, int& p_iExit) {
        std::vector<std::string> aArgs{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", sProgram, "-batch",
                                       "||" + m_oResponder.ServerName() + "|Sales||sa|secret", sTarget, "-o",
                                       m_oDir.file("report.txt"), "-e", m_oDir.file("errors.txt")};
        aArgs.insert(aArgs.end(), p_aMore.begin(), p_aMore.end());
        return RunAndCapture(aArgs, p_sOutput, p_iExit, 120000);
    };
    std::string sOutput;
    int iExit = -1;
    ASSERT_TRUE(Compare({}, sOutput, iExit));
    std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_EQ(iExit, 0) << sOutput << sErrors;
    EXPECT_EQ(sErrors.find("repeats"), std::string::npos) << sErrors;
    const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
    for (const char* sLine : {"\r\n  ~   dbo.T\r\n", "\r\n  S+  dbo.t\r\n", "\r\n    N~  Code\r\n", "\r\n    S+  CODE\r\n"})
        EXPECT_NE(sReport.find(sLine), std::string::npos) << "[" << sLine << "]\n"
                                                          << sReport;

    // The change script finds objects and columns by their names ignoring case: it is not
    // made for such pairs, and the run says why.
    ASSERT_TRUE(Compare({"-transform", "\\FULL SCRIPT", "-generatesql", m_oDir.file("change.sql")}, sOutput, iExit));
    sErrors = ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_EQ(iExit, 1) << sOutput << sErrors;
    for (const char* sWhy : {"The change script was not made: TABLES dbo.T and dbo.t differ only in letter case",
                             "The change script was not made: columns Code and CODE of table dbo.Pair differ only in letter case"})
        EXPECT_NE(sErrors.find(sWhy), std::string::npos) << sWhy << "\n"
                                                         << sErrors;
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("change.sql")));

    // The same text as a script file: t repeats T there.
    ASSERT_TRUE(RunAndCapture({sProgram, "-batch", sFile, sTarget, "-o", m_oDir.file("report2.txt"), "-e",
                               m_oDir.file("errors2.txt")},
                              sOutput, iExit, 60000));
    const std::string sScriptErrors = ReadBytes(m_oDir.file("errors2.txt"));
    EXPECT_NE(sScriptErrors.find("Create Table \"dbo.t\""), std::string::npos) << sScriptErrors;
    EXPECT_NE(sScriptErrors.find("repeats the one at line"), std::string::npos) << sScriptErrors;
}

// The fault: a database side whose script left objects out ("Not scripted" lines) was
// compared without them and the batch run ended with exit status 0 as if it were whole. The
// report and the change script are still written, the lines are in the error file, and the
// run ends with the failure status.
TEST_F(DravikLive, ABatchRunWhoseDatabaseSideLeftObjectsOutDoesNotSucceed) {
    const std::string sProgram = std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva";
    if (!std::filesystem::exists(sProgram)) GTEST_SKIP() << "build the qvksva target for batch mode";
    TCatalogFixture oCatalog;
    oCatalog.AddColumn(oCatalog.AddObject(u"dbo", u"T", u"U"), u"a", u"int");
    oCatalog.AddColumn(oCatalog.AddObject(u"dbo", u"New", u"U"), u"b", u"int");
    oCatalog.AddHiddenModule(u"dbo", u"Unseen", u"P");
    oCatalog.Install(m_oResponder);
    std::string sOutput;
    int iExit = -1;
    ASSERT_TRUE(CompareSalesInBatch(sProgram, sOutput, iExit, 120000,
                                    {"-transform", "\\FULL SCRIPT", "-generatesql", m_oDir.file("change.sql")}));
    EXPECT_EQ(iExit, 1) << sOutput;
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_NE(sErrors.find("Not scripted: procedure [dbo].[Unseen]"), std::string::npos) << sErrors;
    EXPECT_NE(sErrors.find("The source database's script left out the objects named above"), std::string::npos)
        << sErrors;
    EXPECT_NE(ReadBytes(m_oDir.file("report.txt")).find("New"), std::string::npos) << "the report is written";
    ASSERT_TRUE(std::filesystem::exists(m_oDir.file("change.sql"))) << sOutput << sErrors;
    const std::string sChange = ScriptFileText(m_oDir.file("change.sql"));
    EXPECT_NE(sChange.find("CREATE TABLE [dbo].[New]"), std::string::npos) << "the change script is written\n"
                                                                           << sChange;

    // The same database with nothing left out is whole.
    TCatalogFixture oWhole;
    oWhole.AddColumn(oWhole.AddObject(u"dbo", u"T", u"U"), u"a", u"int");
    oWhole.Install(m_oResponder);
    ASSERT_TRUE(CompareSalesInBatch(sProgram, sOutput, iExit, 120000));
    EXPECT_EQ(iExit, 0) << sOutput << ReadBytes(m_oDir.file("errors.txt"));
}

// The fault: a login without VIEW DEFINITION saw part of the catalog and no module texts, and
// its script came out partial without a word. Now the run stops first, naming the permission.
TEST_F(DravikLive, LoginWithoutViewDefinitionStopsNamingThePermission) {
    TCatalogFixture oCatalog;
    oCatalog.AddModule(u"dbo", u"Hidden", u"P", u"CREATE PROCEDURE [dbo].[Hidden] AS SELECT 1\r\n");
    oCatalog.Install(m_oResponder);
    AnswerRights(0, 16);
    try {
        Script(u"Sales", m_oDir.file("partial.sql"));
        ADD_FAILURE() << "a login without VIEW DEFINITION scripted the database";
    } catch (const EQVSQLSMOUserPermissionError& e) {
        EXPECT_NE(e.Message().find(u"VIEW DEFINITION"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_NE(e.Message().find(u"\"Sales\""), WideString::npos) << WideToUtf8(e.Message());
    }
    for (const std::string& sBatch : m_oResponder.Batches())
        EXPECT_NE(TTdsResponder::NormaliseQuery(sBatch), TTdsResponder::NormaliseQuery(WideToUtf8(DravikCatalogQueries().front().m_wsText)))
            << "the catalog was read after the check failed";
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("partial.sql")));

    // A server older than SQL Server 2014 lacks views and columns the catalog queries name
    // (SQL Server 2012 has no sys.hash_indexes): it is refused before the catalog is read.
    AnswerRights(1, 11);
    try {
        Script(u"Sales", m_oDir.file("old.sql"));
        ADD_FAILURE() << "a SQL Server 2012 catalog was read";
    } catch (const std::exception& e) {
        const auto* pOwn = dynamic_cast<const Exception*>(&e);
        ASSERT_TRUE(pOwn);
        EXPECT_NE(pOwn->Message().find(u"SQL Server 2014 or later"), WideString::npos) << WideToUtf8(pOwn->Message());
    }
}

// The user accepted a partial script: the same login scripts what the catalog shows it, every
// module whose text it cannot see is named, and the first message says that what the server
// hides from it is not named at all. An older server is refused all the same.
TEST_F(DravikLive, APartialScriptNamesWhatItLeavesOutAndSaysItIsPartial) {
    TCatalogFixture oCatalog;
    const long long iTable = oCatalog.AddObject(u"dbo", u"Customer", u"U");
    oCatalog.AddColumn(iTable, u"ID", u"int", 0, 10, 0, false);
    oCatalog.AddModule(u"dbo", u"Shown", u"P", u"CREATE PROCEDURE [dbo].[Shown] AS SELECT 1\r\n");
    oCatalog.AddHiddenModule(u"dbo", u"Hidden", u"P");
    oCatalog.AddHiddenModule(u"dbo", u"vHidden", u"V");
    oCatalog.Install(m_oResponder);
    AnswerRights(0, 16);
    const std::vector<WideString> aMessages = Script(u"Sales", m_oDir.file("partial.sql"), true);
    ASSERT_EQ(aMessages.size(), 3u);
    EXPECT_EQ(aMessages[0],
              u"Partial script: login \"sa\" lacks the VIEW DEFINITION permission on database \"Sales\". Objects whose "
              u"definitions it cannot see are named below; objects the catalog does not show to it at all are neither "
              u"scripted nor named here (the server hides them).");
    std::vector<WideString> aLeftOut(aMessages.begin() + 1, aMessages.end());
    std::sort(aLeftOut.begin(), aLeftOut.end());
    EXPECT_EQ(aLeftOut,
              (std::vector<WideString>{
                  u"Not scripted: procedure [dbo].[Hidden]: its definition is not visible to this login (VIEW DEFINITION)",
                  u"Not scripted: view [dbo].[vHidden]: its definition is not visible to this login (VIEW DEFINITION)"}));
    const std::u16string wsScript = ReadScript(m_oDir.file("partial.sql"));
    EXPECT_NE(wsScript.find(u"CREATE TABLE [dbo].[Customer]"), std::u16string::npos) << WideToUtf8(wsScript);
    EXPECT_NE(wsScript.find(u"CREATE PROCEDURE [dbo].[Shown]"), std::u16string::npos) << WideToUtf8(wsScript);

    AnswerRights(0, 11);
    try {
        Script(u"Sales", m_oDir.file("old.sql"), true);
        ADD_FAILURE() << "a partial script of a SQL Server 2012 catalog was read";
    } catch (const EQVSQLSMOUserPermissionError& e) {
        ADD_FAILURE() << "the old server was taken for a missing permission: " << WideToUtf8(e.Message());
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(u"SQL Server 2014 or later"), WideString::npos) << WideToUtf8(e.Message());
    }
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("old.sql")));
}

}  // namespace
