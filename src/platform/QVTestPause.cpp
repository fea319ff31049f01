#include "QVTestPause.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace qv {

void PauseForTest(const char* p_sPoint, std::string_view p_sFileName) {
    const std::string sVariable = std::string("QV_TEST_PAUSE_") + p_sPoint;
    const char* sPipe = std::getenv(sVariable.c_str());
    if (sPipe == nullptr || *sPipe == 0) return;
    if (const char* sFile = std::getenv((sVariable + "_FILE").c_str()); sFile != nullptr) {
        const std::size_t iSlash = p_sFileName.rfind('/');
        if (p_sFileName.substr(iSlash == std::string_view::npos ? 0 : iSlash + 1) != sFile) return;
    }
    static std::mutex s_oMutex;
    static std::set<std::string> s_oPaused;
    {
        const std::lock_guard<std::mutex> oLock(s_oMutex);
        if (!s_oPaused.insert(p_sPoint).second) return;
    }
    const int iFd = ::open(sPipe, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0) return;
    // Before a writer came, and after it went, a read gives the end of the pipe; a writer
    // that is there and has not written makes it wait.
    bool bWriterSeen = false;
    for (int iWaited = 0; iWaited < 60 * 50; ++iWaited) {
        char c = 0;
        const ssize_t n = ::read(iFd, &c, 1);
        if (n > 0 || (n < 0 && errno == EAGAIN)) bWriterSeen = true;
        if (n == 0 && bWriterSeen) break;
        if (n <= 0) ::usleep(20 * 1000);
    }
    ::close(iFd);
}

}  // namespace qv
