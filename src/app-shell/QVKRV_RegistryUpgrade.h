// Moving options between release lines: the copy of an older release's key into this
// version's key on the first run after an upgrade (TAppOptions::CopyOldRegistryEntries,
// declared in QVKRV_AppOptions.h), and the removal of every option key for the shell's
// reset switch. All key paths are below the current user's root and begin with "\".
#pragma once
#include "QVKRV_AppOptions.h"
#include "QVText.h"

namespace qv {

class TKeyStore;

// The option keys of the release lines, in the order RemoveRegistryEntries clears them
// after the shell's own key.
inline constexpr const char16_t* c_awsReleaseOptionKeys[] = {
    u"\\Software\\Quorvane\\Kestrova-2.3",  // this version
    u"\\Software\\Quorvane\\Kestrova",      // release line 1
    u"\\Software\\Quorvane\\Kestrova-2",    // 2.0
    u"\\Software\\Quorvane\\Kestrova-2.1",
    u"\\Software\\Quorvane\\Kestrova-2.2",
    u"\\Software\\Quorvane\\Kestrova-2.3.2",  // an intermediate key of 2.3
};

// The warning CopyOldRegistryEntries gives when it switched the Unicode warnings off.
extern const char16_t* const c_wsUnicodeUpgradeWarning;

// Copies one key with its strings, integers and binary values and all its subkeys into the
// target key (created when missing); target values of the same names are overwritten,
// others stay. A missing source does nothing. Other value kinds are not copied.
void CopyRegistryKey(TKeyStore& p_oRegistry, WideStringView p_wsSource, WideStringView p_wsTarget);
// Deletes every value and subkey of a key, then the key; a missing key is skipped.
void ClearRegistryKey(WideStringView p_wsKeyPath);
// ClearRegistryKey of p_wsKeyPath, then of every option key above, in that order.
// "MaxRunVersion" under the common key is not touched.
void RemoveRegistryEntries(WideStringView p_wsKeyPath);

}  // namespace qv
