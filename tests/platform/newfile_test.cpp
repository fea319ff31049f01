// New files that take their name only when complete: the old file survives a failed or
// abandoned write, no temporary file is left, and names that cannot be replaced (devices,
// links) are written directly.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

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

// A file the user may write in a folder they may not write: written in place, it was emptied
// first, so a write that failed half-way (a full disk) left part of the new file. It is
// refused, naming the folder, and stays as it was.
TEST(NewFileTest, WritableFileInAFolderWithoutWriteAccessIsNotWrittenOverInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir oDir;
    fs::create_directory(oDir.file("ro"));
    const std::string sFile = oDir.file("ro/r.txt");
    WriteBytes(sFile, "old");
    fs::permissions(sFile, fs::perms(0666));
    fs::permissions(oDir.file("ro"), fs::perms(0755));
    int aPipe[2];
    ASSERT_EQ(::pipe(aPipe), 0);
    const pid_t iPid = ::fork();
    ASSERT_GE(iPid, 0);
    if (iPid == 0) {
        ::close(aPipe[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        try {
            WriteNewFile(W(sFile), "new");
        } catch (const EInOutError& e) {
            const std::string sMessage = e.what();
            if (::write(aPipe[1], sMessage.data(), sMessage.size()) < 0) ::_exit(4);
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(aPipe[1]);
    std::string sMessage;
    char aBuffer[512];
    for (ssize_t n; (n = ::read(aPipe[0], aBuffer, sizeof aBuffer)) > 0;) sMessage.append(aBuffer, static_cast<size_t>(n));
    ::close(aPipe[0]);
    int iStatus = 0;
    ::waitpid(iPid, &iStatus, 0);
    if (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 3) GTEST_SKIP() << "cannot act as another user here";
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 1);
    EXPECT_EQ(sMessage, "Cannot create file \"" + sFile + "\". The folder \"" + oDir.file("ro") +
                            "\" does not let a new file be made in it, and the file is not written over in place, "
                            "which would lose it if the write failed");
    EXPECT_EQ(ReadBytes(sFile), "old");
}

// Another process that cut the temporary file short while it was written (or emptied it) got
// the rest of the file, or an empty one, under the name. The size written is checked first.
TEST(NewFileTest, TemporaryFileCutShortByAnotherProcessNeverTakesTheName) {
    TempDir oDir;
    const std::string sFile = oDir.file("change.sql");
    WriteBytes(sFile, "old");
    TQVNewFile oFile;
    oFile.Open(W(sFile));
    oFile.Write(std::string(100 * 1024, 'x'));  // more than the buffer: part of it is on disk
    std::string sTemporary;
    for (const auto& o : fs::directory_iterator(oDir.path()))
        if (o.path().filename().string().rfind(".change.sql.qv", 0) == 0) sTemporary = o.path().string();
    ASSERT_FALSE(sTemporary.empty());
    ASSERT_EQ(::truncate(sTemporary.c_str(), 0), 0);
    try {
        oFile.Commit();
        ADD_FAILURE() << "a file cut short took the name";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to write to file \"" + sFile + "\". Its temporary file \"", 0), 0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("bytes of the 102400 written: another process changed it"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadBytes(sFile), "old");
    EXPECT_EQ(EntryCount(oDir.path()), 1);
}

// The files a run reads are held: an output never replaces one, not even one moved to the
// output's name after it was opened (the name is looked at again as it is replaced, and the
// file it held goes back).
TEST(NewFileTest, OutputNeverReplacesAHeldInput) {
    TempDir oDir;
    const std::string sInput = oDir.file("in.sql"), sOutput = oDir.file("out.txt");
    WriteBytes(sInput, "script");
    TQVHeldInputs oHeld;
    oHeld.Hold(W(sInput));
    fs::create_symlink("in.sql", oDir.file("link.txt"));
    for (const std::string& sName : {sInput, oDir.file("link.txt")}) {
        try {
            WriteNewFile(W(sName), "report");
            ADD_FAILURE() << sName << " was written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), "Cannot create file \"" + sName + "\". It is the file \"" + sInput + "\", which the run reads");
        }
    }
    TQVNewFile oFile;
    oFile.Open(W(sOutput));
    oFile.Write("report");
    fs::rename(sInput, sOutput);
    EXPECT_THROW(oFile.Commit(), EInOutError);
    EXPECT_EQ(ReadBytes(sOutput), "script") << "the input went back to the name it was moved to";
    EXPECT_EQ(EntryCount(oDir.path()), 2) << "the input and the link, no temporary file";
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

// A failed write through a link emptied the file behind it: the link is followed to the
// file it leads to (through a chain of links, or to a file not there yet), which is then
// replaced as any plain file is, and the links stay.
TEST(NewFileTest, LinksAreFollowedToTheFileTheyLeadTo) {
    TempDir oDir;
    fs::create_directory(oDir.file("sub"));
    WriteBytes(oDir.file("sub/real.txt"), "old");
    fs::create_symlink("sub/real.txt", oDir.file("one.txt"));
    fs::create_symlink("one.txt", oDir.file("two.txt"));
    fs::create_symlink("sub/later.txt", oDir.file("dangling.txt"));
    {
        TQVNewFile oFile;
        oFile.Open(W(oDir.file("two.txt")));
        oFile.Write("abandoned");
    }
    EXPECT_EQ(ReadBytes(oDir.file("sub/real.txt")), "old") << "an abandoned write leaves the file as it was";
    WriteNewFile(W(oDir.file("two.txt")), "new");
    EXPECT_EQ(ReadBytes(oDir.file("sub/real.txt")), "new");
    WriteNewFile(W(oDir.file("dangling.txt")), "made");
    EXPECT_EQ(ReadBytes(oDir.file("sub/later.txt")), "made");
    for (const char* s : {"one.txt", "two.txt", "dangling.txt"}) EXPECT_TRUE(fs::is_symlink(oDir.file(s))) << s;
    EXPECT_EQ(EntryCount(oDir.file("sub")), 2) << "no temporary file is left";
    EXPECT_EQ(ResolvedFileName(oDir.file("two.txt")), oDir.file("sub/real.txt"));
    EXPECT_EQ(ResolvedFileName(oDir.file("sub/../dangling.txt")), oDir.file("sub/later.txt"));
}

// A name is made absolute and otherwise kept as given: "lnk/.." is the folder above the one
// the link leads to, so only the system may take "..". Two names are one file when they
// reach one inode, whatever their text.
TEST(NewFileTest, NamesAreKeptAsGivenAndComparedByTheFileTheyReach) {
    TempDir oDir;
    fs::create_directories(oDir.file("d/e"));
    fs::create_directory_symlink("d/e", oDir.file("lnk"));
    WriteBytes(oDir.file("d/s.sql"), "deep");
    WriteBytes(oDir.file("s.sql"), "here");
    const std::string sHere = fs::current_path().string();
    const struct {
        const char* m_sName;
        std::string m_sAbsolute;
    } aNames[] = {
        {"lnk/../s.sql", sHere + "/lnk/../s.sql"},
        {"./a//b/./c", sHere + "/a/b/c"},
        {"/x/.", "/x/."},
        {"/x/y/", "/x/y/"},
        {"//", "/"},
    };
    for (const auto& o : aNames) EXPECT_EQ(AbsoluteFileName(o.m_sName), o.m_sAbsolute) << o.m_sName;
    EXPECT_TRUE(IsSameFile(oDir.file("lnk/../s.sql"), oDir.file("d/s.sql")));
    EXPECT_FALSE(IsSameFile(oDir.file("lnk/../s.sql"), oDir.file("s.sql")));
    EXPECT_TRUE(IsSameFile(oDir.file("lnk/../new.txt"), oDir.file("d/new.txt"))) << "neither there yet";
    EXPECT_FALSE(IsSameFile(oDir.file("lnk/../new.txt"), oDir.file("new.txt")));
    WriteNewFile(W(AbsoluteFileName(oDir.file("lnk/../s.sql"))), "written");
    EXPECT_EQ(ReadBytes(oDir.file("d/s.sql")), "written");
    EXPECT_EQ(ReadBytes(oDir.file("s.sql")), "here");
}

// A program killed outright left its hidden temporary file beside the name for ever. The
// next write of the name removes such files of this program whose process is gone, and no
// other file.
TEST(NewFileTest, StaleTemporaryFilesOfAKilledRunAreRemoved) {
    TempDir oDir;
    const pid_t iGone = ::fork();
    if (iGone == 0) ::_exit(0);
    ASSERT_GT(iGone, 0);
    ::waitpid(iGone, nullptr, 0);
    const std::string sGone = std::to_string(iGone);
    const struct {
        std::string m_sName;
        bool m_bStays;
        const char* m_sWhy;
    } aFiles[] = {
        {".r.txt.qv" + sGone + ".AbCd1234", false, "its process is gone"},
        {".r.txt.qv1.AbCd1234", true, "its process is there"},
        {".r.txt.qv" + sGone + ".short", true, "not a name this program gives"},
        {".r.txt.AbCd1234", true, "not a name this program gives"},
        {".other.txt.qv" + sGone + ".AbCd1234", true, "made for another name"},
    };
    for (const auto& o : aFiles) WriteBytes(oDir.file(o.m_sName), "left");
    WriteNewFile(W(oDir.file("r.txt")), "new");
    EXPECT_EQ(ReadBytes(oDir.file("r.txt")), "new");
    for (const auto& o : aFiles) EXPECT_EQ(fs::exists(oDir.file(o.m_sName)), o.m_bStays) << o.m_sName << ": " << o.m_sWhy;
}

// A read-only file was replaced by the new one renamed over it: it is refused, also for a
// user who could write it anyway.
TEST(NewFileTest, ReadOnlyFileIsNotReplaced) {
    TempDir oDir;
    WriteBytes(oDir.file("ro.txt"), "kept");
    fs::permissions(oDir.file("ro.txt"), fs::perms(0444));
    try {
        WriteNewFile(W(oDir.file("ro.txt")), "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.what(), "Cannot create file \"" + oDir.file("ro.txt") + "\". The file is read-only");
    }
    EXPECT_EQ(ReadBytes(oDir.file("ro.txt")), "kept");
    EXPECT_EQ(EntryCount(oDir.path().string()), 1);
}

// The start-up check of an output opened it, which emptied a linked file and gave a pipe's
// reader its end of file before anything was written.
TEST(NewFileTest, CheckCanCreateOpensNothing) {
    TempDir oDir;
    WriteBytes(oDir.file("real.txt"), "old");
    fs::create_symlink("real.txt", oDir.file("link.txt"));
    ASSERT_EQ(::mkfifo(oDir.file("pipe").c_str(), 0600), 0);
    for (const char* s : {"real.txt", "link.txt", "pipe", "new.txt"}) TQVNewFile::CheckCanCreate(W(oDir.file(s)));
    EXPECT_EQ(ReadBytes(oDir.file("real.txt")), "old");
    EXPECT_FALSE(fs::exists(oDir.file("new.txt")));
    EXPECT_EQ(EntryCount(oDir.path()), 3);
    EXPECT_THROW(TQVNewFile::CheckCanCreate(W(oDir.file("missing/r.txt"))), EInOutError);
}

// A pipe is opened once, at Commit, with the whole content: its reader sees every byte and
// then the end. (Opened at Open, the reader would take the first close for the end.)
TEST(NewFileTest, PipeIsOpenedOnlyAtCommit) {
    TempDir oDir;
    const std::string sPipe = oDir.file("pipe");
    ASSERT_EQ(::mkfifo(sPipe.c_str(), 0600), 0);
    const std::string sContent(300 * 1024, 'x');  // more than a pipe holds at once
    TQVNewFile oFile;
    oFile.Open(W(sPipe));
    EXPECT_TRUE(oFile.WrittenDirectly());
    oFile.Write(sContent);
    std::string sRead;
    std::thread oReader([&] { sRead = ReadBytes(sPipe); });
    oFile.Commit();
    oReader.join();
    EXPECT_EQ(sRead.size(), sContent.size());
    EXPECT_TRUE(fs::is_fifo(sPipe));
}

}  // namespace
}  // namespace qv::test
