// One hive of the key store in memory, its text form and its file.
//
// The file is UTF-8 in the syntax of registry export files:
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Quorvane]
//   "Name"="text"            string (\\ and \" escaped)
//   @="text"                 the key's default value
//   "Count"=dword:0000000a   DWORD
//   "Blob"=hex:01,02         binary; hex(2): expandable string, hex(7): multi-string,
//                            hex(N): any other type number (strings as UTF-16LE bytes)
// Lines starting with ";" are comments; a hex list may go on over lines ending in "\".
//
// Every change runs under an exclusive lock on "<file>.lock": re-read the file, apply the
// change, write a temporary file in the same folder, flush it to disk and rename it over the
// file. Readers need no lock: they see the old file or the new one, never half of one. A file
// that does not parse is reported with its path and line and is never written over.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QVKeyStore.h"

namespace qv {

// One key: its path below the root as first written (names joined with "\") and its values
// in the order they were added. Value names are unique ignoring case.
// Values are found through an index of their folded names, so that a key of many values
// reads in linear time.
struct TKeyStoreKey {
    WideString m_wsPath;
    std::vector<TKeyStoreValue> m_oValues;  // changed only through the operations below

    const TKeyStoreValue* FindValue(WideStringView p_wsName) const;
    // Adds or replaces the value; false when an equal value was there already.
    bool SetValue(const TKeyStoreValue& p_oValue);
    bool DeleteValue(WideStringView p_wsName);

private:
    std::unordered_map<WideString, std::size_t> m_oIndex;  // folded name -> position
};

// Every key of one hive. The root itself (empty path) always exists; every key's parent
// exists too.
class TKeyStoreHive {
public:
    TKeyStoreHive();

    const TKeyStoreKey* FindKey(WideStringView p_wsPath) const;
    TKeyStoreKey* FindKey(WideStringView p_wsPath);
    // The key, created with every missing parent; p_bCreated tells whether anything was new.
    // A path with an empty name, or a name with a line break, raises EKeyStoreError.
    TKeyStoreKey& CreateKey(WideStringView p_wsPath, bool& p_bCreated);
    // Names of the direct subkeys, in the order of their folded names.
    std::vector<WideString> SubKeyNames(WideStringView p_wsPath) const;
    // Removes the key and everything below it; false when missing. The root cannot go.
    bool DeleteTree(WideStringView p_wsPath);

    const std::map<WideString, TKeyStoreKey>& Keys() const { return m_oKeys; }

private:
    std::map<WideString, TKeyStoreKey> m_oKeys;  // folded path -> key
};

// Splits a key path at "\", dropping empty names at either end and refusing ones between.
// Raises EKeyStoreError for an empty name inside the path.
std::vector<WideString> SplitKeyPath(WideStringView p_wsPath);

// Reads the text of a hive file; p_sFileName only names the file in error texts. A damaged
// text raises EKeyStoreError "Registry file "<file>" is damaged at line <n>: <reason>".
TKeyStoreHive ParseHiveText(const std::string& p_sText, WideStringView p_wsRootName,
                            const std::string& p_sFileName);
std::string FormatHiveText(const TKeyStoreHive& p_oHive, WideStringView p_wsRootName);

// The file of a root: QV_REGISTRY_DIR/<root>.reg when that variable is set; otherwise
// $XDG_CONFIG_HOME (default ~/.config)/quorvane/HKEY_CURRENT_USER.reg and
// /etc/quorvane/HKEY_LOCAL_MACHINE.reg. Only these two roots exist here; the others raise
// EKeyStoreError "The registry root <root> is not available here".
std::string KeyStoreHiveFileName(TKeyStoreRoot p_kRoot);

// Where the key store says, once per file, that a hive file cannot be used and that the
// defaults apply ("Registry file "<file>" cannot be read: <why>. The default settings are
// used; the file is left as it is."). Without a handler the text goes to standard error as
// "<program>: warning: <text>". An empty function restores that.
void SetKeyStoreNoticeHandler(std::function<void(const WideString&)> p_fNotice);

// The hive as its file holds it now (an empty hive when there is no file). The file is read
// once and again only when it changed (its inode, size or times): loads of an unchanged
// file share one parsed copy without opening it. A file that cannot be used (a link, a
// folder, a pipe or device, larger than 8 MB, unreadable or damaged) is never waited on
// and gives an empty hive, the defaults; the key store says once why (see
// SetKeyStoreNoticeHandler).
std::shared_ptr<const TKeyStoreHive> LoadKeyStoreHive(TKeyStoreRoot p_kRoot);

// Applies p_fChange to the current content under the file's lock; when it returns true the
// hive is written back (temporary file, flush, rename). A file that cannot be used is never
// written over: the change is kept in this process only. Failures raise EKeyStoreError; an
// exception from p_fChange leaves the file untouched.
void ModifyKeyStoreHive(TKeyStoreRoot p_kRoot,
                        const std::function<bool(TKeyStoreHive&)>& p_fChange);

}  // namespace qv
