// File-name checks of the updater.
#include "QVU_DownloadInfo.h"

namespace qv {

bool IsPlainFileName(const WideString& p_wsName) {
    if (p_wsName.empty() || p_wsName.front() == u'.') return false;
    for (char16_t c : p_wsName)
        if (c == u'/' || c == u'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    return true;
}

}  // namespace qv
