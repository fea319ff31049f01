// New files that take their name only when complete: the old file survives a failed or
// abandoned write, no temporary file is left, and names that cannot be replaced (devices,
// links) are written directly.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "QVNewFile.h"
#include "QVTestSupport.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

int EntryCount(const fs::path& p_oDir) {
    int n = 0;
    for ([[maybe_unused]] const auto& o : fs::directory_iterator(p_oDir)) ++n;
    return n;
}

WideString W(const std::string& p_s) { return Utf8ToWide(p_s); }

TEST(NewFileTest, OldFileStaysUntilCommitAndNothingElseIsLeft) {
    TempDir oDir;
    const std::string sFile = oDir.file("report.txt");
    WriteBytes(sFile, "old");
    ::chmod(sFile.c_str(), 0640);
    {
        TQVNewFile oFile;
        oFile.Open(W(sFile));
        oFile.Write("new");
        EXPECT_EQ(ReadBytes(sFile), "old") << "readers see the old file while the new one is written";
        oFile.Commit();
    }
    EXPECT_EQ(ReadBytes(sFile), "new");
    EXPECT_EQ(fs::status(sFile).permissions() & fs::perms::all, fs::perms(0640)) << "the replaced file's mode";
    EXPECT_EQ(EntryCount(oDir.path()), 1);
}

TEST(NewFileTest, AbandonedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir oDir;
    const std::string sFile = oDir.file("errors.txt");
    WriteBytes(sFile, "old");
    {
        TQVNewFile oFile;
        oFile.Open(W(sFile));
        oFile.Write(std::string(200 * 1024, 'x'));  // more than the buffer: part of it is on disk
    }
    EXPECT_EQ(ReadBytes(sFile), "old");
    EXPECT_EQ(EntryCount(oDir.path()), 1);
}

TEST(NewFileTest, InterruptedProgramLeavesNoTemporaryFile) {
    TempDir oDir;
    const std::string sFile = oDir.file("report.txt");
    WriteBytes(sFile, "old");
    const pid_t iPid = ::fork();
    ASSERT_GE(iPid, 0);
    if (iPid == 0) {
        TQVNewFile::RemoveOpenFilesOnSignals();
        TQVNewFile oFile;
        oFile.Open(W(sFile));
        oFile.Write(std::string(100 * 1024, 'x'));
        ::raise(SIGTERM);
        ::_exit(0);  // not reached
    }
    int iStatus = 0;
    ::waitpid(iPid, &iStatus, 0);
    EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGTERM) << "the signal still ends the program";
    EXPECT_EQ(ReadBytes(sFile), "old");
    EXPECT_EQ(EntryCount(oDir.path()), 1);
}

// A file the user may write in a folder they may not write: written in place, as before.
TEST(NewFileTest, WritableFileInAFolderWithoutWriteAccessIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir oDir;
    fs::create_directory(oDir.file("ro"));
    const std::string sFile = oDir.file("ro/r.txt");
    WriteBytes(sFile, "old");
    fs::permissions(sFile, fs::perms(0666));
    fs::permissions(oDir.file("ro"), fs::perms(0755));
    const pid_t iPid = ::fork();
    ASSERT_GE(iPid, 0);
    if (iPid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        try {
            WriteNewFile(W(sFile), "new");
        } catch (const EInOutError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int iStatus = 0;
    ::waitpid(iPid, &iStatus, 0);
    if (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 3) GTEST_SKIP() << "cannot act as another user here";
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    EXPECT_EQ(ReadBytes(sFile), "new");
}

TEST(NewFileTest, NamesThatCannotBeCreated) {
    TempDir oDir;
    fs::create_directory(oDir.file("folder"));
    struct TCase {
        std::string m_sName;
        std::string m_sMessage;
    } aCases[] = {
        {oDir.file("missing/r.txt"), "Cannot create file \"" + oDir.file("missing/r.txt") + "\". No such file or directory"},
        {oDir.file("folder"), "Cannot create file \"" + oDir.file("folder") + "\". Is a directory"},
        {"", "Cannot create file \"\". No such file or directory"},
    };
    for (const TCase& oCase : aCases) {
        TQVNewFile oFile;
        try {
            oFile.Open(W(oCase.m_sName));
            ADD_FAILURE() << oCase.m_sName << " was opened";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), oCase.m_sMessage);
        }
        EXPECT_FALSE(oFile.IsOpen());
    }
    EXPECT_EQ(EntryCount(oDir.path()), 1) << "only the folder";
}

TEST(NewFileTest, DeviceIsWrittenDirectlyAndAFullOneFailsAtCommit) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TQVNewFile oNull;
    oNull.Open(u"/dev/null");
    EXPECT_TRUE(oNull.WrittenDirectly());
    oNull.Write("anything");
    oNull.Commit();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    TQVNewFile oFull;
    oFull.Open(u"/dev/full");
    oFull.Write("x");
    try {
        oFull.Commit();
        ADD_FAILURE() << "a full device took the bytes";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Unable to write to file \"/dev/full\". No space left on device");
    }
    EXPECT_FALSE(oFull.IsOpen());
}

TEST(NewFileTest, LinkIsWrittenThroughAndStaysALink) {
    TempDir oDir;
    const std::string sTarget = oDir.file("real.txt"), sLink = oDir.file("link.txt");
    WriteBytes(sTarget, "old");
    fs::create_symlink(sTarget, sLink);
    WriteNewFile(W(sLink), "new");
    EXPECT_TRUE(fs::is_symlink(sLink));
    EXPECT_EQ(ReadBytes(sTarget), "new");
    EXPECT_FALSE(IsPlainFile(W(sLink)));
    EXPECT_TRUE(IsPlainFile(W(sTarget)));
}

}  // namespace
}  // namespace qv::test
