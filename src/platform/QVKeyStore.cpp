// The key store accessor: typed values of the open key, read from and written to the hive
// file of its root.
#include "QVKeyStore.h"

#include <cstring>

#include "QVKeyStoreFile.h"

namespace qv {

namespace {

constexpr std::uint32_t TypeNo(TKeyStoreDataType p_k) { return static_cast<std::uint32_t>(p_k); }

WideString Quoted(WideStringView p_ws) { return u"\"" + WideString(p_ws) + u"\""; }

// Copies the bits of the double unchanged, in the byte order of this machine. ReadFloat undoes it
// with the opposite memcpy, so the two must keep the same layout.
std::string DoubleBytes(double p_d) {
    std::string s(sizeof p_d, '\0');
    std::memcpy(s.data(), &p_d, sizeof p_d);
    return s;
}

}  // namespace

WideString KeyStoreRootName(TKeyStoreRoot p_kRoot) {
    switch (p_kRoot) {
        case TKeyStoreRoot::ksrClassesRoot: return u"HKEY_CLASSES_ROOT";
        case TKeyStoreRoot::ksrCurrentUser: return u"HKEY_CURRENT_USER";
        case TKeyStoreRoot::ksrLocalMachine: return u"HKEY_LOCAL_MACHINE";
        case TKeyStoreRoot::ksrUsers: return u"HKEY_USERS";
        case TKeyStoreRoot::ksrPerformanceData: return u"HKEY_PERFORMANCE_DATA";
        case TKeyStoreRoot::ksrCurrentConfig: return u"HKEY_CURRENT_CONFIG";
        case TKeyStoreRoot::ksrDynData: return u"HKEY_DYN_DATA";
    }
    // Reached only by a number cast to the enumeration that matches none of its names.
    throw EKeyStoreError(u"Unknown registry root");
}

// Callers keep the returned pointer in a local while they use keys or values found in it, since
// those live inside the hive.
std::shared_ptr<const TKeyStoreHive> TKeyStore::Hive() const {
    return m_pHeldHive ? m_pHeldHive : LoadKeyStoreHive(m_kRoot);
}

// The held key points into the held hive, so the two are set together here and dropped together in
// ReleaseHive. If the open key is missing from the file, the key stays null and ReadValue finds
// nothing.
void TKeyStore::HoldHiveForReading() {
    m_pHeldHive = LoadKeyStoreHive(m_kRoot);
    m_pHeldKey = m_pHeldHive->FindKey(m_wsCurrentPath);
}

void TKeyStore::ReleaseHive() {
    m_pHeldHive.reset();
    m_pHeldKey = nullptr;
}

// The current path means something only under the old root, so the key is closed before the root
// changes.
void TKeyStore::SetRootKey(TKeyStoreRoot p_kRoot) {
    CloseKey();
    m_kRoot = p_kRoot;
}

// With "A\B" open, "C" gives "A\B\C", "\C" gives "C", an empty text gives "A\B" and a lone "\"
// gives the root as an empty path. SplitKeyPath drops backslashes at either end and raises on an
// empty name in between.
WideString TKeyStore::ResolvePath(WideStringView p_wsKey) const {
    WideString wsPath;
    if (p_wsKey.empty() || p_wsKey.front() != u'\\') wsPath = m_wsCurrentPath;
    for (const WideString& wsName : SplitKeyPath(p_wsKey)) {
        if (!wsPath.empty()) wsPath += u'\\';
        wsPath += wsName;
    }
    return wsPath;
}

// When it returns false the key opened before stays the current one, but a hive held for reading
// has been let go.
bool TKeyStore::OpenKey(WideStringView p_wsKey, bool p_bCanCreate) {
    ReleaseHive();
    const WideString wsPath = ResolvePath(p_wsKey);
    const TKeyStoreKey* pKey = LoadKeyStoreHive(m_kRoot)->FindKey(wsPath);
    if (pKey == nullptr) {
        if (!p_bCanCreate) return false;
        // The key is looked up again under the lock. If another program created it in the
        // meantime, bCreated stays false and the file is not rewritten.
        ModifyKeyStoreHive(m_kRoot, [&](TKeyStoreHive& p_oHive) {
            bool bCreated = false;
            p_oHive.CreateKey(wsPath, bCreated);
            return bCreated;
        });
    }
    // Keep the spelling the key already has.
    const TKeyStoreKey* pNow = LoadKeyStoreHive(m_kRoot)->FindKey(wsPath);
    m_wsCurrentPath = pNow != nullptr ? pNow->m_wsPath : wsPath;
    m_bKeyOpen = true;
    return true;
}

bool TKeyStore::OpenKeyReadOnly(WideStringView p_wsKey) { return OpenKey(p_wsKey, false); }

// An empty path is the root itself, so reads and writes after this address the root's own values.
void TKeyStore::CloseKey() {
    ReleaseHive();
    m_wsCurrentPath.clear();
    m_bKeyOpen = false;
}

bool TKeyStore::KeyExists(WideStringView p_wsKey) const {
    return Hive()->FindKey(ResolvePath(p_wsKey)) != nullptr;
}

bool TKeyStore::ValueExists(WideStringView p_wsName) const {
    TKeyStoreValue oValue;
    return ReadValue(p_wsName, oValue);
}

bool TKeyStore::HasSubKeys() const { return !GetKeyNames().empty(); }

std::vector<WideString> TKeyStore::GetKeyNames() const {
    auto pHive = Hive();
    if (pHive->FindKey(m_wsCurrentPath) == nullptr) return {};
    return pHive->SubKeyNames(m_wsCurrentPath);
}

// Names come in the order the key stores its values, where a new one goes to the end. The default
// value appears as an empty name.
std::vector<WideString> TKeyStore::GetValueNames() const {
    std::vector<WideString> o;
    auto pHive = Hive();
    if (const TKeyStoreKey* pKey = pHive->FindKey(m_wsCurrentPath))
        for (const TKeyStoreValue& oValue : pKey->m_oValues) o.push_back(oValue.m_wsName);
    return o;
}

// With a held hive the key found at the time of holding is used, without another look at the file.
// Otherwise pHive keeps the loaded hive alive until the value is copied out. On false p_oValue is
// left untouched.
bool TKeyStore::ReadValue(WideStringView p_wsName, TKeyStoreValue& p_oValue) const {
    std::shared_ptr<const TKeyStoreHive> pHive;
    const TKeyStoreKey* pKey = m_pHeldKey;
    if (!m_pHeldHive) {
        pHive = LoadKeyStoreHive(m_kRoot);
        pKey = pHive->FindKey(m_wsCurrentPath);
    }
    const TKeyStoreValue* pValue = pKey == nullptr ? nullptr : pKey->FindValue(p_wsName);
    if (pValue == nullptr) return false;
    p_oValue = *pValue;
    return true;
}

std::uint32_t TKeyStore::GetDataType(WideStringView p_wsName) const {
    TKeyStoreValue oValue;
    if (!ReadValue(p_wsName, oValue))
        throw EKeyStoreError(u"Registry value " + Quoted(p_wsName) + u" does not exist");
    return oValue.m_iType;
}

// The result refers to p_oBuffer, so the caller's buffer must outlive its use.
const TKeyStoreValue& TKeyStore::RequireValue(WideStringView p_wsName, TKeyStoreValue& p_oBuffer,
                                              std::uint32_t p_iType) const {
    if (!ReadValue(p_wsName, p_oBuffer))
        throw EKeyStoreError(u"Registry value " + Quoted(p_wsName) + u" does not exist");
    bool bOk = p_oBuffer.m_iType == p_iType;
    // A string read accepts both kinds of string, as the registry's readers do.
    if (p_iType == TypeNo(TKeyStoreDataType::kdtString))
        bOk = bOk || p_oBuffer.m_iType == TypeNo(TKeyStoreDataType::kdtExpandString);
    // A hive file can give type 4 with another length, such as "hex(4):01,02". AsInteger would
    // fill the missing bytes with 0, so such a value is refused here.
    if (p_iType == TypeNo(TKeyStoreDataType::kdtInteger)) bOk = bOk && p_oBuffer.m_sData.size() == 4;
    if (!bOk) throw EKeyStoreError(u"Invalid data type for " + Quoted(p_wsName));
    return p_oBuffer;
}

WideString TKeyStore::ReadString(WideStringView p_wsName) const {
    TKeyStoreValue o;
    return RequireValue(p_wsName, o, TypeNo(TKeyStoreDataType::kdtString)).AsString();
}

// The stored DWORD is unsigned; the cast brings back the sign, so ffffffff reads as -1.
std::int32_t TKeyStore::ReadInteger(WideStringView p_wsName) const {
    TKeyStoreValue o;
    return static_cast<std::int32_t>(
        RequireValue(p_wsName, o, TypeNo(TKeyStoreDataType::kdtInteger)).AsInteger());
}

bool TKeyStore::ReadBool(WideStringView p_wsName) const { return ReadInteger(p_wsName) != 0; }

double TKeyStore::ReadFloat(WideStringView p_wsName) const {
    TKeyStoreValue o;
    RequireValue(p_wsName, o, TypeNo(TKeyStoreDataType::kdtBinary));
    // Binary data may have any length, so the size is checked before the copy into the double.
    if (o.m_sData.size() != sizeof(double))
        throw EKeyStoreError(u"Invalid data type for " + Quoted(p_wsName));
    double d = 0;
    std::memcpy(&d, o.m_sData.data(), sizeof d);
    return d;
}

double TKeyStore::ReadDateTime(WideStringView p_wsName) const { return ReadFloat(p_wsName); }

std::string TKeyStore::ReadBinaryData(WideStringView p_wsName) const {
    TKeyStoreValue o;
    return RequireValue(p_wsName, o, TypeNo(TKeyStoreDataType::kdtBinary)).m_sData;
}

std::vector<WideString> TKeyStore::ReadMultiString(WideStringView p_wsName) const {
    TKeyStoreValue o;
    return RequireValue(p_wsName, o, TypeNo(TKeyStoreDataType::kdtMultiString)).AsMultiString();
}

// A held hive is released first, so that later reads see what was written. If the hive file is
// unusable, the change is kept in memory only and no error is raised.
void TKeyStore::WriteValue(const TKeyStoreValue& p_oValue) {
    ReleaseHive();
    ModifyKeyStoreHive(m_kRoot, [&](TKeyStoreHive& p_oHive) {
        // A key that another program deleted since it was opened comes back.
        bool bCreated = false;
        TKeyStoreKey& oKey = p_oHive.CreateKey(m_wsCurrentPath, bCreated);
        // SetValue must stand first: the other way round, a newly created key would skip it and
        // lose the value. It returns false for the same type and data, and then the file is not
        // rewritten.
        return oKey.SetValue(p_oValue) || bCreated;
    });
}

void TKeyStore::WriteString(WideStringView p_wsName, WideStringView p_wsValue) {
    WriteValue(TKeyStoreValue::FromString(WideString(p_wsName), p_wsValue));
}

// ReadString returns such a text as stored, with nothing expanded.
void TKeyStore::WriteExpandString(WideStringView p_wsName, WideStringView p_wsValue) {
    WriteValue(TKeyStoreValue::FromString(WideString(p_wsName), p_wsValue,
                                          TKeyStoreDataType::kdtExpandString));
}

void TKeyStore::WriteInteger(WideStringView p_wsName, std::int32_t p_iValue) {
    WriteValue(TKeyStoreValue::FromInteger(WideString(p_wsName),
                                           static_cast<std::uint32_t>(p_iValue)));
}

void TKeyStore::WriteBool(WideStringView p_wsName, bool p_bValue) {
    WriteInteger(p_wsName, p_bValue ? 1 : 0);
}

// On a little-endian machine 1.0 is stored as hex:00,00,00,00,00,00,f0,3f.
void TKeyStore::WriteFloat(WideStringView p_wsName, double p_dValue) {
    WriteValue(TKeyStoreValue::FromBinary(WideString(p_wsName), DoubleBytes(p_dValue)));
}

void TKeyStore::WriteDateTime(WideStringView p_wsName, double p_dValue) {
    WriteFloat(p_wsName, p_dValue);
}

void TKeyStore::WriteBinaryData(WideStringView p_wsName, std::string p_sBytes) {
    WriteValue(TKeyStoreValue::FromBinary(WideString(p_wsName), std::move(p_sBytes)));
}

void TKeyStore::WriteMultiString(WideStringView p_wsName, const std::vector<WideString>& p_oValue) {
    // An empty string marks the end of the run: "a", "", "b" would read back as "a" alone. A NUL
    // inside a string would split it in two. An empty list is allowed and reads back empty.
    for (const WideString& ws : p_oValue)
        if (ws.empty() || ws.find(u'\0') != WideString::npos)
            throw EKeyStoreError(u"A multi-string value cannot hold an empty string: " +
                                 Quoted(p_wsName));
    WriteValue(TKeyStoreValue::FromMultiString(WideString(p_wsName), p_oValue));
}

bool TKeyStore::DeleteValue(WideStringView p_wsName) {
    ReleaseHive();
    // Checked first because ModifyKeyStoreHive may create the folder and lock file even when
    // nothing changes.
    if (!ValueExists(p_wsName)) return false;
    bool bDeleted = false;
    ModifyKeyStoreHive(m_kRoot, [&](TKeyStoreHive& p_oHive) {
        // FindKey, not CreateKey as in WriteValue: a key that is gone must not come back because
        // of a delete.
        TKeyStoreKey* pKey = p_oHive.FindKey(m_wsCurrentPath);
        bDeleted = pKey != nullptr && pKey->DeleteValue(p_wsName);
        return bDeleted;
    });
    return bDeleted;
}

// An empty p_wsKey means the open key itself; the root is refused. The current path is not
// changed, so a later WriteValue creates a deleted open key again.
bool TKeyStore::DeleteKey(WideStringView p_wsKey) {
    ReleaseHive();
    const WideString wsPath = ResolvePath(p_wsKey);
    if (wsPath.empty() || LoadKeyStoreHive(m_kRoot)->FindKey(wsPath) == nullptr) return false;
    bool bDeleted = false;
    ModifyKeyStoreHive(m_kRoot, [&](TKeyStoreHive& p_oHive) {
        // Both conditions are tested under the lock, since another program may have removed the
        // key or added a subkey after the check above.
        if (p_oHive.FindKey(wsPath) == nullptr || !p_oHive.SubKeyNames(wsPath).empty())
            return false;
        bDeleted = p_oHive.DeleteTree(wsPath);
        return bDeleted;
    });
    return bDeleted;
}

bool TKeyStore::DeleteTree(WideStringView p_wsKey) {
    ReleaseHive();
    const WideString wsPath = ResolvePath(p_wsKey);
    if (wsPath.empty() || LoadKeyStoreHive(m_kRoot)->FindKey(wsPath) == nullptr) return false;
    bool bDeleted = false;
    ModifyKeyStoreHive(m_kRoot, [&](TKeyStoreHive& p_oHive) {
        // The result comes from the hive read under the lock, so it is false if another program
        // deleted the key first.
        bDeleted = p_oHive.DeleteTree(wsPath);
        return bDeleted;
    });
    return bDeleted;
}

}  // namespace qv
