// The key store: typed values, names that ignore case, enumeration and deletion, the hive
// file's text, writers in two processes, and damaged files that are reported, not replaced.
#include "QVKeyStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QVKeyStoreFile.h"
#include "QVTestSupport.h"

// Runs the key store against real hive files in temporary folders. QV_REGISTRY_DIR tells the store
// where its files are, so a test can write through a TKeyStore and look at the bytes, or change
// the file behind the store's back and look at what it reads. Some tests need a second process:
// one starts this program again, others fork. The environment and the notice handler belong to the
// whole process, so whoever sets them must put them back. environ, which POSIX leaves to the
// program to declare, hands the parent's variables to the started copy.
extern char** environ;

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test a folder of its own for the hives, so tests neither see each other's keys nor
// touch the settings of the user running them.
class KeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("QV_REGISTRY_DIR", m_oDir.path().c_str(), 1); }
    // The variable would outlive the fixture and lead later tests to a folder that is no longer
    // theirs.
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }

    // The hive a TKeyStore works on as long as no other root is set.
    std::string UserFile() const { return m_oDir.file("HKEY_CURRENT_USER.reg"); }

    test::TempDir m_oDir;
};

// Writes one value of every type; a second run of this test program, started by the first
// with QV_KEYSTORE_READBACK naming the folder, reads them back and answers with a value.
TEST_F(KeyStoreTest, TypedValuesSurviveARestart) {
    // The part of the second process. Its own SetUp has already pointed QV_REGISTRY_DIR at another
    // folder, so the variable must be turned back to the first program's folder before the store
    // is opened.
    if (const char* sReadBack = std::getenv("QV_KEYSTORE_READBACK")) {
        ::setenv("QV_REGISTRY_DIR", sReadBack, 1);
        TKeyStore oStore;
        // Opened without creating and in other letter case, so this succeeds only if the first
        // program's key is in the file and is found ignoring case.
        ASSERT_TRUE(oStore.OpenKey(u"SOFTWARE\\quorvane\\KESTROVA", false));
        EXPECT_EQ(oStore.ReadString(u"name"), u"a \"quoted\" \\ text \u00e9\u4e2d");
        EXPECT_EQ(oStore.ReadString(u"Lines"), u"first\r\nsecond");
        EXPECT_EQ(oStore.ReadString(u"Path"), u"%HOME%/x");
        // Type 2 is REG_EXPAND_SZ. The text above came back with %HOME% still in it: reading does
        // not expand it.
        EXPECT_EQ(oStore.GetDataType(u"Path"), 2u);
        EXPECT_EQ(oStore.ReadInteger(u"Count"), -5);
        EXPECT_TRUE(oStore.ReadBool(u"Flag"));
        // Compared exactly, so the stored form must keep every bit of the double; a rounded text
        // would fail here.
        EXPECT_EQ(oStore.ReadFloat(u"Ratio"), 0.1);
        EXPECT_EQ(oStore.ReadDateTime(u"When"), 45000.75);
        // The length is given because the data starts with a zero byte, where a string made from
        // the bare literal would end.
        EXPECT_EQ(oStore.ReadBinaryData(u"Blob"), std::string("\x00\x01\xff", 3));
        EXPECT_EQ(oStore.ReadMultiString(u"List"), (std::vector<WideString>{u"one", u"two"}));
        EXPECT_EQ(oStore.ReadString(u""), u"default");
        // The answer to the first program, written only if each check above held.
        if (!HasFailure()) oStore.WriteInteger(u"ReadBack", 1);
        // Without this the second process would go on to the writing part and start a third one.
        return;
    }
    {
        // This store is gone before the second program starts, so what that program reads can come
        // only from the file.
        TKeyStore oStore;
        ASSERT_TRUE(oStore.OpenKey(u"Software\\Quorvane\\Kestrova", true));
        oStore.WriteString(u"Name", u"a \"quoted\" \\ text \u00e9\u4e2d");
        oStore.WriteString(u"Lines", u"first\r\nsecond");
        oStore.WriteExpandString(u"Path", u"%HOME%/x");
        oStore.WriteInteger(u"Count", -5);
        oStore.WriteBool(u"Flag", true);
        oStore.WriteFloat(u"Ratio", 0.1);
        oStore.WriteDateTime(u"When", 45000.75);
        oStore.WriteBinaryData(u"Blob", std::string("\x00\x01\xff", 3));
        oStore.WriteMultiString(u"List", {u"one", u"two"});
        oStore.WriteString(u"", u"default");
    }
    const std::string sEnv = "QV_KEYSTORE_READBACK=" + m_oDir.path().string();
    std::vector<std::string> oEnv{sEnv};
    for (char** p = environ; *p != nullptr; ++p) oEnv.emplace_back(*p);
    std::vector<char*> oEnvp;
    // The pointers lead into the strings of oEnv, so they are taken only once it is complete: a
    // further emplace_back could move the strings and leave the pointers dangling.
    for (std::string& s : oEnv) oEnvp.push_back(s.data());
    oEnvp.push_back(nullptr);
    std::string sExe = std::filesystem::read_symlink("/proc/self/exe").string();
    // Limits the second run to this test; without it the whole program's tests would run again.
    std::string sFilter = "--gtest_filter=KeyStoreTest.TypedValuesSurviveARestart";
    char* aArgv[] = {sExe.data(), sFilter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, sExe.c_str(), nullptr, nullptr, aArgv, oEnvp.data()), 0);
    int iStatus = 0;
    ::waitpid(pid, &iStatus, 0);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    TKeyStore oStore;
    oStore.OpenKey(u"Software\\Quorvane\\Kestrova", false);
    // The exit status alone is not enough, since a run whose filter matches no test also ends with
    // 0. This value shows that the reading part ran and agreed.
    EXPECT_TRUE(oStore.ValueExists(u"ReadBack")) << "the second program did not read the values";
}

TEST_F(KeyStoreTest, FileTextIsTheExportSyntax) {
    TKeyStore oStore;
    oStore.OpenKey(u"Software\\Q", true);
    oStore.WriteString(u"S", u"x\\y");
    oStore.WriteInteger(u"D", 10);
    oStore.WriteBinaryData(u"B", "\x01\xab");
    oStore.WriteExpandString(u"E", u"a");
    oStore.WriteMultiString(u"M", {u"a"});
    oStore.WriteString(u"", u"d");
    // Compared byte for byte. Values stand in the order they were written, and creating Software\Q
    // also gives Software a line of its own. The number 10 becomes 0000000a. The text a is UTF-16
    // with the low byte first, 61,00, then a zero character 00,00; the list adds one more 00,00 as
    // its own end. The value without a name is written as @.
    EXPECT_EQ(test::ReadBytes(UserFile()),
              "Windows Registry Editor Version 5.00\n"
              "\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Q]\n"
              "\"S\"=\"x\\\\y\"\n"
              "\"D\"=dword:0000000a\n"
              "\"B\"=hex:01,ab\n"
              "\"E\"=hex(2):61,00,00,00\n"
              "\"M\"=hex(7):61,00,00,00,00,00\n"
              "@=\"d\"\n");
}

TEST_F(KeyStoreTest, ReadsHandWrittenFiles) {
    // Comments, CR LF line ends, a byte-order mark, a wrapped hex list and a type number we
    // do not interpret, which must come back unchanged on the next write.
    test::WriteBytes(UserFile(),
                     "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                     "; a comment\r\n"
                     "[HKEY_CURRENT_USER\\A\\B]\r\n"
                     "\"Wrapped\"=hex:01,02,\\\r\n"
                     "  03\r\n"
                     "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                     "\"Str\" = \"v\"\r\n");
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"a\\b", false));
    EXPECT_EQ(oStore.ReadBinaryData(u"Wrapped"), "\x01\x02\x03");
    // The name is found ignoring case, and the blanks around the equals sign in the file do no
    // harm.
    EXPECT_EQ(oStore.ReadString(u"STR"), u"v");
    // One new value rewrites the whole file, so everything read must be written out again: the
    // wrapped list now fits one line, and the line ends are plain LF.
    oStore.WriteInteger(u"New", 1);
    std::string sText = test::ReadBytes(UserFile());
    EXPECT_THAT(sText, HasSubstr("\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"));
    EXPECT_THAT(sText, HasSubstr("\"Wrapped\"=hex:01,02,03\n"));
    // The file has no line for A itself, but the line for A\B brings its parent along. The leading
    // backslash makes the path absolute; without it A would be looked for below the open key A\B.
    ASSERT_TRUE(oStore.OpenKey(u"\\A", false));
    EXPECT_THAT(oStore.GetKeyNames(), ElementsAre(u"B"));
}

TEST_F(KeyStoreTest, LongBinaryValuesWrapAndReadBack) {
    TKeyStore oStore;
    oStore.OpenKey(u"K", true);
    std::string sBytes;
    // 300 bytes run through all 256 values and start again up to 43, so zeros, line feeds and
    // quotes are among them. At two digits and a comma each they need about 900 characters, far
    // more than one line.
    for (int i = 0; i < 300; ++i) sBytes += static_cast<char>(i);
    oStore.WriteBinaryData(u"Big", sBytes);
    std::string sText = test::ReadBytes(UserFile());
    // Walks the text from one line feed to the next; the length checked is that of the line
    // without its line feed.
    for (std::size_t iStart = 0, iEnd; (iEnd = sText.find('\n', iStart)) != std::string::npos;
         iStart = iEnd + 1)
        EXPECT_LE(iEnd - iStart, 80u) << "line starting at " << iStart;
    // A second accessor reads the file again rather than a copy of its own.
    TKeyStore oOther;
    oOther.OpenKey(u"K", false);
    EXPECT_EQ(oOther.ReadBinaryData(u"Big"), sBytes);
}

TEST_F(KeyStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    TKeyStore oStore;
    oStore.OpenKey(u"Software\\Mixed", true);
    oStore.WriteInteger(u"Value", 1);
    // Replaces the number but not the name: one value remains, still spelled Value, and it reads
    // 2.
    oStore.WriteInteger(u"VALUE", 2);
    oStore.OpenKey(u"\\SOFTWARE\\MIXED\\Sub", true);
    // The path is reported in the spelling the keys were created with, not the one used to open
    // them.
    EXPECT_EQ(oStore.CurrentPath(), u"Software\\Mixed\\Sub");
    oStore.OpenKey(u"\\software\\mixed", false);
    EXPECT_THAT(oStore.GetValueNames(), ElementsAre(u"Value"));
    EXPECT_EQ(oStore.ReadInteger(u"value"), 2);
    EXPECT_THAT(oStore.GetKeyNames(), ElementsAre(u"Sub"));
}

TEST_F(KeyStoreTest, OpenKeyRelativeAbsoluteAndMissing) {
    TKeyStore oStore;
    // A missing key is an ordinary answer of false, not an error, when the caller does not ask to
    // create it.
    EXPECT_FALSE(oStore.OpenKey(u"Nope", false));
    EXPECT_FALSE(std::filesystem::exists(UserFile())) << "a failed open must not write";
    ASSERT_TRUE(oStore.OpenKey(u"A", true));
    ASSERT_TRUE(oStore.OpenKey(u"B", true));  // relative to A
    EXPECT_EQ(oStore.CurrentPath(), u"A\\B");
    ASSERT_TRUE(oStore.OpenKey(u"\\C", true));
    EXPECT_EQ(oStore.CurrentPath(), u"C");
    // C is open at this point, so only the absolute form finds A\B.
    EXPECT_TRUE(oStore.KeyExists(u"\\A\\B"));
    // An empty name between two backslashes is an error even when creating is allowed.
    EXPECT_THROW(oStore.OpenKey(u"A\\\\B", true), EKeyStoreError);
}

TEST_F(KeyStoreTest, ReadErrorsNameTheValue) {
    TKeyStore oStore;
    oStore.OpenKey(u"K", true);
    oStore.WriteString(u"Text", u"1");
    oStore.WriteInteger(u"Number", 1);
    // The value Text holds 1, which would parse as a number, yet ReadInteger refuses it: reads go
    // by the stored type and do not convert. A value that is not there has a message of its own,
    // so callers can tell the two apart.
    struct {
        std::function<void()> m_fRead;
        const char* m_sMessage;
    } aCases[] = {
        {[&] { oStore.ReadInteger(u"Missing"); }, "Registry value \"Missing\" does not exist"},
        {[&] { oStore.ReadInteger(u"Text"); }, "Invalid data type for \"Text\""},
        {[&] { oStore.ReadString(u"Number"); }, "Invalid data type for \"Number\""},
        {[&] { oStore.ReadFloat(u"Number"); }, "Invalid data type for \"Number\""},
        {[&] { oStore.ReadMultiString(u"Text"); }, "Invalid data type for \"Text\""},
    };
    for (const auto& oCase : aCases) {
        try {
            oCase.m_fRead();
            ADD_FAILURE() << "no error for " << oCase.m_sMessage;
        } catch (const EKeyStoreError& e) {
            EXPECT_STREQ(e.what(), oCase.m_sMessage);
        }
    }
}

TEST_F(KeyStoreTest, DeletesValuesKeysAndTrees) {
    TKeyStore oStore;
    oStore.OpenKey(u"\\Top\\Mid\\Leaf", true);
    oStore.WriteInteger(u"V", 1);
    EXPECT_TRUE(oStore.DeleteValue(u"v"));
    // Deleting what is already gone answers false and does not throw.
    EXPECT_FALSE(oStore.DeleteValue(u"v"));
    EXPECT_FALSE(oStore.ValueExists(u"V"));

    EXPECT_FALSE(oStore.DeleteKey(u"\\Top\\Mid")) << "a key with subkeys stays";
    // Leaf is the key this store has open, and it can be deleted all the same. Its parent stays.
    EXPECT_TRUE(oStore.DeleteKey(u"\\Top\\Mid\\Leaf"));
    EXPECT_FALSE(oStore.KeyExists(u"\\Top\\Mid\\Leaf"));
    EXPECT_TRUE(oStore.KeyExists(u"\\Top\\Mid"));

    oStore.OpenKey(u"\\Top\\Mid\\Again", true);
    oStore.OpenKey(u"\\Topmost", true);  // shares a prefix, must survive the tree delete
    // Takes Top with everything below it, ignoring case. The match must respect whole key names,
    // since as plain text Topmost also begins with Top.
    EXPECT_TRUE(oStore.DeleteTree(u"\\top"));
    EXPECT_FALSE(oStore.KeyExists(u"\\Top\\Mid\\Again"));
    EXPECT_FALSE(oStore.KeyExists(u"\\Top"));
    EXPECT_TRUE(oStore.KeyExists(u"\\Topmost"));
    EXPECT_FALSE(oStore.DeleteTree(u"\\Top"));
}

TEST_F(KeyStoreTest, TwoProcessesWritingAtOnceKeepEveryValue) {
    constexpr int kWriters = 4;
    constexpr int kValues = 40;
    std::vector<pid_t> oPids;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int iStatus = 0;
            // No exception may leave the child. It would unwind into the test framework, and the
            // copy would carry on with the remaining tests. _exit ends the child without running
            // the destructors and exit handlers it took over from the parent.
            try {
                TKeyStore oStore;
                oStore.OpenKey(u"Shared", true);
                for (int i = 0; i < kValues; ++i)
                    oStore.WriteInteger(u"W" + IntToWide(w) + u"_" + IntToWide(i), i);
            } catch (...) {
                iStatus = 1;
            }
            ::_exit(iStatus);
        }
        oPids.push_back(pid);
    }
    // The values may be counted only when every writer has ended.
    for (pid_t pid : oPids) {
        int iStatus = 0;
        ::waitpid(pid, &iStatus, 0);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    }
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"Shared", false));
    // Four writers of 40 values make 160. Each write replaces the file, so a writer that did not
    // take in the others' values first would drop them and the count would fall short.
    EXPECT_EQ(oStore.GetValueNames().size(), static_cast<std::size_t>(kWriters * kValues));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(oStore.ReadInteger(u"W" + IntToWide(w) + u"_" + IntToWide(i)), i);
    // No temporary files are left behind.
    for (const auto& oEntry : std::filesystem::directory_iterator(m_oDir.path()))
        EXPECT_EQ(oEntry.path().string().find(".tmp"), std::string::npos) << oEntry.path();
}

// One damaged file: its text, the line the notice must name, counted from 1, and the words that
// follow the line number.
struct TDamagedCase {
    const char* m_sText;
    int m_iLine;
    const char* m_sReason;
};

// Takes the folder and the environment from KeyStoreTest and adds the cases as parameters.
class DamagedHiveTest : public KeyStoreTest, public ::testing::WithParamInterface<TDamagedCase> {};

// The notices of the key store while the object lives.
class TNotices {
public:
    TNotices() {
        SetKeyStoreNoticeHandler([this](const WideString& p_ws) { m_aTexts.push_back(WideToUtf8(p_ws)); });
    }
    // The handler holds this object's address, so it must be taken out before the object is gone;
    // a later notice would otherwise write into dead memory.
    ~TNotices() { SetKeyStoreNoticeHandler({}); }
    std::vector<std::string> m_aTexts;
};

// Starts with a full stop because it is joined directly to the reason.
constexpr const char* c_sDefaults = ". The default settings are used; the file is left as it is.";

// A damaged file is named once with its line, reads as the defaults (an empty hive) and is
// never written over: a change lives in this process only.
TEST_P(DamagedHiveTest, IsReportedWithPathAndLineAndNeverReplaced) {
    const TDamagedCase& oCase = GetParam();
    test::WriteBytes(UserFile(), oCase.m_sText);
    const std::string sExpected = "Registry file \"" + UserFile() + "\" is damaged at line " +
                                  std::to_string(oCase.m_iLine) + ": " + oCase.m_sReason + c_sDefaults;
    // Has to exist before the store is first used, since the notice comes with the first read.
    TNotices oNotices;
    TKeyStore oStore;
    // Several cases have a good line for K ahead of the damage, yet K is not found: nothing of a
    // damaged file is used, not even the part before the bad line.
    EXPECT_FALSE(oStore.OpenKey(u"K", false));
    // Creating a key works on the empty hive in memory, so the program can carry on with its
    // defaults.
    ASSERT_TRUE(oStore.OpenKey(u"New", true));
    oStore.WriteInteger(u"V", 1);
    EXPECT_EQ(oStore.ReadInteger(u"V"), 1);
    // Checked after two opens, a write and a read: exactly one notice for all of them.
    EXPECT_THAT(oNotices.m_aTexts, ElementsAre(sExpected));
    EXPECT_EQ(test::ReadBytes(UserFile()), oCase.m_sText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHiveTest,
    ::testing::Values(
        TDamagedCase{"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n", 1,
                     "the first line is not \"Windows Registry Editor Version 5.00\""},
        TDamagedCase{"Windows Registry Editor Version 5.00\n\"V\"=dword:1\n", 2,
                     "a value stands before the first key"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K\n", 3,
                     "a key line must end with \"]\""},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n", 2,
                     "the key \"HKEY_LOCAL_MACHINE\\K\" is not under HKEY_CURRENT_USER"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
                     "\"V\"=\"unterminated\n",
                     3, "unreadable string value"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
                     "\"V\"=dword:123456789\n",
                     3, "unreadable DWORD value"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
                     "\"V\"=hex:01,0g\n",
                     3, "unreadable hex list"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
                     "\"V\"=hex:01,\\\n",
                     3, "the hex list breaks off at the end of the file"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
                     "garbage\n",
                     3, "a line must be a key in brackets or a value"},
        TDamagedCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
                     "\"V\"=\"\xff\"\n",
                     3, "the text is not valid UTF-8"}));

// What cannot be a settings file is never opened to wait or read without end: each reads
// as the defaults with one notice, takes changes in this process only and stays as it was.
TEST_F(KeyStoreTest, UnusableFilesGiveTheDefaultsOnceAndAreNeverWaitedOn) {
    const std::string c_sHive = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000007\n";
    const struct {
        const char* m_sWhy;
        // Puts the unusable thing where the hive would be; it receives that path.
        std::function<void(const std::string&)> m_fMake;
        std::string m_sReason;
    } aCases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "it is not a regular file"},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
        {"a link to an endless device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a symbolic link"},
        {"a link to another file, a good hive at that",
         [&](const std::string& p) {
             // The link's target is a valid hive, so the refusal can only come from the link. The
             // target is compared again below.
             test::WriteBytes(p + ".other", c_sHive);
             std::filesystem::create_symlink(p + ".other", p);
         },
         "it is a symbolic link"},
        {"larger than any settings file",
         [](const std::string& p) {
             test::WriteBytes(p, "Windows Registry Editor Version 5.00\n");
             // One byte over the limit. The first line is valid, so only the size can be the
             // reason.
             std::filesystem::resize_file(p, 8 * 1024 * 1024 + 1);  // sparse: nothing is written
         },
         "it is larger than 8 MB"},
        {"under a name that is a file, not a folder",
         [](const std::string& p) {
             // Makes the registry folder itself a plain file. The hive's path then leads through
             // something that is not a folder, and the system's own error text becomes the reason.
             test::WriteBytes(p.substr(0, p.rfind('/')) + "/file", "");
             ::setenv("QV_REGISTRY_DIR", (p.substr(0, p.rfind('/')) + "/file").c_str(), 1);
         },
         "Not a directory"},
        {"random bytes", [](const std::string& p) { test::WriteBytes(p, std::string("\x93\x07\xfe\x00\x41\xc8", 6)); },
         "is damaged at line 1: the text is not valid UTF-8"},
        {"cut off in a key line", [&](const std::string& p) { test::WriteBytes(p, c_sHive.substr(0, 50)); },
         "is damaged at line 2: a key line must end with \"]\""},
    };
    for (const auto& oCase : aCases) {
        SCOPED_TRACE(oCase.m_sWhy);
        // A folder for each case, so nothing one case leaves behind can be found by the next.
        const test::TempDir oDir;
        ::setenv("QV_REGISTRY_DIR", oDir.path().c_str(), 1);
        const std::string sFile = oDir.file("HKEY_CURRENT_USER.reg");
        // Called after QV_REGISTRY_DIR is set, because one case points the variable elsewhere and
        // that must stay in force.
        oCase.m_fMake(sFile);
        std::error_code ec;
        // Looks at the link itself, not its target, so a link replaced by an ordinary file shows
        // up as another type. The error goes into ec because in one case nothing exists at this
        // path.
        const auto kBefore = std::filesystem::symlink_status(sFile, ec).type();
        TNotices oNotices;
        TKeyStore oStore;
        EXPECT_FALSE(oStore.OpenKey(u"K", false));
        ASSERT_TRUE(oStore.OpenKey(u"K", true));
        EXPECT_FALSE(oStore.ValueExists(u"V"));
        oStore.WriteInteger(u"W", 3);
        EXPECT_EQ(oStore.ReadInteger(u"W"), 3);
        // The name is asked from the store rather than taken from sFile, since one case has moved
        // the registry folder.
        const std::string sWhere = "Registry file \"" + KeyStoreHiveFileName(TKeyStoreRoot::ksrCurrentUser) + "\" ";
        const std::string sWhy = oCase.m_sReason.rfind("is ", 0) == 0 ? oCase.m_sReason : "cannot be read: " + oCase.m_sReason;
        EXPECT_THAT(oNotices.m_aTexts, ElementsAre(sWhere + sWhy + c_sDefaults));
        EXPECT_EQ(std::filesystem::symlink_status(sFile, ec).type(), kBefore);
        if (std::filesystem::exists(sFile + ".other")) {
            EXPECT_EQ(test::ReadBytes(sFile + ".other"), c_sHive);
        }
        for (const auto& o : std::filesystem::directory_iterator(oDir.path()))
            EXPECT_EQ(o.path().string().find(".tmp"), std::string::npos) << o.path();
    }
    ::setenv("QV_REGISTRY_DIR", m_oDir.path().c_str(), 1);
}

// The file is read once; a change by another program (a new size or time) is seen at the
// next read, one made in this process at once.
TEST_F(KeyStoreTest, ReadAgainOnlyWhenTheFileChanged) {
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"K", true));
    oStore.WriteInteger(u"V", 1);
    EXPECT_EQ(oStore.ReadInteger(u"V"), 1);
    // Another program's write: same length, a later time.
    std::string sText = test::ReadBytes(UserFile());
    // Fourteen characters replace fourteen, so the size stays the same and only the time can show
    // the change.
    sText.replace(sText.find("dword:00000001"), 14, "dword:00000002");
    test::WriteBytes(UserFile(), sText);
    // The access time is left alone. The modification time is set five seconds ahead, so it
    // differs from the one the store saw even if both writes fall within the same tick of the
    // clock.
    const timespec aTimes[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, UserFile().c_str(), aTimes, 0), 0);
    EXPECT_EQ(oStore.ReadInteger(u"V"), 2);
    // This time the file has also grown by a line.
    test::WriteBytes(UserFile(), sText + "\"X\"=dword:00000005\n");
    EXPECT_EQ(oStore.ReadInteger(u"X"), 5);

    // A run of reads held together looks at the file once: another program's change waits for
    // the key to be opened again, and a write of this store ends the hold.
    oStore.HoldHiveForReading();
    test::WriteBytes(UserFile(), sText + "\"X\"=dword:00000006\n");
    // The file already says 6, but the held copy still answers 5. Asking for a value that is
    // missing, as the next line does, does not end the hold either.
    EXPECT_EQ(oStore.ReadInteger(u"X"), 5);
    EXPECT_FALSE(oStore.ValueExists(u"Y"));
    // The write starts from the file as it is now, not from the held copy. That is why X reads 6
    // afterwards, and why the other program's change is not lost.
    oStore.WriteInteger(u"Y", 7);
    EXPECT_EQ(oStore.ReadInteger(u"Y"), 7);
    EXPECT_EQ(oStore.ReadInteger(u"X"), 6);
    oStore.HoldHiveForReading();
    test::WriteBytes(UserFile(), test::ReadBytes(UserFile()) + "\"Z\"=dword:00000008\n");
    EXPECT_FALSE(oStore.ValueExists(u"Z"));
    // Opening the same key again is enough to end the hold, and Z appears.
    ASSERT_TRUE(oStore.OpenKey(u"\\K", false));
    EXPECT_EQ(oStore.ReadInteger(u"Z"), 8);
}

// A writer killed outright left its temporary file beside the hive for ever: the next write
// removes those whose process is gone.
TEST_F(KeyStoreTest, TemporaryFilesOfAKilledWriterAreRemoved) {
    // Yields a process number that no longer belongs to anyone. The child must also be waited for:
    // until then it remains as a zombie, and its number still counts as taken.
    const pid_t iGone = ::fork();
    if (iGone == 0) ::_exit(0);
    ASSERT_GT(iGone, 0);
    ::waitpid(iGone, nullptr, 0);
    // The writer's process number ends the temporary file's name, which is how a leftover is told
    // from a file in use. Process 1 is there as long as the system runs.
    const std::string sGone = UserFile() + ".tmp-" + std::to_string(iGone), sAlive = UserFile() + ".tmp-1";
    test::WriteBytes(sGone, "left");
    test::WriteBytes(sAlive, "busy");
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"K", true));
    oStore.WriteInteger(u"V", 1);
    EXPECT_FALSE(std::filesystem::exists(sGone));
    EXPECT_TRUE(std::filesystem::exists(sAlive)) << "its process is there";
}

// Many values in one key: each is found by its name without a walk over the others, so
// reading and writing them stays linear (the time itself is measured in bench/).
TEST_F(KeyStoreTest, ManyValuesInOneKeyKeepTheirOrderAndNames) {
    std::string sText = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n";
    // Seven zeros and a 1 make the eight digits of the number 1.
    for (int i = 0; i < 2000; ++i) sText += "\"v" + std::to_string(i) + "\"=dword:" + std::string(7, '0') + "1\n";
    sText += "\"V5\"=dword:00000009\n";  // the same name in other letters replaces the first
    test::WriteBytes(UserFile(), sText);
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"K", false));
    const std::vector<WideString> aNames = oStore.GetValueNames();
    // The file has 2001 value lines, but V5 and v5 are one name.
    ASSERT_EQ(aNames.size(), 2000u);
    // The later line changed only the number: the value keeps its first place and its first
    // spelling.
    EXPECT_EQ(aNames[5], u"v5");
    EXPECT_EQ(oStore.ReadInteger(u"v5"), 9);
    // Removing the first value moves the others up by one, so v1999 is now at 1998. The lookups
    // below must still find the right one.
    EXPECT_TRUE(oStore.DeleteValue(u"V0"));
    EXPECT_EQ(oStore.ReadInteger(u"V1999"), 1);
    EXPECT_FALSE(oStore.ValueExists(u"v0"));
    // Must hit the existing value even after the deletion above. A second v1999 appended at the
    // end would have the same name, so the number is read back as well.
    oStore.WriteInteger(u"v1999", 4);
    EXPECT_EQ(oStore.GetValueNames().back(), u"v1999");
    EXPECT_EQ(oStore.ReadInteger(u"V1999"), 4);
}

// The user's hive holds logins' traces and paths: others on the machine may not read it,
// whatever the umask of the program that wrote it. Its folder, when the store makes it, and
// the lock file beside it are the user's alone too; the machine's hive is for everyone to read.
TEST(KeyStoreFileTest, TheUsersHiveAndItsFolderArePrivateWhateverTheUmask) {
    test::TempDir oDir;
    // Neither of the two folders exists yet, so the store has to make them.
    const std::string sFolder = oDir.file("made/registry");
    ::setenv("QV_REGISTRY_DIR", sFolder.c_str(), 1);
    // With a mask of 0 nothing is taken away from the modes the store asks for, so the checks see
    // exactly those. The mask belongs to the whole process and is put back after the block.
    const mode_t iOldMask = ::umask(0);
    {
        TKeyStore oStore;
        ASSERT_TRUE(oStore.OpenKey(u"Software\\Quorvane\\Kestrova", true));
        oStore.WriteString(u"Name", u"value");
        oStore.WriteString(u"Other", u"value");  // a second write replaces the file
        TKeyStore oMachine;
        // The machine's hive goes into the same folder under the same mask, so a difference in
        // mode comes from the store itself.
        oMachine.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
        ASSERT_TRUE(oMachine.OpenKey(u"Software\\Quorvane", true));
        oMachine.WriteString(u"Name", u"value");
    }
    ::umask(iOldMask);
    ::unsetenv("QV_REGISTRY_DIR");
    const auto ModeOf = [](const std::string& p_sPath) {
        // lstat looks at the entry itself, so a link in its place would not pass with its target's
        // mode.
        struct stat oInfo {};
        EXPECT_EQ(::lstat(p_sPath.c_str(), &oInfo), 0) << p_sPath;
        // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
        return oInfo.st_mode & 07777;
    };
    EXPECT_EQ(ModeOf(sFolder), 0700u);
    EXPECT_EQ(ModeOf(sFolder + "/HKEY_CURRENT_USER.reg"), 0600u);
    EXPECT_EQ(ModeOf(sFolder + "/HKEY_LOCAL_MACHINE.reg"), 0644u);
    for (const auto& oEntry : std::filesystem::directory_iterator(sFolder)) {
        const std::string sName = oEntry.path().filename().string();
        if (sName.rfind("HKEY_CURRENT_USER", 0) == 0) {
            // Covers what lies beside the hive under its name, such as the lock file. Only the
            // bits of group and others must be clear; the owner's may vary.
            EXPECT_EQ(ModeOf(oEntry.path().string()) & 0077, 0u) << sName;
        }
    }
}

TEST(KeyStoreFileTest, HivesLiveWhereTheUserAndSystemKeepSettings) {
    const char* sHome = std::getenv("HOME");
    // Copied at once, because the setenv calls below may make the pointer from getenv invalid.
    // This test has no fixture, so it restores the variables itself.
    const std::string sOldHome = sHome != nullptr ? sHome : "";
    ::unsetenv("QV_REGISTRY_DIR");
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    // An absolute XDG_CONFIG_HOME is used as it stands, with the program's folder below it.
    EXPECT_EQ(KeyStoreHiveFileName(TKeyStoreRoot::ksrCurrentUser),
              "/x/config/quorvane/HKEY_CURRENT_USER.reg");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config below HOME.
    EXPECT_EQ(KeyStoreHiveFileName(TKeyStoreRoot::ksrCurrentUser),
              "/home/u/.config/quorvane/HKEY_CURRENT_USER.reg");
    // The machine's hive does not depend on HOME or XDG_CONFIG_HOME, both of which are set here.
    EXPECT_EQ(KeyStoreHiveFileName(TKeyStoreRoot::ksrLocalMachine),
              "/etc/quorvane/HKEY_LOCAL_MACHINE.reg");
    EXPECT_THROW(KeyStoreHiveFileName(TKeyStoreRoot::ksrUsers), EKeyStoreError);
    ::setenv("QV_REGISTRY_DIR", "/reg", 1);
    // QV_REGISTRY_DIR goes ahead of the usual places, and the file lies directly in it without a
    // further folder.
    EXPECT_EQ(KeyStoreHiveFileName(TKeyStoreRoot::ksrLocalMachine),
              "/reg/HKEY_LOCAL_MACHINE.reg");
    // A root without a hive file is refused with QV_REGISTRY_DIR set too, just as ksrUsers was
    // without it.
    EXPECT_THROW(KeyStoreHiveFileName(TKeyStoreRoot::ksrClassesRoot), EKeyStoreError);
    ::unsetenv("QV_REGISTRY_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", sOldHome.c_str(), 1);
}

}  // namespace
}  // namespace qv
