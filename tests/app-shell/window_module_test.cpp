// The program's windows are a module it loads only to open a window: the batch road runs
// and reports alike without it and loads no window library, and a missing or broken module
// stops the window road with a message instead of a crash. The logging library, the database
// access and the XML libraries are modules too, loaded only when a run needs them.
#include <filesystem>

#include "AppShellTestSupport.h"
#include "ProgramRunSupport.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::string ModulePath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva-windows.so"; }

class WindowModuleTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        m_sDir = fs::weakly_canonical(m_oDir.path()).string();
    }
    // A copy of the program in a folder of its own, without the window module beside it.
    std::string ProgramAlone() {
        fs::create_directories(m_sDir + "/alone/bin");
        const std::string sCopy = m_sDir + "/alone/bin/qvksva";
        fs::copy_file(ProgramPath(), sCopy);
        return sCopy;
    }
    TRun Batch(const std::string& p_sProgram, const std::string& p_sReport, std::vector<std::string> p_aEnv) {
        return RunIn(m_sDir, {p_sProgram, "-batch", Example("source.sql"), Example("target.sql"), "-o", p_sReport, "-e", p_sReport + ".errors"},
                     p_aEnv);
    }
    std::string m_sDir;
};

TEST_F(WindowModuleTest, BatchRoadWithoutTheModuleWritesTheSameReport) {
    QV_REQUIRE_PROGRAM();
    const TRun oBuilt = Batch(ProgramPath(), "built.txt", ProgramEnvironment(m_sDir));
    ASSERT_EQ(oBuilt.m_iExit, 0) << oBuilt.m_sErr;
    const TRun oAlone = Batch(ProgramAlone(), "alone.txt", ProgramEnvironment(m_sDir));
    ASSERT_EQ(oAlone.m_iExit, 0) << oAlone.m_sErr;
    EXPECT_EQ(oAlone.m_sErr, "");
    EXPECT_NE(ReportBody(m_sDir + "/built.txt").find("Total Nodes = "), std::string::npos);
    EXPECT_EQ(ReportBody(m_sDir + "/alone.txt"), ReportBody(m_sDir + "/built.txt"));
    // The error files' heading holds the minute of each run, which two runs can straddle.
    const auto WithoutHeading = [](const std::string& p_sText) {
        const std::size_t iEnd = p_sText.find("\r\n\r\n");
        return iEnd == std::string::npos ? p_sText : p_sText.substr(iEnd);
    };
    EXPECT_EQ(WithoutHeading(ReadBytes(m_sDir + "/alone.txt.errors")),
              WithoutHeading(ReadBytes(m_sDir + "/built.txt.errors")));
}

// The fault: the program mapped the window libraries (and their display stack) at every
// start, so the batch road paid for windows it never opens.
TEST_F(WindowModuleTest, BatchRoadLoadsNoWindowLibraryEvenWithADisplay) {
    QV_REQUIRE_PROGRAM();
    std::vector<std::string> aEnv = ProgramEnvironment(m_sDir);
    aEnv.push_back("QT_QPA_PLATFORM=offscreen");
    aEnv.push_back("LD_DEBUG=libs");
    const TRun oRun = Batch(ProgramPath(), "report.txt", aEnv);
    ASSERT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    EXPECT_NE(oRun.m_sErr.find("calling init:"), std::string::npos) << "the loader's trace is missing";
    EXPECT_EQ(oRun.m_sErr.find("libQt6"), std::string::npos) << oRun.m_sErr;
    EXPECT_EQ(oRun.m_sErr.find("qvksva-windows"), std::string::npos);
}

// Logging turned on by the per-user configuration loads the logging module: the log gets the
// run's events in the XML layout. A copy without the module says so once and runs on, its
// report the same.
TEST_F(WindowModuleTest, BatchRoadWithLoggingOnLogsThroughTheModule) {
    QV_REQUIRE_PROGRAM();
    struct TCase {
        bool m_bModule;
        const char* m_sWhy;
    } aCases[] = {
        {true, "the program of the build tree, the module beside it"},
        {false, "a copy without the module"},
    };
    const TRun oOff = Batch(ProgramPath(), "off.txt", ProgramEnvironment(m_sDir));
    ASSERT_EQ(oOff.m_iExit, 0) << oOff.m_sErr;
    for (const TCase& oCase : aCases) {
        const std::string sLog = m_sDir + "/qvksva.log";
        fs::remove(sLog);
        WriteBytes(m_sDir + "/data/Quorvane/Kestrova/QVKSVA.l4d",
                   "lumolog.rootLogger=DEBUG, fileAppender\r\nlumolog.appender.fileAppender.File=" + sLog + "\r\n");
        fs::remove_all(m_sDir + "/alone");
        const std::string sProgram = oCase.m_bModule ? ProgramPath() : ProgramAlone();
        const TRun oRun = Batch(sProgram, "on.txt", ProgramEnvironment(m_sDir));
        EXPECT_EQ(oRun.m_iExit, 0) << oCase.m_sWhy << "\n"
                                   << oRun.m_sErr;
        EXPECT_EQ(ReportBody(m_sDir + "/on.txt"), ReportBody(m_sDir + "/off.txt")) << oCase.m_sWhy;
        if (oCase.m_bModule) {
            EXPECT_EQ(oRun.m_sErr, "") << oCase.m_sWhy;
            EXPECT_EQ(ReadBytes(sLog).rfind("<log4j:event ", 0), 0u) << oCase.m_sWhy;
        } else {
            EXPECT_EQ(oRun.m_sErr.rfind("qvksva: warning: The logging module cannot be used: ", 0), 0u)
                << oCase.m_sWhy << "\n"
                << oRun.m_sErr;
            EXPECT_NE(oRun.m_sErr.find("do not exist. Nothing is logged"), std::string::npos) << oRun.m_sErr;
            EXPECT_FALSE(fs::exists(sLog)) << oCase.m_sWhy;
        }
    }
}

// The fault: every start mapped the database access (unixODBC, GnuTLS and what they stand
// on), the logging library with the runtime it stands on, and the XML libraries with ICU,
// though a comparison of two script files with logging off uses none of them.
TEST_F(WindowModuleTest, BatchRoadOfTwoScriptFilesMapsNoDatabaseLoggingOrXmlLibrary) {
    QV_REQUIRE_PROGRAM();
    std::vector<std::string> aEnv = ProgramEnvironment(m_sDir);
    aEnv.push_back("LD_DEBUG=libs");
    const TRun oRun = Batch(ProgramPath(), "report.txt", aEnv);
    ASSERT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    EXPECT_NE(oRun.m_sErr.find("calling init:"), std::string::npos) << "the loader's trace is missing";
    for (const char* s : {"libodbc", "libltdl", "libgnutls", "libp11-kit", "libsecret", "liblog4cxx", "libapr-1",
                          "libaprutil-1", "libicu", "libxml2", "libxslt", "qvksva-sql", "qvksva-xml", "qvksva-log"})
        EXPECT_EQ(oRun.m_sErr.find(s), std::string::npos) << s << "\n"
                                                          << oRun.m_sErr;
}

// The database access and the XML libraries are modules the program opens only when a run
// needs them: a database side opens the one (its failure to reach the server is told as it
// always was, so the error's kind crossed from the module), two XML schema collections that
// differ only in layout open the other. A copy without them compares the same scripts to
// the point where it needs one, and then says which module it lacks.
TEST_F(WindowModuleTest, ModulesOpenOnlyWhenNeededAndAMissingOneIsNamed) {
    QV_REQUIRE_PROGRAM();
    WriteBytes(m_sDir + "/x1.sql",
               "CREATE XML SCHEMA COLLECTION dbo.c AS N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
               "<xsd:element name=\"a\"/></xsd:schema>'\r\nGO\r\n");
    WriteBytes(m_sDir + "/x2.sql",
               "CREATE XML SCHEMA COLLECTION dbo.c AS N'<xsd:schema   xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
               "\r\n  <xsd:element name=\"a\" />\r\n</xsd:schema>'\r\nGO\r\n");
    // Port 1 of this machine refuses at once: the server is not reached.
    const std::string sDatabase = "||127.0.0.1,1|Sales||sa|secret";
    struct TCase {
        std::string m_sSource, m_sTarget;
        const char* m_sModule;   // the module the run opens
        const char* m_sWithIt;   // in the error file of the program with its modules
        const char* m_sWithout;  // in the error file of a copy without them
    } aCases[] = {
        {sDatabase, Example("target.sql"), "qvksva-sql.so", "SQL Server \"127.0.0.1,1\" could not be reached",
         "The database module cannot be used: "},
        {m_sDir + "/x1.sql", m_sDir + "/x2.sql", "qvksva-xml.so", nullptr, "The XML module cannot be used: "},
    };
    for (const TCase& oCase : aCases) {
        std::vector<std::string> aEnv = ProgramEnvironment(m_sDir);
        aEnv.push_back("LD_DEBUG=libs");
        const TRun oWith = RunIn(m_sDir, {ProgramPath(), "-batch", oCase.m_sSource, oCase.m_sTarget, "-o", "with.txt", "-e", "with.errors"},
                                 aEnv);
        EXPECT_NE(oWith.m_sErr.find(oCase.m_sModule), std::string::npos) << oCase.m_sModule << "\n"
                                                                         << oWith.m_sErr;
        const std::string sErrors = ReadBytes(m_sDir + "/with.errors");
        if (oCase.m_sWithIt) {
            EXPECT_EQ(oWith.m_iExit, 1) << oWith.m_sErr;
            EXPECT_NE(sErrors.find(oCase.m_sWithIt), std::string::npos) << sErrors;
        } else {
            EXPECT_EQ(oWith.m_iExit, 0) << oWith.m_sErr;
            EXPECT_NE(ReportBody(m_sDir + "/with.txt").find("Total Nodes = "), std::string::npos);
        }
        fs::remove_all(m_sDir + "/alone");
        const TRun oAlone = RunIn(m_sDir, {ProgramAlone(), "-batch", oCase.m_sSource, oCase.m_sTarget, "-o", "alone.txt", "-e", "alone.errors"},
                                  ProgramEnvironment(m_sDir));
        EXPECT_EQ(oAlone.m_iExit, 1) << oCase.m_sModule << "\n"
                                     << oAlone.m_sErr;
        const std::string sAloneErrors = ReadBytes(m_sDir + "/alone.errors");
        EXPECT_NE(sAloneErrors.find(oCase.m_sWithout), std::string::npos) << sAloneErrors;
        EXPECT_NE(sAloneErrors.find(std::string(oCase.m_sModule) + "\" do not exist. Reinstall the program"),
                  std::string::npos)
            << sAloneErrors;
    }
}

TEST_F(WindowModuleTest, WindowRoadWithoutAUsableModuleSaysSoAndFails) {
    QV_REQUIRE_PROGRAM();
    struct TCase {
        const char* m_sModuleBytes;  // nullptr: no module beside the copy
        const char* m_sMessagePart;
        const char* m_sWhy;
    } aCases[] = {
        {nullptr, "do not exist", "no module in either place"},
        {"not a shared object", "qvksva-windows.so", "a file that is no module"},
    };
    for (const TCase& oCase : aCases) {
        fs::remove_all(m_sDir + "/alone");
        const std::string sProgram = ProgramAlone();
        if (oCase.m_sModuleBytes) WriteBytes(m_sDir + "/alone/bin/qvksva-windows.so", oCase.m_sModuleBytes);
        std::vector<std::string> aEnv = ProgramEnvironment(m_sDir);
        aEnv.push_back("QT_QPA_PLATFORM=offscreen");
        const TRun oRun = RunIn(m_sDir, {sProgram, "-i", Example("source.sql")}, aEnv);
        EXPECT_EQ(oRun.m_iExit, 1) << oCase.m_sWhy << "\n"
                                   << oRun.m_sErr;
        EXPECT_EQ(oRun.m_sErr.rfind("qvksva: error: The window module cannot be used: ", 0), 0u) << oCase.m_sWhy << "\n"
                                                                                                 << oRun.m_sErr;
        EXPECT_NE(oRun.m_sErr.find(oCase.m_sMessagePart), std::string::npos) << oCase.m_sWhy << "\n"
                                                                             << oRun.m_sErr;
        EXPECT_NE(oRun.m_sErr.find("-batch runs without the window module"), std::string::npos) << oCase.m_sWhy;
    }
}

TEST_F(WindowModuleTest, ProgramOfTheBuildTreeOpensItsWindowFromTheModule) {
    QV_REQUIRE_PROGRAM();
    if (!fs::exists(ModulePath())) GTEST_SKIP() << "this build has no windows: " << ModulePath() << " is missing";
    std::vector<std::string> aEnv = ProgramEnvironment(m_sDir);
    aEnv.push_back("QT_QPA_PLATFORM=offscreen");
    aEnv.push_back("QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu");
    aEnv.push_back("QV_TEST_CLOSE_AFTER_MS=300");
    const TRun oRun = RunIn(m_sDir, {ProgramPath()}, aEnv);
    EXPECT_EQ(oRun.m_iExit, 0) << oRun.m_sErr;
    EXPECT_NE(ReadBytes(m_sDir + "/registry/HKEY_CURRENT_USER.reg").find("FormPositions\\MainForm"), std::string::npos)
        << "the main window was never shown and closed";
}

}  // namespace
}  // namespace qv::test
