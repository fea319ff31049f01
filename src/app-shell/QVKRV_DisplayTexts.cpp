// Display texts of the main window.
#include "QVKRV_DisplayTexts.h"

#include <algorithm>

#include "QVKRV_AppOptions.h"
#include "QVKRV_DBObjects_Names.h"

namespace qv {

// With a maximum of 15, "/home/user/scripts/a.sql" (24 characters) keeps 15 - 5 - 3 = 7 characters
// of its folder and becomes "/home/u../a.sql". The file name is never cut, so a long one can make
// the result longer than the maximum.
WideString ShortenPath(const WideString& p_wsPath, int p_iMaxLength) {
    if (static_cast<int>(p_wsPath.size()) <= p_iMaxLength) return p_wsPath;
    const std::size_t iSep = p_wsPath.find_last_of(u"/\\");
    const WideString wsFolder = iSep == WideString::npos ? WideString() : p_wsPath.substr(0, iSep + 1);
    const WideString wsFile = iSep == WideString::npos ? p_wsPath : p_wsPath.substr(iSep + 1);
    // Clamped to 0 because a negative count cast to size_t would turn huge and keep the whole
    // folder.
    const int iKeep = std::max(0, p_iMaxLength - static_cast<int>(wsFile.size()) - 3);
    return wsFolder.substr(0, std::min<std::size_t>(wsFolder.size(), static_cast<std::size_t>(iKeep))) + u"../" +
           wsFile;
}

WideString ReplaceHintSeparator(const WideString& p_wsText) {
    WideString ws = p_wsText;
    std::replace(ws.begin(), ws.end(), u'|', u'>');
    return ws;
}

WideString GetObjectDisplayName(const TQVSQLObjectName& p_oName) {
    if (!AppOptions().ShowObjectOwnerInTreeView()) return p_oName.ObjectNameAsWideString();
    WideString wsOwner = p_oName.OwnerNameAsWideString();
    if (wsOwner.empty()) wsOwner = u"dbo";
    return wsOwner + u"." + p_oName.ObjectNameAsWideString();
}

}  // namespace qv
