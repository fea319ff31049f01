// File-name checks of the updater.
#include "QVU_DownloadInfo.h"

namespace qv {

bool IsPlainFileName(const WideString& p_wsName) {
    if (p_wsName.empty() || p_wsName.front() == u'.') return false;
    for (char16_t c : p_wsName)
        if (c == u'/' || c == u'\\' || c == u'\0') return false;
    return true;
}

}  // namespace qv
