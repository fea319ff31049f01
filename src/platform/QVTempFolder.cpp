// The private per-user temporary folder.
#include "QVTempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "QVException.h"

namespace qv {

namespace {

[[noreturn]] void Refuse(const std::string& p_sFolder, const char* p_sWhy) {
    throw EInOutError(u"Unable to use the temporary folder \"" + Utf8ToWide(p_sFolder) + u"\": " +
                      Utf8ToWide(p_sWhy));
}

}  // namespace

std::string PrivateTempFolder() {
    const char* sBase = std::getenv("TMPDIR");
    std::string sFolder = (sBase && *sBase) ? sBase : "/tmp";
    while (sFolder.size() > 1 && sFolder.back() == '/') sFolder.pop_back();
    sFolder += "/quorvane-" + std::to_string(::getuid());

    // A folder left by an earlier call gives EEXIST, which is no failure here: the checks below
    // decide whether it can be used.
    if (::mkdir(sFolder.c_str(), 0700) != 0 && errno != EEXIST) Refuse(sFolder, std::strerror(errno));
    // Check what is really there, without following a link placed under that name.
    const int fd = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Refuse(sFolder, errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : std::strerror(errno));
    struct stat oInfo {};
    const bool bStat = ::fstat(fd, &oInfo) == 0;
    // The owner is read through the open descriptor, so it is that of the very folder opened, even
    // if the path is renamed or replaced meanwhile.
    if (!bStat || oInfo.st_uid != ::getuid()) {
        ::close(fd);
        Refuse(sFolder, "it belongs to another user");
    }
    // Only rights for group or others call for a change: 0755 & 0077 is 0055, so the mode is set
    // to 0700, while 0700 itself gives 0 and is left alone.
    if ((oInfo.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        Refuse(sFolder, "its permissions cannot be made private");
    }
    ::close(fd);
    return sFolder + "/";
}

}  // namespace qv
