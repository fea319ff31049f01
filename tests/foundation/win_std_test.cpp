// The system routines: command lines without a shell, waiting with a limit, the desktop
// hand-over checks, version detection and the small system queries.
#include "QVWinStd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "QVTestSupport.h"
#include "QVVersion.h"

namespace qv {
namespace {

// Runs the test body inside a fresh folder as the current folder.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
    }
    // The current folder belongs to the whole process, so it is put back here, while m_dir still
    // exists; later tests would otherwise run in this folder.
    void TearDown() override { std::filesystem::current_path(m_old); }
    test::TempDir m_dir;
    std::filesystem::path m_old;
};

TEST_F(InFolder, ShellSyntaxInArgumentsCreatesNoFile) {
    // A shell would create x from the last four lines, and from the first if its quotes were lost
    // on the way. Here the signs are plain arguments of echo and true, so the start succeeds and x
    // does not appear.
    const char16_t* lines[] = {
        u"echo \"; touch x\"",
        u"echo \"$(touch x)\"",
        u"echo ; touch x",
        u"echo $(touch x) `touch x` && touch x",
        u"true | touch x",
    };
    for (const char16_t* line : lines) {
        int error = 0;
        EXPECT_TRUE(ExecuteCommandLine(line, true, error, 5)) << WideToUtf8(line);
        EXPECT_FALSE(std::filesystem::exists("x")) << WideToUtf8(line);
    }
    // The quoted text reaches the program as one argument: touch makes exactly that name.
    int error = 0;
    EXPECT_TRUE(ExecuteCommandLine(u"touch \"; touch x\"", true, error, 5));
    EXPECT_TRUE(std::filesystem::exists("; touch x"));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(ExecuteCommandLine, FailuresAndTimeLimits) {
    int error = 0;
    EXPECT_FALSE(ExecuteCommandLine(u"no-such-program-anywhere --flag", true, error, 0));
    EXPECT_EQ(error, 2);  // file not found
    // Cleared so that the 2 from the call before cannot pass for the answer of this one. An empty
    // line fails even when the caller does not wait.
    error = 0;
    EXPECT_FALSE(ExecuteCommandLine(u"", false, error, 0));
    EXPECT_EQ(error, 2);

    // The program reads a FIFO that nobody writes yet, so it cannot end by itself: a call that
    // returns has returned at the limit, not at the program's end.
    test::TempDir dir;
    const std::string sFifo = dir.file("wait.fifo");
    ASSERT_EQ(::mkfifo(sFifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    // The limit is in seconds, matching the 500 milliseconds below. The quotes keep the path one
    // argument whatever the folder is called.
    EXPECT_FALSE(ExecuteCommandLine(u"cat \"" + Utf8ToWide(sFifo) + u"\"", true, error, 0.5f));  // keeps running
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Opening the writer end and closing it lets the program end.
    const int iWriter = ::open(sFifo.c_str(), O_WRONLY);
    // Opening a FIFO for writing blocks until a reader opens it, and cat is that reader. Had the
    // call ended cat at the limit, the open would wait here without end.
    ASSERT_GE(iWriter, 0);
    ::close(iWriter);

    EXPECT_TRUE(ExecuteCommandLine(u"sleep 0.2", true, error, 0));   // no limit
    EXPECT_TRUE(ExecuteCommandLine(u"sleep 0.2", false, error, 0));  // not waiting
    EXPECT_TRUE(ExecuteCommandLine(u"false", true, error, 0));       // an exit code is no start failure
}

TEST(ShellExecuteFile, NameLengthLimitAndVerbs) {
    const WideString tooLong(1024, u'a');
    try {
        ShellExecuteFile(nullptr, tooLong, u"open");
        ADD_FAILURE();
    } catch (const QVWinStd::EQVInvalidFileName& e) {
        // Only the first 200 characters are quoted, so the message does not grow with the name.
        EXPECT_EQ(e.Message(), u"File name \"" + WideString(200, u'a') + u"...\" too long (max 1024 chars)");
    }
    // The other side of the bound: 1023 characters pass the length check, 1024 do not.
    EXPECT_NO_THROW(ShellExecuteFile(nullptr, WideString(1023, u'a'), u"open"));
    test::TempDir dir;
    const std::string file = dir.file("f.txt");
    test::WriteBytes(file, "x");
    // The file exists, so the refusal comes from the verb and not from a missing file.
    EXPECT_FALSE(ShellExecuteFile(nullptr, Utf8ToWide(file), u"print"));  // only open and runas
    EXPECT_FALSE(ShellOpenURL(u"ftp://example.com/"));
}

TEST(TempFolder, IsPrivateWithTrailingSlash) {
    const WideString folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    // The user's number is part of the name, so two users of one machine get different folders.
    EXPECT_NE(folder.find(u"quorvane-" + IntToWide(::getuid())), WideString::npos);
    EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(folder)));
}

TEST(OSDetect, VersionTable) {
    // Each row gives platform, major, minor and service pack text, then the answers from coarse to
    // fine. Platform 1 with 4.0 is Windows 95, and the text B makes it OSR2. An unlisted number
    // keeps what is still known: 1 with 4.3 stays in the 9x family, 2 with 6.1 keeps only the NT
    // family.
    const struct {
        int platform, major, minor;
        const char16_t* sp;
        TWindowsFamilyVersion family;
        TWindowsBaseVersion base;
        TWindowsVersion version;
    } cases[] = {
        {1, 4, 0, u"B", wfvWindows9x, wbvWindows95, wvWindows95OSR2},
        {1, 4, 0, u"", wfvWindows9x, wbvWindows95, wvWindows95},
        {1, 4, 10, u"A", wfvWindows9x, wbvWindows98, wvWindows98SE},
        {1, 4, 10, u"", wfvWindows9x, wbvWindows98, wvWindows98},
        {1, 4, 90, u"", wfvWindows9x, wbvWindowsME, wvWindowsME},
        {1, 4, 3, u"", wfvWindows9x, wbvWindows9xUnknown, wvWindows9xUnknown},
        {2, 3, 51, u"", wfvWindowsNT, wbvWindowsNT3, wvWindowsNTUnknown},
        {2, 4, 0, u"", wfvWindowsNT, wbvWindowsNT4, wvWindowsNT4},
        {2, 5, 0, u"", wfvWindowsNT, wbvWindows2000, wvWindows2000},
        {2, 5, 1, u"Service Pack 3", wfvWindowsNT, wbvWindowsXP, wvWindowsXP},
        {2, 5, 2, u"", wfvWindowsNT, wbvWindowsServer2003, wvWindowsServer2003},
        {2, 6, 1, u"", wfvWindowsNT, wbvUnknown, wvUnknown},
        {0, 6, 1, u"", wfvUnknown, wbvUnknown, wvUnknown},
    };
    for (const auto& c : cases) {
        // The build is the same in every row, so the answers rest on the other four values.
        TQVOSDetectUtil d(c.platform, c.major, c.minor, 2600, c.sp);
        EXPECT_EQ(d.FamilyVersion(), c.family) << c.platform << "/" << c.major << "." << c.minor;
        EXPECT_EQ(d.BaseVersion(), c.base) << c.platform << "/" << c.major << "." << c.minor;
        EXPECT_EQ(d.Version(), c.version) << c.platform << "/" << c.major << "." << c.minor;
    }
    EXPECT_EQ(TQVOSDetectUtil(2, 5, 1, 2600, u"Service Pack 3").Description(),
              u"Microsoft Windows XP Version 5.1 Build 2600 Service Pack 3");
    // An unknown system still shows its numbers, and an empty service pack text leaves no space at
    // the end.
    EXPECT_EQ(TQVOSDetectUtil(2, 6, 1, 7601, u"").Description(), u"Microsoft Unknown O/S Version 6.1 Build 7601");
    EXPECT_EQ(TQVOSDetectUtil(1, 4, 10, 1998, u"A").ServicePackDescription(), u"");  // only NT keeps it
    EXPECT_EQ(TQVOSDetectUtil().Description(), u"Unknown O/S");
    EXPECT_TRUE(TQVOSDetectUtil(2, 5, 1, 0, u"").HasAlphaChannelSupport());
    EXPECT_FALSE(TQVOSDetectUtil(2, 5, 0, 0, u"").HasAlphaChannelSupport());
    try {
        WindowsVersionName(static_cast<TWindowsVersion>(42));
        ADD_FAILURE();
    } catch (const EQVNotImplemented& e) {
        EXPECT_STREQ(e.what(), "Unexpected TWindowsVersion value: 42");
    }
}

TEST(SystemQueries, VersionsNamesColours) {
    // This has to come before GetWindowsVersionInfo. What that call records lasts for the whole
    // process, so the error can be seen only while nothing has called it yet.
    try {
        IsSubstDrive(u'C');
        ADD_FAILURE();
    } catch (const EQVWrongCallSeq& e) {
        EXPECT_STREQ(e.what(), "GetWindowsVersionInfo must be called before calling IsSubstDrive");
    }
    GetWindowsVersionInfo();
    GetWindowsVersionInfo();  // later calls do nothing
    EXPECT_FALSE(IsSubstDrive(u'C'));
    EXPECT_FALSE(WindowsVersionRecord().m_sSystemName.empty());

    // The variables start at 9 so that a call which leaves them untouched gives 36 instead of 0.
    int a = 9, b = 9, c = 9, d = 9;
    GetFileVersion(u"/etc/hostname", a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
    GetFileVersion(u"/no/such/file", a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
    // The link leads to the running test program, so the numbers read from the file must be those
    // this program was built with.
    GetFileVersion(Utf8ToWide(std::filesystem::canonical("/proc/self/exe").string()), a, b, c, d);
    EXPECT_EQ(a, QV_VERSION_MAJOR);
    EXPECT_EQ(b, QV_VERSION_MINOR);
    EXPECT_EQ(c, QV_VERSION_RELEASE);
    EXPECT_EQ(d, QV_VERSION_BUILD);

    EXPECT_LE(GetComputerNameStr().size(), 15u);
    // The depths fall into ranges: 15 still counts with 8, 24 counts with 16, and 48 lies above
    // the class of 32.
    const struct {
        int bits, expected;
    } depths[] = {{1, 0}, {4, 1}, {8, 2}, {15, 2}, {16, 3}, {24, 3}, {32, 4}, {48, 5}};
    for (auto x : depths) EXPECT_EQ(ColorClassOfBitsPerPixel(x.bits), x.expected) << x.bits;
    EXPECT_EQ(GetColorsSupported(), 3);  // no display: 24 bits assumed
    SetDisplayDepthQuery([] { return 8; });
    EXPECT_EQ(GetColorsSupported(), 2);
    // The query is shared by the whole process; taking it out brings back the assumed 24 bits for
    // later tests.
    SetDisplayDepthQuery(nullptr);
}

}  // namespace
}  // namespace qv
