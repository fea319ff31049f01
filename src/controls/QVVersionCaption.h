// The version label's caption, and the version numbers compiled into this build (which
// stand in for the program file's version resource).
#pragma once
#include "QVText.h"

namespace qv {

enum TQVVerLabelDisplayFormat { ldfDefault,
                                ldfIncludeRevision,
                                ldfShowOnlyVersion };

struct TQVFileVersion {
    int Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The file version of this build.
TQVFileVersion ProgramFileVersion();

// "2.3.6.965" (numbers only), "Version 2.3 Release 6 Build 965" (default) or
// "Version 2.3.6 Build 965" (with revision); a release of 0 (default format) and a build of
// 0 are left out.
WideString VersionCaption(TQVVerLabelDisplayFormat p_kFormat, const TQVFileVersion& p_kVersion);

}  // namespace qv
