#include "QVNewFile.h"
#include "QVFileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

namespace qv {

namespace {

// Temporary names a signal handler may still have to remove: a slot is free (0), being
// filled (1) or holds a name (2). Atomics of int are lock-free, so the handler may read them.
constexpr int c_iSignalSlots = 16;
constexpr std::size_t c_iSlotPathMax = 4096;
char g_aSlotPaths[c_iSignalSlots][c_iSlotPathMax];
std::atomic<int> g_aSlotStates[c_iSignalSlots];

int ClaimSignalSlot(const std::string& p_sPath) {
    if (p_sPath.size() >= c_iSlotPathMax) return -1;
    for (int i = 0; i < c_iSignalSlots; ++i) {
        int iFree = 0;
        if (!g_aSlotStates[i].compare_exchange_strong(iFree, 1)) continue;
        std::memcpy(g_aSlotPaths[i], p_sPath.c_str(), p_sPath.size() + 1);
        g_aSlotStates[i].store(2);
        return i;
    }
    return -1;  // more open files than slots: that one is not cleaned up on a signal
}

void ReleaseSignalSlot(int& p_iSlot) {
    if (p_iSlot < 0) return;
    g_aSlotStates[p_iSlot].store(0);
    p_iSlot = -1;
}

extern "C" void RemoveOpenFilesAndEnd(int p_iSignal) {
    for (int i = 0; i < c_iSignalSlots; ++i)
        if (g_aSlotStates[i].load() == 2) ::unlink(g_aSlotPaths[i]);
    std::signal(p_iSignal, SIG_DFL);
    std::raise(p_iSignal);
}

std::string RandomSuffix() {
    static const char c_aLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 oRandom{std::random_device{}()};
    std::uniform_int_distribution<int> oPick(0, static_cast<int>(sizeof c_aLetters) - 2);
    std::string s(8, ' ');
    for (char& c : s) c = c_aLetters[oPick(oRandom)];
    return s;
}

// The folder part of a name (with its "/"; empty for the current folder) and the rest.
void SplitName(const std::string& p_sName, std::string& p_sFolder, std::string& p_sBase) {
    const std::size_t iSep = p_sName.rfind('/');
    p_sFolder = iSep == std::string::npos ? std::string() : p_sName.substr(0, iSep + 1);
    p_sBase = iSep == std::string::npos ? p_sName : p_sName.substr(iSep + 1);
}

// ".<name>.qv<process id>.<random>" in the folder of the name: the process id tells a later
// run whether the file's writer is still there.
std::string TemporaryNameBeside(const std::string& p_sName) {
    std::string sFolder, sBase;
    SplitName(p_sName, sFolder, sBase);
    return sFolder + "." + sBase + ".qv" + std::to_string(::getpid()) + "." + RandomSuffix();
}

// A process that was killed outright (SIGKILL, a crash) left its temporary file beside the
// name. Such files of ours are removed before the name is written again: only those named
// for this name, owned by this user, whose process is gone.
void RemoveStaleTemporariesBeside(const std::string& p_sName) {
    std::string sFolder, sBase;
    SplitName(p_sName, sFolder, sBase);
    const std::string sPrefix = "." + sBase + ".qv";
    DIR* pDir = ::opendir(sFolder.empty() ? "." : sFolder.c_str());
    if (pDir == nullptr) return;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string_view sEntry(pEntry->d_name);
        if (sEntry.rfind(sPrefix, 0) != 0) continue;
        // "<digits>.<8 letters>" after the prefix.
        const std::string_view sRest = sEntry.substr(sPrefix.size());
        const std::size_t iDot = sRest.find('.');
        if (iDot == 0 || iDot == std::string_view::npos || iDot > 10 || sRest.size() - iDot - 1 != 8) continue;
        long long iPid = 0;
        bool bDigits = true;
        for (char c : sRest.substr(0, iDot)) {
            bDigits = bDigits && c >= '0' && c <= '9';
            iPid = iPid * 10 + (c - '0');
        }
        if (!bDigits || iPid <= 0 || iPid == ::getpid() || iPid > INT32_MAX) continue;
        if (::kill(static_cast<pid_t>(iPid), 0) == 0 || errno != ESRCH) continue;  // still there, or not ours to ask
        const std::string sPath = sFolder + std::string(sEntry);
        struct stat o {};
        if (::lstat(sPath.c_str(), &o) == 0 && S_ISREG(o.st_mode) && o.st_uid == ::geteuid()) ::unlink(sPath.c_str());
    }
    ::closedir(pDir);
}

// How long a direct write waits for a pipe's reader to open it or to take more bytes.
constexpr int c_iPipeWaitSeconds = 60;

bool IsMagicName(const std::string& p_sName) { return p_sName.rfind("/proc/", 0) == 0; }

// The temporary file beside the name in the folder opened for it, created exclusively; -1
// with errno when none can be.
int CreateTemporaryBeside(int p_iFolderFd, const std::string& p_sName, std::string& p_sTempName,
                          std::string& p_sTempBase) {
    for (int iAttempt = 0; iAttempt < 100; ++iAttempt) {
        p_sTempName = TemporaryNameBeside(p_sName);
        std::string sFolder;
        SplitName(p_sTempName, sFolder, p_sTempBase);
        const int iFd =
            ::openat(p_iFolderFd, p_sTempBase.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (iFd >= 0 || errno != EEXIST) {
            if (iFd < 0) p_sTempName.clear();
            return iFd;
        }
    }
    p_sTempName.clear();
    errno = EEXIST;
    return -1;
}

// The files held by the TQVHeldInputs that live.
struct THeldFile {
    dev_t m_iDevice;
    ino_t m_iInode;
    WideString m_wsName;
    int m_iFd;
};
std::mutex g_oHeldMutex;
std::vector<THeldFile> g_aHeldFiles;

// The name of the held file that the status is of; empty for none.
WideString HeldFileOf(const struct stat& p_oStat) {
    return TQVHeldInputs::HeldFileOf(p_oStat.st_dev, p_oStat.st_ino);
}

// What a name is when it is written: a regular file (or none yet) replaced by a temporary
// file, or a name written directly.
struct TTargetKind {
    std::string m_sName;  // links followed
    bool m_bExists = false;
    bool m_bDirect = false;  // not a regular file, or reached through /proc
    struct stat m_oStat {};
    int m_iError = 0;  // why the name cannot be written at all
};

TTargetKind TargetKindOf(const std::string& p_sGiven) {
    TTargetKind o;
    struct stat oLink {};
    const bool bLink = ::lstat(p_sGiven.c_str(), &oLink) == 0 && S_ISLNK(oLink.st_mode);
    o.m_sName = bLink ? ResolvedFileName(p_sGiven) : p_sGiven;
    o.m_bExists = ::stat(o.m_sName.c_str(), &o.m_oStat) == 0;
    if (!o.m_bExists && errno != ENOENT)
        o.m_iError = errno;
    else if (o.m_bExists && S_ISDIR(o.m_oStat.st_mode))
        o.m_iError = EISDIR;
    o.m_bDirect = (o.m_bExists && !S_ISREG(o.m_oStat.st_mode)) || IsMagicName(o.m_sName);
    return o;
}

}  // namespace

std::string ResolvedFileName(const std::string& p_sFileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path oPath = fs::absolute(fs::path(p_sFileName), ec);
    if (ec) return p_sFileName;
    for (int iHop = 0; iHop < 40; ++iHop) {
        const fs::path oName = oPath.filename();
        if (oName.empty() || oName == "." || oName == "..") return fs::weakly_canonical(oPath, ec).string();
        const fs::path oFolder = fs::weakly_canonical(oPath.parent_path(), ec);
        if (ec) return oPath.lexically_normal().string();
        oPath = oFolder / oName;
        // The links of /proc name open files, not paths: they are used as they are.
        if (IsMagicName(oPath.string())) return oPath.string();
        struct stat oLink {};
        if (::lstat(oPath.c_str(), &oLink) != 0 || !S_ISLNK(oLink.st_mode)) return oPath.string();
        const fs::path oTarget = fs::read_symlink(oPath, ec);
        if (ec) return oPath.string();
        oPath = oTarget.is_absolute() ? oTarget : oFolder / oTarget;
    }
    return p_sFileName;
}

std::string AbsoluteFileName(std::string_view p_sFileName) {
    std::string sIn(p_sFileName);
    if (sIn.empty()) return sIn;
    if (sIn.front() != '/') {
        std::error_code ec;
        const std::string sHere = std::filesystem::current_path(ec).string();
        if (ec) return sIn;
        sIn = sHere + "/" + sIn;
    }
    // Names between "/"; an inner "." goes, a last one stays ("file/." is not "file").
    std::string sOut;
    std::size_t i = 0;
    while (i < sIn.size()) {
        const std::size_t iEnd = std::min(sIn.find('/', i), sIn.size());
        const std::string_view sName(sIn.data() + i, iEnd - i);
        const bool bLast = iEnd >= sIn.size();
        if (!sName.empty() && (sName != "." || bLast)) {
            sOut += '/';
            sOut += sName;
        }
        i = iEnd + 1;
    }
    if (sOut.empty() || sIn.back() == '/') sOut += '/';
    return sOut;
}

bool IsSameFile(const std::string& p_sA, const std::string& p_sB) {
    struct stat oA {
    }, oB{};
    const bool bA = ::stat(p_sA.c_str(), &oA) == 0, bB = ::stat(p_sB.c_str(), &oB) == 0;
    if (bA && bB) return oA.st_dev == oB.st_dev && oA.st_ino == oB.st_ino;
    return !bA && !bB && ResolvedFileName(p_sA) == ResolvedFileName(p_sB);
}

void TQVNewFile::Open(const WideString& p_wsFileName) {
    Discard();
    m_wsFileName = p_wsFileName;
    const std::string sGiven = WideToFileName(p_wsFileName);
    if (sGiven.empty()) Fail(u"Cannot create file", ENOENT);
    m_iModeToKeep = 0;
    m_iWritten = 0;

    const TTargetKind oKind = TargetKindOf(sGiven);
    m_sName = oKind.m_sName;
    if (oKind.m_iError != 0) Fail(u"Cannot create file", oKind.m_iError);
    if (oKind.m_bExists) FailWhenHeld(oKind.m_oStat);
    if (oKind.m_bDirect) {
        if (oKind.m_bExists && ::access(m_sName.c_str(), W_OK) != 0) Fail(u"Cannot create file", errno);
        m_bOpen = true;
        return;
    }
    // A file made read-only is not replaced (a new file renamed over it would be), not even
    // by one who could write it anyway (root).
    if (oKind.m_bExists && (oKind.m_oStat.st_mode & 0222) == 0) Fail(u"Cannot create file", u"The file is read-only");
    if (oKind.m_bExists) m_iModeToKeep = oKind.m_oStat.st_mode & 07777;
    std::string sFolder;
    SplitName(m_sName, sFolder, m_sBaseName);
    m_iFolderFd = ::open(sFolder.empty() ? "." : sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_iFolderFd < 0) Fail(u"Cannot create file", errno);
    RemoveStaleTemporariesBeside(m_sName);
    m_iFd = CreateTemporaryBeside(m_iFolderFd, m_sName, m_sTempName, m_sTempBase);
    if (m_iFd < 0) {
        const int iError = errno;
        // A file the user may write in a folder they may not: written in place, it would be
        // emptied before its new content is whole, and lost when the write fails.
        if (oKind.m_bExists && iError == EACCES && ::access(m_sName.c_str(), W_OK) == 0) {
            if (sFolder.size() > 1) sFolder.pop_back();
            Fail(u"Cannot create file", u"The folder \"" + FileNameToWide(sFolder.empty() ? "." : sFolder) +
                                            u"\" does not let a new file be made in it, and the file is not "
                                            u"written over in place, which would lose it if the write failed");
        }
        Fail(u"Cannot create file", iError);
    }
    m_bOpen = true;
    m_iSignalSlot = ClaimSignalSlot(m_sTempName);
}

void TQVNewFile::CheckCanCreate(const WideString& p_wsFileName) {
    TQVNewFile oProbe;
    oProbe.Open(p_wsFileName);
    // Only a temporary file was made (and goes now); a name written directly was not opened.
}

void TQVNewFile::Write(std::string_view p_sBytes) {
    if (!IsOpen()) Fail(u"Unable to write to file", EBADF);
    m_sBuffer.append(p_sBytes);
    // A name written directly keeps everything until Commit.
    if (m_iFd >= 0 && m_sBuffer.size() >= 64 * 1024) Flush();
}

void TQVNewFile::Flush() {
    std::size_t iDone = 0;
    while (iDone < m_sBuffer.size()) {
        const ssize_t n = ::write(m_iFd, m_sBuffer.data() + iDone, m_sBuffer.size() - iDone);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(u"Unable to write to file", errno);
        if (n == 0) Fail(u"Unable to write to file", ENOSPC);
        iDone += static_cast<std::size_t>(n);
        m_iWritten += static_cast<unsigned long long>(n);
    }
    m_sBuffer.clear();
}

// The whole content in one opening. A pipe is opened without waiting, so that a pipe
// nobody reads, or a reader that stops reading, ends the write after a while instead of
// holding the program; a reader that went away gives an error, not the end of the program.
void TQVNewFile::WriteDirectly() {
    int iFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    struct stat oTarget {};
    const bool bRegular = ::stat(m_sName.c_str(), &oTarget) == 0 && S_ISREG(oTarget.st_mode);
    if (bRegular)
        iFlags |= O_APPEND;  // a file reached through /proc: the shell opened it already
    else
        iFlags |= O_NONBLOCK;
    const auto oDeadline = [] {
        timespec o{};
        ::clock_gettime(CLOCK_MONOTONIC, &o);
        return o.tv_sec + c_iPipeWaitSeconds;
    }();
    auto Now = [] {
        timespec o{};
        ::clock_gettime(CLOCK_MONOTONIC, &o);
        return o.tv_sec;
    };
    int iFd = -1;
    for (;;) {
        iFd = ::open(m_sName.c_str(), iFlags, 0666);
        if (iFd >= 0) break;
        if (errno == EINTR) continue;
        if (errno != ENXIO) Fail(u"Cannot create file", errno);
        if (Now() >= oDeadline)
            Fail(u"Unable to write to file", u"No process opened the pipe for reading within " +
                                                 IntToWide(c_iPipeWaitSeconds) + u" seconds");
        ::usleep(20 * 1000);
    }
    // What was opened, not what the name led to before, must not be a file the run reads.
    struct stat oOpened {};
    if (::fstat(iFd, &oOpened) == 0 && !HeldFileOf(oOpened).empty()) {
        ::close(iFd);
        FailWhenHeld(oOpened);
    }
    sigset_t oPipe, oOld;
    sigemptyset(&oPipe);
    sigaddset(&oPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &oPipe, &oOld);
    int iError = 0;
    bool bStalled = false;
    std::size_t iDone = 0;
    while (iDone < m_sBuffer.size()) {
        const ssize_t n = ::write(iFd, m_sBuffer.data() + iDone, m_sBuffer.size() - iDone);
        if (n > 0) {
            iDone += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd oPoll{iFd, POLLOUT, 0};
            const int iReady = ::poll(&oPoll, 1, c_iPipeWaitSeconds * 1000);
            if (iReady == 0) {
                bStalled = true;
                break;
            }
            if (iReady < 0 && errno != EINTR) {
                iError = errno;
                break;
            }
            continue;
        }
        iError = n < 0 ? errno : ENOSPC;
        break;
    }
    if (::close(iFd) != 0 && iError == 0 && !bStalled && errno != EINTR) iError = errno;
    // A SIGPIPE raised by a write to a pipe without reader is taken here, not delivered.
    sigset_t oPending;
    sigpending(&oPending);
    if (sigismember(&oPending, SIGPIPE) == 1 && sigismember(&oOld, SIGPIPE) != 1) {
        const timespec oNoWait{0, 0};
        ::sigtimedwait(&oPipe, nullptr, &oNoWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &oOld, nullptr);
    if (bStalled)
        Fail(u"Unable to write to file",
             u"No process read from the pipe for " + IntToWide(c_iPipeWaitSeconds) + u" seconds");
    if (iError != 0) Fail(u"Unable to write to file", iError);
    m_sBuffer.clear();
}

void TQVNewFile::Commit() {
    if (!IsOpen()) Fail(u"Unable to write to file", EBADF);
    if (m_iFd < 0) {
        WriteDirectly();
        m_bOpen = false;
        return;
    }
    Flush();
    if (m_iModeToKeep != 0) ::fchmod(m_iFd, m_iModeToKeep);
    // A full disk may only show when the data is forced out.
    if (::fsync(m_iFd) != 0 && errno != EINVAL) Fail(u"Unable to write to file", errno);
    // Another process may have cut the temporary file short (or written into it): its size
    // must be what was written, or an empty or partial file would take the name.
    struct stat oWritten {};
    if (::fstat(m_iFd, &oWritten) != 0) Fail(u"Unable to write to file", errno);
    if (static_cast<unsigned long long>(oWritten.st_size) != m_iWritten)
        Fail(u"Unable to write to file", u"Its temporary file \"" + FileNameToWide(m_sTempName) + u"\" holds " +
                                             IntToWide(static_cast<long long>(oWritten.st_size)) + u" bytes of the " +
                                             IntToWide(static_cast<long long>(m_iWritten)) +
                                             u" written: another process changed it");
    const int iFd = m_iFd;
    m_iFd = -1;
    if (::close(iFd) != 0 && errno != EINTR) {
        const int iError = errno;
        Fail(u"Unable to write to file", iError);
    }
    Rename();
    m_sTempName.clear();
    m_bOpen = false;
    ReleaseSignalSlot(m_iSignalSlot);
    ::close(m_iFolderFd);
    m_iFolderFd = -1;
}

// The temporary file takes the name in the folder opened at Open. Where the system can, the
// two are exchanged in one step and what was at the name is looked at afterwards: a file the
// run reads, or a folder, put there at the last moment goes back to its name untouched.
void TQVNewFile::Rename() {
    const char* sTemp = m_sTempBase.c_str();
    const char* sName = m_sBaseName.c_str();
    for (int iAttempt = 0; iAttempt < 100; ++iAttempt) {
        struct stat oOld {};
        if (::fstatat(m_iFolderFd, sName, &oOld, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) Fail(u"Cannot create file", errno);
            if (::renameat2(m_iFolderFd, sTemp, m_iFolderFd, sName, RENAME_NOREPLACE) == 0) return;
            if (errno == EEXIST) continue;  // made meanwhile: looked at again
            if (errno != EINVAL && errno != ENOSYS) Fail(u"Cannot create file", errno);
            break;
        }
        if (S_ISDIR(oOld.st_mode)) Fail(u"Cannot create file", EISDIR);
        FailWhenHeld(oOld);
        if (::renameat2(m_iFolderFd, sTemp, m_iFolderFd, sName, RENAME_EXCHANGE) != 0) {
            if (errno == ENOENT) continue;  // gone meanwhile
            if (errno != EINVAL && errno != ENOSYS) Fail(u"Cannot create file", errno);
            break;
        }
        // The temporary name now holds what was replaced.
        struct stat oReplaced {};
        if (::fstatat(m_iFolderFd, sTemp, &oReplaced, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISDIR(oReplaced.st_mode) || !HeldFileOf(oReplaced).empty())) {
            if (::renameat2(m_iFolderFd, sTemp, m_iFolderFd, sName, RENAME_EXCHANGE) != 0) {
                // Cannot happen short of the folder being taken away: the replaced file is
                // kept under the temporary name rather than removed.
                m_sTempName.clear();
                Fail(u"Cannot create file", errno);
            }
            if (S_ISDIR(oReplaced.st_mode)) Fail(u"Cannot create file", EISDIR);
            FailWhenHeld(oReplaced);
        }
        ::unlinkat(m_iFolderFd, sTemp, S_ISDIR(oReplaced.st_mode) ? AT_REMOVEDIR : 0);
        return;
    }
    // A file system without the exchange: the name is looked at just before the rename.
    struct stat oOld {};
    if (::fstatat(m_iFolderFd, sName, &oOld, AT_SYMLINK_NOFOLLOW) == 0) FailWhenHeld(oOld);
    if (::renameat(m_iFolderFd, sTemp, m_iFolderFd, sName) != 0) Fail(u"Cannot create file", errno);
}

void TQVNewFile::FailWhenHeld(const struct stat& p_oStat) {
    const WideString wsHeld = HeldFileOf(p_oStat);
    if (!wsHeld.empty()) Fail(u"Cannot create file", u"It is the file \"" + wsHeld + u"\", which the run reads");
}

void TQVNewFile::Discard() noexcept {
    if (m_iFd >= 0) ::close(m_iFd);
    m_iFd = -1;
    if (!m_sTempName.empty()) {
        if (m_iFolderFd >= 0)
            ::unlinkat(m_iFolderFd, m_sTempBase.c_str(), 0);
        else
            ::unlink(m_sTempName.c_str());
    }
    m_sTempName.clear();
    if (m_iFolderFd >= 0) ::close(m_iFolderFd);
    m_iFolderFd = -1;
    ReleaseSignalSlot(m_iSignalSlot);
    m_sBuffer.clear();
    m_bOpen = false;
}

void TQVNewFile::Fail(const char16_t* p_wsWhat, int p_iError) {
    Fail(p_wsWhat, Utf8ToWide(std::strerror(p_iError)));
}

void TQVNewFile::Fail(const char16_t* p_wsWhat, const WideString& p_wsReason) {
    Discard();
    throw EInOutError(WideString(p_wsWhat) + u" \"" + m_wsFileName + u"\". " + p_wsReason);
}

void TQVNewFile::RemoveOpenFilesOnSignals() {
    for (int iSignal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction oOld {};
        if (::sigaction(iSignal, nullptr, &oOld) != 0 || oOld.sa_handler == SIG_IGN) continue;  // nohup stays nohup
        struct sigaction oNew {};
        oNew.sa_handler = RemoveOpenFilesAndEnd;
        sigemptyset(&oNew.sa_mask);
        ::sigaction(iSignal, &oNew, nullptr);
    }
}

TQVHeldInputs::~TQVHeldInputs() {
    const std::lock_guard<std::mutex> oLock(g_oHeldMutex);
    for (int iFd : m_aFds) {
        std::erase_if(g_aHeldFiles, [iFd](const THeldFile& o) { return o.m_iFd == iFd; });
        ::close(iFd);
    }
}

void TQVHeldInputs::Hold(const WideString& p_wsFileName) {
    const std::string sName = WideToFileName(p_wsFileName);
    if (sName.empty()) return;
    const int iFd = ::open(sName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (iFd < 0) return;
    struct stat o {};
    if (::fstat(iFd, &o) != 0 || !S_ISREG(o.st_mode)) {
        ::close(iFd);
        return;
    }
    const std::lock_guard<std::mutex> oLock(g_oHeldMutex);
    g_aHeldFiles.push_back({o.st_dev, o.st_ino, p_wsFileName, iFd});
    m_aFds.push_back(iFd);
}

WideString TQVHeldInputs::HeldFileOf(unsigned long long p_iDevice, unsigned long long p_iInode) {
    const std::lock_guard<std::mutex> oLock(g_oHeldMutex);
    for (const THeldFile& o : g_aHeldFiles)
        if (o.m_iDevice == p_iDevice && o.m_iInode == p_iInode) return o.m_wsName;
    return {};
}

void WriteNewFile(const WideString& p_wsFileName, std::string_view p_sBytes) {
    TQVNewFile oFile;
    oFile.Open(p_wsFileName);
    oFile.Write(p_sBytes);
    oFile.Commit();
}

bool IsWrittenDirectly(const WideString& p_wsFileName) {
    const std::string sName = WideToFileName(p_wsFileName);
    return !sName.empty() && TargetKindOf(sName).m_bDirect;
}

bool IsPlainFile(const WideString& p_wsFileName) {
    struct stat o {};
    return ::lstat(WideToFileName(p_wsFileName).c_str(), &o) == 0 && S_ISREG(o.st_mode);
}

}  // namespace qv
