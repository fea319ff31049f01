// The context a comparison would be given now: the settings the options hold (tests set them
// there, as a user does in the options window) taken the way the program's shell takes them
// when a comparison starts.
#pragma once
#include "QVTestSettings.h"
#include "QVKRV_CompareTypes.h"

namespace qv::test {

inline TSourceTargetName NamesOfCurrentOptions() {
    TSourceTargetName oNames;
    oNames.SetCompareOptions(test::Settings());
    return oNames;
}

}  // namespace qv::test
