// The settings a test hands to the reader and the comparers: the values the options hold
// before any load, which a test changes where a user would change an option. The engine and
// the reader never see the options themselves, only such a value.
#pragma once
#include "QVKRV_CompareOptions.h"

namespace qv::test {

inline TQVCompareOptions& Settings() {
    static TQVCompareOptions s_oSettings;
    return s_oSettings;
}

// Back to the values before any load, object rules empty.
inline void ResetSettings() { Settings() = TQVCompareOptions(); }

}  // namespace qv::test
