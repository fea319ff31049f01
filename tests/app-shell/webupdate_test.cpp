// The web-update client: which packages of a release list are offered for the installed
// versions, the hand-over file written for the chosen ones, and the updater started with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "QVKRV_WebUpdate.h"
#include "QVKeyStore.h"
#include "QVTestHttpServer.h"
#include "QVTestSupport.h"
#include "QVVersion.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Both reading tests build on these exact bytes: the declaration with standalone="yes", a CRLF and
// a lower-case root tag. Small departures from them make LoadSoftwareUpdates refuse the list. The
// root stays open, so whoever uses this must append "</updates>" to get well-formed text.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<updates>\r\n";

// The installed release as the list's filters name it.
std::string Installed() {
    return "frommajorver=\"" + std::to_string(QV_VERSION_MAJOR) + "\" fromminorver=\"" +
           std::to_string(QV_VERSION_MINOR) + "\" fromrelease=\"" + std::to_string(QV_VERSION_RELEASE) +
           "\" frombuild=\"" + std::to_string(QV_VERSION_BUILD) + "\"";
}

// The address keeps the placeholder [$UPDATESERVER$], which the reader has to replace with the
// server it was given. Apart from the name, all files are alike, so a test can tell packages apart
// by file name alone.
std::string File(const std::string& p_sName) {
    return "<FILES><FILE name=\"" + p_sName + "\" description=\"" + p_sName +
           " file\" url=\"[$UPDATESERVER$]/qvscripts/webdownload.dll?f=" + p_sName +
           "\" md5=\"00112233445566778899AABBCCDDEEFF\" size=\"1234\"/></FILES>";
}

// A full package, an update for this version, one for another version, one whose update
// number matches only through "*", and a package for another product.
std::string ReleaseList() {
    return kHeader +
           "<PRODUCT Name=\"Kestrova\" Description=\"Kestrova 2.4\" MajorVer=\"2\" MinorVer=\"4\" Release=\"0\" "
           "Build=\"17\" UpdateID=\"1\" UpdateDate=\"2026/11/30\" silent=\"YES\">\r\n"
           " <FULLPACKAGE fromproductname=\"KESTROVA\" frommajorver=\"*\" fromminorver=\"*\" fromrelease=\"*\" "
           "frombuild=\"*\" fromupdateid=\"*\">" +
           File("kestrova-2.4.tar") +
           "</FULLPACKAGE>\r\n"
           " <upgrade fromproductname=\"Kestrova\" " +
           Installed() + " fromupdateid=\"0\">" + File("ksva.bin") +
           "<FIXES><fix category=\"MAJOR\" type=\"BUG\" cr=\"101\">\r\n  Crash on empty script  \r\n</fix>"
           "<FIX category=\"minor\" type=\"FEATURE\" cr=\"102\">Faster tree</FIX></FIXES></upgrade>\r\n"
           " <UPGRADE fromproductname=\"Kestrova\" frommajorver=\"1\" fromminorver=\"9\" fromrelease=\"0\" "
           "frombuild=\"0\" fromupdateid=\"0\">" +
           File("old.bin") +
           "</UPGRADE>\r\n"
           " <UPGRADE fromproductname=\"Kestrova\" " +
           Installed() + " fromupdateid=\"3\">" + File("three.bin") +
           "</UPGRADE>\r\n"
           " <UPGRADE fromproductname=\"Other\" frommajorver=\"*\" fromminorver=\"*\" fromrelease=\"*\" "
           "frombuild=\"*\" fromupdateid=\"*\">" +
           File("other.bin") +
           "</UPGRADE>\r\n"
           "</PRODUCT>\r\n"
           "<PRODUCTMSI Name=\"QVUpdate\" Description=\"Quorvane Update 1.3\" MajorVer=\"1\" MinorVer=\"3\" "
           "Release=\"0\" Build=\"2\" UpdateID=\"0\" UpdateDate=\"2026/12/01\">\r\n"
           " <UPGRADE fromproductname=\"QVUpdate\" " +
           Installed() + " fromupdateid=\"*\">" + File("qvupdate.msi") +
           "</UPGRADE>\r\n"
           "</PRODUCTMSI>\r\n"
           "</updates>\r\n";
}

// gtest builds a new fixture for each test, so every test begins with its own server, an own
// registry folder without stored update numbers, and an own temporary folder.
class WebUpdate : public ::testing::Test {
protected:
    // The variables must be set before a test opens a key store or writes a hand-over file, since
    // they point both into the fixture's folders. A server that does not run ends the test here,
    // before its body.
    void SetUp() override {
        ASSERT_TRUE(m_oServer.Running());
        ::setenv("QV_REGISTRY_DIR", m_oRegistry.path().c_str(), 1);
        ::setenv("TMPDIR", m_oTemp.path().c_str(), 1);
    }
    // The environment belongs to the whole process. Left in place, the variables would lead later
    // tests to this fixture's folders.
    void TearDown() override {
        ::unsetenv("QV_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
    }
    // Stores the update number under the product and its full version, for example
    // "Kestrova_2_3_0_5_UpdateID" for 2.3.0.5. The ASSERT leaves only this helper when the key
    // cannot be opened; the calling test goes on.
    void SetInstalledUpdate(const char16_t* p_wsProduct, int p_iUpdateID) {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
        ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate\\Apps", true));
        const WideString wsName = WideString(p_wsProduct) + u"_" + IntToWide(QV_VERSION_MAJOR) + u"_" +
                                  IntToWide(QV_VERSION_MINOR) + u"_" + IntToWide(QV_VERSION_RELEASE) + u"_" +
                                  IntToWide(QV_VERSION_BUILD) + u"_UpdateID";
        oStore.WriteInteger(wsName, p_iUpdateID);
    }
    // Names each package by its first file and marks full installs, so one comparison checks
    // choice, order and kind together. Each package needs at least one file here.
    std::vector<std::string> Offered(const TQVSoftwareUpdates& p_oUpdates) {
        std::vector<std::string> a;
        for (int i = 0; i < p_oUpdates.Count(); ++i)
            a.push_back(WideToUtf8(p_oUpdates.Item(i).m_oFiles.at(0)->m_sName) +
                        (p_oUpdates.Item(i).m_bFullInstall ? " (full)" : ""));
        return a;
    }

    test::TTestHttpServer m_oServer;
    test::TempDir m_oRegistry, m_oTemp;
};

TEST_F(WebUpdate, ExactlyThePackagesForTheInstalledVersionsAreOffered) {
    m_oServer.Serve("/download/software2.xml", ReleaseList());
    const WideString wsServer = Utf8ToWide(m_oServer.Url(""));
    TQVSoftwareUpdates oUpdates;
    ASSERT_TRUE(LoadSoftwareUpdates(oUpdates, wsServer, wsServer + u"/download/software2.xml"));
    // The packages come in list order. No update number is stored yet, which counts as 0: ksva.bin
    // (fromupdateid 0) fits and three.bin (3) does not. old.bin fails on the version and other.bin
    // on the product.
    EXPECT_EQ(Offered(oUpdates),
              (std::vector<std::string>{"kestrova-2.4.tar (full)", "ksva.bin", "qvupdate.msi"}));

    const TQVUpdatePackage& kUpdate = oUpdates.Item(1);
    EXPECT_EQ(kUpdate.m_sProductName, u"Kestrova");
    EXPECT_EQ(kUpdate.m_sProductDescription, u"Kestrova 2.4");
    EXPECT_EQ(kUpdate.m_iMinorVer, 4);
    EXPECT_EQ(kUpdate.m_iBuildVer, 17);
    EXPECT_EQ(kUpdate.m_iUpdateID, 1);
    // Dates count days from 1899-12-30: 2026-01-01 is 46023, and 30 November lies 333 days later,
    // which gives 46356.
    EXPECT_DOUBLE_EQ(kUpdate.m_dtUpdateDate, 46356.0);  // 2026-11-30
    EXPECT_TRUE(kUpdate.m_bQuietInstall) << "silent=\"YES\", letter case ignored";
    EXPECT_FALSE(kUpdate.m_bUpgradeMSI);
    EXPECT_TRUE(kUpdate.m_bApplyUpdate);
    ASSERT_EQ(kUpdate.m_oFixes.size(), 2u);
    // The list has line breaks and blanks around this text; the reader trims them.
    EXPECT_EQ(kUpdate.m_oFixes[0]->m_sDescription, u"Crash on empty script");
    EXPECT_EQ(kUpdate.m_oFixes[0]->m_kCategory, catMajor);
    EXPECT_EQ(kUpdate.m_oFixes[0]->m_kType, typBug);
    EXPECT_EQ(kUpdate.m_oFixes[1]->m_kCategory, catMinor);
    // The list's word FEATURE is read as typEnhancement; there is no one-to-one match of names
    // here as with BUG and typBug.
    EXPECT_EQ(kUpdate.m_oFixes[1]->m_kType, typEnhancement);
    const TQVUpdateFile& kFile = *kUpdate.m_oFiles.at(0);
    // Only the placeholder is replaced for this server, and the path to the download script stays.
    // A server named localhost is treated differently, as the local list in the next test shows.
    EXPECT_EQ(kFile.m_sURL, wsServer + u"/qvscripts/webdownload.dll?f=ksva.bin") << "127.0.0.1 is not localhost";
    EXPECT_EQ(kFile.m_iFileSize, 1234);
    // The flag follows from the enclosing PRODUCTMSI element; packages under PRODUCT do not get
    // it.
    EXPECT_TRUE(oUpdates.Item(2).m_bUpgradeMSI);
    EXPECT_FALSE(oUpdates.Item(2).m_bFullInstall);

    // With update 3 installed, the update for number 0 gives way to the one for number 3.
    SetInstalledUpdate(u"Kestrova", 3);
    // Loading into the same object replaces its packages instead of adding to them, so three are
    // expected again, not six. References taken from the first load, such as kUpdate, must not be
    // used after this.
    ASSERT_TRUE(LoadSoftwareUpdates(oUpdates, wsServer, wsServer + u"/download/software2.xml"));
    EXPECT_EQ(Offered(oUpdates),
              (std::vector<std::string>{"kestrova-2.4.tar (full)", "three.bin", "qvupdate.msi"}));
}

TEST_F(WebUpdate, ListsThatCannotBeHadAreNotRead) {
    struct Case {
        std::string sBytes;
        const char* sWhy;
    };
    // Each row departs from the accepted opening in one respect, so a failure points to a single
    // rule. The first two hold an otherwise good list, which shows that the opening alone is
    // enough to refuse it.
    const Case kCases[] = {
        {"\xEF\xBB\xBF" + ReleaseList(), "a byte-order mark"},
        {" " + ReleaseList(), "a blank before the declaration"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?> \r\n<updates>\r\n</updates>", "a trailing blank"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<updates>\r\n</updates>", "another declaration"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<UPDATES>\r\n</UPDATES>", "<UPDATES>"},
        {"", "an empty file"},
    };
    const WideString wsServer = Utf8ToWide(m_oServer.Url(""));
    for (const Case& k : kCases) {
        m_oServer.Serve("/list.xml", k.sBytes);
        // A new object for each row keeps one result from hiding behind another.
        TQVSoftwareUpdates oUpdates;
        EXPECT_FALSE(LoadSoftwareUpdates(oUpdates, wsServer, wsServer + u"/list.xml")) << k.sWhy;
    }
    // Read over LF line ends too; an empty list is no error, it offers nothing.
    m_oServer.Serve("/list.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<updates>\n</updates>\n");
    TQVSoftwareUpdates oUpdates;
    EXPECT_TRUE(LoadSoftwareUpdates(oUpdates, wsServer, wsServer + u"/list.xml"));
    EXPECT_EQ(oUpdates.Count(), 0);

    EXPECT_FALSE(LoadSoftwareUpdates(oUpdates, wsServer, wsServer + u"/missing.xml")) << "HTTP 404";
    // The test server is reached over plain http too, but at a loopback address; the refusal
    // concerns other hosts.
    EXPECT_FALSE(LoadSoftwareUpdates(oUpdates, u"", u"http://updates.example.org/download/software2.xml"))
        << "plain http elsewhere is never fetched";
    EXPECT_FALSE(LoadSoftwareUpdates(oUpdates, u"", Utf8ToWide(m_oTemp.file("none.xml")))) << "no such file";

    // A local list is read where it lies.
    test::WriteBytes(m_oTemp.file("software2.xml"), ReleaseList());
    // A path without a scheme is opened as a file. The server argument still matters, because the
    // file addresses are built from it.
    ASSERT_TRUE(LoadSoftwareUpdates(oUpdates, u"http://localhost:8080", Utf8ToWide(m_oTemp.file("software2.xml"))));
    // Stops the test before Item(1) is read from a shorter list.
    ASSERT_EQ(oUpdates.Count(), 3);
    // "/qvscripts/webdownload.dll?f=ksva.bin" turns into "/download/ksva.bin", so a local server
    // needs no script.
    EXPECT_EQ(oUpdates.Item(1).m_oFiles.at(0)->m_sURL, u"http://localhost:8080/download/ksva.bin")
        << "with a server on this computer the download script becomes the download folder";
}

TEST_F(WebUpdate, ErrorsInTheListRaise) {
    // Ends inside the UpdateDate attribute: each case adds its date, closes the quote and the tag,
    // and goes on with the package.
    const std::string kProduct =
        "<PRODUCT Name=\"Kestrova\" Description=\"d\" MajorVer=\"2\" MinorVer=\"4\" Release=\"0\" Build=\"1\" "
        "UpdateID=\"1\" UpdateDate=\"";
    // Matches every version, so the error comes from the part a case spoils and not from a filter.
    const std::string kAll =
        "fromproductname=\"Kestrova\" frommajorver=\"*\" fromminorver=\"*\" fromrelease=\"*\" "
        "frombuild=\"*\" fromupdateid=\"*\"";
    struct Case {
        std::string sBody;
        const char* sMessage;
        const char* sWhy;
    };
    // The messages quote the list's own text, so the faulty entry can be found. 70000 does not fit
    // into 16 bits, yet must be reported as written and not as a cut-down number.
    const Case kCases[] = {
        {kProduct + "2026/02/30\"><UPGRADE " + kAll + "/></PRODUCT>", "'2026/02/30' is not a valid date", "no such day"},
        {kProduct + "2026/70000/1\"><UPGRADE " + kAll + "/></PRODUCT>", "'2026/70000/1' is not a valid date",
         "a part above 65535"},
        {kProduct + "2026/1/2\"><UPGRADE " + kAll + "><FILES><FILE size=\"12kB\"/></FILES></UPGRADE></PRODUCT>",
         "'12kB' is not a valid integer value", "a bad size"},
        {kProduct + "2026/1/2\"><UPGRADE " + kAll + "><FIXES><FIX cr=\"7\"/></FIXES></UPGRADE></PRODUCT>",
         "The fix \"7\" of \"d\" in the release list has no description", "a fix without text"},
        {kProduct + "2026/1/2\"><UPGRADE fromproductname=\"Kestrova\" frommajorver=\"two\"/></PRODUCT>",
         "'two' is not a valid integer value", "a version filter that is not a number"},
    };
    for (const Case& k : kCases) {
        TQVSoftwareUpdates oUpdates;
        try {
            // The text and the installed version are passed in directly, so these cases need no
            // server.
            oUpdates.ReadUpdates(kHeader + k.sBody + "</updates>", u"Kestrova", 2, 3, 0, 0, 0, u"");
            ADD_FAILURE() << "read: " << k.sWhy;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), k.sMessage) << k.sWhy;
        }
        // A failed read must leave no half-read package behind, even when the error sits deep
        // inside one, as with the bad size.
        EXPECT_EQ(oUpdates.Count(), 0) << k.sWhy;
    }
    TQVSoftwareUpdates oUpdates;
    oUpdates.SetUpdateLocation(u"list.xml");
    // Both the root and PRODUCT stay open. The parser's complaint must arrive as EConvertError,
    // the same kind a bad version filter raises.
    EXPECT_THROW(oUpdates.ReadUpdates(kHeader + "<PRODUCT>", u"Kestrova", 2, 3, 0, 0, 0, u""), EConvertError)
        << "not well-formed";
}

TEST(WebUpdateFilters, VersionFilters) {
    EXPECT_TRUE(MatchesVersionFilter(u"*", 7));
    EXPECT_TRUE(MatchesVersionFilter(u"", 0)) << "empty counts as 0";
    EXPECT_FALSE(MatchesVersionFilter(u"", 1));
    EXPECT_TRUE(MatchesVersionFilter(u"3", 3));
    EXPECT_FALSE(MatchesVersionFilter(u"3", 4));
    // Text that is no whole number raises instead of counting as no match, so a mistyped filter
    // cannot silently withhold an update.
    EXPECT_THROW(MatchesVersionFilter(u"3.1", 3), EConvertError);
}

// Builds a package without reading a list. The line break in the description is there for the
// hand-over test, and p_iFiles may be 0 to get a package with nothing to download.
std::unique_ptr<TQVUpdatePackage> Package(const char16_t* p_wsProduct, int p_iFiles, bool p_bFull, bool p_bMSI) {
    auto o = std::make_unique<TQVUpdatePackage>();
    o->m_sProductName = p_wsProduct;
    o->m_sProductDescription = u"Kestrova 2.4\r\nthe new one";
    o->m_iMajorVer = 2;
    o->m_iMinorVer = 4;
    o->m_iReleaseVer = 0;
    o->m_iBuildVer = 17;
    o->m_bFullInstall = p_bFull;
    o->m_bUpgradeMSI = p_bMSI;
    // Quiet install follows the MSI flag, so the expected installer kind and switch change
    // together: LEGACYFILES with "/i", UPGRADEMSI with "/qb".
    o->m_bQuietInstall = p_bMSI;
    for (int i = 0; i < p_iFiles; ++i) {
        auto f = std::make_unique<TQVUpdateFile>();
        f->m_sName = u"f" + IntToWide(i) + u".bin";
        f->m_sDescription = u"File " + IntToWide(i);
        f->m_sURL = u"https://updates.example.org/download/f" + IntToWide(i) + u".bin";
        f->m_sMD5 = u"00112233445566778899AABBCCDDEEFF";
        f->m_iFileSize = 100 + i;
        // The package takes over the file; f is empty afterwards.
        o->AddFile(std::move(f));
    }
    return o;
}

// Every line, the last one included, must end in CRLF. Empty lines are kept, which matters because
// a record ends with one, while the final CRLF adds no extra element.
std::vector<std::string> Lines(const std::string& p_sText) {
    std::vector<std::string> a;
    for (std::size_t i = 0; i < p_sText.size();) {
        const std::size_t iEnd = p_sText.find("\r\n", i);
        a.push_back(p_sText.substr(i, iEnd - i));
        i = iEnd + 2;
    }
    return a;
}

TEST(HandOverFile, FifteenLinesForEveryFileOfEveryPackage) {
    const auto oUpdate = Package(u"Kestrova", 2, false, false);
    const auto oMSI = Package(u"QVUpdate", 2, true, true);
    const std::vector<std::string> a = Lines(BuildHandOverText({oUpdate.get(), oMSI.get()}));
    // One version line and 15 lines for each of the 4 files make 61. Records therefore start at 1,
    // 16, 31 and 46, and the indexes below are a record's start plus the field's place in it.
    ASSERT_EQ(a.size(), 1u + 4 * 15);
    EXPECT_EQ(a[0], "<QVVer ID=\"QVUPD4\" />");
    // The CR and the LF of the description each become a blank, hence the two blanks before "the
    // new one".
    const std::vector<std::string> kFirst = {"Kestrova", "Kestrova 2.4  the new one", "2", "4", "0", "17", "f0.bin",
                                             "File 0", "https://updates.example.org/download/f0.bin",
                                             "00112233445566778899AABBCCDDEEFF", "N", "100", "LEGACYFILES", "/i", ""};
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.begin() + 16), kFirst)
        << "a line break inside a text must not shift the record";
    EXPECT_EQ(a[16 + 6], "f1.bin");
    EXPECT_EQ(a[31], "QVUpdate");
    EXPECT_EQ(a[31 + 10], "Y");
    EXPECT_EQ(a[31 + 12], "UPGRADEMSI");
    EXPECT_EQ(a[31 + 13], "/qb");

    // Regression: no chosen file used to give a file with the version line alone, which
    // the updater read as one empty record.
    const auto oEmpty = Package(u"Kestrova", 0, false, false);
    try {
        BuildHandOverText({oEmpty.get()});
        ADD_FAILURE() << "a hand-over without a file was written";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The chosen packages hold no file to download, so there is nothing to update.");
    }
    // No packages at all is refused just like packages without files.
    EXPECT_THROW(BuildHandOverText({}), Exception);
}

TEST_F(WebUpdate, TheUpdaterStartsWithThePrivateHandOverFile) {
    // A stand-in updater that records its arguments, its folder and what the file held.
    const std::string sRecord = m_oTemp.file("record.txt");
    const std::string sUpdater = m_oTemp.file("bin/qvupdate");
    fs::create_directories(m_oTemp.file("bin"));
    // The script writes to a ".part" file and renames it at the end. The wait below looks only for
    // the record's existence, so without the rename it could read a half-written one.
    test::WriteBytes(sUpdater, "#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$@\"; pwd -P; cat \"$1\"; } > '" + sRecord +
                                   ".part' && mv '" + sRecord + ".part' '" + sRecord + "'\n");
    ::chmod(sUpdater.c_str(), 0755);
    const auto oUpdate = Package(u"Kestrova", 1, false, false);
    // An earlier hand-over that others could read is replaced, not rewritten in place.
    fs::create_directories(m_oTemp.file("quorvane-" + std::to_string(::getuid())));
    // The folder name carries the user id, so users sharing a temporary folder get separate
    // hand-over files.
    const std::string sHandOver = m_oTemp.file("quorvane-" + std::to_string(::getuid()) + "/QVUPDATE.TXT");
    // Rewriting this file in place would keep its mode 0644, so the check for 0600 below proves
    // that a new file took its place.
    test::WriteBytes(sHandOver, "old");
    ::chmod(sHandOver.c_str(), 0644);

    ASSERT_TRUE(RunUpdaterWithPackages({oUpdate.get()}, sUpdater));
    // The updater runs as a process of its own and may finish after the call returns. The wait
    // lasts at most 200 times 25 ms, which is 5 seconds.
    for (int i = 0; i < 200 && !fs::exists(sRecord); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // One argument, the hand-over path, and the updater's own folder as working folder. "pwd -P"
    // prints the path with links resolved, hence fs::canonical.
    const std::vector<std::string> kExpected = {"1", sHandOver, fs::canonical(m_oTemp.file("bin")).string()};
    const std::string sRecorded = test::ReadBytes(sRecord);
    // The hand-over text opens with "<QVVer", so the first "<" divides what the script printed
    // from the file's content.
    EXPECT_EQ(sRecorded.substr(0, sRecorded.find('<')),
              kExpected[0] + "\n" + kExpected[1] + "\n" + kExpected[2] + "\n");
    EXPECT_EQ(sRecorded.substr(sRecorded.find('<')), BuildHandOverText({oUpdate.get()}));
    struct stat oInfo {};
    // lstat does not follow links, so a symbolic link in place of the file would fail the S_ISREG
    // check.
    ASSERT_EQ(::lstat(sHandOver.c_str(), &oInfo), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(oInfo.st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(oInfo.st_mode));

    // An updater that is not there: false, and the hand-over stays for another try.
    EXPECT_FALSE(RunUpdaterWithPackages({oUpdate.get()}, m_oTemp.file("bin/none")));
    EXPECT_TRUE(fs::exists(sHandOver));
    EXPECT_EQ(UpdaterStartFailedMessage(u"/opt/qv/qvupdate"),
              u"Unable to execute Quorvane Update, check whether file \"/opt/qv/qvupdate\" exists.");
}

TEST_F(WebUpdate, ElevationOnlyForInstallFoldersTheUserCannotWrite) {
    const auto oUpdate = Package(u"Kestrova", 1, false, false);
    const std::string sUpdater = m_oTemp.file("qvupdate");
    // The updater file need not exist for this: its folder, the test's temporary one, is what gets
    // judged.
    EXPECT_FALSE(UpdaterNeedsElevation({oUpdate.get()}, sUpdater)) << "no folder registered: the updater's own";
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
    ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate\\Apps", true));
    // This value name holds the product alone, without the version that the update number's name
    // carries.
    oStore.WriteString(u"Kestrova_InstallPath", Utf8ToWide(m_oTemp.path().string()));
    EXPECT_FALSE(UpdaterNeedsElevation({oUpdate.get()}, sUpdater));
    // A folder that does not exist counts as one the user cannot write, although its nearest
    // existing parent is writable.
    oStore.WriteString(u"Kestrova_InstallPath", Utf8ToWide(m_oTemp.file("no/such/folder")));
    EXPECT_TRUE(UpdaterNeedsElevation({oUpdate.get()}, sUpdater));
}

}  // namespace
}  // namespace qv
