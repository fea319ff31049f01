// Batch comparisons of real scripts through the statement parser: the report and error file
// against golden files, the report lines of typical differences, and the program's exit
// status, files and output when started without a display.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "AppShellTestSupport.h"
#include "ProgramRunSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"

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
        return RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true, Utf8ToWide(Report()),
                          Utf8ToWide(Errors()), p_wsFormat, true, m_oRun)
            .Outcome()
            .m_kResult;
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
    const std::string sSource = Script("w1.sql",
                                       "CREATE PROCEDURE dbo.[Pr\xce\xa9"
                                       "cedure] AS SELECT 1\r\nGO\r\n");
    const std::string sTarget = Script("w2.sql", "CREATE PROCEDURE dbo.Other AS SELECT 1\r\nGO\r\n");
    // Scripts with characters above 255 are UTF-16 files.
    WriteBytes(sSource, std::string("\xFF\xFE") + Utf16Bytes(Utf8ToWide(ReadBytes(sSource))));
    ASSERT_EQ(Compare(sSource, sTarget), crSuccess);
    ExpectGolden(ReadBytes(Report()), "golden_report_utf16.txt");
}

// Objects pair when their keys are equal in upper case. The Kelvin sign folds to "k" as "K"
// does, but upper-cases to itself: the two procedures stay one-sided, as they are when each
// side is compared with itself.
TEST_F(BatchTest, NamesEqualOnlyWhenFoldedDoNotPair) {
    const std::string sSource =
        Script("k1.sql", "CREATE PROCEDURE dbo.K AS SELECT 1\r\nGO\r\nCREATE PROCEDURE dbo.z AS SELECT 1\r\nGO\r\n");
    const std::string sTarget = Script("k2.sql",
                                       "CREATE PROCEDURE dbo.\xe2\x84\xaa AS SELECT 1\r\nGO\r\n"
                                       "CREATE PROCEDURE dbo.Z AS SELECT 1\r\nGO\r\n");
    WriteBytes(sTarget, std::string("\xFF\xFE") + Utf16Bytes(Utf8ToWide(ReadBytes(sTarget))));
    ASSERT_EQ(Compare(sSource, sTarget), crSuccess);
    const std::string sReport = ReadBytes(Report());
    EXPECT_NE(sReport.find(Utf16Bytes(u"\r\n  S+  K\r\n")), std::string::npos);
    EXPECT_NE(sReport.find(Utf16Bytes(u"\r\n  T-  \u212A\r\n")), std::string::npos);
    EXPECT_NE(sReport.find(Utf16Bytes(u"\r\n  ~   z\r\n")), std::string::npos) << "names equal in upper case pair";
}

TEST_F(BatchTest, ScriptComparedWithItselfHasNoDifferences) {
    ASSERT_EQ(Compare(Example("source.sql"), Example("source.sql")), crSuccess);
    const std::string sReport = ReadBytes(Report());
    EXPECT_NE(sReport.find("\r\nDifferences =  0\r\n"), std::string::npos) << sReport;
    EXPECT_EQ(sReport.find("  <>  "), std::string::npos);
}

// Statements the model does not hold, or whose kind the reader does not know, are compared
// by their text alone: the same statement on both sides is no difference, however its lines are laid out. Each counted once per side
// as an entry without data, they made every database with a sequence or a synonym read as
// different from its own script.
TEST_F(BatchTest, UnsupportedStatementsDifferOnlyWhenTheirTextsDo) {
    constexpr const char* c_sSequence = "CREATE SEQUENCE [dbo].[Numbers] \r\n AS [bigint]\r\n START WITH 1000\r\nGO\r\n";
    constexpr const char* c_sUnknown = "EXEC sp_configure 'show advanced options', 1\r\nGO\r\n";
    constexpr const char* c_sAssembly = "CREATE ASSEMBLY [Geo]\r\nAUTHORIZATION [dbo]\r\nFROM 0x4D5A\r\nGO\r\n";
    const struct {
        std::string m_sSource, m_sTarget;
        int m_iDifferences;
        const char* m_sWhy;
    } aCases[] = {
        {c_sSequence, "CREATE SEQUENCE [dbo].[Numbers]  AS [bigint]\r\n\tSTART WITH 1000\r\nGO\r\n", 0,
         "the same text laid out otherwise"},
        {c_sAssembly, "CREATE ASSEMBLY [Geo] AUTHORIZATION [dbo] FROM 0x4D5A\r\nGO\r\n", 0, "an assembly alike"},
        {"CREATE SYNONYM [dbo].[N] FOR [dbo].[T]\r\nGO\r\nCREATE SEQUENCE [dbo].[S] AS [int] START WITH 1 CACHE 5\r\nGO\r\n",
         "CREATE SYNONYM [dbo].[N] FOR [dbo].[T]\r\nGO\r\nCREATE SEQUENCE [dbo].[S] AS [int] START WITH 1 CACHE 5\r\nGO\r\n", 0,
         "two kinds alike"},
        {"CREATE SPATIAL INDEX [S] ON [dbo].[Orders]\r\n(\r\n\t[Note]\r\n)USING  GEOMETRY_GRID \r\n"
         "WITH (BOUNDING_BOX =(0, 0, 5, 5), CELLS_PER_OBJECT = 16)\r\nGO\r\n",
         "CREATE SPATIAL INDEX [S] ON [dbo].[Orders] ([Note]) USING GEOMETRY_GRID WITH (BOUNDING_BOX = (0,0,5,5), "
         "CELLS_PER_OBJECT=16)\r\nGO\r\n",
         0, "blanks beside parentheses, commas and equals signs do not count"},
        {"CREATE SPATIAL INDEX [S] ON [dbo].[Orders] ([Note]) USING GEOMETRY_GRID WITH (CELLS_PER_OBJECT = 16)\r\nGO\r\n",
         "CREATE SPATIAL INDEX [S] ON [dbo].[Orders] ([Note]) USING GEOMETRYGRID WITH (CELLS_PER_OBJECT = 16)\r\nGO\r\n", 2,
         "a blank between words counts"},
        {c_sSequence, "CREATE SEQUENCE [dbo].[Numbers] AS [bigint] START WITH 2000\r\nGO\r\n", 2, "another start"},
        {c_sSequence, "CREATE SEQUENCE [dbo].[Numbers] AS [bigint] START WITH 1000 -- first\r\nGO\r\n", 2,
         "a comment is part of the text"},
        {c_sSequence, "CREATE SYNONYM [dbo].[Numbers] FOR [dbo].[T]\r\nGO\r\n", 2, "another kind of the same name"},
        {c_sSequence, "", 1, "on one side only"},
        {std::string(c_sSequence) + c_sSequence, c_sSequence, 1, "each statement pairs once"},
        {"CREATE SYNONYM [dbo].[N] FOR [dbo].['x y']\r\nGO\r\n", "CREATE SYNONYM [dbo].[N] FOR [dbo].['x  y']\r\nGO\r\n",
         2, "blanks inside a delimited name count"},
        // Statements the reader does not know are kept verbatim the same way: before, each
        // counted as a difference however alike (a sample compared with itself had 4).
        {c_sUnknown, c_sUnknown, 0, "an unknown statement alike"},
        {c_sUnknown, "EXEC sp_configure\r\n  'show advanced options', 1\r\nGO\r\n", 0,
         "an unknown statement laid out otherwise"},
        {c_sUnknown, "EXEC sp_configure 'show advanced options', 0\r\nGO\r\n", 2, "another unknown statement"},
        {std::string(c_sUnknown) + c_sUnknown, c_sUnknown, 1, "an unknown statement pairs once"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_sWhy);
        ASSERT_EQ(Compare(Script("u1.sql", std::string(c_sOrders) + c.m_sSource), Script("u2.sql", std::string(c_sOrders) + c.m_sTarget)),
                  crSuccess);
        const std::string sReport = ReadBytes(Report());
        EXPECT_NE(sReport.find("\r\nDifferences =  " + std::to_string(c.m_iDifferences) + "\r\n"), std::string::npos)
            << sReport;
    }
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
    EXPECT_NE(sReport.find("\r\n    !S  Note\r\n"), std::string::npos) << "the changed column's leaf\n"
                                                                       << sReport;
    EXPECT_NE(sReport.find("\r\n  =   Twice\r\n"), std::string::npos) << "the first CREATE is compared\n"
                                                                      << sReport;
    const std::string sErrors = ReadBytes(Errors());
    EXPECT_NE(sErrors.find("Error During Comparison: Source script: Create Procedure \"dbo.Twice\" (line: 10) repeats "
                           "the one at line 8 and is not compared\r\n"),
              std::string::npos)
        << sErrors;
}

// Two CHECK constraints that differ inside thousands of nested parentheses ended the run with
// a stack overflow in the comparison of their canonical forms.
TEST_F(BatchTest, DeeplyNestedChecksCompare) {
    for (int iDepth : {11000, 50000}) {
        SCOPED_TRACE(iDepth);
        auto Check = [&](const char* p_sValue) {
            return "CREATE TABLE dbo.T (a int NULL, CONSTRAINT CK_T CHECK (" + std::string(iDepth, '(') + "a = " +
                   p_sValue + std::string(iDepth, ')') + "))\r\nGO\r\n";
        };
        ASSERT_EQ(Compare(Script("s.sql", Check("1")), Script("t.sql", Check("2"))), crSuccess);
        const std::string sReport = ReadBytes(Report());
        EXPECT_NE(sReport.find("\r\n    <>  CK_T\r\n"), std::string::npos) << sReport;
    }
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

TEST_F(BatchTest, UnreadableSideFailsAndLeavesTheOldReportAsItWas) {
    WriteBytes(Report(), "an earlier run's report");
    EXPECT_EQ(Compare(m_oDir.file("missing.sql"), Example("target.sql")), crSideNotRead);
    EXPECT_EQ(ReadBytes(Report()), "an earlier run's report") << "a failed run replaces no file it did not finish";
    const std::string sErrors = ReadBytes(Errors());
    EXPECT_EQ(sErrors.substr(0, 20), "Error Output File - ");
    EXPECT_NE(sErrors.find("Error During Comparison: "), std::string::npos) << sErrors;
}

// A side that goes away after the run started (here: when the error file's header is
// dated) fails like a missing one.
TEST_F(BatchTest, SideRemovedDuringTheRunFails) {
    const std::string sTarget = Script("t.sql", c_sOrders);
    TQVCompareDriver oDriver;
    oDriver.m_pClock = [&] {
        std::filesystem::remove(sTarget);
        return c_oFixedNow;
    };
    EXPECT_EQ(RunRequest(oDriver, Utf8ToWide(Example("source.sql")), Utf8ToWide(sTarget), true,
                         Utf8ToWide(Report()), Utf8ToWide(Errors()), u"", true, m_oRun)
                  .Outcome()
                  .m_kResult,
              crSideNotRead);
    const std::string sMessage = "Cannot open file \"" + sTarget + "\". No such file or directory";
    EXPECT_NE(m_oMessages.str().find(sMessage), std::string::npos) << m_oMessages.str();
    EXPECT_NE(ReadBytes(Errors()).find("Error During Comparison: " + sMessage + "\r\n"), std::string::npos)
        << ReadBytes(Errors());
    EXPECT_FALSE(std::filesystem::exists(Report()));
}

TEST_F(BatchTest, FailedTransformIsReportedAndKeepsTheReport) {
    m_oRun.m_wsTransformPath = u"FULL SCRIPT\\NO SUCH NODE";
    EXPECT_EQ(Compare(Example("source.sql"), Example("target.sql")), crTransformFailed);
    EXPECT_NE(ReadBytes(Errors()).find("Error During Transform: "), std::string::npos);
    EXPECT_NE(ReadBytes(Report()).find("Differences =  "), std::string::npos) << "the comparison itself was written";
}

// ---- the program itself -------------------------------------------------------------------

// An unprivileged user for the cases a root run cannot show (a folder it may not write, a
// file it may not read).
constexpr const char* c_sOtherUser = "65534";

// The lines a failed transform of the example pair writes on standard error before its own
// message, with -disablewarnings: the table its change drops with its rows.
constexpr const char* c_sExampleDrops =
    "qvksva: error: Transform process drops tables or columns that may hold rows.\n"
    "qvksva: error: Table [dbo].[AuditLog] is dropped with its rows\n";

std::vector<std::string> AsOtherUser(std::vector<std::string> p_aArgv) {
    p_aArgv.insert(p_aArgv.begin(), {"/usr/bin/setpriv", std::string("--reuid=") + c_sOtherUser,
                                     std::string("--regid=") + c_sOtherUser, "--clear-groups", "--"});
    return p_aArgv;
}

// Starts the built program in p_sDir with no display (nor a chosen Qt platform) and a private
// key store.
TRun RunProgramIn(const std::string& p_sDir, std::vector<std::string> p_aArgs, bool p_bOtherUser = false) {
    p_aArgs.insert(p_aArgs.begin(), ProgramPath());
    if (p_bOtherUser) p_aArgs = AsOtherUser(p_aArgs);
    return RunIn(p_sDir, p_aArgs, ProgramEnvironment(p_sDir));
}

// Why the other-user cases cannot run here; empty when they can.
std::string OtherUserUnavailable(const std::string& p_sDir) {
    if (::geteuid() != 0) return "the tests do not run as root";
    if (!std::filesystem::exists("/usr/bin/setpriv")) return "setpriv is not installed";
    const std::string sProbe = p_sDir + "/.probe";
    const int iExit = Spawn(p_sDir, AsOtherUser({"/bin/sh", "-c", "test -w . && test -x \"$0\"", ProgramPath()}),
                            {"PATH=/usr/bin:/bin"}, sProbe, sProbe);
    std::filesystem::remove(sProbe);
    return iExit == 0 ? std::string() : "user " + std::string(c_sOtherUser) + " cannot reach " + p_sDir + " or the program";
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
    // Names the user did not give: the run says where it wrote them (it replaced
    // ./output.txt and ./errors.txt without a word).
    EXPECT_EQ(oRun.m_sOut, "Report written to \"" + sDir + "/output.txt\"\nError file written to \"" + sDir +
                               "/errors.txt\"\n");
    oRun = RunProgramIn(sDir, {"-b", "missing.sql", "b.sql", "-o", "r.txt"});
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    EXPECT_EQ(oRun.m_sOut, "Error file written to \"" + sDir + "/errors.txt\"\n") << "no report was written";

    oRun = RunProgramIn(sDir, {"-b", "-delete", sDir + "/a.sql", sDir + "/b.sql", "-o", "r.txt", "-e", "e.txt"});
    EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    EXPECT_EQ(oRun.m_sOut, "");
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
        {{"-b", "a.sql"}, 2, "", "qvksva: error: Invalid command-line parameters.  Batch mode requires two parameters"},
        {{"-y"}, 2, "", "qvksva: error: Unrecognised command-line parameter: try -help\n\nFull command line was: "},
        {{"-b", "missing1.sql", "missing2.sql"}, 1, "", "qvksva: error: Cannot open file \""},
        {{"-i", "a.sql"}, 3, "", "The Kestrova window needs a display"},
    };
    for (const TCase& oCase : aCases) {
        const TRun oRun = RunProgramIn(sDir, oCase.m_aArgs);
        EXPECT_EQ(oRun.m_iExit, oCase.m_iExit) << oCase.m_aArgs[0] << "\n"
                                               << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sOut.substr(0, std::strlen(oCase.m_sOutStart)), oCase.m_sOutStart) << oCase.m_aArgs[0];
        EXPECT_EQ(oRun.m_sErr.substr(0, std::strlen(oCase.m_sErrStart)), oCase.m_sErrStart) << oCase.m_aArgs[0];
    }
}

TEST_F(BatchTest, ProgramAltersqlOnScriptTarget) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    std::filesystem::copy_file(Example("source.sql"), sDir + "/a.sql");
    std::filesystem::copy_file(Example("target.sql"), sDir + "/b.sql");
    // The change drops dbo.AuditLog, which may hold rows: without -disablewarnings the run
    // stops there, naming it, and records nothing.
    TRun oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-t", "\\FULL SCRIPT", "-a", "alt.sql", "-autodefaults"});
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    EXPECT_NE(ReadBytes(sDir + "/errors.txt").find("Error During Transform: Table [dbo].[AuditLog] is dropped with its rows"),
              std::string::npos)
        << ReadBytes(sDir + "/errors.txt");
    EXPECT_FALSE(std::filesystem::exists(sDir + "/alt.sql"));
    // A script-file target executes nothing: the change is recorded as not applied, the
    // table it drops named at its head.
    oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-t", "\\FULL SCRIPT", "-a", "alt.sql", "-autodefaults",
                               "-disablewarnings"});
    EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    const std::string sAlt = ReadBytes(sDir + "/alt.sql");
    EXPECT_EQ(sAlt.rfind("\r\n/* The following SQL was not applied to the target database */\r\n\r\n"
                         "-- Table [dbo].[AuditLog] is dropped with its rows\r\n",
                         0),
              0u)
        << sAlt;
    EXPECT_NE(sAlt.find("ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [FK_Orders_Customer]"), std::string::npos) << sAlt;
    // A path that names no node: an error-file line and exit status 1, nothing recorded.
    std::filesystem::remove(sDir + "/alt.sql");
    oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-t", "\\FULL SCRIPT\\TABLES\\Nowhere", "-a", "alt.sql"});
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    EXPECT_NE(ReadBytes(sDir + "/errors.txt")
                  .find("Error During Transform: Unable to find node from path \\FULL SCRIPT\\TABLES\\Nowhere (no node"),
              std::string::npos)
        << ReadBytes(sDir + "/errors.txt");
    EXPECT_FALSE(std::filesystem::exists(sDir + "/alt.sql"));
}

// The text with every "@" replaced by the folder.
std::string WithFolder(std::string p_s, const std::string& p_sDir) {
    for (std::size_t i = p_s.find('@'); i != std::string::npos; i = p_s.find('@', i + p_sDir.size()))
        p_s.replace(i, 1, p_sDir);
    return p_s;
}

// Regular files below p_sDir (hidden ones included, so that a temporary file shows), as
// paths relative to it, sorted; the scripts and the program's own folders are left out.
std::vector<std::string> FilesLeft(const std::string& p_sDir) {
    std::vector<std::string> aFiles;
    for (const auto& o : std::filesystem::recursive_directory_iterator(p_sDir)) {
        const std::string sRel = std::filesystem::relative(o.path(), p_sDir).string();
        if (!o.is_regular_file() || (sRel.ends_with(".sql") && sRel.find('/') == std::string::npos) ||
            sRel.rfind("registry/", 0) == 0 || sRel.rfind("data/", 0) == 0)
            continue;
        aFiles.push_back(sRel);
    }
    std::sort(aFiles.begin(), aFiles.end());
    return aFiles;
}

std::string Joined(const std::vector<std::string>& p_a) {
    std::string s;
    for (const std::string& x : p_a) s += (s.empty() ? "" : " ") + x;
    return s;
}

// Every file of the batch road that cannot be written or read: the run ends with status 1
// and the reason as one line on standard error (never an abort), and leaves no truncated file
// and no temporary file. Each run starts with an earlier run's report and error file where
// it writes its own: the error file always tells of this run, and an earlier file the run
// did not finish stays exactly as it was. "@" in a message stands for the run's folder.
// The rows of one kind: those run as this user, or those run as another user.
void RunFileFailureRows(const std::string& sDir, bool p_bOtherUserRows) {
    std::filesystem::permissions(sDir, std::filesystem::perms::all);
    std::filesystem::copy_file(Example("source.sql"), sDir + "/a.sql");
    std::filesystem::copy_file(Example("target.sql"), sDir + "/b.sql");
    std::filesystem::copy_file(Example("source.sql"), sDir + "/secret.sql");
    std::filesystem::permissions(sDir + "/secret.sql", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const bool bFull = std::filesystem::exists("/dev/full");

    const std::string c_sMissing = "No such file or directory", c_sDenied = "Permission denied",
                      c_sFolder = "Is a directory", c_sFull = "No space left on device";
    const std::vector<std::string> c_aFull = {"-t", "\\FULL SCRIPT", "-autodefaults", "-disablewarnings"};
    struct TCase {
        const char* m_sWhy;
        std::vector<std::string> m_aArgs;  // after -b
        bool m_bOtherUser;
        int m_iExit;
        std::string m_sMessage;  // on standard error; empty: nothing there
        std::vector<std::string> m_aFilesLeft;
        std::vector<std::string> m_aOldKept = {};  // of those, the ones that still hold the earlier run's text
    };
    auto With = [&](std::vector<std::string> p_a) {
        p_a.insert(p_a.end(), c_aFull.begin(), c_aFull.end());
        return p_a;
    };
    const TCase aCases[] = {
        {"report in a missing folder", {"a.sql", "b.sql", "-o", "nodir/r.txt"}, false, 1, "Cannot create file \"@/nodir/r.txt\". " + c_sMissing, {"errors.txt"}},
        {"report in a folder the user may not write", {"a.sql", "b.sql", "-o", "ro/r.txt"}, true, 1, "Cannot create file \"@/ro/r.txt\". " + c_sDenied, {"errors.txt"}},
        {"report named as an existing folder", {"a.sql", "b.sql", "-o", "dir"}, false, 1, "Cannot create file \"@/dir\". " + c_sFolder, {"errors.txt"}},
        {"report on a full device", {"a.sql", "b.sql", "-o", "/dev/full"}, false, 1, "Unable to write to file \"/dev/full\". " + c_sFull, {"errors.txt"}},
        {"error file in a missing folder", {"a.sql", "b.sql", "-e", "nodir/e.txt"}, false, 1, "Cannot create file \"@/nodir/e.txt\". " + c_sMissing, {"output.txt"}, {"output.txt"}},
        {"error file in a folder the user may not write", {"a.sql", "b.sql", "-e", "ro/e.txt"}, true, 1, "Cannot create file \"@/ro/e.txt\". " + c_sDenied, {"output.txt"}, {"output.txt"}},
        {"error file named as an existing folder", {"a.sql", "b.sql", "-e", "dir"}, false, 1, "Cannot create file \"@/dir\". " + c_sFolder, {"output.txt"}, {"output.txt"}},
        // The report was complete and stays; only the error file could not be written.
        {"error file on a full device", {"a.sql", "b.sql", "-e", "/dev/full"}, false, 1, "Unable to write to file \"/dev/full\". " + c_sFull, {"output.txt"}},
        {"generated script in a missing folder", With({"a.sql", "b.sql", "-g", "nodir/g.sql"}), false, 1, "Cannot create file \"@/nodir/g.sql\". " + c_sMissing, {"errors.txt", "output.txt"}},
        {"generated script in a folder the user may not write", With({"a.sql", "b.sql", "-g", "ro/g.sql"}), true, 1, "Cannot create file \"@/ro/g.sql\". " + c_sDenied, {"errors.txt", "output.txt"}},
        {"generated script named as an existing folder", With({"a.sql", "b.sql", "-g", "dir"}), false, 1, "Cannot create file \"@/dir\". " + c_sFolder, {"errors.txt", "output.txt"}},
        {"generated script on a full device", With({"a.sql", "b.sql", "-g", "/dev/full"}), false, 1, "Unable to write to file \"/dev/full\". " + c_sFull, {"errors.txt", "output.txt"}},
        // The change-script file's folder is made when missing.
        {"change script in a missing folder", With({"a.sql", "b.sql", "-a", "nodir/x/a.sql"}), false, 0, "", {"errors.txt", "nodir/x/a.sql", "output.txt"}},
        {"change script in a folder the user may not write", With({"a.sql", "b.sql", "-a", "ro/a.sql"}), true, 1,
         "Unable to write change script to file \"@/ro/a.sql\", the reason given was: \"Cannot create file "
         "\"@/ro/a.sql\". " +
             c_sDenied + "\"",
         {"errors.txt", "output.txt"}},
        {"change script named as an existing folder", With({"a.sql", "b.sql", "-a", "dir"}), false, 1, "Unable to write change script to file \"@/dir\", the reason given was: \"Cannot create file \"@/dir\". " + c_sFolder + "\"", {"errors.txt", "output.txt"}},
        {"change script on a full device", With({"a.sql", "b.sql", "-a", "/dev/full"}), false, 1,
         "Unable to write change script to file \"/dev/full\", the reason given was: \"Unable to write to file "
         "\"/dev/full\". " +
             c_sFull + "\"",
         {"errors.txt", "output.txt"}},
        {"input that is a folder", {"dir", "b.sql"}, false, 1, "Cannot open file \"@/dir\". " + c_sFolder, {"errors.txt", "output.txt"}, {"output.txt"}},
        {"input the user may not read", {"secret.sql", "b.sql"}, true, 1, "Cannot open file \"@/secret.sql\". " + c_sDenied, {"errors.txt", "output.txt"}, {"output.txt"}},
        {"input that is gone (removed after the run began: SideRemovedDuringTheRunFails)", {"gone.sql", "b.sql"}, false, 1, "Cannot open file \"@/gone.sql\". " + c_sMissing, {"errors.txt", "output.txt"}, {"output.txt"}},
    };
    auto Expand = [&](const std::string& p_s) { return WithFolder(p_s, sDir); };
    for (const TCase& oCase : aCases) {
        SCOPED_TRACE(oCase.m_sWhy);
        if (oCase.m_bOtherUser != p_bOtherUserRows) continue;
        if (Joined(oCase.m_aArgs).find("/dev/full") != std::string::npos && !bFull) continue;
        for (const char* sName : {"nodir", "dir", "ro", "registry", "data", "output.txt", "errors.txt"})
            std::filesystem::remove_all(sDir + "/" + sName);
        std::filesystem::create_directory(sDir + "/dir");
        std::filesystem::create_directory(sDir + "/ro");
        std::filesystem::permissions(sDir + "/ro", std::filesystem::perms(0555));
        // An earlier run's files where this run writes its report and error file.
        const std::string sArgs = Joined(oCase.m_aArgs);
        if (sArgs.find("-o ") == std::string::npos) WriteBytes(sDir + "/output.txt", "old report");
        if (sArgs.find("-e ") == std::string::npos) WriteBytes(sDir + "/errors.txt", "old errors");
        std::vector<std::string> aArgs = oCase.m_aArgs;
        aArgs.insert(aArgs.begin(), "-b");
        const TRun oRun = RunProgramIn(sDir, aArgs, oCase.m_bOtherUser);
        EXPECT_EQ(oRun.m_iExit, oCase.m_iExit) << oRun.m_sErr;
        const std::string sMessage = Expand(oCase.m_sMessage);
        const std::string sDrops = sArgs.find("-t ") != std::string::npos ? c_sExampleDrops : "";
        EXPECT_EQ(oRun.m_sErr, sMessage.empty() ? std::string() : sDrops + "qvksva: error: " + sMessage + "\n");
        EXPECT_EQ(Joined(FilesLeft(sDir)), Joined(oCase.m_aFilesLeft));
        for (const std::string& sFile : FilesLeft(sDir)) {
            const std::string sBytes = ReadBytes(sDir + "/" + sFile);
            const bool bOld = std::find(oCase.m_aOldKept.begin(), oCase.m_aOldKept.end(), sFile) != oCase.m_aOldKept.end();
            if (bOld)
                EXPECT_EQ(sBytes, sFile == "output.txt" ? "old report" : "old errors") << sFile << " was changed";
            else
                EXPECT_NE(sBytes.rfind("old ", 0), 0u) << sFile << " is an earlier run's";
            if (sFile == "errors.txt" && !sMessage.empty()) {
                EXPECT_NE(sBytes.find(sMessage), std::string::npos) << "the error file tells it too\n"
                                                                    << sBytes;
            }
        }
    }
}

TEST_F(BatchTest, ProgramFileFailures) {
    QV_REQUIRE_PROGRAM();
    RunFileFailureRows(m_oDir.path().string(), false);
}

// A folder the user may not write and a file they may not read: only a run as another user
// shows them, so a run that cannot act as one skips these rows, visibly.
TEST_F(BatchTest, ProgramFileFailuresOfAnotherUser) {
    QV_REQUIRE_PROGRAM();
    std::filesystem::permissions(m_oDir.path(), std::filesystem::perms::all);
    const std::string sNoOtherUser = OtherUserUnavailable(m_oDir.path().string());
    if (!sNoOtherUser.empty()) GTEST_SKIP() << sNoOtherUser;
    RunFileFailureRows(m_oDir.path().string(), true);
}

// What a folder holds: each entry with its kind and, for a regular file, its bytes; a link
// as "-> target"; the entries of a folder (not of a link to one) under "folder/".
std::map<std::string, std::string> FolderState(const std::string& p_sDir, const std::string& p_sPrefix = "") {
    std::map<std::string, std::string> oState;
    for (const auto& o : std::filesystem::directory_iterator(p_sDir)) {
        const std::string sName = p_sPrefix + o.path().filename().string();
        if (sName == "registry" || sName == "data") continue;
        if (o.is_symlink())
            oState[sName] = "-> " + std::filesystem::read_symlink(o.path()).string();
        else if (o.is_fifo())
            oState[sName] = "(pipe)";
        else if (o.is_regular_file())
            oState[sName] = ReadBytes(o.path().string());
        else if (o.is_directory())
            oState.merge(FolderState(o.path().string(), sName + "/"));
        else
            oState[sName] = "(other)";
    }
    return oState;
}

// Names that lead to a file the run reads or another file it writes, pipes and devices. A
// report named as the source replaced it; one named as a link to the source emptied the
// source before it was read; a failing run emptied the file behind a linked report; a pipe
// as the report, or /dev/zero as the source, held the run for ever. No run may lose or empty
// a file, none may wait for ever. Each row starts from the same folder
// (two scripts, an earlier run's report and error file, a symbolic and a hard link to a
// script, a link to a plain file, a pipe) and lists the files that change and how their new
// content starts; every other entry of the folder must be exactly as it was, and nothing
// else may appear but the files a row names as changed.
//
// "lnk" leads to the folder "d/e", so "lnk/../s.sql" is "d/s.sql" (a copy of the target,
// so that a report of it shows no differences), never "./s.sql": a name is opened as it is
// given and compared by the file it reaches. A name that is not UTF-8 ("caf\xe9.txt" in
// Latin-1) is used byte for byte; "caf\xef\xbf\xbd.txt" is what a lossy conversion makes of it.
TEST_F(BatchTest, ProgramNeverLosesAFile) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    const std::string c_sClash = "qvksva: error: Invalid command-line parameters.  ";
    const std::string c_sNotRegular = "Not a regular file: only script files can be read";
    struct TCase {
        const char* m_sWhy;
        std::vector<std::string> m_aArgs;  // after -b
        bool m_bPipeReader;                // a reader waits on the pipe "f" meanwhile
        int m_iExit;
        std::string m_sMessage;                         // standard error; "@" the folder
        std::map<std::string, std::string> m_oChanged;  // file -> start of its new content
        std::string m_sReportHolds = {};                // a line the report "output.txt" holds
    };
    const std::string c_sLatin1Out = "caf\xe9.txt", c_sLatin1In = "s\xe9.sql", c_sLossy = "caf\xef\xbf\xbd.txt";
    const TCase aCases[] = {
        {"report is the source", {"s.sql", "t.sql", "-o", "s.sql"}, false, 2, c_sClash + "The report file \"@/s.sql\" is the source script \"@/s.sql\".\n", {}},
        {"error file is the target", {"s.sql", "t.sql", "-e", "t.sql"}, false, 2, c_sClash + "The error file \"@/t.sql\" is the target script \"@/t.sql\".\n", {}},
        {"report is a link to the source", {"s.sql", "t.sql", "-o", "ls.sql"}, false, 2, c_sClash + "The report file \"@/ls.sql\" is the source script \"@/s.sql\".\n", {}},
        {"generated script is a link to the source", {"s.sql", "t.sql", "-t", "\\FULL SCRIPT", "-g", "ls.sql"}, false, 2, c_sClash + "The generated script file \"@/ls.sql\" is the source script \"@/s.sql\".\n", {}},
        {"change script is the source", {"s.sql", "t.sql", "-t", "\\FULL SCRIPT", "-altersql", "s.sql"}, false, 2, c_sClash + "The change-script file \"@/s.sql\" is the source script \"@/s.sql\".\n", {}},
        {"change script (short form) is the target", {"s.sql", "t.sql", "-t", "\\FULL SCRIPT", "-a", "t.sql"}, false, 2, c_sClash + "The change-script file \"@/t.sql\" is the target script \"@/t.sql\".\n", {}},
        {"report is a hard link to the source", {"s.sql", "t.sql", "-o", "hs.sql"}, false, 2, c_sClash + "The report file \"@/hs.sql\" is the source script \"@/s.sql\".\n", {}},
        {"report is the error file", {"s.sql", "t.sql", "-o", "x.txt", "-e", "x.txt"}, false, 2, c_sClash + "The report file \"@/x.txt\" and the error file \"@/x.txt\" are the same file.\n", {}},
        {"error file is a link to the report", {"s.sql", "t.sql", "-o", "real.txt", "-e", "link.txt"}, false, 2, c_sClash + "The report file \"@/real.txt\" and the error file \"@/link.txt\" are the same file.\n", {}},
        {"failed run with a linked report", {"nosuch.sql", "t.sql", "-o", "link.txt"}, false, 1, "qvksva: error: Cannot open file \"@/nosuch.sql\". No such file or directory\n", {{"errors.txt", "Error Output File - "}}},
        {"run with a linked report replaces the file behind the link", {"s.sql", "t.sql", "-o", "link.txt"}, false, 0, "", {{"errors.txt", "Error Output File - "}, {"real.txt", "Comparison Report - "}}},
        {"report into a pipe with a reader", {"s.sql", "t.sql", "-o", "f"}, true, 0, "", {{"errors.txt", "Error Output File - "}}},
        {"a pipe as the source", {"f", "t.sql"}, false, 1, "qvksva: error: Cannot open file \"@/f\". " + c_sNotRegular + "\n", {{"errors.txt", "Error Output File - "}}},
        {"an endless device as the source", {"/dev/zero", "t.sql"}, false, 1, "qvksva: error: Cannot open file \"/dev/zero\". " + c_sNotRegular + "\n", {{"errors.txt", "Error Output File - "}}},
        // A file of /proc that cannot be read from its start named no file at all.
        {"the process's memory as the source", {"/proc/self/mem", "t.sql"}, false, 1, "qvksva: error: Cannot read file \"/proc/self/mem\". Input/output error\n", {{"errors.txt", "Error Output File - "}}},
        {"two outputs on one device", {"s.sql", "t.sql", "-o", "/dev/null", "-e", "/dev/null"}, false, 0, "", {}},
        // Names through a link to a folder, and names that are not UTF-8.
        {"report is the source through a link's parent", {"d/s.sql", "t.sql", "-o", "lnk/../s.sql"}, false, 2, c_sClash + "The report file \"@/lnk/../s.sql\" is the source script \"@/d/s.sql\".\n", {}},
        {"error file is the source through a link's parent", {"d/s.sql", "t.sql", "-e", "lnk/../s.sql"}, false, 2, c_sClash + "The error file \"@/lnk/../s.sql\" is the source script \"@/d/s.sql\".\n", {}},
        {"generated script is the source through a link's parent",
         {"d/s.sql", "t.sql", "-t", "\\FULL SCRIPT", "-g", "lnk/../s.sql"},
         false,
         2,
         c_sClash + "The generated script file \"@/lnk/../s.sql\" is the source script \"@/d/s.sql\".\n",
         {}},
        {"change script is the source through a link's parent",
         {"d/s.sql", "t.sql", "-t", "\\FULL SCRIPT", "-a", "lnk/../s.sql"},
         false,
         2,
         c_sClash + "The change-script file \"@/lnk/../s.sql\" is the source script \"@/d/s.sql\".\n",
         {}},
        {"a source through a link's parent is the file it names", {"lnk/../s.sql", "t.sql"}, false, 0, "", {{"errors.txt", "Error Output File - "}, {"output.txt", "Comparison Report - "}}, "Differences =  0\r\n"},
        {"a report named in Latin-1", {"s.sql", "t.sql", "-o", c_sLatin1Out}, false, 0, "", {{"errors.txt", "Error Output File - "}, {c_sLatin1Out, "Comparison Report - "}}},
        {"a source named in Latin-1", {c_sLatin1In, "t.sql"}, false, 0, "", {{"errors.txt", "Error Output File - "}, {"output.txt", "Comparison Report - "}}, "Differences =  32\r\n"},
        // A read-only file was replaced as if it were the program's to replace.
        {"a read-only report", {"s.sql", "t.sql", "-o", "ro.txt"}, false, 1, "qvksva: error: Cannot create file \"@/ro.txt\". The file is read-only\n", {{"errors.txt", "Error Output File - "}}},
        {"a read-only change-script file",
         {"s.sql", "t.sql", "-t", "\\FULL SCRIPT", "-autodefaults", "-disablewarnings", "-a", "ro.txt"},
         false,
         1,
         std::string(c_sExampleDrops) +
             "qvksva: error: Unable to write change script to file \"@/ro.txt\", the reason given was: \"Cannot create "
             "file \"@/ro.txt\". The file is read-only\"\n",
         {{"errors.txt", "Error Output File - "}, {"output.txt", "Comparison Report - "}}},
    };
    auto Expand = [&](const std::string& p_s) { return WithFolder(p_s, sDir); };
    for (const TCase& oCase : aCases) {
        SCOPED_TRACE(oCase.m_sWhy);
        for (const auto& o : std::filesystem::directory_iterator(sDir)) std::filesystem::remove_all(o.path());
        std::filesystem::copy_file(Example("source.sql"), sDir + "/s.sql");
        std::filesystem::copy_file(Example("target.sql"), sDir + "/t.sql");
        WriteBytes(sDir + "/output.txt", "old report");
        WriteBytes(sDir + "/errors.txt", "old errors");
        WriteBytes(sDir + "/real.txt", "real");
        std::filesystem::create_symlink("s.sql", sDir + "/ls.sql");
        std::filesystem::create_hard_link(sDir + "/s.sql", sDir + "/hs.sql");
        std::filesystem::create_symlink("real.txt", sDir + "/link.txt");
        ASSERT_EQ(::mkfifo((sDir + "/f").c_str(), 0600), 0);
        std::filesystem::create_directories(sDir + "/d/e");
        std::filesystem::copy_file(Example("target.sql"), sDir + "/d/s.sql");
        std::filesystem::create_directory_symlink("d/e", sDir + "/lnk");
        std::filesystem::copy_file(Example("source.sql"), sDir + "/" + c_sLatin1In);
        WriteBytes(sDir + "/" + c_sLossy, "unrelated");
        WriteBytes(sDir + "/ro.txt", "read-only");
        std::filesystem::permissions(sDir + "/ro.txt", std::filesystem::perms(0444));
        const std::map<std::string, std::string> oBefore = FolderState(sDir);

        std::string sPiped;
        std::thread oReader;
        if (oCase.m_bPipeReader)
            oReader = std::thread([&] { sPiped = ReadBytes(sDir + "/f"); });
        std::vector<std::string> aArgs = oCase.m_aArgs;
        aArgs.insert(aArgs.begin(), "-b");
        const TRun oRun = RunProgramIn(sDir, aArgs);
        if (oReader.joinable()) {
            // A reader the run never wrote to is let go: a writer opens and closes the pipe.
            const int iFd = ::open((sDir + "/f").c_str(), O_WRONLY | O_NONBLOCK);
            if (iFd >= 0) ::close(iFd);
            oReader.join();
            EXPECT_EQ(sPiped.rfind("Comparison Report - ", 0), 0u) << "the reader got the report\n"
                                                                   << sPiped;
        }
        EXPECT_EQ(oRun.m_iExit, oCase.m_iExit) << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sErr, Expand(oCase.m_sMessage));

        const std::map<std::string, std::string> oAfter = FolderState(sDir);
        for (const auto& [sName, sWas] : oBefore) {
            const auto it = oAfter.find(sName);
            if (it == oAfter.end()) {
                ADD_FAILURE() << sName << " is gone";
                continue;
            }
            const auto itChanged = oCase.m_oChanged.find(sName);
            if (itChanged == oCase.m_oChanged.end())
                EXPECT_EQ(it->second, sWas) << sName << " was changed";
            else
                EXPECT_EQ(it->second.rfind(itChanged->second, 0), 0u) << sName << " holds\n"
                                                                      << it->second;
        }
        for (const auto& [sName, sIs] : oAfter) {
            if (oBefore.count(sName) == 1) continue;
            const auto itChanged = oCase.m_oChanged.find(sName);
            if (itChanged == oCase.m_oChanged.end())
                ADD_FAILURE() << sName << " appeared";
            else
                EXPECT_EQ(sIs.rfind(itChanged->second, 0), 0u) << sName << " holds\n"
                                                               << sIs;
        }
        if (!oCase.m_sReportHolds.empty()) {
            EXPECT_NE(oAfter.at("output.txt").find(oCase.m_sReportHolds), std::string::npos) << oAfter.at("output.txt");
        }
    }
}

// A NUL in a name went into the report and the change script as it was; a tool that runs
// the script stops reading its text there. The report shows the symbol for it (in UTF-16,
// as for any name beyond Windows-1252), and no change script holding one is made. (An 8-bit
// script holding a NUL byte is refused as no text at all: the NUL comes in a UTF-16 one.)
TEST_F(BatchTest, ProgramNeverWritesANulOfAName) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    WriteBytes(sDir + "/n.sql", "\xFF\xFE" + Utf16Bytes(std::u16string(u"CREATE TABLE [dbo].[a\0b] (c int NULL)\r\nGO\r\n", 43)));
    WriteBytes(sDir + "/m.sql", "");
    TRun oRun = RunProgramIn(sDir, {"-b", "n.sql", "m.sql", "-t", "\\FULL SCRIPT", "-g", "g.sql", "-autodefaults"});
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    const std::string c_sRefused =
        "The change script was not made: a name in it holds a NUL character, which a script cannot carry";
    EXPECT_EQ(oRun.m_sErr, "qvksva: error: " + c_sRefused + "\n");
    EXPECT_FALSE(std::filesystem::exists(sDir + "/g.sql"));
    EXPECT_NE(ReadBytes(sDir + "/errors.txt").find("Error During Transform: " + c_sRefused), std::string::npos);
    const std::string sReport = ReadBytes(sDir + "/output.txt");
    EXPECT_NE(sReport.find(Utf16Bytes(u"  S+  dbo.a\u2400b\r\n")), std::string::npos) << sReport;
    EXPECT_EQ(sReport.find(std::string("a\0\0\0b", 5)), std::string::npos) << "a NUL of the name in the report";
}

// A settings file that cannot be used gave other results without a word (owner names out
// of the report, "<>" for "~"), and a pipe or a link to /dev/zero in its place held the run
// for ever or read until memory ran out. Each such file is now named once on standard
// error, the run uses the defaults (its report is that of a run without settings) and
// ends with the status its comparison earns, and the file stays as it was.
TEST_F(BatchTest, ProgramWithAnUnusableKeyStore) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    std::filesystem::copy_file(Example("source.sql"), sDir + "/a.sql");
    std::filesystem::copy_file(Example("target.sql"), sDir + "/b.sql");
    const TRun oReference = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-o", "reference.txt", "-e", "e.txt"});
    ASSERT_EQ(oReference.m_iExit, 0) << oReference.m_sErr;
    ASSERT_EQ(oReference.m_sErr, "");
    const std::string sReference = ReportBody(sDir + "/reference.txt");
    const std::string sHive = sDir + "/registry/HKEY_CURRENT_USER.reg";
    const std::string c_sGood = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorvane]\n";
    const struct {
        const char* m_sWhy;
        std::function<void()> m_fMake;
        std::string m_sWhat;  // after the file's name
    } aCases[] = {
        {"random bytes", [&] { WriteBytes(sHive, std::string("\x1f\x8b\x08\x00\xd3\x9a\x00\x41", 8)); },
         "is damaged at line 1: the text is not valid UTF-8"},
        {"a truncated file", [&] { WriteBytes(sHive, c_sGood.substr(0, 60)); },
         "is damaged at line 3: a key line must end with \"]\""},
        {"a folder", [&] { std::filesystem::create_directory(sHive); }, "cannot be read: it is not a regular file"},
        {"a link to another file", [&] {
             WriteBytes(sDir + "/registry/other.reg", c_sGood);
             std::filesystem::create_symlink("other.reg", sHive);
         },
         "cannot be read: it is a symbolic link"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(sHive.c_str(), 0600), 0); }, "cannot be read: it is not a regular file"},
        {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", sHive); }, "cannot be read: it is a symbolic link"},
    };
    for (const auto& oCase : aCases) {
        SCOPED_TRACE(oCase.m_sWhy);
        std::filesystem::remove_all(sDir + "/registry");
        std::filesystem::create_directory(sDir + "/registry");
        oCase.m_fMake();
        const std::map<std::string, std::string> oBefore = FolderState(sDir + "/registry");
        const std::string sWarning = "qvksva: warning: Registry file \"" + sHive + "\" " + oCase.m_sWhat +
                                     ". The default settings are used; the file is left as it is.\n";
        TRun oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql"});
        EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sErr, sWarning);
        EXPECT_EQ(ReportBody(sDir + "/output.txt"), sReference);
        // A run that fails keeps its own status.
        oRun = RunProgramIn(sDir, {"-b", "missing.sql", "b.sql"});
        EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sErr.substr(0, sWarning.size()), sWarning);
        EXPECT_NE(oRun.m_sErr.find("qvksva: error: Cannot open file \"" + sDir + "/missing.sql\""), std::string::npos)
            << oRun.m_sErr;
        EXPECT_EQ(FolderState(sDir + "/registry"), oBefore);
    }
}

// ---- files that change under the run ---------------------------------------------------------

// Starts the program in p_sDir as RunProgramIn does, without waiting for it; p_aEnv is added
// to its environment.
pid_t StartProgramIn(const std::string& p_sDir, std::vector<std::string> p_aArgs, const std::vector<std::string>& p_aEnv) {
    p_aArgs.insert(p_aArgs.begin(), ProgramPath());
    std::vector<std::string> aEnv = ProgramEnvironment(p_sDir);
    aEnv.insert(aEnv.end(), p_aEnv.begin(), p_aEnv.end());
    std::vector<char*> aEnvP, aArgv;
    for (std::string& s : aEnv) aEnvP.push_back(s.data());
    aEnvP.push_back(nullptr);
    for (std::string& s : p_aArgs) aArgv.push_back(s.data());
    aArgv.push_back(nullptr);
    posix_spawn_file_actions_t oActions;
    posix_spawn_file_actions_init(&oActions);
    posix_spawn_file_actions_addopen(&oActions, 1, (p_sDir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&oActions, 2, (p_sDir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&oActions, p_sDir.c_str());
    pid_t iPid = -1;
    if (posix_spawn(&iPid, aArgv[0], &oActions, nullptr, aArgv.data(), aEnvP.data()) != 0) iPid = -1;
    posix_spawn_file_actions_destroy(&oActions);
    return iPid;
}

// Waits for the program started by StartProgramIn; its exit status (-1 when it did not end
// normally) and what it wrote.
TRun EndOfProgram(const std::string& p_sDir, pid_t p_iPid) {
    TRun oRun;
    int iStatus = 0;
    if (p_iPid > 0 && ::waitpid(p_iPid, &iStatus, 0) == p_iPid && WIFEXITED(iStatus)) oRun.m_iExit = WEXITSTATUS(iStatus);
    oRun.m_sOut = ReadBytes(p_sDir + "/stdout");
    oRun.m_sErr = ReadBytes(p_sDir + "/stderr");
    std::filesystem::remove(p_sDir + "/stdout");
    std::filesystem::remove(p_sDir + "/stderr");
    return oRun;
}

// Runs p_fAct while the program is held at its pause (QVTestPause.h) on the pipe p_sPipe; false
// when the program ended without reaching it (within 60 seconds).
bool ActAtPause(pid_t p_iPid, const std::string& p_sPipe, const std::function<void()>& p_fAct) {
    for (int i = 0; i < 60 * 50; ++i) {
        const int iFd = ::open(p_sPipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (iFd >= 0) {
            p_fAct();
            const bool bWritten = ::write(iFd, "x", 1) == 1;
            ::close(iFd);
            return bWritten;
        }
        siginfo_t oInfo{};
        if (::waitid(P_PID, static_cast<id_t>(p_iPid), &oInfo, WEXITED | WNOHANG | WNOWAIT) == 0 && oInfo.si_pid == p_iPid)
            return false;  // ended, left for EndOfProgram to collect
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The clash of an output with a script was looked at once, at the start: a link made at the
// report's name while the comparison ran made the report replace the source script (exit 0).
// The scripts are held for the run and each output is checked on the file it reaches when
// it is written.
TEST_F(BatchTest, ProgramNeverWritesAnOutputOverAScriptLinkedToItDuringTheRun) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    const std::string sSource = ReadBytes(Example("source.sql")), sTarget = ReadBytes(Example("target.sql"));
    ASSERT_EQ(::mkfifo((sDir + "/pause").c_str(), 0600), 0);
    const struct {
        const char* m_sWhy;
        std::vector<std::string> m_aArgs;
        const char* m_sLink;  // made at the pause, to a.sql
    } aCases[] = {
        {"report", {"-b", "a.sql", "b.sql", "-o", "r.txt"}, "r.txt"},
        {"generated script",
         {"-b", "a.sql", "b.sql", "-t", "\\FULL SCRIPT", "-g", "g.sql", "-autodefaults", "-disablewarnings"},
         "g.sql"},
    };
    for (const auto& oCase : aCases) {
        SCOPED_TRACE(oCase.m_sWhy);
        WriteBytes(sDir + "/a.sql", sSource);
        WriteBytes(sDir + "/b.sql", sTarget);
        for (const char* s : {"r.txt", "g.sql"}) std::filesystem::remove(sDir + "/" + s);
        const pid_t iPid = StartProgramIn(sDir, oCase.m_aArgs, {"QV_TEST_PAUSE_BEFORE_REPORT=" + sDir + "/pause"});
        ASSERT_GT(iPid, 0);
        const bool bPaused = ActAtPause(iPid, sDir + "/pause", [&] {
            std::filesystem::create_symlink("a.sql", sDir + "/" + oCase.m_sLink);
        });
        const TRun oRun = EndOfProgram(sDir, iPid);
        EXPECT_TRUE(bPaused) << "the run did not stop before its report";
        EXPECT_EQ(ReadBytes(sDir + "/a.sql"), sSource) << "the source script was written over";
        EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
        const std::string sDrops = Joined(oCase.m_aArgs).find("-t ") != std::string::npos ? c_sExampleDrops : "";
        EXPECT_EQ(oRun.m_sErr, sDrops + "qvksva: error: Cannot create file \"" + sDir + "/" + oCase.m_sLink +
                                   "\". It is the file \"" + sDir + "/a.sql\", which the run reads\n");
        EXPECT_TRUE(std::filesystem::is_symlink(sDir + "/" + oCase.m_sLink));
    }
}

// A script rewritten in place while it was read (the same bytes at the end) was read as the
// part of it that was there at each moment: exit 0, no word, and a change script without
// most of its tables. A script is read into memory once and refused when its size or time
// of change differ after the read from before it.
TEST_F(BatchTest, ProgramRefusesAScriptChangedWhileItWasRead) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    const std::string sSource = ReadBytes(Example("source.sql"));
    WriteBytes(sDir + "/a.sql", sSource);
    std::filesystem::copy_file(Example("target.sql"), sDir + "/b.sql");
    ASSERT_EQ(::mkfifo((sDir + "/pause").c_str(), 0600), 0);
    struct stat oBefore {};
    ASSERT_EQ(::stat((sDir + "/a.sql").c_str(), &oBefore), 0);
    const pid_t iPid = StartProgramIn(sDir, {"-b", "a.sql", "b.sql", "-o", "r.txt", "-e", "e.txt"},
                                      {"QV_TEST_PAUSE_SCRIPT_READ=" + sDir + "/pause", "QV_TEST_PAUSE_SCRIPT_READ_FILE=a.sql"});
    ASSERT_GT(iPid, 0);
    const bool bPaused = ActAtPause(iPid, sDir + "/pause", [&] {
        // Emptied and written again, as an editor that saves in place does; its time of
        // change is made to differ even when the clock did not move on meanwhile.
        WriteBytes(sDir + "/a.sql", sSource);
        const timespec aTimes[2] = {{0, UTIME_OMIT}, {oBefore.st_mtim.tv_sec + 1, oBefore.st_mtim.tv_nsec}};
        ::utimensat(AT_FDCWD, (sDir + "/a.sql").c_str(), aTimes, 0);
    });
    const TRun oRun = EndOfProgram(sDir, iPid);
    EXPECT_TRUE(bPaused) << "the run did not stop in the read of the script";
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    const std::string c_sRefused = "Cannot read file \"" + sDir +
                                   "/a.sql\". The file changed while it was read (another program wrote to it)";
    EXPECT_EQ(oRun.m_sErr, "qvksva: error: " + c_sRefused + "\n");
    EXPECT_NE(ReadBytes(sDir + "/e.txt").find(c_sRefused), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(sDir + "/r.txt")) << "no report of a script read in part";
}

// Under a file-size limit the program died of SIGXFSZ (status 153, no message, no error
// file). A write past the limit fails as any other (EFBIG): a message, the status 1, and the
// old report stays as it was. A report the user may write in a folder they may not was
// written in place and emptied first, so a full disk left part of the new report: it is
// refused now, naming the folder, and the old report stays too.
TEST_F(BatchTest, ProgramKeepsTheOldReportUnderAFileSizeLimitAndInAFolderItMayNotWrite) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    std::string sMany;
    for (int i = 0; i < 1000; ++i) sMany += "CREATE TABLE dbo.T" + std::to_string(i) + " (c int NULL)\r\nGO\r\n";
    WriteBytes(sDir + "/a.sql", sMany);
    WriteBytes(sDir + "/b.sql", c_sOrders);
    WriteBytes(sDir + "/r.txt", "old report");
    {
        rlimit oOld{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oOld), 0);
        rlimit oLimit = oOld;
        oLimit.rlim_cur = 8192;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &oLimit), 0);
        const pid_t iPid = StartProgramIn(sDir, {"-b", "a.sql", "b.sql", "-o", "r.txt", "-e", "e.txt"}, {});
        ::setrlimit(RLIMIT_FSIZE, &oOld);
        const TRun oRun = EndOfProgram(sDir, iPid);
        EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sErr, "qvksva: error: Unable to write to file \"" + sDir + "/r.txt\". File too large\n");
        EXPECT_EQ(ReadBytes(sDir + "/r.txt"), "old report");
        EXPECT_NE(ReadBytes(sDir + "/e.txt").find("File too large"), std::string::npos);
    }
    std::filesystem::permissions(sDir, std::filesystem::perms::all);
    const std::string sNoOtherUser = OtherUserUnavailable(sDir);
    if (!sNoOtherUser.empty()) GTEST_SKIP() << sNoOtherUser;
    std::filesystem::remove_all(sDir + "/registry");  // the first run's, the other user's to make
    std::filesystem::create_directory(sDir + "/ro");
    WriteBytes(sDir + "/ro/r.txt", "old report");
    std::filesystem::permissions(sDir + "/ro/r.txt", std::filesystem::perms(0666));
    std::filesystem::permissions(sDir + "/ro", std::filesystem::perms(0555));
    const TRun oRun = RunProgramIn(sDir, {"-b", "a.sql", "b.sql", "-o", "ro/r.txt", "-e", "e.txt"}, true);
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    EXPECT_EQ(oRun.m_sErr, "qvksva: error: Cannot create file \"" + sDir + "/ro/r.txt\". The folder \"" + sDir +
                               "/ro\" does not let a new file be made in it, and the file is not written over in "
                               "place, which would lose it if the write failed\n");
    EXPECT_EQ(ReadBytes(sDir + "/ro/r.txt"), "old report");
}

// A change script is written into its file a block at a time: one that stops being taken
// after its first blocks (here a file-size limit between the report and the script) fails
// the run with its message, the earlier script stays as it was and no part of the new one
// is left beside it.
TEST_F(BatchTest, ProgramKeepsTheOldChangeScriptWhenItsWriteStopsPartWay) {
    QV_REQUIRE_PROGRAM();
    const std::string sDir = m_oDir.path().string();
    std::string sColumns;
    for (int i = 0; i < 800; ++i) sColumns += (i ? ", " : "") + std::to_string(i) + " AS c" + std::to_string(i);
    std::string sProcedures;
    for (int i = 0; i < 20; ++i)
        sProcedures += "CREATE PROCEDURE dbo.P" + std::to_string(i) + " AS\r\nSELECT " + sColumns + "\r\nGO\r\n";
    WriteBytes(sDir + "/a.sql", sProcedures);  // about 200 KB, and a change script as long
    WriteBytes(sDir + "/b.sql", "");
    WriteBytes(sDir + "/g.sql", "old script");
    rlimit oOld{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oOld), 0);
    rlimit oLimit = oOld;
    oLimit.rlim_cur = 96 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &oLimit), 0);
    const std::vector<std::string> aArgs = {"-b", "a.sql", "b.sql", "-o", "r.txt", "-e", "e.txt", "-t", "\\FULL SCRIPT",
                                            "-g", "g.sql", "-autodefaults", "-disablewarnings"};
    const pid_t iPid = StartProgramIn(sDir, aArgs, {});
    ::setrlimit(RLIMIT_FSIZE, &oOld);
    const TRun oRun = EndOfProgram(sDir, iPid);
    EXPECT_EQ(oRun.m_iExit, 1) << oRun.m_sErr;
    const std::string c_sFailed = "Unable to write to file \"" + sDir + "/g.sql\". File too large";
    EXPECT_EQ(oRun.m_sErr, "qvksva: error: " + c_sFailed + "\n");
    EXPECT_NE(ReadBytes(sDir + "/e.txt").find(c_sFailed), std::string::npos);
    EXPECT_EQ(ReadBytes(sDir + "/g.sql"), "old script");
    std::vector<std::string> aNames;
    for (const auto& [sName, sBytes] : FolderState(sDir)) aNames.push_back(sName);
    EXPECT_EQ(aNames, (std::vector<std::string>{"a.sql", "b.sql", "e.txt", "g.sql", "r.txt"}));
}

}  // namespace
}  // namespace qv::test
