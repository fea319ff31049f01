// Batch comparisons of real scripts through the statement parser: the report and error file
// against golden files, the report lines of typical differences, and the program's exit
// status, files and output when started without a display.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"

extern char** environ;

namespace qv::test {
namespace {

const TQVDateTime c_oFixedNow{2026, 12, 15, 4, 30};


class BatchTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
    }
    // Runs a batch comparison; the report and error file land in the test folder.
    TQVComparisonResult Compare(const std::string& p_sSource, const std::string& p_sTarget,
                                const WideString& p_wsFormat = u"") {
        TQVCompareDriver oDriver;
        oDriver.m_pClock = [] { return c_oFixedNow; };
        return oDriver.RunComparison(Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true, Utf8ToWide(Report()),
                                     Utf8ToWide(Errors()), p_wsFormat, true);
    }
    std::string Script(const std::string& p_sName, const std::string& p_sText) {
        WriteBytes(m_oDir.file(p_sName), p_sText);
        return m_oDir.file(p_sName);
    }
    std::string Report() const { return m_oDir.file("report.txt"); }
    std::string Errors() const { return m_oDir.file("errors.txt"); }
    static void ExpectGolden(const std::string& p_sActual, const std::string& p_sGolden) {
        if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) WriteBytes(Golden(p_sGolden), p_sActual);
        EXPECT_EQ(p_sActual, ReadBytes(Golden(p_sGolden))) << p_sGolden;
    }
};

std::string Utf16Bytes(const WideString& p_ws) {
    std::string s;
    for (char16_t c : p_ws) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    return s;
}

constexpr const char* c_sOrders =
    "CREATE TABLE dbo.Orders (\r\n  OrderID int NOT NULL,\r\n  Note varchar(40) NULL\r\n)\r\nGO\r\n";

// Set QV_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate change.
TEST_F(BatchTest, GoldenReportAndErrorFile) {
    ASSERT_EQ(Compare(Golden("golden_source.sql"), Golden("golden_target.sql")), crSuccess);
    ExpectGolden(ReadBytes(Report()), "golden_report.txt");
    ExpectGolden(ReadBytes(Errors()), "golden_errors.txt");
}

TEST_F(BatchTest, GoldenReportInUtf16WhenACaptionNeedsIt) {
    const std::string sSource = Script("w1.sql", "CREATE PROCEDURE dbo.[Pr\xce\xa9" "cedure] AS SELECT 1\r\nGO\r\n");
    const std::string sTarget = Script("w2.sql", "CREATE PROCEDURE dbo.Other AS SELECT 1\r\nGO\r\n");
    // Scripts with characters above 255 are UTF-16 files.
    WriteBytes(sSource, std::string("\xFF\xFE") + Utf16Bytes(Utf8ToWide(ReadBytes(sSource))));
    ASSERT_EQ(Compare(sSource, sTarget), crSuccess);
    ExpectGolden(ReadBytes(Report()), "golden_report_utf16.txt");
}

TEST_F(BatchTest, ScriptComparedWithItselfHasNoDifferences) {
    ASSERT_EQ(Compare(Example("source.sql"), Example("source.sql")), crSuccess);
    const std::string sReport = ReadBytes(Report());
    EXPECT_NE(sReport.find("\r\nDifferences =  0\r\n"), std::string::npos) << sReport;
    EXPECT_EQ(sReport.find("  <>  "), std::string::npos);
}

TEST_F(BatchTest, TypicalDifferencesAndTheirReportLines) {
    const std::string sSource = Script("s.sql", std::string(c_sOrders) +
                                                    "CREATE PROCEDURE dbo.OnlyHere AS SELECT 1\r\nGO\r\n"
                                                    "CREATE PROCEDURE dbo.Twice AS SELECT 1\r\nGO\r\n"
                                                    "CREATE PROCEDURE dbo.Twice AS SELECT 2\r\nGO\r\n");
    const std::string sTarget = Script("t.sql",
                                       "CREATE TABLE dbo.Orders (\r\n  OrderID int NOT NULL,\r\n  Note varchar(80) "
                                       "NULL\r\n)\r\nGO\r\nCREATE PROCEDURE dbo.Twice AS SELECT 1\r\nGO\r\n");
    ASSERT_EQ(Compare(sSource, sTarget), crSuccess);
    const std::string sReport = ReadBytes(Report());
    EXPECT_NE(sReport.find("\r\n  S+  OnlyHere\r\n"), std::string::npos) << sReport;
    EXPECT_NE(sReport.find("\r\n  <>  Orders\r\n"), std::string::npos) << sReport;
    EXPECT_NE(sReport.find("\r\n    !S  Note\r\n"), std::string::npos) << "the changed column's leaf\n" << sReport;
    EXPECT_NE(sReport.find("\r\n  =   Twice\r\n"), std::string::npos) << "the first CREATE is compared\n" << sReport;
    const std::string sErrors = ReadBytes(Errors());
    EXPECT_NE(sErrors.find("Error During Comparison: Source script: Create Procedure \"dbo.Twice\" (line: 10) repeats "
                           "the one at line 8 and is not compared\r\n"),
              std::string::npos)
        << sErrors;
}

TEST_F(BatchTest, ParseErrorIsListedUnderTheSourceScript) {
    const std::string sSource = Script("bad.sql", std::string(c_sOrders) + "CREATE TABLE dbo.Broken (\r\nGO\r\n");
    const std::string sTarget = Script("good.sql", c_sOrders);
    ASSERT_EQ(Compare(sSource, sTarget), crSuccess);
    const std::string sErrors = ReadBytes(Errors());
    const std::size_t iSource = sErrors.find("\r\nSource Script\r\n\r\n");
    const std::size_t iTarget = sErrors.find("\r\nTarget Script\r\n\r\n");
    const std::size_t iError = sErrors.find("Parse Error: \"");
    ASSERT_NE(iSource, std::string::npos) << sErrors;
    ASSERT_NE(iError, std::string::npos) << sErrors;
    EXPECT_LT(iSource, iError);
    EXPECT_LT(iError, iTarget);
    EXPECT_EQ(sErrors.substr(0, 40), "Error Output File - 2026/12/15 04:30\r\n\r\n");
}

TEST_F(BatchTest, UnreadableSideFailsAndLeavesNoOldReport) {
    WriteBytes(Report(), "an earlier run's report");
    EXPECT_EQ(Compare(m_oDir.file("missing.sql"), Example("target.sql")), crSideNotRead);
    EXPECT_EQ(ReadBytes(Report()), "") << "the report is made new at the start of the run";
    const std::string sErrors = ReadBytes(Errors());
    EXPECT_EQ(sErrors.substr(0, 20), "Error Output File - ");
    EXPECT_NE(sErrors.find("Error During Comparison: "), std::string::npos) << sErrors;
}

TEST_F(BatchTest, FailedTransformIsReportedAndKeepsTheReport) {
    RunState().g_wsCmdTransformPath = u"FULL SCRIPT\\NO SUCH NODE";
    EXPECT_EQ(Compare(Example("source.sql"), Example("target.sql")), crTransformFailed);
    EXPECT_NE(ReadBytes(Errors()).find("Error During Transform: "), std::string::npos);
    EXPECT_NE(ReadBytes(Report()).find("Differences =  "), std::string::npos) << "the comparison itself was written";
}

// ---- the program itself -------------------------------------------------------------------

struct TRun {
    int m_iExit = -1;
    std::string m_sOut, m_sErr;
};

std::string ProgramPath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva"; }

#define QV_REQUIRE_PROGRAM()                                                                 \
    do {                                                                                     \
        if (!std::filesystem::exists(ProgramPath()))                                         \
            GTEST_SKIP() << "build the qvksva target first: " << ProgramPath() << " is missing"; \
    } while (0)

// Starts the built program in p_sDir with no display (nor a chosen Qt platform) and a private
// key store.
TRun RunProgramIn(const std::string& p_sDir, std::vector<std::string> p_aArgs) {
    const std::string sProgram = ProgramPath();
    std::vector<std::string> aEnv;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string s = *p;
        if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0 || s.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
            s.rfind("QV_REGISTRY_DIR=", 0) == 0 ||
            s.rfind("XDG_DATA_HOME=", 0) == 0)
            continue;
        aEnv.push_back(s);
    }
    aEnv.push_back("QV_REGISTRY_DIR=" + p_sDir + "/registry");
    aEnv.push_back("XDG_DATA_HOME=" + p_sDir + "/data");
    std::vector<char*> aEnvP, aArgv;
    for (std::string& s : aEnv) aEnvP.push_back(s.data());
    aEnvP.push_back(nullptr);
    p_aArgs.insert(p_aArgs.begin(), sProgram);
    for (std::string& s : p_aArgs) aArgv.push_back(s.data());
    aArgv.push_back(nullptr);
    const std::string sOut = p_sDir + "/stdout", sErr = p_sDir + "/stderr";
    posix_spawn_file_actions_t oActions;
    posix_spawn_file_actions_init(&oActions);
    posix_spawn_file_actions_addopen(&oActions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&oActions, 2, sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&oActions, p_sDir.c_str());
    pid_t iPid = 0;
    TRun oRun;
    if (posix_spawn(&iPid, sProgram.c_str(), &oActions, nullptr, aArgv.data(), aEnvP.data()) == 0) {
        int iStatus = 0;
        waitpid(iPid, &iStatus, 0);
        oRun.m_iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    posix_spawn_file_actions_destroy(&oActions);
    oRun.m_sOut = ReadBytes(sOut);
    oRun.m_sErr = ReadBytes(sErr);
    return oRun;
}

TEST_F(BatchTest, ProgramRunsWithoutDisplayAndWritesIntoTheCurrentFolder) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    std::filesystem::copy_file(Example("source.sql"), sDir + "/a.sql");
    std::filesystem::copy_file(Example("target.sql"), sDir + "/b.sql");
    TRun oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql"});
    EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    EXPECT_NE(ReadBytes(sDir + "/output.txt").find("Total Nodes = "), std::string::npos);
    EXPECT_EQ(ReadBytes(sDir + "/errors.txt").substr(0, 20), "Error Output File - ");

    oRun = RunProgramIn(sDir, {"-b", "-delete", sDir + "/a.sql", sDir + "/b.sql", "-o", "r.txt", "-e", "e.txt"});
    EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    EXPECT_TRUE(std::filesystem::exists(sDir + "/a.sql")) << "-delete never removes the user's scripts";
    EXPECT_TRUE(std::filesystem::exists(sDir + "/r.txt"));
}

TEST_F(BatchTest, ProgramExitStatus) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    struct TCase {
        std::vector<std::string> m_aArgs;
        int m_iExit;
        const char* m_sOutStart;
        const char* m_sErrStart;
    } aCases[] = {
        {{"-help"}, 0, "Kestrova takes the following command-line parameters:\n", ""},
        {{"-b", "a.sql"}, 2, "", "Invalid command-line parameters.  Batch mode requires two parameters"},
        {{"-y"}, 2, "", "Unrecognised command-line parameter: try -help\n\nFull command line was: "},
        {{"-b", "missing1.sql", "missing2.sql"}, 1, "", ""},
        {{"-i", "a.sql"}, 3, "", "The Kestrova window needs a display"},
    };
    for (const TCase& oCase : aCases) {
        const TRun oRun = RunProgramIn(sDir, oCase.m_aArgs);
        EXPECT_EQ(oRun.m_iExit, oCase.m_iExit) << oCase.m_aArgs[0] << "\n" << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sOut.substr(0, std::strlen(oCase.m_sOutStart)), oCase.m_sOutStart) << oCase.m_aArgs[0];
        EXPECT_EQ(oRun.m_sErr.substr(0, std::strlen(oCase.m_sErrStart)), oCase.m_sErrStart) << oCase.m_aArgs[0];
    }
}

TEST_F(BatchTest, ProgramAltersqlOnScriptTarget) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    std::filesystem::copy_file(Example("source.sql"), sDir + "/a.sql");
    std::filesystem::copy_file(Example("target.sql"), sDir + "/b.sql");
    // A script-file target executes nothing: the change is recorded as not applied.
    TRun oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-t", "\\FULL SCRIPT", "-a", "alt.sql", "-autodefaults"});
    EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    const std::string sAlt = ReadBytes(sDir + "/alt.sql");
    EXPECT_EQ(sAlt.rfind("\r\n/* The following SQL was not applied to the target database */\r\n\r\n", 0), 0u) << sAlt;
    EXPECT_NE(sAlt.find("ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [FK_Orders_Customer]"), std::string::npos) << sAlt;
    // A path that names no node: an error-file line and exit status 1, nothing recorded.
    std::filesystem::remove(sDir + "/alt.sql");
    oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-t", "\\FULL SCRIPT\\TABLES\\Nowhere", "-a", "alt.sql"});
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    EXPECT_NE(ReadBytes(sDir + "/errors.txt")
                  .find("Error During Transform: Unable to find node from path FULL SCRIPT:$KB$:TABLES:$KB$:Nowhere"),
              std::string::npos)
        << ReadBytes(sDir + "/errors.txt");
    EXPECT_FALSE(std::filesystem::exists(sDir + "/alt.sql"));
}

}  // namespace
}  // namespace qv::test
