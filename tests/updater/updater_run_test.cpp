// Whole runs of the updater against a test server on 127.0.0.1: downloads, digest checks,
// confirmation, installation with backups, and putting everything back after a failure.
#include "QVU_Updater.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "MD5.h"
#include "QVKeyStore.h"
#include "QVTestHttpServer.h"
#include "QVTestSupport.h"
#include "QVTestTls.h"
#include "QVWinStd.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A window that answers without a person and remembers what it was told.
class TScriptedUI : public TQVUpdaterUI {
public:
    void SetSteps(const std::vector<WideString>& p_aSteps) override { m_aSteps = p_aSteps; }
    void SetCurrentStep(int p_iStep) override { m_iCurrent = p_iStep; }
    // States may arrive for a later step first, so the list grows on demand and the gaps read -1.
    // Setting index 2 on an empty list gives {-1, -1, image}.
    void SetStepState(int p_iIndex, int p_iImage) override {
        if (static_cast<int>(m_aStates.size()) <= p_iIndex) m_aStates.resize(p_iIndex + 1, -1);
        m_aStates[p_iIndex] = p_iImage;
    }
    void SetProgressTotal(std::int64_t p_iTotal) override { m_iTotal = p_iTotal; }
    void SetProgressPosition(std::int64_t p_iPosition) override { m_iPosition = p_iPosition; }
    void ProgressDone() override { m_bDone = true; }
    // Only counts the calls. No event loop runs in these tests, so there is nothing to process.
    void ProcessMessages() override { ++m_iPumps; }
    void ErrorBox(const WideString& p_wsText) override { m_aErrors.push_back(WideToUtf8(p_wsText)); }
    void InfoBox(const WideString& p_wsText) override { m_aInfos.push_back(WideToUtf8(p_wsText)); }
    // Answers at once with m_bConfirm, which a test sets before the run. The count shows whether
    // the question was asked at all, which must not happen after a failed download.
    bool ConfirmInstall() override {
        ++m_iConfirms;
        return m_bConfirm;
    }

    std::vector<WideString> m_aSteps;
    std::vector<int> m_aStates;
    std::vector<std::string> m_aErrors, m_aInfos;
    // Steps count from 1 here, while the states in m_aStates are indexed from 0.
    int m_iCurrent = 0, m_iPumps = 0, m_iConfirms = 0;
    // -1 marks a total or position that was never reported, as distinct from a reported 0.
    std::int64_t m_iTotal = -1, m_iPosition = -1;
    bool m_bDone = false, m_bConfirm = true;
};

// Goes through a temporary file because the bytes must be hashed as they are, while HashString
// takes wide text. The spaced form is the one the updater's log uses for a downloaded file.
std::string Md5Of(const std::string& p_sBytes, bool p_bSpaced = false) {
    test::TempDir oDir;
    test::WriteBytes(oDir.file("x"), p_sBytes);
    TMD5 oMD5;
    oMD5.HashFile(oDir.file("x"));
    return p_bSpaced ? MD5DigestToSpacedHex(oMD5.Digest()) : oMD5.DigestAsHexString();
}

class UpdaterRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs against a server that did
        // not start. TearDown still runs.
        ASSERT_TRUE(m_oServer.Running());
        ::setenv("QV_REGISTRY_DIR", m_oRegistry.path().c_str(), 1);
        fs::create_directories(m_oInstall.path());
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
        // The environment variable has to be set before this key is opened, so that the store
        // works in the test's own folder and not in the user's. The value is named after the
        // product with "_InstallPath" appended, and HandOver uses the product "Kestrova" by
        // default, so its files find this folder.
        ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate\\Apps", true));
        oStore.WriteString(u"Kestrova_InstallPath", Utf8ToWide(m_oInstall.path().string()));
        // The trailing slash is part of the value, because file names are appended to it by plain
        // concatenation.
        m_sTemp = m_oTemp.path().string() + "/";
    }
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }

    // One record of the hand-over file. The fields are filled by position in some tests and by
    // name in others, so a new field belongs at the end, where it does not shift the positional
    // lists.
    struct TFile {
        std::string sName, sBody{}, sDigest{};
        std::string sPath = {};  // served at; "/" + name by default
        std::string sProduct = "Kestrova";
        // 0 is written as it is and means that no size is declared. Only a negative value is
        // replaced by the length of the body.
        int iSize = -1;  // -1: the body's size
        const char* sKind = "LEGACYFILES";
        std::string sURL = {};  // another server's; nothing is served then
    };
    // Writes a version 4 hand-over file with one 15-line record per entry and puts the files on
    // the test server as far as needed. A second call replaces the list, which lets a test run a
    // second update.
    void HandOver(const std::vector<TFile>& p_aFiles) {
        std::string s = "<QVVer ID=\"QVUPD4\" />\r\n";
        for (const TFile& f : p_aFiles) {
            const std::string sPath = f.sPath.empty() ? "/" + f.sName : f.sPath;
            // A test that gives sPath has set up the answer there itself, for instance a redirect
            // or an error page, and serving sBody would overwrite it. With sURL the file lies on
            // another server.
            if (f.sPath.empty() && f.sURL.empty()) m_oServer.Serve(sPath, f.sBody);
            const std::string sURL = f.sURL.empty() ? m_oServer.Url(sPath) : f.sURL;
            const int iSize = f.iSize < 0 ? static_cast<int>(f.sBody.size()) : f.iSize;
            // The Y/N line is "N" and the options line is "/i", so sKind alone decides whether a
            // record counts as a package, and none asks for a quiet installation.
            s += f.sProduct + "\r\nSchema comparison\r\n2\r\n3\r\n6\r\n965\r\n" + f.sName + "\r\n" + f.sName +
                 " file\r\n" + sURL + "\r\n" + f.sDigest + "\r\nN\r\n" + std::to_string(iSize) + "\r\n" + f.sKind +
                 "\r\n/i\r\n\r\n";
        }
        test::WriteBytes(m_sTemp + "QVUPDATE.TXT", s);
        ::chmod((m_sTemp + "QVUPDATE.TXT").c_str(), 0600);
    }
    void Installed(const std::string& p_sName, const std::string& p_sBody) {
        test::WriteBytes(m_oInstall.file(p_sName), p_sBody);
    }
    // Reads the file anew on each call, so a check sees what the latest run wrote.
    std::string Log() const { return test::ReadBytes(m_sTemp + "QVUPDATE.LOG"); }
    // The appended CR LF ties the text to the end of a line, while its beginning may lie anywhere
    // within one. A text with "\r\n" inside demands that its lines follow each other directly,
    // with nothing logged between them.
    bool LogHas(const std::string& p_sLine) const { return Log().find(p_sLine + "\r\n") != std::string::npos; }
    std::vector<std::string> InstallFolder() const {
        std::vector<std::string> a;
        for (const auto& e : fs::directory_iterator(m_oInstall.path())) a.push_back(e.path().filename().string());
        // The order of a directory listing is unspecified, so the names are sorted to be compared
        // with a fixed list.
        std::sort(a.begin(), a.end());
        return a;
    }
    // Run is called only after a successful load. True does not mean that files were installed: a
    // failed download or a refused confirmation also gives true, while a load that fails or an
    // installation that stops gives false. AllInstalled tells whether the update went in.
    bool RunAll(TQVUpdater& p_oUpdater) { return p_oUpdater.LoadUpdateList() && p_oUpdater.Run(); }
    mode_t ModeOf(const std::string& p_sName) const {
        struct stat oInfo {};
        ::lstat(m_oInstall.file(p_sName).c_str(), &oInfo);
        return oInfo.st_mode;
    }
    // The error boxes that do not contain p_sText.
    std::vector<std::string> ErrorsWithout(const std::string& p_sText) const {
        std::vector<std::string> a;
        for (const std::string& s : m_oUI.m_aErrors)
            if (s.find(p_sText) == std::string::npos) a.push_back(s);
        return a;
    }

    // The tests create their updaters as locals, so these members, including the window the
    // updater is given, outlive them.
    test::TTestHttpServer m_oServer;
    test::TempDir m_oRegistry, m_oTemp, m_oInstall;
    std::string m_sTemp;
    TScriptedUI m_oUI;
};

TEST_F(UpdaterRun, ABadDigestInstallsNothing) {
    Installed("qvksva", "old program");
    Installed("kestrova.chm", "old help");
    // The digest has the right form, 32 hex digits, so the file fails in the comparison and not
    // for a malformed text.
    const std::string sWrong = "00112233445566778899AABBCCDDEEFF";
    HandOver({{"qvksva", "new program", Md5Of("new program", false)}, {"kestrova.chm", "new help", sWrong}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    // A failed check is an orderly end of the run, hence true here. The failure shows in the
    // states, the error box and AllInstalled.
    EXPECT_TRUE(RunAll(oUpdater));

    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "old program");
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("kestrova.chm")), "old help");
    // No ".bak" file appears either: backups are made during installation, which must not begin
    // when one of the files is bad.
    EXPECT_EQ(InstallFolder(), (std::vector<std::string>{"kestrova.chm", "qvksva"}));
    EXPECT_EQ(m_oUI.m_iConfirms, 0);
    EXPECT_EQ(m_oUI.m_aStates, (std::vector<int>{qsiDone, qsiFailed}));
    EXPECT_EQ(m_oUI.m_aErrors,
              (std::vector<std::string>{"Downloads failed.  Updates will not be installed.  Please try again later."}));
    const std::string sDownloaded = oUpdater.DownloadFolder() + "kestrova.chm";
    EXPECT_TRUE(LogHas("New QVUPDATE.LOG file created."));
    EXPECT_TRUE(LogHas("Start download user message sent..."));
    // The digest of the download is logged in spaced groups, the expected one exactly as the
    // hand-over file gives it.
    EXPECT_TRUE(LogHas("Internet file retrieved from " + m_oServer.Url("/kestrova.chm") + " to " + sDownloaded +
                       ".\r\nMD5s don't match.\r\n  download file = " + Md5Of("new help", true) +
                       "\r\n  expected MD5  = " + sWrong));
    EXPECT_TRUE(LogHas("MD5s match."));
    EXPECT_TRUE(LogHas("Finished downloads."));
    EXPECT_TRUE(LogHas("Downloads failed."));
    // This line is logged for each file when its installation starts, so its absence shows that
    // the installation was never entered, even for the good file.
    EXPECT_EQ(Log().find("Processing file"), std::string::npos);
    // The good download stays in its folder after a failed run; the one that failed its
    // digest is removed (it used to stay, however large the server had made it).
    EXPECT_EQ(test::ReadBytes(oUpdater.DownloadFolder() + "qvksva"), "new program");
    EXPECT_FALSE(fs::exists(sDownloaded));
    EXPECT_TRUE(LogHas("Removed the download " + sDownloaded + "."));
    EXPECT_FALSE(oUpdater.AllInstalled());
}

// The bad download first: a good one after it made the run forget the failure, so the log
// said "Downloads succeeded." and the user was asked to install.
TEST_F(UpdaterRun, ABadDigestFirstInstallsNothingWhateverFollows) {
    Installed("qvksva", "old program");
    Installed("kestrova.chm", "old help");
    Installed("readme.txt", "old notes");
    HandOver({{"kestrova.chm", "new help", "00112233445566778899AABBCCDDEEFF"},
              {"qvksva", "new program", Md5Of("new program")},
              {"readme.txt", "new notes", Md5Of("new notes")}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    EXPECT_TRUE(RunAll(oUpdater));
    // The two files after the bad one are still fetched and checked. One failure does not end the
    // downloads, but it decides about the installation of all of them.
    EXPECT_EQ(m_oUI.m_aStates, (std::vector<int>{qsiFailed, qsiDone, qsiDone}));
    EXPECT_EQ(m_oUI.m_iConfirms, 0);
    EXPECT_TRUE(LogHas("Downloads failed."));
    // Checked in addition to the line above, because both lines could otherwise stand in the log
    // of one run.
    EXPECT_FALSE(LogHas("Downloads succeeded.")) << Log();
    EXPECT_EQ(Log().find("Processing file"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "old program");
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("kestrova.chm")), "old help");
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("readme.txt")), "old notes");
    EXPECT_EQ(InstallFolder(), (std::vector<std::string>{"kestrova.chm", "qvksva", "readme.txt"}));
    EXPECT_FALSE(oUpdater.AllInstalled());
}

TEST_F(UpdaterRun, GoodDigestsInstallEveryFileAndKeepBackups) {
    Installed("qvksva", "old program");
    ::chmod(m_oInstall.file("qvksva").c_str(), 0755);
    // A spaced, upper-case digest matches too; the second file is new to the folder.
    std::string sSpaced = Md5Of("new program", true);
    // toupper leaves blanks and digits alone, so the text still has its groups. The updater has to
    // compare without regard to blanks and letter case.
    std::transform(sSpaced.begin(), sSpaced.end(), sSpaced.begin(), ::toupper);
    HandOver({{"qvksva", "new program", sSpaced}, {"kestrova.chm", "new help", Md5Of("new help", false)}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    EXPECT_TRUE(RunAll(oUpdater));

    EXPECT_EQ(m_oUI.m_aErrors, std::vector<std::string>{});
    EXPECT_EQ(m_oUI.m_iConfirms, 1);
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "new program");
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva.bak")), "old program");
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("kestrova.chm")), "new help");
    // Only the replaced program has a backup. The help file had no earlier version to keep.
    EXPECT_EQ(InstallFolder(), (std::vector<std::string>{"kestrova.chm", "qvksva", "qvksva.bak"}));
    struct stat oInfo {};
    ::stat(m_oInstall.file("qvksva").c_str(), &oInfo);
    EXPECT_EQ(oInfo.st_mode & 0777, 0755u);  // the program stays a program
    const std::string sTarget = m_oInstall.file("qvksva");
    EXPECT_TRUE(LogHas("Downloads succeeded."));
    EXPECT_TRUE(LogHas("User proceeded with update."));
    EXPECT_TRUE(LogHas("Processing file qvksva"));
    // The five lines must follow each other in this order: the folder is looked up, the backup is
    // named, the target is tested for being in use, and only then is the file copied.
    EXPECT_TRUE(LogHas("Registry app folder = " + m_oInstall.path().string() + "\r\nBackup file name = " + sTarget +
                       ".bak\r\nFile not in use.\r\nFile copied from " + oUpdater.DownloadFolder() + "qvksva to " +
                       sTarget));
    // The total is the sum of the sizes in the hand-over file, 11 bytes for "new program" and 8
    // for "new help", 19 together.
    EXPECT_EQ(m_oUI.m_iTotal, static_cast<std::int64_t>(std::string("new program").size() + 8));
    EXPECT_TRUE(m_oUI.m_bDone);
    // Two files take steps 1 and 2, which makes the closing step the third.
    EXPECT_EQ(m_oUI.m_iCurrent, 3);  // "Finished."

    // A second run replaces the backup with the version it replaces.
    HandOver({{"qvksva", "newer program", Md5Of("newer program", false)}});
    // A fresh window keeps the errors and counts of the first run out of the second, while the
    // temporary and installation folders are shared on purpose.
    TScriptedUI oAgain;
    TQVUpdater oSecond(oAgain, m_sTemp);
    EXPECT_TRUE(RunAll(oSecond));
    EXPECT_TRUE(LogHas("Existing QVUPDATE.LOG file deleted."));
    EXPECT_TRUE(LogHas("Backup file exists.\r\nDeleted backup file."));
    // The backup goes back one version only: "old program" from before the first run is gone.
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva.bak")), "new program");
}

TEST_F(UpdaterRun, AFailureInTheSecondFileRestoresTheFirst) {
    Installed("qvksva", "old program");
    // The second target cannot be replaced: a folder stands under its name.
    fs::create_directories(m_oInstall.path() / "kestrova.chm");
    // The order matters: the program is installed first, so there is something to restore when the
    // help file fails.
    HandOver({{"qvksva", "new program", Md5Of("new program", false)}, {"kestrova.chm", "new help", Md5Of("new help", false)}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    ASSERT_TRUE(oUpdater.LoadUpdateList());
    // Unlike a failed download, a failure during the installation makes Run return false.
    EXPECT_FALSE(oUpdater.Run());

    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "old program");
    // The backup is moved back into place and not copied, so no "qvksva.bak" is left. The folder
    // that blocked the second file is untouched.
    EXPECT_EQ(InstallFolder(), (std::vector<std::string>{"kestrova.chm", "qvksva"}));
    ASSERT_EQ(m_oUI.m_aErrors.size(), 1u);
    // The count is 1 because the second file was never replaced and needs no restoring.
    EXPECT_TRUE(LogHas("Restored 1 replaced file(s) from their backups."));
    EXPECT_NE(Log().find("Installation stopped: "), std::string::npos);
}

TEST_F(UpdaterRun, FailedDownloadsAreNeverSavedAsTheFile) {
    // A 404 page longer than the file's size is still a 404, not a file too large.
    m_oServer.Serve("/gone", "<html>Not here</html>", 404);
    // The page has 21 bytes and the record declares 15, so the size limit would be hit as well if
    // the status were not looked at first. The digest is that of empty data, so an empty file
    // saved after the error would pass the check.
    HandOver({{"qvksva", "", "d41d8cd98f00b204e9800998ecf8427e", "/gone", "Kestrova", 15},
              {"plain", "x", Md5Of("x", false), "", "Kestrova", -1, "LEGACYFILES"}});
    // The second record points at a plain-http server elsewhere.
    std::string sFile = test::ReadBytes(m_sTemp + "QVUPDATE.TXT");
    const std::string sLocal = m_oServer.Url("/plain");
    // Only the address in the finished text is changed, so the record stays valid in every other
    // line and fails for its address alone.
    sFile.replace(sFile.find(sLocal), sLocal.size(), "http://updates.example/plain");
    test::WriteBytes(m_sTemp + "QVUPDATE.TXT", sFile);
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    EXPECT_TRUE(RunAll(oUpdater));

    EXPECT_EQ(m_oUI.m_aStates, (std::vector<int>{qsiFailed, qsiFailed}));
    // One box for each failed file, then the closing one that says the downloads failed.
    ASSERT_EQ(m_oUI.m_aErrors.size(), 3u);
    EXPECT_EQ(m_oUI.m_aErrors[0], "Exception \"Cannot open URL " + m_oServer.Url("/gone") +
                                      " (HTTP status 404)\" occurred trying to download file \"" +
                                      m_oServer.Url("/gone") + "\"");
    EXPECT_NE(m_oUI.m_aErrors[1].find("updates are downloaded over https"), std::string::npos);
    // Nothing was downloaded: the folder goes too, which stayed after each failed run.
    EXPECT_FALSE(fs::exists(oUpdater.DownloadFolder()));
    std::string sFolder = oUpdater.DownloadFolder();
    // DownloadFolder ends with a slash, but the log names the removed folder without it.
    sFolder.pop_back();
    EXPECT_TRUE(LogHas("Removed the empty download folder " + sFolder + "."));
    EXPECT_TRUE(LogHas("Exception: Cannot open URL " + m_oServer.Url("/gone") + " (HTTP status 404)"));
}

TEST_F(UpdaterRun, CancelRemovesTheDownloads) {
    HandOver({{"qvksva", "new program", Md5Of("new program", false)}});
    // The answer must be set before Run, which asks as soon as the downloads have succeeded.
    m_oUI.m_bConfirm = false;
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    // Declining is not a failure, so the run still returns true.
    EXPECT_TRUE(RunAll(oUpdater));
    // After a refusal the good downloads go too, in contrast to a failed run, where those that
    // passed their check are kept.
    EXPECT_FALSE(fs::exists(oUpdater.DownloadFolder()));
    EXPECT_TRUE(LogHas("Clearing out download files in folder " + oUpdater.DownloadFolder() + "."));
    EXPECT_TRUE(LogHas("Cleared out download files."));
    EXPECT_EQ(InstallFolder(), std::vector<std::string>{});
}

TEST_F(UpdaterRun, PackagesAndUnregisteredProductsInstallNothing) {
    HandOver({{"setup.msi", "package", Md5Of("package", false), "", "Kestrova", -1, "UPGRADEMSI"},
              {"tool", "tool", Md5Of("tool", false), "", "Unregistered"}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    // Neither file is installed, yet the run counts as completed and returns true. The reasons are
    // only in the log.
    EXPECT_TRUE(RunAll(oUpdater));
    EXPECT_EQ(InstallFolder(), std::vector<std::string>{});
    EXPECT_TRUE(LogHas("Upgrade MSI"));
    EXPECT_NE(Log().find("Installer package not installed"), std::string::npos);
    // The folder after "Registry app folder = " is empty because SetUp registers one for
    // "Kestrova" only. The product and the file are both named in the message.
    EXPECT_TRUE(LogHas(
        "Registry app folder = \r\nFile not installed: no installation folder is registered for "
        "product \"Unregistered\" (tool)"));
}

TEST_F(UpdaterRun, LoadFailuresEndTheRunAndTheLogIsCreatedAnew) {
    // A link where the log goes is removed, never written through.
    test::WriteBytes(m_oInstall.file("victim"), "keep");
    ASSERT_EQ(::symlink(m_oInstall.file("victim").c_str(), (m_sTemp + "QVUPDATE.LOG").c_str()), 0);
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    // No hand-over file has been written in this test, so loading fails, but only after the log
    // has been opened. That is why the log can be checked although the run never started.
    EXPECT_FALSE(oUpdater.LoadUpdateList());
    // Had the log been written through the link, this file would hold log lines now.
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("victim")), "keep");
    EXPECT_EQ(m_oUI.m_aErrors, (std::vector<std::string>{"Unable to find file \"" + m_sTemp + "QVUPDATE.TXT\""}));
    EXPECT_TRUE(LogHas("Existing QVUPDATE.LOG file deleted."));
    EXPECT_TRUE(LogHas("Installing files listed in QVUPDATE.TXT file"));
    EXPECT_TRUE(LogHas("Download terminated - App.Terminate"));
    struct stat oInfo {};
    // lstat does not follow links, so a link left in place would fail the check for a regular file
    // below.
    ASSERT_EQ(::lstat((m_sTemp + "QVUPDATE.LOG").c_str(), &oInfo), 0);
    EXPECT_TRUE(S_ISREG(oInfo.st_mode));
    // Only the owner may read or write the new log.
    EXPECT_EQ(oInfo.st_mode & 0777, 0600u);
}

TEST_F(UpdaterRun, TheHandOverFileNamedOnTheCommandLineIsRead) {
    // The main program names the file it wrote in its own temporary folder; the updater
    // reads that one, not the one in its own folder, and logs into its own.
    HandOver({{"KSVA.EXE", "new program", "9A8B7C6D5E4F30211203948576A6B7C8"}});
    // The file is renamed away from the updater's own folder, so a load that ignored the given
    // path would find nothing there. Renaming keeps mode 0600, which the reader insists on.
    test::TempDir oOther;
    const std::string sNamed = oOther.file("QVUPDATE.TXT");
    fs::rename(m_sTemp + "QVUPDATE.TXT", sNamed);
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    oUpdater.SetHandOverFile(sNamed);
    // The list is loaded but not run, so nothing is downloaded and the digest is never compared.
    ASSERT_TRUE(oUpdater.LoadUpdateList());
    ASSERT_EQ(oUpdater.Files().size(), 1u);
    EXPECT_EQ(oUpdater.Files()[0]->m_sFileName, u"KSVA.EXE");
    // Log reads from m_sTemp, which shows that the log stays in the updater's folder even though
    // the list came from another one.
    EXPECT_TRUE(LogHas("Product Name = Kestrova"));
}

TEST_F(UpdaterRun, DownloadsThatGoAstrayOrTooFarAreStoppedAndLeaveNothing) {
    Installed("qvksva", "old program");
    test::TTestHttpServer oOther(8, std::chrono::seconds(30), "127.0.0.2");
    ASSERT_TRUE(oOther.Running());
    oOther.Serve("/qvksva", "new program");
    // Regressions: the redirect to another host was followed and its file installed; a
    // file declaring 15 bytes brought as much as the server sent; a slow server kept the
    // updater waiting without end; a redirect loop was followed thousands of times.
    m_oServer.Redirect("/qvksva", oOther.Url("/qvksva"));
    const std::string sKilobyte(1000, 'x');
    m_oServer.Serve("/kestrova.chm", {200, sKilobyte, "", 1000, 0, true});
    m_oServer.Serve("/big.bin", {200, sKilobyte, "", 1000, 0, true});
    m_oServer.Serve("/slow.bin", {200, "x", "", 40, 250});
    m_oServer.Redirect("/loop.bin", "/loop.bin");
    // Each entry gives its path, which keeps HandOver from replacing the answers prepared above.
    // The digests are never reached, since every one of these downloads is stopped before it is
    // complete.
    HandOver({{.sName = "qvksva", .sDigest = Md5Of("new program"), .sPath = "/qvksva"},
              {.sName = "kestrova.chm", .sDigest = Md5Of("x"), .sPath = "/kestrova.chm", .iSize = 15},
              {.sName = "big.bin", .sDigest = Md5Of("x"), .sPath = "/big.bin", .iSize = 0},
              {.sName = "slow.bin", .sDigest = Md5Of("x"), .sPath = "/slow.bin", .iSize = 0},
              {.sName = "loop.bin", .sDigest = Md5Of("x"), .sPath = "/loop.bin", .iSize = 0}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    TQVFetchLimits kLimits = test::QuickFetchLimits();
    // Two limits are at work: a declared size caps the download at that size, 15 bytes for the
    // help file, and a size of 0 leaves this general cap, which stops big.bin.
    kLimits.m_iMaxBytes = 65536;  // where no size is declared
    oUpdater.SetFetchLimits(kLimits);
    EXPECT_TRUE(RunAll(oUpdater));

    const struct {
        const char* sName;
        std::string sReason;
    } kStops[] = {
        {"qvksva", "the server redirects to " + oOther.Url("/qvksva") + ", which is neither https nor http on this computer"},
        {"kestrova.chm", "it is larger than 15 bytes"},
        {"big.bin", "it is larger than 65536 bytes"},
        {"slow.bin", "Operation too slow"},
        {"loop.bin", "more than 5 redirects"},
    };
    // One box per stopped download, in the order of the hand-over file, and the closing box after
    // them.
    ASSERT_EQ(m_oUI.m_aErrors.size(), std::size(kStops) + 1);
    for (std::size_t i = 0; i < std::size(kStops); ++i) {
        const std::string sURL = m_oServer.Url(std::string("/") + kStops[i].sName);
        // rfind with position 0 is a test for the beginning of the text, so what follows the
        // reason, such as details from the transfer library, is left open.
        EXPECT_EQ(m_oUI.m_aErrors[i].rfind("Exception \"Download of \"" + std::string(kStops[i].sName) +
                                               "\" from URL " + sURL + " stopped: " + kStops[i].sReason,
                                           0),
                  0u)
            << m_oUI.m_aErrors[i];
    }
    EXPECT_EQ(m_oUI.m_aStates, std::vector<int>(std::size(kStops), qsiFailed));
    // The redirect must be refused before the other host is contacted at all, not merely have its
    // answer thrown away.
    EXPECT_EQ(oOther.Requests(), 0);
    EXPECT_FALSE(fs::exists(oUpdater.DownloadFolder())) << "the folder, left empty, goes too";
    EXPECT_EQ(InstallFolder(), std::vector<std::string>{"qvksva"});
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "old program");
    EXPECT_FALSE(oUpdater.AllInstalled());
}

TEST_F(UpdaterRun, HttpsServersAreCheckedAndRedirectsStayOnTheirHost) {
    Installed("qvksva", "old program");
    test::TempDir oTrustedDir, oSelfSignedDir;
    const test::TTestCertificates oTrusted(oTrustedDir.path().string());
    // The second argument asks for a self-signed certificate, which the CA file used below does
    // not vouch for.
    const test::TTestCertificates oSelfSigned(oSelfSignedDir.path().string(), true);
    test::TTestTlsTransport oTls(oTrusted), oOtherTls(oTrusted), oSelfSignedTls(oSelfSigned);
    ASSERT_TRUE(oTls.Ok() && oOtherTls.Ok() && oSelfSignedTls.Ok());
    // The servers use the transports through plain pointers. Declared after them, they are
    // destroyed first, so no server outlives its transport.
    test::TTestHttpServer oHttps(16, std::chrono::seconds(30), "127.0.0.1", &oTls);
    test::TTestHttpServer oOther(8, std::chrono::seconds(30), "127.0.0.2", &oOtherTls);
    test::TTestHttpServer oNobodysServer(8, std::chrono::seconds(30), "127.0.0.1", &oSelfSignedTls);
    ASSERT_TRUE(oHttps.Running() && oOther.Running() && oNobodysServer.Running());
    oHttps.Serve("/files/qvksva", "new program");
    oHttps.Redirect("/moved", "/files/qvksva");
    oHttps.Redirect("/away", oOther.Url("/qvksva"));
    oOther.Serve("/qvksva", "new program");
    oNobodysServer.Serve("/kestrova.chm", "new help");
    TQVFetchLimits kLimits = test::QuickFetchLimits();
    // Only the test's own CA is given to the updater here. Both hosts with its certificates would
    // pass the check, so the redirect is refused for the change of host and not for a bad
    // certificate.
    kLimits.m_sCAFile = oTrusted.CAFile();

    // Another host behind a redirect, and a certificate nobody vouches for: refused, each
    // with its reason.
    HandOver({{.sName = "qvksva", .sDigest = Md5Of("new program"), .sURL = oHttps.Url("/away")},
              {.sName = "kestrova.chm", .sDigest = Md5Of("new help"), .sURL = oNobodysServer.Url("/kestrova.chm")}});
    TQVUpdater oRefused(m_oUI, m_sTemp);
    oRefused.SetFetchLimits(kLimits);
    EXPECT_TRUE(RunAll(oRefused));
    // Two refused downloads and the closing box.
    ASSERT_EQ(m_oUI.m_aErrors.size(), 3u);
    EXPECT_NE(m_oUI.m_aErrors[0].find("stopped: the server redirects to " + oOther.Url("/qvksva") +
                                      ", away from https://127.0.0.1"),
              std::string::npos)
        << m_oUI.m_aErrors[0];
    EXPECT_NE(m_oUI.m_aErrors[1].find("Cannot open URL " + oNobodysServer.Url("/kestrova.chm") +
                                      ": SSL certificate problem: self-signed certificate"),
              std::string::npos)
        << m_oUI.m_aErrors[1];
    // The second host has a valid certificate and serves the right file, and still it must not
    // receive a single request.
    EXPECT_EQ(oOther.Requests(), 0);
    EXPECT_EQ(InstallFolder(), std::vector<std::string>{"qvksva"});
    EXPECT_FALSE(oRefused.AllInstalled());

    // A server the CA vouches for, redirecting on its own host: installed, and the download
    // folder goes.
    HandOver({{.sName = "qvksva", .sDigest = Md5Of("new program"), .sURL = oHttps.Url("/moved")}});
    // m_oUI still holds the three errors of the refused run, so the second run gets a window of
    // its own.
    TScriptedUI oUI;
    TQVUpdater oInstalled(oUI, m_sTemp);
    oInstalled.SetFetchLimits(kLimits);
    // "/moved" leads to another path on the same host and port, which is a redirect that may be
    // followed.
    EXPECT_TRUE(RunAll(oInstalled));
    EXPECT_EQ(oUI.m_aErrors, std::vector<std::string>{});
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "new program");
    EXPECT_TRUE(oInstalled.AllInstalled());
    // After a complete installation the download folder is removed with what it holds.
    EXPECT_FALSE(fs::exists(oInstalled.DownloadFolder()));
    EXPECT_TRUE(LogHas("Cleared out download files."));
}

TEST_F(UpdaterRun, ALinkInTheInstallFolderIsRefused) {
    // Regression: the new file took the permissions of whatever the link pointed at, a
    // set-user-ID program included, and the backup became the link.
    test::TempDir oElsewhere;
    const std::string sTool = oElsewhere.file("root-tool");
    test::WriteBytes(sTool, "tool");
    // 04755 is an executable with the set-user-ID bit, the case in which taking over the target's
    // permissions would do the most harm.
    ASSERT_EQ(::chmod(sTool.c_str(), 04755), 0);
    const std::string sTarget = m_oInstall.file("qvksva");
    ASSERT_EQ(::symlink(sTool.c_str(), sTarget.c_str()), 0);
    HandOver({{"qvksva", "new program", Md5Of("new program")}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    ASSERT_TRUE(oUpdater.LoadUpdateList());
    // The download itself is good. The link is noticed when the file is about to be installed,
    // which stops the installation and makes Run return false.
    EXPECT_FALSE(oUpdater.Run());

    EXPECT_EQ(m_oUI.m_aErrors, std::vector<std::string>{"Refusing to replace \"" + sTarget + "\": it is a symbolic link"});
    EXPECT_EQ(InstallFolder(), std::vector<std::string>{"qvksva"});
    EXPECT_TRUE(S_ISLNK(ModeOf("qvksva")));
    // Link and target are both checked: the link must still point to the same place, and the tool
    // behind it must keep its content.
    EXPECT_EQ(fs::read_symlink(sTarget), sTool);
    EXPECT_EQ(test::ReadBytes(sTool), "tool");
    EXPECT_FALSE(oUpdater.AllInstalled());
}

TEST_F(UpdaterRun, InstalledFilesKeepTheirPermissionsButNeverSetIdBits) {
    Installed("qvksva", "old program");
    // 06755 sets both the set-user-ID and the set-group-ID bit on top of 0755.
    ASSERT_EQ(::chmod(m_oInstall.file("qvksva").c_str(), 06755), 0);
    Installed("qvdata", "old data");
    ASSERT_EQ(::chmod(m_oInstall.file("qvdata").c_str(), 0640), 0);
    // Regression: a stray file under the in-use test's name made its file "in use".
    Installed("qvksva.renametest", "stray");
    // New files: programs may run (they were installed 0644), anything else is 0644.
    const std::string sElf = std::string(
                          "\x7f"
                          "ELF\x02\x01\x01",
                          7),
                      sScript = "#!/bin/sh\nexit 0\n";
    // The first two replace files whose modes are known. The other three are new: the help file is
    // to get 0644, while "dravik", which begins with the ELF signature, and "qvrun.sh", which
    // begins with "#!", are to get 0755.
    HandOver({{"qvksva", "new program", Md5Of("new program")},
              {"qvdata", "new data", Md5Of("new data")},
              {"kestrova.chm", "new help", Md5Of("new help")},
              {"dravik", sElf, Md5Of(sElf)},
              {"qvrun.sh", sScript, Md5Of(sScript)}});
    TQVUpdater oUpdater(m_oUI, m_sTemp);
    EXPECT_TRUE(RunAll(oUpdater));

    EXPECT_EQ(m_oUI.m_aErrors, std::vector<std::string>{});
    // The mask 07777 takes in the set-ID and sticky bits. With 0777 a surviving set-user-ID bit
    // would go unnoticed.
    EXPECT_EQ(ModeOf("qvksva") & 07777, 0755u);
    EXPECT_EQ(ModeOf("qvdata") & 07777, 0640u);
    EXPECT_EQ(ModeOf("kestrova.chm") & 07777, 0644u);
    EXPECT_EQ(ModeOf("dravik") & 07777, 0755u);
    EXPECT_EQ(ModeOf("qvrun.sh") & 07777, 0755u);
    // The old set-user-ID program stays as its backup without those bits.
    EXPECT_EQ(ModeOf("qvksva.bak") & 07777, 0755u);
    EXPECT_EQ(ModeOf("qvdata.bak") & 07777, 0640u);
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva.bak")), "old program");
    // Backups exist only for the two files that had an earlier version, and the stray file is
    // neither removed nor renamed.
    EXPECT_EQ(InstallFolder(), (std::vector<std::string>{"dravik", "kestrova.chm", "qvdata", "qvdata.bak", "qvksva",
                                                         "qvksva.bak", "qvksva.renametest", "qvrun.sh"}));
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva.renametest")), "stray");
    EXPECT_TRUE(oUpdater.AllInstalled());
    EXPECT_FALSE(fs::exists(oUpdater.DownloadFolder()));
}

TEST(UpdaterHelpers, WhoseHandOverFileIsRead) {
    // The effective user and PKEXEC_UID go in; out come the user who must own the hand-over file
    // and whether it has to be private to that user.
    struct Case {
        uid_t iEffective;
        const char* sPkexecUid;
        TQVHandOverOwner kExpected;
        const char* sWhy;
    };
    // PKEXEC_UID counts only when the process runs as root and the value is a whole number above
    // 0. In all other cases the owner is the effective user and the ordinary rule applies, so a
    // malformed value never selects another user.
    const Case kCases[] = {
        {1000, nullptr, {1000, false}, "unelevated: this user's file"},
        {1000, "1001", {1000, false}, "PKEXEC_UID means nothing to a user who is not root"},
        {0, nullptr, {0, false}, "root started by root"},
        {0, "1000", {1000, true}, "root through pkexec: the invoking user's private file"},
        {0, "0", {0, false}, "pkexec by root itself"},
        {0, "", {0, false}, "empty PKEXEC_UID"},
        {0, "1000x", {0, false}, "PKEXEC_UID that is not a number"},
        {0, "-5", {0, false}, "negative PKEXEC_UID"},
    };
    for (const Case& k : kCases) {
        const TQVHandOverOwner kOwner = HandOverOwner(k.iEffective, k.sPkexecUid);
        EXPECT_EQ(kOwner.m_iUid, k.kExpected.m_iUid) << k.sWhy;
        EXPECT_EQ(kOwner.m_bPrivateOnly, k.kExpected.m_bPrivateOnly) << k.sWhy;
    }
}

TEST(UpdaterHelpers, TheElevatedUpdaterReadsOnlyTheInvokingUsersPrivateFile) {
    test::TempDir oDir;
    const std::string sFile = oDir.file("QVUPDATE.TXT");
    test::WriteBytes(sFile, "<QVVer ID=\"QVUPD4\" />\r\n");
    const uid_t iMe = ::geteuid();
    struct Case {
        mode_t iMode;
        TQVHandOverOwner kOwner;
        bool bRead;
        const char* sWhy;
    };
    // With the private rule, exactly 0600 is accepted: even the stricter 0400 is refused. The
    // ordinary rule in the last case allows others to read. Asking for owner iMe + 1 makes the
    // file look like another user's without changing its owner, which would need root.
    const Case kCases[] = {
        {0600, {iMe, true}, true, "the invoking user's file, mode 0600"},
        {0640, {iMe, true}, false, "readable by the group"},
        {0644, {iMe, true}, false, "readable by everyone"},
        {0400, {iMe, true}, false, "not mode 0600"},
        {0600, {iMe + 1, true}, false, "another user's file"},
        {0644, {iMe, false}, true, "unelevated: others may read, not write"},
    };
    for (const Case& k : kCases) {
        ::chmod(sFile.c_str(), k.iMode);
        // Only the refusal expected from ReadHandOverFile clears this. An exception of another
        // type is not caught and fails the test.
        bool bRead = true;
        try {
            ReadHandOverFile(sFile, k.kOwner);
        } catch (const EQVFileIOError&) {
            bRead = false;
        }
        EXPECT_EQ(bRead, k.bRead) << k.sWhy;
    }
    // A link to the right file is refused by the elevated rule as well.
    ::chmod(sFile.c_str(), 0600);
    const std::string sLink = oDir.file("link.txt");
    // Mode and owner are right again, so the link is the only reason left for a refusal.
    ASSERT_EQ(::symlink(sFile.c_str(), sLink.c_str()), 0);
    EXPECT_THROW(ReadHandOverFile(sLink, {iMe, true}), EQVFileIOError);
}

TEST(UpdaterHelpers, DownloadAddressesAndDigestTexts) {
    const std::pair<const char16_t*, bool> kURLs[] = {
        {u"https://updates.example/f", true},
        {u"HTTPS://updates.example/f", true},
        {u"http://127.0.0.1:8080/f", true},
        {u"http://localhost/f", true},
        {u"http://[::1]:99/f", true},
        {u"http://updates.example/f", false},
        {u"http://127.0.0.1.example/f", false},
        {u"http://user@127.0.0.2/f", false},
        {u"ftp://updates.example/f", false},
        {u"", false},
        {u"https://", false},
    };
    for (const auto& [ws, b] : kURLs) EXPECT_EQ(IsAllowedDownloadURL(ws), b) << WideToUtf8(ws);
    // Blanks are dropped and letters become upper case, so spaced and unspaced digests in either
    // case compare equal.
    EXPECT_EQ(NormalizeMD5Text(u"d41d8cd9 8f00b204 e9800998 ecf8427e"), u"D41D8CD98F00B204E9800998ECF8427E");
}

TEST(UpdaterHelpers, DownloadFolderOfTheMinute) {
    test::TempDir oTemp;
    const std::string sTemp = oTemp.path().string() + "/";
    auto at = [](int p_iYear, int p_iMonth, int p_iDay, int p_iHour, int p_iMinute, int p_iSecond) {
        std::tm k{};
        // The other fields stay 0. std::tm counts years from 1900 and months from 0, so May 2026
        // is stored as 126 and 4.
        k.tm_year = p_iYear - 1900;
        k.tm_mon = p_iMonth - 1;
        k.tm_mday = p_iDay;
        k.tm_hour = p_iHour;
        k.tm_min = p_iMinute;
        k.tm_sec = p_iSecond;
        return k;
    };
    // Year, month, day, hour and minute without leading zeros (an hour or minute of 0 is "0").
    const std::string sFolder = CreateDownloadFolder(sTemp, at(2026, 5, 3, 9, 7, 12));
    EXPECT_EQ(sFolder, sTemp + "QVUpdate_2026_5_3_9_7/");
    EXPECT_EQ(CreateDownloadFolder(sTemp, at(2026, 12, 31, 0, 0, 0)), sTemp + "QVUpdate_2026_12_31_0_0/");
    // The file marks the folder, so that a second call that emptied or recreated it would be
    // noticed.
    test::WriteBytes(sFolder + "a", "1");
    // A second run in the same minute uses the same folder with what it holds; the next
    // minute has a folder of its own. (This used to be checked only when the clock had not
    // moved on to the next minute between the two calls.)
    EXPECT_EQ(CreateDownloadFolder(sTemp, at(2026, 5, 3, 9, 7, 59)), sFolder);
    EXPECT_TRUE(fs::exists(sFolder + "a"));
    const std::string sNext = CreateDownloadFolder(sTemp, at(2026, 5, 3, 9, 8, 0));
    EXPECT_EQ(sNext, sTemp + "QVUpdate_2026_5_3_9_8/");
    // Nothing is carried over from the folder of the minute before.
    EXPECT_TRUE(fs::is_empty(sNext));
    // Without a time given, the folder is that of the local time.
    EXPECT_TRUE(std::regex_match(CreateDownloadFolder(sTemp).substr(sTemp.size()),
                                 std::regex("QVUpdate_[0-9]{4}_[1-9][0-9]?_[1-9][0-9]?_(0|[1-9][0-9]?)_(0|[1-9][0-9]?)/")));
    // The folder still holds the file "a" and is removed together with it.
    DeleteDownloadFolder(sFolder);
    EXPECT_FALSE(fs::exists(sFolder));
    // Deleting a folder that no longer exists is an error, not a silent success, so a caller has
    // to delete it once only.
    EXPECT_THROW(DeleteDownloadFolder(sFolder), QVWinStd::EQVInvalidFileName);
}

}  // namespace
}  // namespace qv
