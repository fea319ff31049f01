// Command-line splitting, process start and wait, output capture, the private temporary
// folder and the desktop hand-over, all without a shell.
#include "QVProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "QVShell.h"
#include "QVTempFolder.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

// Runs real child processes and looks at what they received, returned or left on disk, so each
// argument, exit code and refusal is seen from outside. Lines are first split into argument lists;
// the start, wait and capture tests then run such lists directly, and the desktop tests build on
// that with a script in place of the real opener. Two fixtures redirect TMPDIR and PATH for the
// whole test process. Their TearDown must put the old values back, or later tests would use a
// directory that belonged to an earlier one.
TEST(CommandLine, SplitsByWindowsQuotingRules) {
    const struct {
        const char16_t* line;
        std::vector<WideString> args;
        const char* why;
    } cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}, "blanks separate"},
        {u"  prog\t a  ", {u"prog", u"a"}, "runs of blanks and tabs"},
        {u"\"C:\\Program Files\\x.exe\" -f", {u"C:\\Program Files\\x.exe", u"-f"}, "quoted blank"},
        {u"a\"b c\"d", {u"ab cd"}, "quotes inside an argument"},
        {u"\"\"", {u""}, "an empty quoted argument"},
        {u"a\\\\\\\"b", {u"a\\\"b"}, "odd backslashes before a quote: literal quote"},
        {u"\"a\\\\\" b", {u"a\\", u"b"}, "even backslashes before a quote: the quote closes"},
        {u"a\\b\\\\c", {u"a\\b\\\\c"}, "backslashes without a quote are literal"},
        {u"\"a \"\" b\"", {u"a \" b"}, "doubled quote inside quotes"},
        {u"echo \"; touch x\" $(touch x)", {u"echo", u"; touch x", u"$(touch", u"x)"}, "shell syntax is just text"},
        {u"", {}, "empty line"},
    };
    // Comparing whole vectors checks the number of arguments as well as their text. In the odd
    // case three backslashes stand before the quote: two make one backslash and the third makes
    // the quote literal, giving a\"b.
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.why;
}

TEST(Process, ArgumentsArriveVerbatimAndNoShellRuns) {
    test::TempDir dir;
    const std::string marker = dir.file("x");
    // printf repeats its format for each remaining argument, so the brackets show where every
    // argument begins and ends. A split or joined argument would move a bracket.
    const std::vector<std::string> args{"printf", "[%s]", "; touch " + marker, "$(touch " + marker + ")",
                                        "`touch " + marker + "`", "a | touch " + marker, "*"};
    std::string out;
    int code = -1;
    ASSERT_TRUE(RunAndCapture(args, out, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "[; touch " + marker + "][$(touch " + marker + ")][`touch " + marker + "`][a | touch " + marker +
                       "][*]");
    // The output alone can't rule out a shell that ran a command and still printed the text; the
    // absent marker file does.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Process, StartFailureAndWaitLimit) {
    pid_t pid = -1;
    // The failed exec comes back as the errno of the start itself, not as an exit code found later
    // by waiting. An empty argument list gives the same error.
    EXPECT_EQ(SpawnProcess({"/nonexistent/program"}, pid), ENOENT);
    EXPECT_EQ(SpawnProcess({"no-such-program-on-path"}, pid), ENOENT);
    EXPECT_EQ(SpawnProcess({}, pid), ENOENT);

    ASSERT_EQ(SpawnProcess({"sleep", "5"}, pid), 0);
    const auto start = std::chrono::steady_clock::now();
    // Running out of time reports false but leaves the child alive and unreaped, so the pid is
    // still valid for the kill below.
    EXPECT_FALSE(WaitForProcess(pid, 200));
    // Only the lower bound is checked, so a slow machine can't fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    kill(pid, SIGKILL);
    int status = 0;
    EXPECT_TRUE(WaitForProcess(pid, 0, &status));
    // The raw wait status tells death by a signal from an ordinary exit, which a plain exit code
    // could not.
    EXPECT_TRUE(WIFSIGNALED(status));

    std::string out;
    int code = -1;
    ASSERT_TRUE(RunAndCapture({"sh", "-c", "exit 3"}, out, code));  // a shell only as the program under test
    // A non-zero exit still counts as a completed run: the call returns true and the 3 arrives in
    // code.
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(RunAndCapture({"sleep", "5"}, out, code, 200));  // killed at the limit
}

TEST(Process, ChildInheritsNoDescriptors) {
    test::TempDir dir;
    const int opened = ::open(dir.file("held").c_str(), O_CREAT | O_WRONLY, 0600);
    const int fd = ::fcntl(opened, F_DUPFD, 50);  // no close-on-exec, above what ls opens itself
    ::close(opened);
    // F_DUPFD takes the lowest free number from 50 up and gives -1 on error, so this also stops
    // the test when the open failed.
    ASSERT_GE(fd, 50);
    std::string out;
    int code = -1;
    ASSERT_TRUE(RunAndCapture({"ls", "/proc/self/fd"}, out, code));
    ::close(fd);
    // The newline ends the number, so 50 is not found inside 500.
    EXPECT_EQ(out.find(std::to_string(fd) + "\n"), std::string::npos) << out;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        // An unset TMPDIR and an empty one are different states, and TearDown must restore the
        // right one.
        m_hadOld = old != nullptr;
        // The text is copied because setenv may invalidate the pointer getenv returned.
        if (old) m_old = old;
        ::setenv("TMPDIR", m_dir.path().c_str(), 1);
        // The user id is part of the folder name, so user 1000 gets quorvane-1000. There is no
        // trailing slash here, which lets the tests create and remove the entry itself.
        m_expected = m_dir.file("quorvane-" + std::to_string(::getuid()));
    }
    void TearDown() override {
        if (m_hadOld)
            ::setenv("TMPDIR", m_old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    test::TempDir m_dir;
    std::string m_expected, m_old;
    bool m_hadOld = false;
};

TEST_F(TempFolder, CreatedPrivateAndReused) {
    EXPECT_EQ(PrivateTempFolder(), m_expected + "/");
    struct stat st {};
    ASSERT_EQ(::stat(m_expected.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(m_expected.c_str(), 0755);  // loosened permissions are made private again
    EXPECT_EQ(PrivateTempFolder(), m_expected + "/");
    ASSERT_EQ(::stat(m_expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempFolder, RefusesLinksFilesAndForeignOwners) {
    test::TempDir elsewhere;
    // The link leads to a real directory, so the refusal comes from the link itself and not from a
    // broken target.
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), m_expected.c_str()), 0);
    EXPECT_THROW(PrivateTempFolder(), EInOutError);
    ::unlink(m_expected.c_str());
    test::WriteBytes(m_expected, "not a folder");
    EXPECT_THROW(PrivateTempFolder(), EInOutError);
    ::unlink(m_expected.c_str());
    // The link and file checks above have already run for every user; only the ownership check is
    // skipped.
    if (::getuid() != 0) GTEST_SKIP() << "handing the folder to another user needs root";
    // The mode is already private, which leaves the owner as the only reason to refuse.
    ASSERT_EQ(::mkdir(m_expected.c_str(), 0700), 0);
    ASSERT_EQ(::chown(m_expected.c_str(), 65534, 65534), 0);
    try {
        PrivateTempFolder();
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to use the temporary folder \"" + m_expected + "\": it belongs to another user");
    }
}

// A stand-in for xdg-open on PATH that records its arguments, one per line.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        m_log = m_dir.file("args.log");
        const std::string script = m_dir.file("xdg-open");
        // Appending with >> keeps the arguments of successive runs, and the quoted "$@" keeps an
        // argument with blanks on one line. The exit status is 0 unless FAKE_STATUS says
        // otherwise.
        test::WriteBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + m_log +
                                     "'; done\nexit ${FAKE_STATUS:-0}\n");
        ::chmod(script.c_str(), 0700);
        ::setenv("PATH", (m_dir.path().string() + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        ::unsetenv("FAKE_STATUS");
    }
    std::string Logged() { return test::ReadBytes(m_log); }
    test::TempDir m_dir;
    std::string m_oldPath, m_log;
};

TEST_F(Desktop, OpensAddressesAndFilesAsOneArgument) {
    const std::string marker = m_dir.file("y");
    const std::string url = "https://example.com/a b;$(touch " + marker + ")";
    EXPECT_TRUE(DesktopOpen(url));
    EXPECT_EQ(Logged(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));

    const std::string file = m_dir.file("-report.html");  // a leading "-" is no option
    test::WriteBytes(file, "<html/>");
    ::unlink(m_log.c_str());
    EXPECT_TRUE(DesktopOpen(file));
    EXPECT_EQ(Logged(), file + "\n");

    ::setenv("FAKE_STATUS", "4", 1);
    EXPECT_FALSE(DesktopOpen(url));  // the desktop refused
}

TEST_F(Desktop, RefusesOtherSchemesAndMissingFiles) {
    for (const char* target : {"ftp://example.com/x", "file:///etc/passwd", "javascript:alert(1)", "", "/no/such/file",
                               "/tmp"})
        EXPECT_FALSE(DesktopOpen(target)) << target;
    // The missing log shows that the opener was never started, not merely that it failed.
    EXPECT_FALSE(std::filesystem::exists(m_log));
    EXPECT_TRUE(IsOpenableURL("MAILTO:someone@example.com"));
}

}  // namespace
}  // namespace qv
