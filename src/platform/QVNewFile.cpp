#include "QVNewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <random>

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

// ".<name>.<random>" in the folder of the name.
std::string TemporaryNameBeside(const std::string& p_sName) {
    const std::size_t iSep = p_sName.rfind('/');
    const std::string sFolder = iSep == std::string::npos ? std::string() : p_sName.substr(0, iSep + 1);
    const std::string sBase = iSep == std::string::npos ? p_sName : p_sName.substr(iSep + 1);
    return sFolder + "." + sBase + "." + RandomSuffix();
}

}  // namespace

void TQVNewFile::Open(const WideString& p_wsFileName) {
    Discard();
    m_wsFileName = p_wsFileName;
    m_sName = WideToUtf8(p_wsFileName);
    if (m_sName.empty()) Fail(u"Cannot create file", ENOENT);
    m_iModeToKeep = 0;

    struct stat oLink {};
    const bool bExists = ::lstat(m_sName.c_str(), &oLink) == 0;
    if (!bExists && errno != ENOENT) Fail(u"Cannot create file", errno);
    if (bExists && S_ISDIR(oLink.st_mode)) Fail(u"Cannot create file", EISDIR);
    if (bExists && !S_ISREG(oLink.st_mode)) {
        // A link is followed (and its file made new); a device or pipe is written as it is.
        struct stat oTarget {};
        if (S_ISLNK(oLink.st_mode) && ::stat(m_sName.c_str(), &oTarget) == 0 && S_ISDIR(oTarget.st_mode))
            Fail(u"Cannot create file", EISDIR);
        const int iFlags = S_ISLNK(oLink.st_mode) ? O_CREAT | O_TRUNC : O_TRUNC;
        m_iFd = ::open(m_sName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | iFlags, 0666);
        if (m_iFd < 0) Fail(u"Cannot create file", errno);
        return;
    }
    if (bExists) m_iModeToKeep = oLink.st_mode & 07777;
    for (int iAttempt = 0; iAttempt < 100 && m_iFd < 0; ++iAttempt) {
        m_sTempName = TemporaryNameBeside(m_sName);
        m_iFd = ::open(m_sTempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_iFd < 0 && errno != EEXIST) break;
    }
    if (m_iFd < 0) {
        const int iError = errno;
        m_sTempName.clear();
        // A file the user may write in a folder they may not: it can only be written in place.
        if (bExists && iError == EACCES && ::access(m_sName.c_str(), W_OK) == 0) {
            m_iModeToKeep = 0;
            m_iFd = ::open(m_sName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (m_iFd >= 0) return;
        }
        Fail(u"Cannot create file", iError);
    }
    m_iSignalSlot = ClaimSignalSlot(m_sTempName);
}

void TQVNewFile::Write(std::string_view p_sBytes) {
    if (!IsOpen()) Fail(u"Unable to write to file", EBADF);
    m_sBuffer.append(p_sBytes);
    if (m_sBuffer.size() >= 64 * 1024) Flush();
}

void TQVNewFile::Flush() {
    std::size_t iDone = 0;
    while (iDone < m_sBuffer.size()) {
        const ssize_t n = ::write(m_iFd, m_sBuffer.data() + iDone, m_sBuffer.size() - iDone);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(u"Unable to write to file", errno);
        if (n == 0) Fail(u"Unable to write to file", ENOSPC);
        iDone += static_cast<std::size_t>(n);
    }
    m_sBuffer.clear();
}

void TQVNewFile::Commit() {
    if (!IsOpen()) Fail(u"Unable to write to file", EBADF);
    Flush();
    if (!m_sTempName.empty()) {
        if (m_iModeToKeep != 0) ::fchmod(m_iFd, m_iModeToKeep);
        // A full disk may only show when the data is forced out.
        if (::fsync(m_iFd) != 0 && errno != EINVAL) Fail(u"Unable to write to file", errno);
    }
    const int iFd = m_iFd;
    m_iFd = -1;
    if (::close(iFd) != 0 && errno != EINTR) {
        const int iError = errno;
        Fail(u"Unable to write to file", iError);
    }
    if (!m_sTempName.empty() && ::rename(m_sTempName.c_str(), m_sName.c_str()) != 0) Fail(u"Cannot create file", errno);
    m_sTempName.clear();
    ReleaseSignalSlot(m_iSignalSlot);
}

void TQVNewFile::Discard() noexcept {
    if (m_iFd >= 0) ::close(m_iFd);
    m_iFd = -1;
    if (!m_sTempName.empty()) ::unlink(m_sTempName.c_str());
    m_sTempName.clear();
    ReleaseSignalSlot(m_iSignalSlot);
    m_sBuffer.clear();
}

void TQVNewFile::Fail(const char16_t* p_wsWhat, int p_iError) {
    Discard();
    throw EInOutError(WideString(p_wsWhat) + u" \"" + m_wsFileName + u"\". " + Utf8ToWide(std::strerror(p_iError)));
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

void WriteNewFile(const WideString& p_wsFileName, std::string_view p_sBytes) {
    TQVNewFile oFile;
    oFile.Open(p_wsFileName);
    oFile.Write(p_sBytes);
    oFile.Commit();
}

bool IsPlainFile(const WideString& p_wsFileName) {
    struct stat o {};
    return ::lstat(WideToUtf8(p_wsFileName).c_str(), &o) == 0 && S_ISREG(o.st_mode);
}

}  // namespace qv
