// The installed programs: `cmake --install` of this build into a temporary prefix, the files
// it puts there, and the installed qvksva run from a copy of the prefix with the build and
// source folders out of its reach.
#include <filesystem>

#include "AppShellTestSupport.h"
#include "ProgramRunSupport.h"
#include "QVKRV_App.h"
#include "QVKRV_ReportTemplates.h"
#include "QVKeyStore.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string c_sSourceTree = fs::weakly_canonical(std::string(QV_TEST_SOURCE_DIR) + "/../..").string();

bool Inside(const std::string& p_sPath, const std::string& p_sFolder) {
    const std::string sRel = fs::relative(p_sPath, p_sFolder).string();
    return !sRel.empty() && sRel.rfind("..", 0) != 0;
}

// Where the program looks for the files it ships with, by what lies beside its folder.
TEST(ProgramDataFolder, ShareFolderBesideTheProgramsFolderElseTheProgramsFolder) {
    TempDir oDir;
    const std::string sPrefix = oDir.file("prefix");
    fs::create_directories(sPrefix + "/bin");
    const WideString wsBin = Utf8ToWide(sPrefix + "/bin/");
    EXPECT_EQ(DataFolderOf(wsBin), wsBin) << "nothing shipped: the program's own folder";
    fs::create_directories(sPrefix + "/share/kestrova/Reports");
    EXPECT_EQ(DataFolderOf(wsBin), Utf8ToWide(fs::weakly_canonical(sPrefix + "/share/kestrova").string() + "/"));
    // A link (as in the build tree) counts like the folder itself.
    fs::create_directories(oDir.file("data/Reports"));
    fs::create_directories(oDir.file("build/apps/qvksva"));
    fs::create_directories(oDir.file("build/apps/share"));
    fs::create_directory_symlink(oDir.file("data"), oDir.file("build/apps/share/kestrova"));
    EXPECT_EQ(DataFolderOf(Utf8ToWide(oDir.file("build/apps/qvksva/"))),
              Utf8ToWide(fs::weakly_canonical(oDir.file("data")).string() + "/"));
}

TEST(ProgramDataFolder, ProgramOfTheBuildTreeFindsTheShippedReportTemplates) {
    const WideString wsProgramFolder = Utf8ToWide(std::string(QV_BINARY_DIR) + "/apps/qvksva/");
    const WideString wsData = DataFolderOf(wsProgramFolder);
    ASSERT_NE(wsData, wsProgramFolder) << "the build tree has no share/kestrova beside the program";
    TQVReportList oReports;
    ASSERT_TRUE(oReports.PopulateReportStyles(wsData + u"Reports"));
    std::vector<WideString> aReports;
    for (int i = 0; i < oReports.Count(); ++i) aReports.push_back(oReports.Report(i).m_sDisplayText);
    EXPECT_EQ(aReports, (std::vector<WideString>{u"Summary Report", u"Full Report"}));
}

class InstallTest : public AppShellTest {};

TEST_F(InstallTest, InstalledProgramRunsFromACopyOfThePrefix) {
    QV_REQUIRE_PROGRAM();
    const std::string sHelper = std::string(QV_BINARY_DIR) + "/apps/record-install/qv_record_install";
    if (!fs::exists(sHelper)) GTEST_SKIP() << "build the qv_record_install target first: " << sHelper << " is missing";
    const std::string sDir = fs::weakly_canonical(m_oDir.path()).string();
    const std::string sPrefix = sDir + "/prefix", sStore = sDir + "/machine";
    fs::create_directories(sStore);

    // The install step, with the machine's key store in the test folder.
    std::vector<std::string> aEnv = ProgramEnvironment(sDir);
    std::erase_if(aEnv, [](const std::string& s) {
        return s.rfind("DESTDIR=", 0) == 0 || s.rfind("QV_REGISTRY_DIR=", 0) == 0;
    });
    const std::vector<std::string> aStagingEnv = aEnv;
    aEnv.push_back("QV_REGISTRY_DIR=" + sStore);
    // A rule naming a file the build does not make fails the install: that is a fault of the
    // rules (or of a build that skipped a program), never a reason to skip.
    const TRun oInstall = RunIn(sDir, {"/usr/bin/cmake", "--install", QV_BINARY_DIR, "--prefix", sPrefix}, aEnv);
    ASSERT_EQ(oInstall.m_iExit, 0) << "build every program before installing\n"
                                   << oInstall.m_sOut << oInstall.m_sErr;
    for (const char* sFile : {"bin/qvksva", "share/kestrova/examples/source.sql", "share/kestrova/examples/target.sql",
                              "share/applications/kestrova.desktop", "share/icons/hicolor/scalable/apps/kestrova.svg",
                              "share/mime/packages/QVX_sql_File.xml", "lib/kestrova/qvksva-sql.so",
                              "lib/kestrova/qvksva-xml.so"})
        EXPECT_TRUE(fs::is_regular_file(sPrefix + "/" + sFile)) << sFile;
    EXPECT_TRUE(fs::is_directory(sPrefix + "/share/kestrova/Reports")) << "the report templates' folder";
    const bool bWindows = fs::exists(std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva-windows.so");
    if (bWindows) {
        EXPECT_TRUE(fs::is_regular_file(sPrefix + "/lib/kestrova/qvksva-windows.so")) << "the window module";
    }
    EXPECT_NE(ReadBytes(sPrefix + "/share/applications/kestrova.desktop").find("Exec=\"" + sPrefix + "/bin/qvksva\" -i %f\n"),
              std::string::npos);

    // The install folder is where the updater looks for it.
    ::setenv("QV_REGISTRY_DIR", sStore.c_str(), 1);
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
    ASSERT_TRUE(oStore.OpenKeyReadOnly(u"\\Software\\Quorvane\\QVUpdate\\Apps"));
    EXPECT_EQ(WideToUtf8(oStore.ReadString(u"Kestrova_InstallPath")), sPrefix + "/bin");
    if (fs::exists(sPrefix + "/bin/qvupdate")) {
        ASSERT_TRUE(oStore.OpenKeyReadOnly(u"\\Software\\Quorvane\\QVUpdate"));
        EXPECT_EQ(WideToUtf8(oStore.ReadString(u"QVUpdateEXEPath")), sPrefix + "/bin/qvupdate")
            << "where the main program starts the updater";
    }

    // A staged install (packaging) keeps everything below DESTDIR, the key store included,
    // while the recorded folder is the final one.
    std::vector<std::string> aStaged = aStagingEnv;
    aStaged.push_back("DESTDIR=" + sDir + "/stage");
    const TRun oStaged = RunIn(sDir, {"/usr/bin/cmake", "--install", QV_BINARY_DIR, "--prefix", sPrefix}, aStaged);
    ASSERT_EQ(oStaged.m_iExit, 0) << oStaged.m_sOut << oStaged.m_sErr;
    EXPECT_TRUE(fs::is_regular_file(sDir + "/stage" + sPrefix + "/bin/qvksva"));
    EXPECT_NE(ReadBytes(sDir + "/stage/etc/quorvane/HKEY_LOCAL_MACHINE.reg")
                  .find("\"Kestrova_InstallPath\"=\"" + sPrefix + "/bin\""),
              std::string::npos);

    // desktop-file-utils is a dependency the install script provides: a validator that is
    // missing is a failure, never a check passed over.
    const std::string sValidator = "/usr/bin/desktop-file-validate";
    if (!fs::exists(sValidator)) {
        ADD_FAILURE() << sValidator << " is not installed: run scripts/install-deps (desktop-file-utils)";
    } else {
        const TRun oValidate = RunIn(sDir, {sValidator, sPrefix + "/share/applications/kestrova.desktop"}, aEnv);
        EXPECT_EQ(oValidate.m_iExit, 0) << oValidate.m_sOut << oValidate.m_sErr;
        EXPECT_EQ(oValidate.m_sOut + oValidate.m_sErr, "") << "no hints either";
    }

    // A copy of the prefix elsewhere, the original gone. Its logging configuration shows that
    // the program reads what lies beside it: the per-user copy is made from it, and the log
    // lands where it says.
    const std::string sCopy = sDir + "/elsewhere", sRun = sDir + "/run";
    fs::copy(sPrefix, sCopy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(sPrefix);
    fs::create_directories(sRun);
    const std::string sLogConfig = "lumolog.rootLogger=DEBUG, fileAppender\r\nlumolog.appender.fileAppender.File=" +
                                   sRun + "/qvksva.log\r\n";
    WriteBytes(sCopy + "/share/kestrova/QVKSVA.l4d", sLogConfig);
    const std::string sExamples = sCopy + "/share/kestrova/examples/";
    const std::vector<std::string> aArgs = {"-batch", sExamples + "source.sql", sExamples + "target.sql",
                                            "-o", "installed.txt", "-e",
                                            "installed-errors.txt"};
    std::vector<std::string> aInstalled = aArgs;
    aInstalled.insert(aInstalled.begin(), sCopy + "/bin/qvksva");
    // A private mount namespace puts empty folders over the source tree (build included).
    if (!Inside(sDir, c_sSourceTree) &&
        RunIn(sRun, {"/usr/bin/unshare", "-m", "/bin/true"}, {"PATH=/usr/bin:/bin"}).m_iExit == 0) {
        aInstalled.insert(aInstalled.begin(),
                          {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                           "mount -t tmpfs none \"$0\" && exec \"$@\"", c_sSourceTree});
    } else {
        std::cout << "[ NOTE     ] the source tree cannot be hidden here; the copy runs beside it\n";
    }
    const TRun oInstalledRun = RunIn(sRun, aInstalled, ProgramEnvironment(sRun));
    EXPECT_EQ(oInstalledRun.m_iExit, 0) << oInstalledRun.m_sErr;
    EXPECT_EQ(oInstalledRun.m_sErr, "");
    EXPECT_EQ(ReadBytes(sRun + "/data/Quorvane/Kestrova/QVKSVA.l4d"), sLogConfig);
    EXPECT_GT(fs::file_size(sRun + "/qvksva.log"), 0u);

    // The copy opens its window from the module in its own lib/kestrova.
    if (bWindows) {
        std::vector<std::string> aWindowEnv = ProgramEnvironment(sRun);
        aWindowEnv.insert(aWindowEnv.end(), {"QT_QPA_PLATFORM=offscreen", "QV_TEST_CLOSE_AFTER_MS=300",
                                             "QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu"});
        const TRun oWindowRun = RunIn(sRun, {sCopy + "/bin/qvksva"}, aWindowEnv);
        EXPECT_EQ(oWindowRun.m_iExit, 0) << oWindowRun.m_sErr;
    }

    std::vector<std::string> aBuilt = aArgs;
    aBuilt[4] = "built.txt";
    aBuilt[6] = "built-errors.txt";
    aBuilt.insert(aBuilt.begin(), ProgramPath());
    const TRun oBuiltRun = RunIn(sRun, aBuilt, ProgramEnvironment(sRun));
    ASSERT_EQ(oBuiltRun.m_iExit, 0) << oBuiltRun.m_sErr;
    EXPECT_NE(ReportBody(sRun + "/built.txt").find("Total Nodes = "), std::string::npos);
    EXPECT_EQ(ReportBody(sRun + "/installed.txt"), ReportBody(sRun + "/built.txt")) << "the same report";
}

}  // namespace
}  // namespace qv::test
