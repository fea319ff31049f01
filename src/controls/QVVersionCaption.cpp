// Version captions.
#include "QVVersionCaption.h"

#include "QVVersion.h"

namespace qv {

TQVFileVersion ProgramFileVersion() {
    return {QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_RELEASE, QV_VERSION_BUILD};
}

WideString VersionCaption(TQVVerLabelDisplayFormat p_kFormat, const TQVFileVersion& p_kVersion) {
    auto n = [](int v) { return IntToWide(v); };
    if (p_kFormat == ldfShowOnlyVersion)
        return n(p_kVersion.Major) + u"." + n(p_kVersion.Minor) + u"." + n(p_kVersion.Release) + u"." +
               n(p_kVersion.Build);
    WideString ws = u"Version " + n(p_kVersion.Major) + u"." + n(p_kVersion.Minor);
    if (p_kFormat == ldfDefault && p_kVersion.Release != 0) ws += u" Release " + n(p_kVersion.Release);
    if (p_kFormat == ldfIncludeRevision) ws += u"." + n(p_kVersion.Release);
    if (p_kVersion.Build != 0) ws += u" Build " + n(p_kVersion.Build);
    return ws;
}

}  // namespace qv
