// Copy of an older release's options and removal of the option keys: see
// QVKRV_RegistryUpgrade.h.
#include "QVKRV_RegistryUpgrade.h"

#include "QVKeyStore.h"

namespace qv {

const char16_t* const c_wsUnicodeUpgradeWarning =
    u"The Kestrova 2.3 upgrade has changed the default 2.0 settings.  Kestrova 2.0 did not "
    u"support Unicode fully, so the Unicode warnings were turned on by default to warn users "
    u"when loss of data could occur.  In 2.1 (and newer) the purpose of these options is more "
    u"informative and so they are turned off by default (with the assumption that most users "
    u"would want and intend to support Unicode in their databases).  For those users who want "
    u"to make sure that they are not using Unicode the options are available in the "
    u"Appearance/UI options as they were in 2.0.";

namespace {

WideString SubKeyPath(WideStringView p_wsKey, const WideString& p_wsName) {
    WideString path(p_wsKey);
    if (path.empty() || path.back() != u'\\') path += u'\\';
    return path + p_wsName;
}

const WideString c_wsThisVersionKey = WideString(u"\\") + c_wsAppOptionsKey;

}  // namespace

// Binary values are copied whole, whatever their length: cutting them at a fixed buffer size
// would store a damaged value under the new key.
void CopyRegistryKey(TKeyStore& p_oRegistry, WideStringView p_wsSource, WideStringView p_wsTarget) {
    if (!p_oRegistry.OpenKeyReadOnly(p_wsSource)) return;
    std::vector<TKeyStoreValue> values;
    for (const WideString& name : p_oRegistry.GetValueNames()) {
        TKeyStoreValue value;
        if (!p_oRegistry.ReadValue(name, value)) continue;
        const auto type = static_cast<TKeyStoreDataType>(value.m_iType);
        if (type == TKeyStoreDataType::kdtString || type == TKeyStoreDataType::kdtInteger ||
            type == TKeyStoreDataType::kdtBinary)
            values.push_back(std::move(value));
    }
    const std::vector<WideString> subKeys = p_oRegistry.GetKeyNames();
    p_oRegistry.CloseKey();

    TKeyStore target;
    target.SetRootKey(p_oRegistry.RootKey());
    if (target.OpenKey(p_wsTarget, true)) {
        for (const TKeyStoreValue& value : values) target.WriteValue(value);
        target.CloseKey();
    }
    for (const WideString& name : subKeys)
        CopyRegistryKey(p_oRegistry, SubKeyPath(p_wsSource, name), SubKeyPath(p_wsTarget, name));
}

void ClearRegistryKey(WideStringView p_wsKeyPath) {
    TKeyStore registry;
    registry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    if (!registry.KeyExists(p_wsKeyPath)) return;
    registry.DeleteTree(p_wsKeyPath);
}

void RemoveRegistryEntries(WideStringView p_wsKeyPath) {
    ClearRegistryKey(p_wsKeyPath);
    for (const char16_t* key : c_awsReleaseOptionKeys) ClearRegistryKey(key);
}

void TAppOptions::CopyOldRegistryEntries(std::vector<WideString>& p_oWarnings) {
    TKeyStore registry;
    registry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    if (m_iOldMajorVer == 1) {
        CopyRegistryKey(registry, c_awsReleaseOptionKeys[1], c_wsThisVersionKey);
        return;
    }
    if (m_iOldMajorVer != 2) return;
    if (m_iOldMinorVer >= 0 && m_iOldMinorVer <= 2)
        CopyRegistryKey(registry, c_awsReleaseOptionKeys[2 + m_iOldMinorVer], c_wsThisVersionKey);
    LoadFromRegistry(false);
    if (m_bUnicodeParsingErrorWarnings || m_bUnicodeWarningDialog) {
        m_bUnicodeParsingErrorWarnings = false;
        m_bUnicodeWarningDialog = false;
        p_oWarnings.push_back(c_wsUnicodeUpgradeWarning);
    }
    SaveToRegistry();
}

}  // namespace qv
