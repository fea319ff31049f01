// The log file.
#include "QVU_Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "QVException.h"

namespace qv {

// Writes the run's log through one file descriptor, where -1 means no file is open: Create
// replaces the old file, Write appends entries, and Close may be called any number of times.
TQVUpdateLog::~TQVUpdateLog() { Close(); }

bool TQVUpdateLog::Create(const std::string& p_sPath) {
    Close();
    m_sPath = p_sPath;
    struct stat oInfo {};
    const bool bExisted = ::lstat(p_sPath.c_str(), &oInfo) == 0;
    // Unlink removes the name itself, so an old link goes and its target stays untouched.
    if (bExisted && ::unlink(p_sPath.c_str()) != 0)
        throw EInOutError(u"Unable to delete file \"" + Utf8ToWide(p_sPath) + u"\": " + Utf8ToWide(std::strerror(errno)));
    m_iFd = ::open(p_sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_iFd < 0)
        throw EInOutError(u"Unable to create file \"" + Utf8ToWide(p_sPath) + u"\": " + Utf8ToWide(std::strerror(errno)));
    return bExisted;
}

void TQVUpdateLog::Write(const WideString& p_wsEntry) {
    if (m_iFd < 0) return;
    std::string sLine = WideToAnsi(p_wsEntry) + "\r\n";
    const char* p = sLine.data();
    std::size_t n = sLine.size();
    // One write may take only part of the line: if 6 of 10 bytes went out, the next round sends
    // the remaining 4.
    while (n > 0) {
        const ssize_t w = ::write(m_iFd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;  // a full disk must not stop the installation; the entry is lost
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void TQVUpdateLog::Close() {
    if (m_iFd >= 0) ::close(m_iFd);
    m_iFd = -1;
}

}  // namespace qv
