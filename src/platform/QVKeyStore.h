// The key store: our stand-in for the registry. Keys hold typed values (string, expandable
// string, DWORD, binary, multi-string) under case-insensitive names; each hive is one UTF-8
// file in the syntax of registry export files (see QVKeyStoreFile.h for the format and the
// write protocol). TKeyStore is the accessor the rest of the system uses: it has a root, a
// current key and typed reads and writes on that key.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVException.h"
#include "QVText.h"

namespace qv {

class TKeyStoreHive;
struct TKeyStoreKey;

// Any failure of the key store: a missing value or key, a value of another type, a hive
// file that cannot be read or written, or a damaged hive file (path and line in the text).
class EKeyStoreError : public Exception {
public:
    using Exception::Exception;
};

// The predefined roots, in the order the registry numbers them.
enum class TKeyStoreRoot {
    ksrClassesRoot,
    ksrCurrentUser,
    ksrLocalMachine,
    ksrUsers,
    ksrPerformanceData,
    ksrCurrentConfig,
    ksrDynData,
};

// "HKEY_CURRENT_USER" and the like.
WideString KeyStoreRootName(TKeyStoreRoot p_kRoot);

// Value types with the registry's type numbers; any other number read from a hive file is
// kept as it is and written back unchanged.
enum class TKeyStoreDataType : std::uint32_t {
    kdtNone = 0,
    kdtString = 1,
    kdtExpandString = 2,
    kdtBinary = 3,
    kdtInteger = 4,  // 32-bit little-endian DWORD
    kdtMultiString = 7,
};

// One value as the registry keeps it: a type number and the raw bytes. Strings are UTF-16LE
// with a terminating NUL; a multi-string is a run of NUL-terminated strings and one more NUL.
struct TKeyStoreValue {
    WideString m_wsName;  // empty: the key's default value ("@" in the file)
    std::uint32_t m_iType = 0;
    std::string m_sData;

    static TKeyStoreValue FromString(WideString p_wsName, WideStringView p_wsText,
                                     TKeyStoreDataType p_kType = TKeyStoreDataType::kdtString);
    static TKeyStoreValue FromInteger(WideString p_wsName, std::uint32_t p_iValue);
    static TKeyStoreValue FromBinary(WideString p_wsName, std::string p_sBytes);
    static TKeyStoreValue FromMultiString(WideString p_wsName,
                                          const std::vector<WideString>& p_oStrings);

    // Decoders; the caller checks the type first. A string without its NUL reads whole.
    WideString AsString() const;
    std::uint32_t AsInteger() const;  // the first four bytes, little-endian (missing ones 0)
    std::vector<WideString> AsMultiString() const;

    bool operator==(const TKeyStoreValue&) const = default;
};

// The registry accessor: a root, at most one open key, and typed access to its values.
// Key paths use "\" between names; a path that starts with "\" is taken from the root,
// any other from the open key. Every write re-reads the hive file under its lock, so two
// programs writing different values both keep theirs; a read sees the file as it is now.
class TKeyStore {
public:
    TKeyStore() = default;

    TKeyStoreRoot RootKey() const { return m_kRoot; }
    // Changing the root closes the open key.
    void SetRootKey(TKeyStoreRoot p_kRoot);

    // Opens the key; with p_bCanCreate a missing key (and every missing key above it) is
    // created. False when the key is missing and not to be created. A hive file that cannot
    // be read or written, or is damaged, raises EKeyStoreError.
    bool OpenKey(WideStringView p_wsKey, bool p_bCanCreate);
    // Opens an existing key without ever writing.
    bool OpenKeyReadOnly(WideStringView p_wsKey);
    void CloseKey();
    // For a run of reads that belong together (the options as one load): the hive file is
    // looked at once, here, and the reads of the open key take the hive as it was then, until
    // the key is closed, another one opened or the store writes. Otherwise every read looks
    // at the file, so that a value another program wrote is seen.
    void HoldHiveForReading();
    // Path of the open key below the root, without a leading "\"; empty for the root itself.
    const WideString& CurrentPath() const { return m_wsCurrentPath; }

    bool KeyExists(WideStringView p_wsKey) const;
    bool ValueExists(WideStringView p_wsName) const;
    bool HasSubKeys() const;
    std::vector<WideString> GetKeyNames() const;
    std::vector<WideString> GetValueNames() const;
    // Type of the value; raises EKeyStoreError when it does not exist.
    std::uint32_t GetDataType(WideStringView p_wsName) const;

    // The raw value; false when it does not exist.
    bool ReadValue(WideStringView p_wsName, TKeyStoreValue& p_oValue) const;
    void WriteValue(const TKeyStoreValue& p_oValue);

    // Typed reads raise EKeyStoreError for a missing value or one of another type.
    WideString ReadString(WideStringView p_wsName) const;  // string or expandable string
    std::int32_t ReadInteger(WideStringView p_wsName) const;
    bool ReadBool(WideStringView p_wsName) const;
    double ReadFloat(WideStringView p_wsName) const;     // 8 bytes of binary data
    double ReadDateTime(WideStringView p_wsName) const;  // days since 30 December 1899
    std::string ReadBinaryData(WideStringView p_wsName) const;
    std::vector<WideString> ReadMultiString(WideStringView p_wsName) const;

    void WriteString(WideStringView p_wsName, WideStringView p_wsValue);
    void WriteExpandString(WideStringView p_wsName, WideStringView p_wsValue);
    void WriteInteger(WideStringView p_wsName, std::int32_t p_iValue);
    void WriteBool(WideStringView p_wsName, bool p_bValue);
    void WriteFloat(WideStringView p_wsName, double p_dValue);
    void WriteDateTime(WideStringView p_wsName, double p_dValue);
    void WriteBinaryData(WideStringView p_wsName, std::string p_sBytes);
    void WriteMultiString(WideStringView p_wsName, const std::vector<WideString>& p_oValue);

    // False when the value did not exist.
    bool DeleteValue(WideStringView p_wsName);
    // Deletes a key that has no subkeys; false when it is missing or still has subkeys.
    bool DeleteKey(WideStringView p_wsKey);
    // Deletes a key with everything below it; false when it is missing.
    bool DeleteTree(WideStringView p_wsKey);

private:
    WideString ResolvePath(WideStringView p_wsKey) const;
    // The hive reads look at: the one held, else the file's as it is now.
    std::shared_ptr<const TKeyStoreHive> Hive() const;
    void ReleaseHive();
    const TKeyStoreValue& RequireValue(WideStringView p_wsName, TKeyStoreValue& p_oBuffer,
                                       std::uint32_t p_iType) const;

    TKeyStoreRoot m_kRoot = TKeyStoreRoot::ksrCurrentUser;
    WideString m_wsCurrentPath;
    bool m_bKeyOpen = false;
    std::shared_ptr<const TKeyStoreHive> m_pHeldHive;
    const TKeyStoreKey* m_pHeldKey = nullptr;  // the open key in the held hive (null: none)
};

}  // namespace qv
