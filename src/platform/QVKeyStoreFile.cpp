// Hive model, hive file syntax and the locked read-modify-rename cycle of the key store.
#include "QVKeyStoreFile.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

const char* const kHeader = "Windows Registry Editor Version 5.00";
// Width at which hex lists are wrapped, as export files do.
constexpr std::size_t kHexLineWidth = 76;

WideString Utf8(const std::string& p_s) { return Utf8ToWide(p_s); }

[[noreturn]] void Fail(const std::string& p_sText) { throw EKeyStoreError(Utf8(p_sText)); }

[[noreturn]] void FailErrno(const std::string& p_sWhat, const std::string& p_sFile, int p_iErr) {
    Fail(p_sWhat + " \"" + p_sFile + "\": " + std::strerror(p_iErr));
}

bool HasLineBreak(WideStringView p_ws) {
    return p_ws.find_first_of(u"\r\n") != WideStringView::npos;
}

// The path with its names joined by single "\", folded for lookups.
WideString FoldedPath(WideStringView p_wsPath) {
    WideString ws;
    for (const WideString& wsName : SplitKeyPath(p_wsPath)) {
        if (!ws.empty()) ws += u'\\';
        ws += wsName;
    }
    return FoldCase(ws);
}

}  // namespace

// ---- values ----------------------------------------------------------------------------

TKeyStoreValue TKeyStoreValue::FromString(WideString p_wsName, WideStringView p_wsText,
                                          TKeyStoreDataType p_kType) {
    TKeyStoreValue o;
    o.m_wsName = std::move(p_wsName);
    o.m_iType = static_cast<std::uint32_t>(p_kType);
    o.m_sData.reserve((p_wsText.size() + 1) * 2);
    for (char16_t c : p_wsText) {
        o.m_sData += static_cast<char>(c & 0xFF);
        o.m_sData += static_cast<char>(c >> 8);
    }
    o.m_sData.append(2, '\0');
    return o;
}

TKeyStoreValue TKeyStoreValue::FromInteger(WideString p_wsName, std::uint32_t p_iValue) {
    TKeyStoreValue o;
    o.m_wsName = std::move(p_wsName);
    o.m_iType = static_cast<std::uint32_t>(TKeyStoreDataType::kdtInteger);
    for (int i = 0; i < 4; ++i) o.m_sData += static_cast<char>((p_iValue >> (8 * i)) & 0xFF);
    return o;
}

TKeyStoreValue TKeyStoreValue::FromBinary(WideString p_wsName, std::string p_sBytes) {
    TKeyStoreValue o;
    o.m_wsName = std::move(p_wsName);
    o.m_iType = static_cast<std::uint32_t>(TKeyStoreDataType::kdtBinary);
    o.m_sData = std::move(p_sBytes);
    return o;
}

TKeyStoreValue TKeyStoreValue::FromMultiString(WideString p_wsName,
                                               const std::vector<WideString>& p_oStrings) {
    WideString wsAll;
    for (const WideString& ws : p_oStrings) {
        wsAll += ws;
        wsAll += u'\0';
    }
    // FromString adds the closing NUL of the whole run.
    return FromString(std::move(p_wsName), wsAll, TKeyStoreDataType::kdtMultiString);
}

namespace {
WideString DecodeUtf16(const std::string& p_sData) {
    WideString ws;
    ws.reserve(p_sData.size() / 2);
    for (std::size_t i = 0; i + 1 < p_sData.size(); i += 2)
        ws += static_cast<char16_t>(static_cast<unsigned char>(p_sData[i]) |
                                    (static_cast<unsigned char>(p_sData[i + 1]) << 8));
    return ws;
}
}  // namespace

WideString TKeyStoreValue::AsString() const {
    WideString ws = DecodeUtf16(m_sData);
    std::size_t iNul = ws.find(u'\0');
    if (iNul != WideString::npos) ws.resize(iNul);
    return ws;
}

std::uint32_t TKeyStoreValue::AsInteger() const {
    std::uint32_t i = 0;
    for (std::size_t k = 0; k < 4 && k < m_sData.size(); ++k)
        i |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_sData[k])) << (8 * k);
    return i;
}

std::vector<WideString> TKeyStoreValue::AsMultiString() const {
    WideString ws = DecodeUtf16(m_sData);
    std::vector<WideString> o;
    std::size_t iStart = 0;
    while (iStart < ws.size()) {
        std::size_t iNul = ws.find(u'\0', iStart);
        if (iNul == WideString::npos) iNul = ws.size();
        if (iNul == iStart) break;  // the empty string that closes the run
        o.push_back(ws.substr(iStart, iNul - iStart));
        iStart = iNul + 1;
    }
    return o;
}

// ---- keys and hive -------------------------------------------------------------------

const TKeyStoreValue* TKeyStoreKey::FindValue(WideStringView p_wsName) const {
    const auto it = m_oIndex.find(FoldCase(p_wsName));
    return it == m_oIndex.end() ? nullptr : &m_oValues[it->second];
}

bool TKeyStoreKey::SetValue(const TKeyStoreValue& p_oValue) {
    const auto [it, bNew] = m_oIndex.try_emplace(FoldCase(p_oValue.m_wsName), m_oValues.size());
    if (bNew) {
        m_oValues.push_back(p_oValue);
        return true;
    }
    TKeyStoreValue& o = m_oValues[it->second];
    if (o.m_iType == p_oValue.m_iType && o.m_sData == p_oValue.m_sData) return false;
    o.m_iType = p_oValue.m_iType;
    o.m_sData = p_oValue.m_sData;
    return true;
}

bool TKeyStoreKey::DeleteValue(WideStringView p_wsName) {
    const auto it = m_oIndex.find(FoldCase(p_wsName));
    if (it == m_oIndex.end()) return false;
    const std::size_t iAt = it->second;
    m_oIndex.erase(it);
    m_oValues.erase(m_oValues.begin() + static_cast<std::ptrdiff_t>(iAt));
    for (auto& [wsName, iPos] : m_oIndex)
        if (iPos > iAt) --iPos;
    return true;
}

std::vector<WideString> SplitKeyPath(WideStringView p_wsPath) {
    while (!p_wsPath.empty() && p_wsPath.front() == u'\\') p_wsPath.remove_prefix(1);
    while (!p_wsPath.empty() && p_wsPath.back() == u'\\') p_wsPath.remove_suffix(1);
    std::vector<WideString> o;
    if (p_wsPath.empty()) return o;
    std::size_t iStart = 0;
    while (true) {
        std::size_t iPos = p_wsPath.find(u'\\', iStart);
        WideStringView wsName = p_wsPath.substr(iStart, iPos == WideStringView::npos
                                                            ? WideStringView::npos
                                                            : iPos - iStart);
        if (wsName.empty())
            Fail("Invalid registry key path \"" + WideToUtf8(p_wsPath) + "\": empty key name");
        o.emplace_back(wsName);
        if (iPos == WideStringView::npos) break;
        iStart = iPos + 1;
    }
    return o;
}

TKeyStoreHive::TKeyStoreHive() { m_oKeys.emplace(WideString(), TKeyStoreKey{}); }

const TKeyStoreKey* TKeyStoreHive::FindKey(WideStringView p_wsPath) const {
    auto it = m_oKeys.find(FoldedPath(p_wsPath));
    return it == m_oKeys.end() ? nullptr : &it->second;
}

TKeyStoreKey* TKeyStoreHive::FindKey(WideStringView p_wsPath) {
    return const_cast<TKeyStoreKey*>(std::as_const(*this).FindKey(p_wsPath));
}

TKeyStoreKey& TKeyStoreHive::CreateKey(WideStringView p_wsPath, bool& p_bCreated) {
    std::vector<WideString> oNames = SplitKeyPath(p_wsPath);
    p_bCreated = false;
    TKeyStoreKey* pKey = &m_oKeys.begin()->second;  // the root sorts first
    WideString wsPath;                              // the path as first written, so existing keys keep their spelling
    for (const WideString& wsName : oNames) {
        if (HasLineBreak(wsName))
            Fail("Invalid registry key name \"" + WideToUtf8(wsName) + "\": line break");
        WideString wsCandidate = wsPath.empty() ? wsName : wsPath + u'\\' + wsName;
        auto [it, bNew] = m_oKeys.try_emplace(FoldCase(wsCandidate));
        if (bNew) {
            it->second.m_wsPath = wsCandidate;
            p_bCreated = true;
        }
        pKey = &it->second;
        wsPath = pKey->m_wsPath;
    }
    return *pKey;
}

std::vector<WideString> TKeyStoreHive::SubKeyNames(WideStringView p_wsPath) const {
    WideString wsPrefix = FoldedPath(p_wsPath);
    if (!wsPrefix.empty()) wsPrefix += u'\\';
    std::vector<WideString> o;
    for (auto it = m_oKeys.lower_bound(wsPrefix); it != m_oKeys.end(); ++it) {
        if (it->first.compare(0, wsPrefix.size(), wsPrefix) != 0) break;
        if (it->first.size() == wsPrefix.size()) continue;  // the key itself (root only)
        if (it->first.find(u'\\', wsPrefix.size()) != WideString::npos) continue;
        o.push_back(it->second.m_wsPath.substr(wsPrefix.size()));
    }
    return o;
}

bool TKeyStoreHive::DeleteTree(WideStringView p_wsPath) {
    WideString wsKey = FoldedPath(p_wsPath);
    if (wsKey.empty()) return false;
    auto it = m_oKeys.find(wsKey);
    if (it == m_oKeys.end()) return false;
    WideString wsPrefix = wsKey + u'\\';
    it = m_oKeys.erase(it);
    while (it != m_oKeys.end() && it->first.compare(0, wsPrefix.size(), wsPrefix) == 0)
        it = m_oKeys.erase(it);
    return true;
}

// ---- text form ---------------------------------------------------------------------------

namespace {

// True when the text can stand between double quotes on one line and survives UTF-8.
bool QuotableText(WideStringView p_ws) {
    if (p_ws.find_first_of(WideStringView(u"\r\n\0", 3)) != WideStringView::npos) return false;
    return Utf8ToWide(WideToUtf8(p_ws)) == p_ws;
}

std::string Quote(WideStringView p_ws) {
    std::string s = "\"";
    for (char c : WideToUtf8(p_ws)) {
        if (c == '\\' || c == '"') s += '\\';
        s += c;
    }
    s += '"';
    return s;
}

std::string HexList(const std::string& p_sPrefix, const std::string& p_sData) {
    static const char* const kDigits = "0123456789abcdef";
    std::string s = p_sPrefix;
    std::size_t iLineStart = 0;
    for (std::size_t i = 0; i < p_sData.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(p_sData[i]);
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
        if (i + 1 == p_sData.size()) break;
        s += ',';
        if (s.size() - iLineStart >= kHexLineWidth) {
            s += "\\\n  ";
            iLineStart = s.size() - 2;
        }
    }
    return s;
}

std::string FormatValue(const TKeyStoreValue& p_oValue) {
    std::string s;
    if (p_oValue.m_wsName.empty()) {
        s = "@";
    } else {
        if (!QuotableText(p_oValue.m_wsName))
            Fail("Invalid registry value name \"" + WideToUtf8(p_oValue.m_wsName) +
                 "\": it cannot be stored");
        s = Quote(p_oValue.m_wsName);
    }
    s += '=';
    const std::uint32_t iType = p_oValue.m_iType;
    if (iType == static_cast<std::uint32_t>(TKeyStoreDataType::kdtString)) {
        WideString ws = p_oValue.AsString();
        if (QuotableText(ws) && TKeyStoreValue::FromString(u"", ws).m_sData == p_oValue.m_sData)
            return s + Quote(ws);
    }
    if (iType == static_cast<std::uint32_t>(TKeyStoreDataType::kdtInteger) &&
        p_oValue.m_sData.size() == 4) {
        char sBuf[16];
        std::snprintf(sBuf, sizeof sBuf, "%08x", p_oValue.AsInteger());
        return s + "dword:" + sBuf;
    }
    if (iType == static_cast<std::uint32_t>(TKeyStoreDataType::kdtBinary))
        return HexList(s + "hex:", p_oValue.m_sData);
    char sType[24];
    std::snprintf(sType, sizeof sType, "hex(%x):", iType);
    return HexList(s + sType, p_oValue.m_sData);
}

}  // namespace

std::string FormatHiveText(const TKeyStoreHive& p_oHive, WideStringView p_wsRootName) {
    std::string s = kHeader;
    s += "\n";
    const std::string sRoot = WideToUtf8(p_wsRootName);
    for (const auto& [wsFolded, oKey] : p_oHive.Keys()) {
        // The root is written only when it holds values; every other key always, so empty
        // keys survive.
        if (wsFolded.empty() && oKey.m_oValues.empty()) continue;
        s += "\n[" + sRoot;
        if (!oKey.m_wsPath.empty()) s += "\\" + WideToUtf8(oKey.m_wsPath);
        s += "]\n";
        for (const TKeyStoreValue& oValue : oKey.m_oValues) s += FormatValue(oValue) + "\n";
    }
    return s;
}

namespace {

// Reads one hive text line by line; every refusal names the file and line.
class THiveParser {
public:
    THiveParser(const std::string& p_sText, WideStringView p_wsRootName,
                const std::string& p_sFileName)
        : m_sText(p_sText), m_wsRootName(p_wsRootName), m_sFileName(p_sFileName) {}

    TKeyStoreHive Parse() {
        if (m_sText.compare(0, 3, "\xEF\xBB\xBF") == 0) m_iPos = 3;
        bool bHeader = false;
        std::string sLine;
        while (NextLine(sLine)) {
            std::string sTrim = TrimLeft(sLine);
            if (sTrim.empty() || sTrim[0] == ';') continue;
            if (WideToUtf8(Utf8ToWide(sTrim)) != sTrim)
                Damaged("the text is not valid UTF-8");
            if (!bHeader) {
                if (TrimRight(sTrim) != kHeader)
                    Damaged(std::string("the first line is not \"") + kHeader + "\"");
                bHeader = true;
                continue;
            }
            if (sTrim[0] == '[') {
                KeyLine(TrimRight(sTrim));
                continue;
            }
            if (sTrim[0] == '"' || sTrim[0] == '@') {
                ValueLine(sTrim);
                continue;
            }
            Damaged("a line must be a key in brackets or a value");
        }
        return std::move(m_oHive);
    }

private:
    [[noreturn]] void Damaged(const std::string& p_sReason) const {
        Fail("Registry file \"" + m_sFileName + "\" is damaged at line " +
             std::to_string(m_iLineNo) + ": " + p_sReason);
    }

    static std::string TrimLeft(const std::string& p_s) {
        std::size_t i = p_s.find_first_not_of(" \t");
        return i == std::string::npos ? std::string() : p_s.substr(i);
    }
    static std::string TrimRight(const std::string& p_s) {
        std::size_t i = p_s.find_last_not_of(" \t");
        return i == std::string::npos ? std::string() : p_s.substr(0, i + 1);
    }

    bool NextLine(std::string& p_sLine) {
        if (m_iPos >= m_sText.size()) return false;
        std::size_t iEnd = m_sText.find('\n', m_iPos);
        if (iEnd == std::string::npos) iEnd = m_sText.size();
        p_sLine = m_sText.substr(m_iPos, iEnd - m_iPos);
        if (!p_sLine.empty() && p_sLine.back() == '\r') p_sLine.pop_back();
        m_iPos = iEnd + 1;
        ++m_iLineNo;
        return true;
    }

    void KeyLine(const std::string& p_sLine) {
        if (p_sLine.size() < 2 || p_sLine.back() != ']') Damaged("a key line must end with \"]\"");
        if (p_sLine[1] == '-') Damaged("deleting keys is not supported in a stored hive");
        WideString wsPath = Utf8ToWide(p_sLine.substr(1, p_sLine.size() - 2));
        std::size_t iSep = wsPath.find(u'\\');
        WideString wsRoot = wsPath.substr(0, iSep);
        if (!SameText(wsRoot, m_wsRootName))
            Damaged("the key \"" + WideToUtf8(wsPath) + "\" is not under " +
                    WideToUtf8(m_wsRootName));
        WideString wsRest = iSep == WideString::npos ? WideString() : wsPath.substr(iSep + 1);
        bool bCreated = false;
        try {
            if (!wsRest.empty() && (wsRest.front() == u'\\' || wsRest.back() == u'\\'))
                Damaged("the key \"" + WideToUtf8(wsPath) + "\" has an empty name");
            m_pKey = &m_oHive.CreateKey(wsRest, bCreated);
        } catch (const EKeyStoreError&) {
            Damaged("the key \"" + WideToUtf8(wsPath) + "\" has an empty name");
        }
    }

    // Reads a quoted text starting at p_sLine[p_iPos] == '"'; p_iPos ends after the quote.
    bool QuotedText(const std::string& p_sLine, std::size_t& p_iPos, WideString& p_wsText) {
        std::string s;
        for (std::size_t i = p_iPos + 1; i < p_sLine.size(); ++i) {
            char c = p_sLine[i];
            if (c == '\\') {
                if (i + 1 >= p_sLine.size()) return false;
                char cNext = p_sLine[++i];
                if (cNext != '\\' && cNext != '"') return false;
                s += cNext;
                continue;
            }
            if (c == '"') {
                p_iPos = i + 1;
                p_wsText = Utf8ToWide(s);
                return true;
            }
            s += c;
        }
        return false;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // "01,02,ff" (blanks allowed around the bytes; empty for no bytes).
    bool HexBytes(const std::string& p_sList, std::string& p_sBytes) {
        std::string sAll = TrimRight(TrimLeft(p_sList));
        if (sAll.empty()) return true;
        std::size_t iStart = 0;
        while (true) {
            std::size_t iComma = sAll.find(',', iStart);
            std::string sByte = TrimRight(TrimLeft(sAll.substr(
                iStart, iComma == std::string::npos ? std::string::npos : iComma - iStart)));
            if (sByte.size() != 2 || HexDigit(sByte[0]) < 0 || HexDigit(sByte[1]) < 0)
                return false;
            p_sBytes += static_cast<char>(HexDigit(sByte[0]) * 16 + HexDigit(sByte[1]));
            if (iComma == std::string::npos) return true;
            iStart = iComma + 1;
        }
    }

    void ValueLine(const std::string& p_sLine) {
        if (m_pKey == nullptr) Damaged("a value stands before the first key");
        TKeyStoreValue oValue;
        std::size_t iPos = 1;
        if (p_sLine[0] == '"') {
            iPos = 0;
            if (!QuotedText(p_sLine, iPos, oValue.m_wsName)) Damaged("unreadable value name");
            if (oValue.m_wsName.empty()) Damaged("a value name must not be empty");
        }
        while (iPos < p_sLine.size() && (p_sLine[iPos] == ' ' || p_sLine[iPos] == '\t')) ++iPos;
        if (iPos >= p_sLine.size() || p_sLine[iPos] != '=') Damaged("\"=\" expected");
        std::string sData = TrimRight(TrimLeft(p_sLine.substr(iPos + 1)));
        if (!sData.empty() && sData[0] == '"') {
            std::size_t iEnd = 0;
            WideString wsText;
            if (!QuotedText(sData, iEnd, wsText) || iEnd != sData.size())
                Damaged("unreadable string value");
            TKeyStoreValue oString = TKeyStoreValue::FromString(oValue.m_wsName, wsText);
            m_pKey->SetValue(oString);
            return;
        }
        if (sData.compare(0, 6, "dword:") == 0) {
            std::string sHex = sData.substr(6);
            if (sHex.empty() || sHex.size() > 8) Damaged("unreadable DWORD value");
            std::uint32_t iValue = 0;
            for (char c : sHex) {
                if (HexDigit(c) < 0) Damaged("unreadable DWORD value");
                iValue = iValue * 16 + static_cast<std::uint32_t>(HexDigit(c));
            }
            m_pKey->SetValue(TKeyStoreValue::FromInteger(oValue.m_wsName, iValue));
            return;
        }
        if (sData.compare(0, 3, "hex") != 0) Damaged("unreadable value data");
        std::uint32_t iType = static_cast<std::uint32_t>(TKeyStoreDataType::kdtBinary);
        std::size_t iColon = sData.find(':');
        if (iColon == std::string::npos) Damaged("unreadable value data");
        std::string sKind = sData.substr(3, iColon - 3);
        if (!sKind.empty()) {
            if (sKind.size() < 3 || sKind.front() != '(' || sKind.back() != ')' ||
                sKind.size() > 10)
                Damaged("unreadable value type");
            iType = 0;
            for (char c : sKind.substr(1, sKind.size() - 2)) {
                if (HexDigit(c) < 0) Damaged("unreadable value type");
                iType = iType * 16 + static_cast<std::uint32_t>(HexDigit(c));
            }
        }
        // A hex list goes on over lines that end in "\".
        std::string sList = sData.substr(iColon + 1);
        while (!sList.empty() && sList.back() == '\\') {
            sList.pop_back();
            std::string sNext;
            if (!NextLine(sNext)) Damaged("the hex list breaks off at the end of the file");
            sList += TrimRight(TrimLeft(sNext));
        }
        oValue.m_iType = iType;
        if (!HexBytes(sList, oValue.m_sData)) Damaged("unreadable hex list");
        m_pKey->SetValue(oValue);
    }

    const std::string& m_sText;
    WideString m_wsRootName;
    const std::string& m_sFileName;
    std::size_t m_iPos = 0;
    int m_iLineNo = 0;
    TKeyStoreHive m_oHive;
    TKeyStoreKey* m_pKey = nullptr;
};

}  // namespace

TKeyStoreHive ParseHiveText(const std::string& p_sText, WideStringView p_wsRootName,
                            const std::string& p_sFileName) {
    return THiveParser(p_sText, p_wsRootName, p_sFileName).Parse();
}

// ---- files -------------------------------------------------------------------------------

namespace {

std::string EnvText(const char* p_sName) {
    const char* s = std::getenv(p_sName);
    return s == nullptr ? std::string() : std::string(s);
}

std::string HomeFolder() {
    std::string sHome = EnvText("HOME");
    if (!sHome.empty()) return sHome;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    Fail("No home folder for the current user's registry file");
}

std::string FolderOf(const std::string& p_sFile) {
    std::size_t i = p_sFile.rfind('/');
    return i == std::string::npos ? std::string(".") : p_sFile.substr(0, i);
}

// Creates the folder and its parents; folders we create for the current user are private.
void MakeFolders(const std::string& p_sFolder, mode_t p_iMode) {
    struct stat st {};
    if (::stat(p_sFolder.c_str(), &st) == 0) return;
    std::string sParent = FolderOf(p_sFolder);
    if (sParent != p_sFolder && !sParent.empty()) MakeFolders(sParent, p_iMode);
    if (::mkdir(p_sFolder.c_str(), p_iMode) != 0 && errno != EEXIST)
        FailErrno("Cannot create the registry folder", p_sFolder, errno);
}

// Owns a file descriptor.
class TFd {
public:
    explicit TFd(int p_iFd = -1) : m_iFd(p_iFd) {}
    ~TFd() {
        if (m_iFd >= 0) ::close(m_iFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_iFd; }
    int Release() { return std::exchange(m_iFd, -1); }

private:
    int m_iFd;
};

// A hive file larger than this is not a settings file: it is not read at all.
// The program's settings take some kilobytes. A hive is parsed whole at each start and again
// after each write, which for tens of megabytes costs seconds every time: a larger file is
// refused at once (the defaults apply, and the file is named and left as it is).
constexpr off_t c_iMaxHiveFileSize = 8 * 1024 * 1024;

// The whole content of an open file, at most p_iMax bytes and a few more (which tell that
// there was more); the error number of a failed read, 0 when it went well.
int ReadAll(int p_iFd, std::size_t p_iMax, std::string& p_sText) {
    char sBuf[65536];
    while (p_sText.size() <= p_iMax) {
        ssize_t n = ::read(p_iFd, sBuf, sizeof sBuf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        p_sText.append(sBuf, static_cast<std::size_t>(n));
    }
    return 0;
}

void WriteAll(int p_iFd, const std::string& p_sText, const std::string& p_sFile) {
    std::size_t iDone = 0;
    while (iDone < p_sText.size()) {
        ssize_t n = ::write(p_iFd, p_sText.data() + iDone, p_sText.size() - iDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno("Cannot write the registry file", p_sFile, errno);
        }
        iDone += static_cast<std::size_t>(n);
    }
}

// What identifies one version of a hive file: a rename always brings a new inode, a change
// in place a new modification time or size.
struct TFileStamp {
    bool m_bExists = false;
    dev_t m_iDev = 0;
    ino_t m_iIno = 0;
    mode_t m_iMode = 0;
    off_t m_iSize = 0;
    long long m_iMTimeNs = 0;
    long long m_iCTimeNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const struct stat& st) {
    auto fNs = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    return {true, st.st_dev, st.st_ino, st.st_mode, st.st_size, fNs(st.st_mtim), fNs(st.st_ctim)};
}

// The hive as last read from one file. A file that could not be used (not a regular file,
// too large, unreadable, damaged) gives an empty hive, the defaults; changes made while it
// is so are kept here only, so that the file is never written over.
struct TCacheEntry {
    TFileStamp m_oStamp;
    std::shared_ptr<const TKeyStoreHive> m_pHive;
    bool m_bUnusable = false;
};

std::mutex g_oCacheMutex;
std::map<std::string, TCacheEntry> g_oCache;  // file name -> last read version
std::map<std::string, bool> g_oNoticeGiven;   // file name -> told once already
std::function<void(const WideString&)> g_fNotice;

// Tells once per file and process why a hive file is not used.
void NoticeUnusable(const std::string& p_sFile, const std::string& p_sWhy) {
    std::function<void(const WideString&)> fNotice;
    {
        std::lock_guard<std::mutex> oLock(g_oCacheMutex);
        if (g_oNoticeGiven[p_sFile]) return;
        g_oNoticeGiven[p_sFile] = true;
        fNotice = g_fNotice;
    }
    const WideString wsText = Utf8(p_sWhy + ". The default settings are used; the file is left as it is.");
    if (fNotice) {
        fNotice(wsText);
        return;
    }
    const std::string sLine = std::string(program_invocation_short_name) + ": warning: " + WideToUtf8(wsText) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, sLine.data(), sLine.size());
}

struct THiveRead {
    std::shared_ptr<const TKeyStoreHive> m_pHive;
    TFileStamp m_oStamp;
    bool m_bUnusable = false;
};

// Reads the file as it is now. An absent file is an empty hive. Only a regular file (not a
// link, folder, pipe or device) of a sane size is read, without ever waiting; any other, or
// one that cannot be read or parsed, is unusable, with p_sWhy telling why.
THiveRead ReadHiveFileNow(const std::string& p_sFile, WideStringView p_wsRootName, const struct stat* p_pStat,
                          int p_iLookError, std::string& p_sWhy) {
    THiveRead o;
    auto Unusable = [&](const std::string& p_sReason) {
        p_sWhy = "Registry file \"" + p_sFile + "\" cannot be read: " + p_sReason;
        o.m_pHive = std::make_shared<const TKeyStoreHive>();
        o.m_bUnusable = true;
        return o;
    };
    if (p_pStat == nullptr) {
        // No file is an empty hive; a name that cannot be looked at (its folder is a file,
        // or may not be searched) is one that cannot be used.
        if (p_iLookError != ENOENT) return Unusable(std::strerror(p_iLookError));
        o.m_pHive = std::make_shared<const TKeyStoreHive>();
        return o;
    }
    o.m_oStamp = StampOf(*p_pStat);
    if (S_ISLNK(p_pStat->st_mode)) return Unusable("it is a symbolic link");
    if (!S_ISREG(p_pStat->st_mode)) return Unusable("it is not a regular file");
    if (p_pStat->st_size > c_iMaxHiveFileSize) return Unusable("it is larger than 8 MB");
    TFd oFd(::open(p_sFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (oFd.Get() < 0) return Unusable(std::strerror(errno));
    // What was opened may have been put in its place since: only that is read.
    struct stat st {};
    if (::fstat(oFd.Get(), &st) != 0) return Unusable(std::strerror(errno));
    o.m_oStamp = StampOf(st);
    if (!S_ISREG(st.st_mode)) return Unusable("it is not a regular file");
    std::string sText;
    if (const int iError = ReadAll(oFd.Get(), static_cast<std::size_t>(c_iMaxHiveFileSize), sText); iError != 0)
        return Unusable(std::strerror(iError));
    if (sText.size() > static_cast<std::size_t>(c_iMaxHiveFileSize)) return Unusable("it is larger than 8 MB");
    try {
        o.m_pHive = std::make_shared<const TKeyStoreHive>(ParseHiveText(sText, p_wsRootName, p_sFile));
    } catch (const EKeyStoreError& e) {
        Unusable("");
        p_sWhy = e.what();
    }
    return o;
}

// The hive of the file: the copy read before while the file is unchanged (same inode,
// size and times), else read again. A writer passes p_bFresh, so that what it writes back
// never rests on a stamp that merely looked the same; p_pbUnusable tells it whether the
// file may be written.
std::shared_ptr<const TKeyStoreHive> ReadHiveFile(const std::string& p_sFile, WideStringView p_wsRootName,
                                                  bool p_bFresh, bool* p_pbUnusable = nullptr) {
    struct stat st {};
    const bool bExists = ::lstat(p_sFile.c_str(), &st) == 0;
    const int iLookError = bExists ? 0 : errno;
    TFileStamp oStamp = bExists ? StampOf(st) : TFileStamp{};
    if (!bExists) oStamp.m_iMode = static_cast<mode_t>(iLookError);  // each reason a stamp of its own
    {
        std::lock_guard<std::mutex> oLock(g_oCacheMutex);
        auto it = g_oCache.find(p_sFile);
        // A file not used stays unused while it is unchanged, writers included.
        if (it != g_oCache.end() && it->second.m_oStamp == oStamp && (!p_bFresh || it->second.m_bUnusable)) {
            if (p_pbUnusable != nullptr) *p_pbUnusable = it->second.m_bUnusable;
            return it->second.m_pHive;
        }
    }
    std::string sWhy;
    THiveRead oRead = ReadHiveFileNow(p_sFile, p_wsRootName, bExists ? &st : nullptr, iLookError, sWhy);
    if (!bExists) oRead.m_oStamp = oStamp;
    if (oRead.m_bUnusable) NoticeUnusable(p_sFile, sWhy);
    if (p_pbUnusable != nullptr) *p_pbUnusable = oRead.m_bUnusable;
    std::lock_guard<std::mutex> oLock(g_oCacheMutex);
    // Compared with the name's stamp (lstat) next time, so that an unchanged file needs no
    // opening; a file that changed while it was read matches no stamp and is read again.
    TFileStamp oKept = oStamp;
    if (oRead.m_oStamp != oStamp) oKept.m_iMode = ~mode_t{0};
    g_oCache[p_sFile] = {oKept, oRead.m_pHive, oRead.m_bUnusable};
    return oRead.m_pHive;
}

// Keeps a change to an unusable file's hive in memory only.
void KeepUnusableHive(const std::string& p_sFile, TKeyStoreHive p_oHive) {
    std::lock_guard<std::mutex> oLock(g_oCacheMutex);
    auto it = g_oCache.find(p_sFile);
    if (it != g_oCache.end()) it->second.m_pHive = std::make_shared<const TKeyStoreHive>(std::move(p_oHive));
}

// Holds the exclusive advisory lock of one hive file while it lives.
class THiveLock {
public:
    explicit THiveLock(const std::string& p_sFile, mode_t p_iMode) {
        std::string sLock = p_sFile + ".lock";
        m_oFd = std::make_unique<TFd>(::open(sLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, p_iMode));
        if (m_oFd->Get() < 0) FailErrno("Cannot open the registry lock file", sLock, errno);
        while (::flock(m_oFd->Get(), LOCK_EX) != 0) {
            if (errno != EINTR) FailErrno("Cannot lock the registry file", sLock, errno);
        }
    }
    // Closing the descriptor releases the lock.

private:
    std::unique_ptr<TFd> m_oFd;
};

// A writer killed outright (SIGKILL, a crash) left "<file>.tmp-<process id>" beside the
// hive. Those of this user whose process is gone are removed; they are never read.
void RemoveStaleTemporaries(const std::string& p_sFile) {
    const std::string sFolder = FolderOf(p_sFile);
    const std::string sPrefix = p_sFile.substr(sFolder.size() + 1) + ".tmp-";
    DIR* pDir = ::opendir(sFolder.c_str());
    if (pDir == nullptr) return;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string sName = pEntry->d_name;
        if (sName.rfind(sPrefix, 0) != 0 || sName.size() == sPrefix.size() || sName.size() > sPrefix.size() + 10) continue;
        const std::string sPid = sName.substr(sPrefix.size());
        if (sPid.find_first_not_of("0123456789") != std::string::npos) continue;
        const long long iPid = std::stoll(sPid);
        if (iPid <= 0 || iPid == ::getpid() || iPid > INT32_MAX) continue;
        if (::kill(static_cast<pid_t>(iPid), 0) == 0 || errno != ESRCH) continue;
        const std::string sPath = sFolder + "/" + sName;
        struct stat st {};
        if (::lstat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(sPath.c_str());
    }
    ::closedir(pDir);
}

bool IsPrivateRoot(TKeyStoreRoot p_kRoot) { return p_kRoot != TKeyStoreRoot::ksrLocalMachine; }

}  // namespace

std::string KeyStoreHiveFileName(TKeyStoreRoot p_kRoot) {
    if (p_kRoot != TKeyStoreRoot::ksrCurrentUser && p_kRoot != TKeyStoreRoot::ksrLocalMachine)
        Fail("The registry root " + WideToUtf8(KeyStoreRootName(p_kRoot)) +
             " is not available here");
    const std::string sName = WideToUtf8(KeyStoreRootName(p_kRoot)) + ".reg";
    std::string sDir = EnvText("QV_REGISTRY_DIR");
    if (!sDir.empty()) return sDir + "/" + sName;
    if (p_kRoot == TKeyStoreRoot::ksrLocalMachine) return "/etc/quorvane/" + sName;
    std::string sConfig = EnvText("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as the base-directory rules say.
    if (sConfig.empty() || sConfig[0] != '/') sConfig = HomeFolder() + "/.config";
    return sConfig + "/quorvane/" + sName;
}

void SetKeyStoreNoticeHandler(std::function<void(const WideString&)> p_fNotice) {
    std::lock_guard<std::mutex> oLock(g_oCacheMutex);
    g_fNotice = std::move(p_fNotice);
}

std::shared_ptr<const TKeyStoreHive> LoadKeyStoreHive(TKeyStoreRoot p_kRoot) {
    return ReadHiveFile(KeyStoreHiveFileName(p_kRoot), KeyStoreRootName(p_kRoot), false);
}

void ModifyKeyStoreHive(TKeyStoreRoot p_kRoot,
                        const std::function<bool(TKeyStoreHive&)>& p_fChange) {
    const std::string sFile = KeyStoreHiveFileName(p_kRoot);
    const WideString wsRoot = KeyStoreRootName(p_kRoot);
    const mode_t iFileMode = IsPrivateRoot(p_kRoot) ? 0600 : 0644;
    const std::string sFolder = FolderOf(sFile);

    // A file known to be unusable takes no lock file beside it either.
    bool bUnusable = false;
    std::shared_ptr<const TKeyStoreHive> pKnown = ReadHiveFile(sFile, wsRoot, false, &bUnusable);
    if (bUnusable) {
        TKeyStoreHive oHive = *pKnown;
        if (p_fChange(oHive)) KeepUnusableHive(sFile, std::move(oHive));
        return;
    }
    MakeFolders(sFolder, IsPrivateRoot(p_kRoot) ? 0700 : 0755);
    THiveLock oLock(sFile, iFileMode);
    TKeyStoreHive oHive = *ReadHiveFile(sFile, wsRoot, true, &bUnusable);
    if (bUnusable) {
        if (p_fChange(oHive)) KeepUnusableHive(sFile, std::move(oHive));
        return;
    }
    if (!p_fChange(oHive)) return;
    const std::string sText = FormatHiveText(oHive, wsRoot);

    // An existing file keeps its permissions.
    mode_t iMode = iFileMode;
    struct stat st {};
    if (::stat(sFile.c_str(), &st) == 0) iMode = st.st_mode & 07777;

    const std::string sTemp = sFile + ".tmp-" + std::to_string(::getpid());
    ::unlink(sTemp.c_str());  // a leftover of a crashed run of this same process id
    RemoveStaleTemporaries(sFile);
    TFd oFd(::open(sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, iMode));
    if (oFd.Get() < 0) FailErrno("Cannot create the temporary registry file", sTemp, errno);
    try {
        WriteAll(oFd.Get(), sText, sTemp);
        if (::fsync(oFd.Get()) != 0) FailErrno("Cannot write the registry file", sTemp, errno);
        if (::close(oFd.Release()) != 0)
            FailErrno("Cannot write the registry file", sTemp, errno);
        if (::rename(sTemp.c_str(), sFile.c_str()) != 0)
            FailErrno("Cannot replace the registry file", sFile, errno);
    } catch (...) {
        ::unlink(sTemp.c_str());
        throw;
    }
    // Make the rename itself durable.
    TFd oDir(::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (oDir.Get() >= 0) ::fsync(oDir.Get());
}

}  // namespace qv
