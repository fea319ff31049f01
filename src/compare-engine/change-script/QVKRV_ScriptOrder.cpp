#include "QVKRV_ScriptOrder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "QVKRV_DBObjects.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ExtendedProperties.h"
#include "QVKRV_KeptPermissions.h"
#include "QVKRV_ObjectAs.h"
#include "QVKRV_TransformObjects.h"
#include "QVKRV_TransformTable.h"
#include "QVSQLUtil_Common.h"
#include "QVStd.h"
#include "QVWideDependency.h"

namespace qv {

namespace {

using namespace std::string_view_literals;

// Letters, digits, _ @ # $ and every character above 127, by a table for the plain ones:
// the readers below ask it for each character of every text they read.
constexpr std::array<bool, 128> c_aWordChars = [] {
    std::array<bool, 128> a{};
    for (char16_t c = 0; c < 128; ++c)
        a[c] = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'@' || c == u'#' || c == u'$';
    return a;
}();

bool IsWordChar(char16_t c) { return c > 127 || c_aWordChars[c]; }

// Space, tab, line feed, vertical tab, form feed and carriage return (9 to 13).
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// A character as keys hold it: upper case, the plain ones by a table.
constexpr std::array<char16_t, 128> c_aKeyChars = [] {
    std::array<char16_t, 128> a{};
    for (char16_t c = 0; c < 128; ++c) a[c] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    return a;
}();
char16_t KeyChar(char16_t c) { return c < 0x80 ? c_aKeyChars[c] : UpperCaseChar(c); }

// Text held at one byte a character, each byte the character of that value: read in place
// as a WideStringView is, its characters handed out as UTF-16 units.
class TByteView {
public:
    TByteView() = default;
    TByteView(const unsigned char* p_p, std::size_t p_iSize) : m_p(p_p), m_iSize(p_iSize) {}
    std::size_t size() const { return m_iSize; }
    bool empty() const { return m_iSize == 0; }
    const unsigned char* data() const { return m_p; }
    const unsigned char* begin() const { return m_p; }
    const unsigned char* end() const { return m_p + m_iSize; }
    char16_t operator[](std::size_t p_i) const { return m_p[p_i]; }
    TByteView substr(std::size_t p_iStart, std::size_t p_iCount) const { return {m_p + p_iStart, p_iCount}; }

private:
    const unsigned char* m_p = nullptr;
    std::size_t m_iSize = 0;
};

std::size_t CommentEnd(WideStringView p_wsText, std::size_t p_iStart) { return BlockCommentEnd(p_wsText, p_iStart); }
std::size_t CommentEnd(TByteView p_oText, std::size_t p_iStart) {
    return BlockCommentEnd(p_oText.data(), p_oText.size(), p_iStart);
}

using qv::SameText;
// SameText of a name read from text of one byte a character and a word.
bool SameText(TByteView p_oA, WideStringView p_wsB) {
    if (p_oA.size() != p_wsB.size()) return false;
    for (std::size_t i = 0; i < p_wsB.size(); ++i) {
        const char16_t a = p_oA[i];
        if (a != p_wsB[i] && !SameTextOfEqualLength(WideStringView(&a, 1), p_wsB.substr(i, 1))) return false;
    }
    return true;
}

// Reads T-SQL text word by word: names (one to four parts, delimiters removed), other
// characters one at a time; comments and string literals are passed over. TView is how
// the text is held: WideStringView, or TByteView for text of one byte a character; the
// names read are views of the same kind.
template <class TView>
class TBasicNameReader {
public:
    explicit TBasicNameReader(TView p_wsText) : m_ws(p_wsText) {}

    [[gnu::always_inline]] bool AtEnd() {
        SkipBlanksAndComments();
        return m_i >= m_ws.size();
    }
    // Nothing is left to read, not even a blank: the last token read was the last.
    bool Done() const { return m_i >= m_ws.size(); }

    // The next token: a name (its parts in p_aParts, true) or one other character (false,
    // p_c). A string literal is passed over as one character "'".
    bool Next(std::vector<WideString>& p_aParts, char16_t& p_c) {
        const bool bName = ReadNext(p_c);
        p_aParts.resize(m_iParts);  // the strings held are used again
        for (std::size_t i = 0; i < m_iParts; ++i) p_aParts[i].assign(Parts()[i].begin(), Parts()[i].end());
        return bName;
    }

    // As Next, the parts left in the reader (Parts, PartCount) until the next token is read:
    // views into the text, so a text is read without building a string for each name.
    bool ReadNext(char16_t& p_c) {
        m_iParts = 0;
        m_iOwned = 0;
        SkipBlanksAndComments();
        if (m_i >= m_ws.size()) {
            p_c = 0;
            return false;
        }
        if (!ReadPart(NewPart())) {
            m_iParts = 0;
            p_c = m_ws[m_i++];
            if (p_c == u'\'') SkipLiteral();
            return false;
        }
        // The blanks and comments after the name stay passed over: every read passes them
        // first.
        for (;;) {
            SkipBlanksAndComments();
            if (m_i >= m_ws.size() || m_ws[m_i] != u'.') break;
            ++m_i;
            SkipBlanksAndComments();
            if (m_i < m_ws.size() && m_ws[m_i] == u'.') {  // db..name: an empty owner
                NewPart() = TView();
                continue;
            }
            if (!ReadPart(NewPart())) {
                --m_iParts;
                break;
            }
        }
        return true;
    }
    const TView* Parts() const { return m_aMoreParts.empty() ? m_aParts.data() : m_aMoreParts.data(); }
    std::size_t PartCount() const { return m_iParts; }

    // The next token is this character (after blanks and comments); it is read.
    bool Take(char16_t p_c) {
        SkipBlanksAndComments();
        if (m_i < m_ws.size() && m_ws[m_i] == p_c) {
            ++m_i;
            return true;
        }
        return false;
    }

    // The next token, a word, equals p_ws (ignoring case); it is read.
    bool TakeWord(WideStringView p_ws) {
        // A token that begins with another plain character than the word is not read at all.
        // The blanks and comments in front stay passed over either way.
        SkipBlanksAndComments();
        const std::size_t iSave = m_i;
        if (!p_ws.empty() && (m_i >= m_ws.size() || (m_ws[m_i] < 0x80 && KeyChar(m_ws[m_i]) != KeyChar(p_ws[0]))))
            return false;
        char16_t c = 0;
        if (ReadNext(c) && m_iParts == 1 && !m_bLastDelimited && SameText(Parts()[0], p_ws)) return true;
        m_i = iSave;
        return false;
    }

    // Nothing is left, or the next token begins with a plain character (below 128) that is
    // none of p_wsFirsts (upper-case letters): no word that begins with one of them is next.
    bool NextBeginsWithNoneOf(WideStringView p_wsFirsts) {
        SkipBlanksAndComments();
        if (m_i >= m_ws.size()) return true;
        const char16_t c = m_ws[m_i];
        return c < 0x80 && p_wsFirsts.find(KeyChar(c)) == WideStringView::npos;
    }

    // The next token is a word equal to p_ws (ignoring case); nothing is read.
    bool PeekWord(WideStringView p_ws) {
        const std::size_t iSave = m_i;
        const bool bDelimited = m_bLastDelimited;
        const bool bFound = TakeWord(p_ws);
        m_i = iSave;
        m_bLastDelimited = bDelimited;
        return bFound;
    }

    // The next token is a string literal (N'...' or '...'); its content.
    bool TakeLiteral(WideString& p_ws) {
        SkipBlanksAndComments();
        std::size_t i = m_i;
        if (i < m_ws.size() && (m_ws[i] == u'N' || m_ws[i] == u'n') && i + 1 < m_ws.size() && m_ws[i + 1] == u'\'') ++i;
        if (i >= m_ws.size() || m_ws[i] != u'\'') return false;
        m_i = i + 1;
        p_ws.clear();
        while (m_i < m_ws.size()) {
            if (m_ws[m_i] == u'\'') {
                if (m_i + 1 < m_ws.size() && m_ws[m_i + 1] == u'\'') {
                    p_ws += u'\'';
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return true;
            }
            p_ws += m_ws[m_i++];
        }
        return true;
    }

    bool LastDelimited() const { return m_bLastDelimited; }

private:
    // After the opening quote: to the end of the literal.
    void SkipLiteral() {
        --m_i;
        WideString wsIgnored;
        TakeLiteral(wsIgnored);
    }

    // Blanks are passed over here; only what may begin a comment calls the walker of
    // comments.
    [[gnu::always_inline]] void SkipBlanksAndComments() {
        while (m_i < m_ws.size()) {
            const char16_t c = m_ws[m_i];
            if (IsBlank(c)) {
                ++m_i;
                continue;
            }
            if (c == u'-' || c == u'/') SkipBlanksAndCommentsFrom();
            return;
        }
    }

    [[gnu::noinline]] void SkipBlanksAndCommentsFrom() {
        while (m_i < m_ws.size()) {
            const char16_t c = m_ws[m_i];
            if (IsBlank(c)) {
                ++m_i;
            } else if (c == u'-' && m_i + 1 < m_ws.size() && m_ws[m_i + 1] == u'-') {
                while (m_i < m_ws.size() && m_ws[m_i] != u'\n') ++m_i;
            } else if (c == u'/' && m_i + 1 < m_ws.size() && m_ws[m_i + 1] == u'*') {
                // Block comments nest in T-SQL; one left open runs to the end.
                m_i = std::min(CommentEnd(m_ws, m_i), m_ws.size());
            } else {
                return;
            }
        }
    }

    // One name part: [delimited]]name], "delimited", or a word that does not start with a
    // digit. A literal N'...' is not a name. The part is a view into the text, or into a
    // string of the reader's own where a doubled closing character is read as one.
    [[gnu::always_inline]] bool ReadPart(TView& p_ws) {
        if (m_i >= m_ws.size()) return false;
        const char16_t c = m_ws[m_i];
        if (c == u'[' || c == u'"') {
            const char16_t cClose = c == u'[' ? u']' : u'"';
            std::size_t i = m_i + 1;
            // Most names hold no doubled closing character: taken at once.
            std::size_t iClose = i;
            while (iClose < m_ws.size() && m_ws[iClose] != cClose) ++iClose;
            if (iClose < m_ws.size() && (iClose + 1 >= m_ws.size() || m_ws[iClose + 1] != cClose)) {
                p_ws = m_ws.substr(i, iClose - i);
                m_i = iClose + 1;
                m_bLastDelimited = true;
                return true;
            }
            ReadDoubledPart(p_ws, i, cClose);
            return true;
        }
        if (!IsWordChar(c) || (c >= u'0' && c <= u'9')) return false;
        if ((c == u'N' || c == u'n') && m_i + 1 < m_ws.size() && m_ws[m_i + 1] == u'\'') {
            ++m_i;  // N'...': the literal follows
            return false;
        }
        std::size_t i = m_i;
        while (i < m_ws.size() && IsWordChar(m_ws[i])) ++i;
        p_ws = m_ws.substr(m_i, i - m_i);
        m_i = i;
        m_bLastDelimited = false;
        return true;
    }

    // A delimited part from p_iStart (after its opening character) that holds a doubled
    // closing character, or is left open: into a string of the reader's own.
    [[gnu::noinline]] void ReadDoubledPart(TView& p_ws, std::size_t p_iStart, char16_t p_cClose) {
        if (m_iOwned == m_aOwned.size()) m_aOwned.push_back(std::make_unique<TOwned>());
        TOwned& wsOwn = *m_aOwned[m_iOwned++];
        wsOwn.clear();
        std::size_t i = p_iStart;
        while (i < m_ws.size()) {
            if (m_ws[i] == p_cClose) {
                if (i + 1 < m_ws.size() && m_ws[i + 1] == p_cClose) {
                    wsOwn.push_back(static_cast<TUnit>(p_cClose));
                    i += 2;
                    continue;
                }
                break;
            }
            wsOwn.push_back(static_cast<TUnit>(m_ws[i++]));
        }
        p_ws = TView(wsOwn.data(), wsOwn.size());
        m_i = std::min(i + 1, m_ws.size());
        m_bLastDelimited = true;
    }

    // The parts of a name of up to four are held in the reader itself: a statement is read
    // without an allocation for them.
    TView& NewPart() {
        if (m_aMoreParts.empty() && m_iParts < m_aParts.size()) return m_aParts[m_iParts++];
        return NewPartBeyondFour();
    }
    [[gnu::noinline]] TView& NewPartBeyondFour() {
        if (m_aMoreParts.empty()) m_aMoreParts.assign(m_aParts.begin(), m_aParts.end());
        if (m_iParts == m_aMoreParts.size()) m_aMoreParts.emplace_back();
        return m_aMoreParts[m_iParts++];
    }

    using TUnit = std::remove_cvref_t<decltype(*std::declval<TView>().data())>;
    using TOwned = std::vector<TUnit>;

    TView m_ws;
    std::size_t m_i = 0;
    bool m_bLastDelimited = false;
    // The last name's parts: the first m_iParts of m_aParts, or of m_aMoreParts once a name
    // of more parts was read.
    std::array<TView, 4> m_aParts;
    std::vector<TView> m_aMoreParts;
    std::size_t m_iParts = 0;
    // The parts of the last name that differ from its text (a doubled closing character
    // read as one): the first m_iOwned, each at an address of its own.
    std::vector<std::unique_ptr<TOwned>> m_aOwned;
    std::size_t m_iOwned = 0;
};
using TNameReader = TBasicNameReader<WideStringView>;

// The key of a name of one to four parts (server and database are left out).
WideString KeyOfParts(const std::vector<WideString>& p_aParts) {
    if (p_aParts.empty()) return WideString();
    const WideString& wsName = p_aParts.back();
    const WideString wsOwner = p_aParts.size() >= 2 ? p_aParts[p_aParts.size() - 2] : WideString();
    return ObjectReferenceKey(wsOwner, wsName);
}

WideString KeyOf(const TQVSQLObjectName* p_pName) {
    return p_pName ? ObjectReferenceKey(p_pName->OwnerNameAsWideString(), p_pName->ObjectNameAsWideString())
                   : WideString();
}

// User types and XML schema collections have names of their own, beside those of tables
// and modules: their keys say which they are.
WideString TypeKey(const WideString& p_wsKey) { return u"TYPE " + p_wsKey; }
WideString XmlCollectionKey(const WideString& p_wsKey) { return u"XML SCHEMA COLLECTION " + p_wsKey; }
bool IsTypeOrXmlCollectionKey(const WideString& p_wsKey) {
    return p_wsKey.rfind(u"TYPE ", 0) == 0 || p_wsKey.rfind(u"XML SCHEMA COLLECTION ", 0) == 0;
}

// The parts of a name as text (a type's or collection's name as a declaration writes it).
std::vector<WideString> PartsOfText(WideStringView p_wsName) {
    TNameReader oReader(p_wsName);
    std::vector<WideString> aParts;
    char16_t c = 0;
    if (!oReader.Next(aParts, c)) aParts.clear();
    return aParts;
}
WideString KeyOfText(WideStringView p_wsName) { return KeyOfParts(PartsOfText(p_wsName)); }

// Each name a text holds that can name an object (not a variable or a temporary table):
// p_f(owner part, empty when none; name part), views of the text's kind.
template <class TView, class F>
void ForEachNameInText(TView p_wsText, F p_f) {
    TBasicNameReader<TView> oReader(p_wsText);
    char16_t c = 0;
    for (;;) {
        if (!oReader.ReadNext(c)) {
            if (oReader.Done()) break;
            continue;
        }
        const TView* pParts = oReader.Parts();
        const std::size_t n = oReader.PartCount();
        const TView wsName = pParts[n - 1];
        if (wsName.empty() || wsName[0] == u'@' || wsName[0] == u'#') continue;
        p_f(n >= 2 ? pParts[n - 2] : TView(), wsName);
    }
}

// ForEachNameInText of a text where its holder keeps it, widened nowhere.
template <class F>
void ForEachNameInSpan(TQVTextSpan p_oText, F p_f) {
    if (p_oText.Wide())
        ForEachNameInText(p_oText.Units(), p_f);
    else
        ForEachNameInText(TByteView(p_oText.Bytes(), p_oText.size()), p_f);
}

// Every name a text holds, as keys, each once.
void NamesInText(WideStringView p_wsText, std::vector<WideString>& p_aKeys) {
    std::unordered_set<WideString> oSeen(p_aKeys.begin(), p_aKeys.end());
    ForEachNameInText(p_wsText, [&](WideStringView p_wsOwner, WideStringView p_wsName) {
        WideString wsKey = ObjectReferenceKey(WideString(p_wsOwner), WideString(p_wsName));
        if (oSeen.insert(wsKey).second) p_aKeys.push_back(std::move(wsKey));
    });
}

// The words of a module's header, up to its AS, hold this option (WITH SCHEMABINDING,
// NATIVE_COMPILATION).
template <class TView>
bool HeaderHasWordOf(TView p_wsText, std::initializer_list<WideStringView> p_aWords) {
    TBasicNameReader<TView> oReader(p_wsText);
    char16_t c = 0;
    int iDepth = 0;
    bool bFirst = true;
    while (!oReader.AtEnd()) {
        if (!oReader.ReadNext(c)) {
            if (c == u'(') ++iDepth;
            if (c == u')') --iDepth;
            continue;
        }
        if (oReader.PartCount() != 1 || oReader.LastDelimited()) {
            bFirst = false;
            continue;
        }
        const TView wsPart = oReader.Parts()[0];
        for (WideStringView wsWord : p_aWords)
            if (SameText(wsPart, wsWord)) return true;
        if (!bFirst && iDepth == 0 && SameText(wsPart, u"AS")) return false;
        bFirst = false;
    }
    return false;
}

bool HeaderHasWord(TQVTextSpan p_oText, std::initializer_list<WideStringView> p_aWords) {
    return p_oText.Wide() ? HeaderHasWordOf(p_oText.Units(), p_aWords)
                          : HeaderHasWordOf(TByteView(p_oText.Bytes(), p_oText.size()), p_aWords);
}

// A module's text as written, where the model keeps it; a module without one (read from a
// database without it) gives its tokens, copied into p_wsTokens.
template <class T>
TQVTextSpan ModuleText(const T& p_oModule, WideString& p_wsTokens) {
    const TQVTextSpan oText = p_oModule.VerbatimText().View();
    if (!oText.empty()) return oText;
    p_wsTokens = p_oModule.TokenTextAsWideString();
    return p_wsTokens;
}

}  // namespace

namespace {

// The key ObjectReferenceKey makes, written at p: ReferenceKeyLength characters.
template <class TView>
std::size_t ReferenceKeyLength(TView p_wsOwner, TView p_wsName) {
    return (p_wsOwner.empty() ? 3 : p_wsOwner.size()) + 1 + p_wsName.size();
}
template <class TView>
void WriteReferenceKey(char16_t* p, TView p_wsOwner, TView p_wsName) {
    if (p_wsOwner.empty())
        for (char16_t c : WideStringView(u"dbo")) *p++ = KeyChar(c);
    for (char16_t c : p_wsOwner) *p++ = KeyChar(c);
    *p++ = u'.';
    for (char16_t c : p_wsName) *p++ = KeyChar(c);
}

// The key of one name after another, each written over the last: in the object itself, or
// for a long one in storage of its own that only grows.
class TKeyText {
public:
    TKeyText() = default;
    TKeyText(const TKeyText&) = delete;
    TKeyText& operator=(const TKeyText&) = delete;

    template <class TView>
    WideStringView Set(TView p_wsOwner, TView p_wsName) {
        m_iLength = ReferenceKeyLength(p_wsOwner, p_wsName);
        char16_t* p = m_aInPlace.data();
        if (m_iLength > m_aInPlace.size()) {
            if (m_aLong.size() < m_iLength) m_aLong.resize(m_iLength);
            p = m_aLong.data();
        }
        WriteReferenceKey(p, p_wsOwner, p_wsName);
        m_pText = p;
        return View();
    }
    WideStringView View() const { return {m_pText, m_iLength}; }

private:
    std::array<char16_t, 64> m_aInPlace;
    std::vector<char16_t> m_aLong;
    const char16_t* m_pText = nullptr;
    std::size_t m_iLength = 0;
};

// A quick hash of a key's characters (FNV-1a), the same whether the key is written out or
// read from its owner and name as WriteReferenceKey writes them; its two halves folded into
// one are the key's hash in a TQVKeyTable.
class TKeyFilterHash {
public:
    void Add(char16_t c) { m_iHash = (m_iHash ^ c) * 0x100000001b3ULL; }
    std::uint32_t KeyHash() const { return static_cast<std::uint32_t>(m_iHash ^ (m_iHash >> 32)); }

private:
    std::uint64_t m_iHash = 0xcbf29ce484222325ULL;
};

// The keys of a side as bits of their hashes: a name whose bit is clear is no key of the
// side, and is passed over without its key being written and looked up.
class TKeyFilter {
public:
    explicit TKeyFilter(const TQVKeyTable& p_oKeys) {
        std::size_t iBits = 1024;
        while (iBits < 16 * p_oKeys.Count()) iBits *= 2;
        m_aBits.assign(iBits / 64, 0);
        m_iMask = iBits - 1;
        for (std::size_t k = 0; k < p_oKeys.Count(); ++k) {
            const WideStringView wsKey = p_oKeys.Key(static_cast<std::int32_t>(k));
            Set(p_oKeys.Hash(static_cast<std::int32_t>(k)));
            // Wherever its owner ends, the length its name part would have.
            for (std::size_t i = 0; i < wsKey.size(); ++i)
                if (wsKey[i] == u'.') m_iNameLengths |= LengthBit(wsKey.size() - i - 1);
        }
    }
    // False when the name is no key of the side; else the hash of its key in p_iHash
    // (TQVKeyTable::HashOf of the key WriteReferenceKey writes for it).
    template <class TView>
    bool MayHold(TView p_wsOwner, TView p_wsName, std::uint32_t& p_iHash) const {
        // Most words of a text are shorter or longer than the name of any object.
        if (!(m_iNameLengths & LengthBit(p_wsName.size()))) return false;
        TKeyFilterHash oHash = m_oDbo;  // most names have no owner: dbo
        if (!p_wsOwner.empty()) {
            oHash = TKeyFilterHash();
            for (char16_t c : p_wsOwner) oHash.Add(KeyChar(c));
            oHash.Add(u'.');
        }
        for (char16_t c : p_wsName) oHash.Add(KeyChar(c));
        p_iHash = oHash.KeyHash();
        const std::uint32_t i = p_iHash & m_iMask;
        return (m_aBits[i / 64] >> (i % 64)) & 1U;
    }

private:
    // One bit per length of a name part, the last for 63 and longer.
    static std::uint64_t LengthBit(std::size_t p_iLength) { return std::uint64_t{1} << std::min<std::size_t>(p_iLength, 63); }
    void Set(std::uint32_t p_iHash) {
        const std::uint32_t i = p_iHash & m_iMask;
        m_aBits[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    std::vector<std::uint64_t> m_aBits;
    std::uint32_t m_iMask = 0;
    std::uint64_t m_iNameLengths = 0;
    TKeyFilterHash m_oDbo = [] {
        TKeyFilterHash o;
        for (char16_t c : WideStringView(u"DBO.")) o.Add(c);
        return o;
    }();
};

}  // namespace

WideString ObjectReferenceKey(const WideString& p_wsOwner, const WideString& p_wsName) {
    WideString wsKey(ReferenceKeyLength(WideStringView(p_wsOwner), WideStringView(p_wsName)), u'\0');
    WriteReferenceKey(wsKey.data(), WideStringView(p_wsOwner), WideStringView(p_wsName));
    return wsKey;
}

std::uint32_t TQVKeyTable::HashOf(WideStringView p_wsKey) {
    TKeyFilterHash oHash;
    for (const char16_t c : p_wsKey) oHash.Add(c);
    return oHash.KeyHash();
}

std::int32_t TQVKeyTable::Find(WideStringView p_wsKey, std::uint32_t p_iHash) const {
    if (m_aSlots.empty()) return -1;
    const std::size_t iMask = m_aSlots.size() - 1;
    for (std::size_t i = p_iHash & iMask;; i = (i + 1) & iMask) {
        const TSlot& oSlot = m_aSlots[i];
        if (oSlot.m_iId < 0) return -1;
        if (oSlot.m_iHash != p_iHash) continue;
        const WideStringView wsKey = Key(oSlot.m_iId);
        if (wsKey.size() == p_wsKey.size() &&
            (wsKey.empty() || std::memcmp(wsKey.data(), p_wsKey.data(), wsKey.size() * sizeof(char16_t)) == 0))
            return oSlot.m_iId;
    }
}

std::int32_t TQVKeyTable::Insert(WideStringView p_wsKey, std::uint32_t p_iHash) {
    const std::uint32_t iHash = p_iHash;
    if (const std::int32_t iId = Find(p_wsKey, iHash); iId >= 0) return iId;
    // At most three quarters of the slots taken.
    if (4 * (Count() + 1) > 3 * m_aSlots.size()) {
        std::vector<TSlot> aOld(std::max<std::size_t>(64, 2 * m_aSlots.size()));
        aOld.swap(m_aSlots);
        const std::size_t iMask = m_aSlots.size() - 1;
        for (const TSlot& oSlot : aOld) {
            if (oSlot.m_iId < 0) continue;
            std::size_t i = oSlot.m_iHash & iMask;
            while (m_aSlots[i].m_iId >= 0) i = (i + 1) & iMask;
            m_aSlots[i] = oSlot;
        }
    }
    const std::size_t iMask = m_aSlots.size() - 1;
    std::size_t i = iHash & iMask;
    while (m_aSlots[i].m_iId >= 0) i = (i + 1) & iMask;
    const auto iId = static_cast<std::int32_t>(Count());
    m_aSlots[i] = {iId, iHash};
    m_aText.insert(m_aText.end(), p_wsKey.begin(), p_wsKey.end());
    m_aEnds.push_back(static_cast<std::uint32_t>(m_aText.size()));
    m_aHashes.push_back(iHash);
    return iId;
}

// What a side's key references is read from its objects the first time it is asked for: a
// script that changes a few objects of a large side reads the texts of those alone.
struct TQVObjectReferences::TLazy {
    // Where a key's references are read from, in the order they are listed: a table's
    // definitions, a procedure's or function's parameters, a module's text.
    enum class TPart : std::uint8_t { Table,
                                      ProcParameters,
                                      FunctionParameters,
                                      View,
                                      FunctionText,
                                      ProcText,
                                      Trigger };
    // The side's objects of a key: the kind in the top three bits, the index among the side's
    // objects of that kind below.
    enum class TKind : std::uint32_t { Table,
                                       View,
                                       Function,
                                       Proc,
                                       Trigger };
    static std::uint32_t Object(TKind p_kKind, std::size_t p_iIndex) {
        return (static_cast<std::uint32_t>(p_kKind) << 29) | static_cast<std::uint32_t>(p_iIndex);
    }
    static TKind KindOf(std::uint32_t p_iObject) { return static_cast<TKind>(p_iObject >> 29); }
    static std::size_t IndexOf(std::uint32_t p_iObject) { return p_iObject & ((std::uint32_t{1} << 29) - 1); }
    static constexpr std::uint32_t c_iNone = ~std::uint32_t{0}, c_iSeveral = c_iNone - 1;

    TLazy(const TDBStructure& p_oDB, const TQVKeyTable& p_oKeys) : m_oDB(p_oDB), m_oFilter(p_oKeys) {}

    const TDBStructure& m_oDB;
    const TKeyFilter m_oFilter;  // of the side's keys alone
    // By key: its object, c_iNone, or c_iSeveral where several objects have the key: those
    // are in m_aSeveral, by key, each key's in the order the side holds them.
    std::vector<std::uint32_t> m_aObjectOf;
    std::vector<std::pair<std::int32_t, std::uint32_t>> m_aSeveral;
    // Used again from key to key: the key's objects, the key of a name read, the references
    // found (and, for a long list, the same in a set), the text of a module held without its
    // text as written.
    std::vector<std::uint32_t> m_aObjects;
    TKeyText m_oKey;
    std::vector<std::int32_t> m_aFound;
    std::unordered_set<std::int32_t> m_oFound;
    WideString m_wsTokens;
    // The references read so far, in blocks that never move.
    std::vector<std::unique_ptr<std::int32_t[]>> m_aBlocks;
    std::size_t m_iBlockUsed = 0, m_iBlockSize = 0;
};

namespace {

// A procedure's or function's parameters of a user type (a table type) or of typed xml: the
// server drops neither the type nor the collection while the module uses it. p_fAdd(key
// number) for each such type or collection of the side; whether there is one.
template <class FFind, class FAdd>
bool ParameterTypes(const TQVSQLProcBase& p_oModule, FFind p_fFind, FAdd p_fAdd) {
    bool bUses = false;
    for (const auto& oParam : p_oModule.Params()) {
        WideString wsRef;
        if (oParam->FieldType() == dbftUnknownOrUDDT) {
            WideString wsOwner, wsType, wsSize;
            oParam->GetFieldTypeTextPartsWide(wsOwner, wsType, wsSize);
            wsRef = TypeKey(ObjectReferenceKey(wsOwner, wsType));
        } else if (oParam->FieldType() == dbftXml && !oParam->XmlSchemaCollection().empty()) {
            wsRef = XmlCollectionKey(KeyOfText(oParam->XmlSchemaCollection()));
        }
        const std::int32_t iRef = wsRef.empty() ? -1 : p_fFind(wsRef);
        if (iRef < 0) continue;
        p_fAdd(iRef);
        bUses = true;
    }
    return bUses;
}

}  // namespace

TQVObjectReferences::TQVObjectReferences(const TDBStructure& p_oDB, TQVKeyTable* p_pKeys)
    : m_pOwnKeys(p_pKeys ? nullptr : std::make_unique<TQVKeyTable>()), m_pKeys(p_pKeys ? p_pKeys : m_pOwnKeys.get()) {
    TQVKeyTable& oKeys = *m_pKeys;
    // The number of each table, view, function, procedure and trigger, in the side's order.
    std::vector<std::int32_t> aTableIds, aViewIds, aFunctionIds, aProcIds, aTriggerIds;
    const std::size_t iObjects = p_oDB.Tables().size() + p_oDB.Views().size() + p_oDB.Functions().size() +
                                 p_oDB.StoredProcs().size() + p_oDB.Triggers().size() + p_oDB.UDDTs().size() +
                                 p_oDB.XmlSchemaCollections().size();
    oKeys.Reserve(iObjects);
    auto InsertAll = [&](const auto& p_aObjects, std::vector<std::int32_t>& p_aIds) {
        p_aIds.reserve(p_aObjects.size());
        for (const auto& o : p_aObjects) p_aIds.push_back(oKeys.Insert(KeyOf(o->Name())));
    };
    InsertAll(p_oDB.Tables(), aTableIds);
    InsertAll(p_oDB.Views(), aViewIds);
    InsertAll(p_oDB.Functions(), aFunctionIds);
    InsertAll(p_oDB.StoredProcs(), aProcIds);
    InsertAll(p_oDB.Triggers(), aTriggerIds);
    for (const auto& o : p_oDB.UDDTs()) oKeys.Insert(TypeKey(KeyOf(o->Name())));
    for (const auto& o : p_oDB.XmlSchemaCollections()) oKeys.Insert(XmlCollectionKey(KeyOf(o->Name())));
    m_iKeys = oKeys.Count();
    m_pLazy = std::make_unique<TLazy>(p_oDB, oKeys);
    m_aReferences.assign(m_iKeys, nullptr);

    // The objects of each key.
    TLazy& o = *m_pLazy;
    using TKind = TLazy::TKind;
    o.m_aObjectOf.assign(m_iKeys, TLazy::c_iNone);
    auto Objects = [&](const std::vector<std::int32_t>& p_aIds, TKind p_kKind) {
        for (std::size_t i = 0; i < p_aIds.size(); ++i) {
            const std::uint32_t iObject = TLazy::Object(p_kKind, i);
            std::uint32_t& iOf = o.m_aObjectOf[static_cast<std::size_t>(p_aIds[i])];
            if (iOf == TLazy::c_iNone) {
                iOf = iObject;
                continue;
            }
            if (iOf != TLazy::c_iSeveral) {
                o.m_aSeveral.emplace_back(p_aIds[i], iOf);
                iOf = TLazy::c_iSeveral;
            }
            o.m_aSeveral.emplace_back(p_aIds[i], iObject);
        }
    };
    Objects(aTableIds, TKind::Table);
    Objects(aViewIds, TKind::View);
    Objects(aFunctionIds, TKind::Function);
    Objects(aProcIds, TKind::Proc);
    Objects(aTriggerIds, TKind::Trigger);
    std::stable_sort(o.m_aSeveral.begin(), o.m_aSeveral.end(),
                     [](const auto& p_oA, const auto& p_oB) { return p_oA.first < p_oB.first; });

    // What is known of each key at once: the modules with parameters of user types, each
    // module, and which are schema-bound.
    auto NoReference = [](std::int32_t) {};
    auto FindKey = [&](const WideString& p_ws) { return Find(p_ws); };
    for (std::size_t i = 0; i < aProcIds.size(); ++i)
        if (ParameterTypes(*p_oDB.StoredProcs()[i], FindKey, NoReference)) m_aTypeUsers.emplace_back(oKeys.Key(aProcIds[i]));
    for (std::size_t i = 0; i < aFunctionIds.size(); ++i)
        if (ParameterTypes(*p_oDB.Functions()[i], FindKey, NoReference))
            m_aTypeUsers.emplace_back(oKeys.Key(aFunctionIds[i]));
    m_aModules.assign(m_iKeys, nullptr);
    m_aBound.assign(m_iKeys, false);
    auto Bound = [&](std::int32_t p_iKey, const TQVSQLBaseObject* p_pModule, bool p_bBound) {
        const auto k = static_cast<std::size_t>(p_iKey);
        m_aModules[k] = p_pModule;
        if (p_bBound && !m_aBound[k]) {
            m_aBound[k] = true;
            m_aSchemaBound.emplace_back(oKeys.Key(p_iKey));
        }
    };
    for (std::size_t v = 0; v < aViewIds.size(); ++v) {
        const auto& oView = p_oDB.Views()[v];
        Bound(aViewIds[v], oView.get(), oView->WithOptions().test(dbvoSchemaBinding));
    }
    // The words of a header are read up to its AS.
    for (std::size_t f = 0; f < aFunctionIds.size(); ++f) {
        const auto& oFunction = p_oDB.Functions()[f];
        Bound(aFunctionIds[f], oFunction.get(),
              oFunction->SchemaBinding() || HeaderHasWord(ModuleText(*oFunction, o.m_wsTokens), {u"SCHEMABINDING"}));
    }
    for (std::size_t i = 0; i < aProcIds.size(); ++i) {
        const auto& oProc = p_oDB.StoredProcs()[i];
        // A natively compiled procedure is always schema-bound.
        Bound(aProcIds[i], oProc.get(),
              HeaderHasWord(ModuleText(*oProc, o.m_wsTokens), {u"SCHEMABINDING", u"NATIVE_COMPILATION"}));
    }
}

TQVObjectReferences::~TQVObjectReferences() = default;

std::span<const std::int32_t> TQVObjectReferences::References(std::size_t p_iKey) const {
    if (!m_aReferences[p_iKey]) ReadReferences(p_iKey);
    const std::int32_t* pCount = m_aReferences[p_iKey];
    return {pCount + 1, static_cast<std::size_t>(*pCount)};
}

void TQVObjectReferences::ReadReferences(std::size_t p_iKey) const {
    TLazy& o = *m_pLazy;
    const TDBStructure& oDB = o.m_oDB;
    const auto iKey = static_cast<std::int32_t>(p_iKey);
    o.m_aFound.clear();
    if (!o.m_oFound.empty()) o.m_oFound.clear();
    // Each reference once, in the order first found; never the key itself. Most objects
    // reference a few others, looked for among them; a long list is held in a set too.
    auto Add = [&](std::int32_t p_iRef) {
        if (p_iRef < 0 || p_iRef == iKey) return;
        if (o.m_aFound.size() < 32) {
            if (std::find(o.m_aFound.begin(), o.m_aFound.end(), p_iRef) != o.m_aFound.end()) return;
        } else {
            if (o.m_oFound.empty()) o.m_oFound.insert(o.m_aFound.begin(), o.m_aFound.end());
            if (!o.m_oFound.insert(p_iRef).second) return;
        }
        o.m_aFound.push_back(p_iRef);
    };
    auto AddKey = [&](const TQVSQLObjectName* p_pName) {
        if (!p_pName) return Add(Find(WideStringView()));
        Add(Find(o.m_oKey.Set(WideStringView(p_pName->OwnerNameAsWideString()),
                              WideStringView(p_pName->ObjectNameAsWideString()))));
    };
    // The names of a text read where it is held; a name's key hashed as it is read.
    auto AddText = [&](TQVTextSpan p_oText) {
        ForEachNameInSpan(p_oText, [&](auto p_wsOwner, auto p_wsName) {
            std::uint32_t iHash = 0;
            if (o.m_oFilter.MayHold(p_wsOwner, p_wsName, iHash)) Add(IdOf(o.m_oKey.Set(p_wsOwner, p_wsName), iHash));
        });
    };
    auto FindKey = [&](const WideString& p_ws) { return Find(p_ws); };
    // The key's objects, then their parts as they are listed: the tables' definitions, the
    // parameters of procedures, then of functions, the views, the texts of functions, then of
    // procedures, the triggers.
    using TPart = TLazy::TPart;
    using TKind = TLazy::TKind;
    o.m_aObjects.clear();
    if (const std::uint32_t iOf = o.m_aObjectOf[p_iKey]; iOf == TLazy::c_iSeveral) {
        const auto itFirst = std::lower_bound(o.m_aSeveral.begin(), o.m_aSeveral.end(), iKey,
                                              [](const auto& p_oA, std::int32_t p_i) { return p_oA.first < p_i; });
        for (auto it = itFirst; it != o.m_aSeveral.end() && it->first == iKey; ++it) o.m_aObjects.push_back(it->second);
    } else if (iOf != TLazy::c_iNone) {
        o.m_aObjects.push_back(iOf);
    }
    static constexpr std::pair<TKind, TPart> c_aParts[] = {
        {TKind::Table, TPart::Table}, {TKind::Proc, TPart::ProcParameters}, {TKind::Function, TPart::FunctionParameters}, {TKind::View, TPart::View}, {TKind::Function, TPart::FunctionText}, {TKind::Proc, TPart::ProcText}, {TKind::Trigger, TPart::Trigger}};
    for (const auto& [kKind, kPart] : c_aParts)
        for (const std::uint32_t iOfKey : o.m_aObjects) {
            if (TLazy::KindOf(iOfKey) != kKind) continue;
            const std::size_t iObject = TLazy::IndexOf(iOfKey);
            switch (kPart) {
                case TPart::Table: {
                    const auto& oTable = oDB.Tables()[iObject];
                    // Foreign keys are left to the tables' own order: their keys are added after
                    // the tables, which also breaks a cycle of keys.
                    for (const auto& oConstraint : oTable->Constraints())
                        if (oConstraint->ConstraintType() == dbctCheck) AddText(oConstraint->DefTextAsWideString());
                    for (const auto& oField : oTable->Fields()) {
                        if (oField->Computed()) AddText(oField->ComputedTextAsWideString());
                        if (oField->DefaultValue().VarType() != varEmpty && oField->DefaultValue().VarType() != varNull)
                            AddText(VariantToStr(oField->DefaultValue()));
                    }
                    TQVStringList oCalls;
                    oTable->GetFunctionDeps(oCalls);
                    for (int c = 0; c < oCalls.Count(); ++c) AddText(oCalls.WideStrings(c));
                    // A system-versioned table stands on its history table: that is made first
                    // (else the server makes one of its own) and dropped after it (once
                    // versioning is off).
                    AddText(oTable->SystemVersioningOption());
                    break;
                }
                case TPart::ProcParameters:
                    ParameterTypes(*oDB.StoredProcs()[iObject], FindKey, Add);
                    break;
                case TPart::FunctionParameters:
                    ParameterTypes(*oDB.Functions()[iObject], FindKey, Add);
                    break;
                case TPart::View: {
                    const auto& oView = oDB.Views()[iObject];
                    for (int r = 0; r < oView->GetAliasedTableRefCount(); ++r)
                        AddKey(oView->GetAliasedTableRef(r)->TableObjectName());
                    AddText(ModuleText(*oView, o.m_wsTokens));
                    break;
                }
                case TPart::FunctionText:
                    AddText(ModuleText(*oDB.Functions()[iObject], o.m_wsTokens));
                    break;
                case TPart::ProcText:
                    AddText(ModuleText(*oDB.StoredProcs()[iObject], o.m_wsTokens));
                    break;
                case TPart::Trigger: {
                    const auto& oTrigger = oDB.Triggers()[iObject];
                    if (DDLTriggerScope(oTrigger.get()).empty()) AddKey(oTrigger->TableName());
                    AddText(ModuleText(*oTrigger, o.m_wsTokens));
                    break;
                }
            }
        }
    // Into the blocks, the count first: a block of its own for a long list.
    const std::size_t n = o.m_aFound.size();
    static constexpr std::int32_t c_iNoReferences = 0;
    if (n == 0) {
        m_aReferences[p_iKey] = &c_iNoReferences;
        return;
    }
    if (o.m_iBlockUsed + n + 1 > o.m_iBlockSize) {
        o.m_iBlockSize = std::max<std::size_t>(4096, n + 1);
        o.m_aBlocks.push_back(std::make_unique<std::int32_t[]>(o.m_iBlockSize));
        o.m_iBlockUsed = 0;
    }
    std::int32_t* pAt = o.m_aBlocks.back().get() + o.m_iBlockUsed;
    *pAt = static_cast<std::int32_t>(n);
    std::copy(o.m_aFound.begin(), o.m_aFound.end(), pAt + 1);
    o.m_iBlockUsed += n + 1;
    m_aReferences[p_iKey] = pAt;
}

std::optional<TQVObjectReferences::TKeys> TQVObjectReferences::ReferencesOf(WideStringView p_wsKey) const {
    const std::int32_t iId = Find(p_wsKey);
    if (iId < 0) return std::nullopt;
    const std::span<const std::int32_t> aIds = References(static_cast<std::size_t>(iId));
    if (aIds.empty()) return std::nullopt;
    return TKeys(m_pKeys, aIds.data(), aIds.data() + aIds.size());
}

bool TQVObjectReferences::SchemaBound(WideStringView p_wsKey) const {
    const std::int32_t iId = Find(p_wsKey);
    return iId >= 0 && m_aBound[static_cast<std::size_t>(iId)];
}

const TQVSQLBaseObject* TQVObjectReferences::Module(WideStringView p_wsKey) const {
    const std::int32_t iId = Find(p_wsKey);
    return iId < 0 ? nullptr : m_aModules[static_cast<std::size_t>(iId)];
}

namespace {

// What a statement does to a key it names.
enum class TEffect { Drop,
                     Create,
                     Use,
                     Alter,
                     FullTextIndexDrop };

// Reads what one statement drops, creates and uses, and hands each key to p_oSink as it is
// found: p_oSink.Add(effect, key), the key a view valid only during the call, and
// p_oSink.TableDropped() for a DROP TABLE.
template <class TView, class TSink>
void ReadStatementEffectsOf(TView p_wsStatement, TSink& p_oSink) {
    TBasicNameReader<TView> oReader(p_wsStatement);
    TKeyText oKey;  // each key written here in turn
    auto TakeKind = [&]() {
        for (const WideStringView ws : {u"TABLE"sv, u"VIEW"sv, u"FUNCTION"sv, u"PROCEDURE"sv, u"PROC"sv, u"TRIGGER"sv})
            if (oReader.TakeWord(ws)) return true;
        return false;
    };
    // The name that follows, its key into oKey: false when there is no name, or when it is
    // a temporary table (#qv_session, #qv_permissions), the session's and no object of the
    // database any statement orders by. The parts are read in place.
    auto TakeKey = [&]() {
        char16_t c = 0;
        if (!oReader.ReadNext(c)) return false;
        const std::size_t n = oReader.PartCount();
        const TView* pParts = oReader.Parts();
        if (n > 0 && !pParts[n - 1].empty() && pParts[n - 1][0] == u'#') return false;
        oKey.Set(n >= 2 ? pParts[n - 2] : TView(), n >= 1 ? pParts[n - 1] : TView());
        return true;
    };
    auto TakeName = [&](TEffect p_kEffect) {
        if (TakeKey()) p_oSink.Add(p_kEffect, oKey.View());
    };
    // Every statement read here begins with IF, DROP, CREATE, ALTER, EXEC or EXECUTE: one
    // that begins with another plain letter (SET, GRANT, PRINT, ...) is passed at once.
    if (oReader.NextBeginsWithNoneOf(u"IDCAE"sv)) return;
    // A guarded statement (IF condition statement): the statement after the condition.
    while (oReader.TakeWord(u"IF"sv)) {
        char16_t c = 0;
        int iDepth = 0;
        bool bFound = false;
        while (!bFound && !oReader.AtEnd()) {
            if (iDepth == 0) {
                for (const WideStringView ws : {u"DROP"sv, u"CREATE"sv, u"ALTER"sv, u"EXEC"sv, u"EXECUTE"sv, u"IF"sv})
                    bFound = bFound || oReader.PeekWord(ws);
                if (bFound) break;
                if (oReader.TakeWord(u"BEGIN"sv)) {
                    bFound = true;
                    break;
                }
            }
            if (!oReader.ReadNext(c)) {
                if (c == u'(') ++iDepth;
                if (c == u')' && iDepth > 0) --iDepth;
            }
        }
        if (!bFound) return;
    }
    // DROP / CREATE TYPE and XML SCHEMA COLLECTION: their keys.
    auto TakeTypeOrCollection = [&](TEffect p_kEffect) {
        WideString (*fKey)(const WideString&) = nullptr;
        if (oReader.TakeWord(u"TYPE"sv))
            fKey = TypeKey;
        else if (oReader.PeekWord(u"XML"sv) && oReader.TakeWord(u"XML"sv) && oReader.TakeWord(u"SCHEMA"sv) &&
                 oReader.TakeWord(u"COLLECTION"sv))
            fKey = XmlCollectionKey;
        if (!fKey) return false;
        if (TakeKey()) p_oSink.Add(p_kEffect, WideStringView(fKey(WideString(oKey.View()))));
        return true;
    };
    if (oReader.TakeWord(u"DROP"sv)) {
        if (oReader.TakeWord(u"FULLTEXT"sv)) {
            if (oReader.TakeWord(u"INDEX"sv) && oReader.TakeWord(u"ON"sv)) TakeName(TEffect::FullTextIndexDrop);
            return;
        }
        if (TakeTypeOrCollection(TEffect::Drop)) return;
        const bool bTable = oReader.TakeWord(u"TABLE"sv);
        if (bTable || TakeKind()) TakeName(TEffect::Drop);
        if (bTable) p_oSink.TableDropped();
        return;
    }
    if (oReader.TakeWord(u"CREATE"sv)) {
        if (oReader.TakeWord(u"OR"sv) && !oReader.TakeWord(u"ALTER"sv)) return;
        if (TakeKind()) {
            TakeName(TEffect::Create);
            return;
        }
        if (TakeTypeOrCollection(TEffect::Create)) return;
        // CREATE [UNIQUE] [CLUSTERED | NONCLUSTERED] [FULLTEXT | XML | ...] INDEX name ON table
        char16_t c = 0;
        while (!oReader.AtEnd() && oReader.ReadNext(c) && oReader.PartCount() == 1)
            if (SameText(oReader.Parts()[0], u"ON"sv)) {
                TakeName(TEffect::Use);
                return;
            }
        return;
    }
    if (oReader.TakeWord(u"ALTER"sv)) {
        if (!oReader.TakeWord(u"TABLE"sv)) {
            if (TakeKind()) TakeName(TEffect::Alter);
            return;
        }
        TakeName(TEffect::Use);
        // ... FOREIGN KEY (...) REFERENCES table
        char16_t c = 0;
        while (!oReader.AtEnd()) {
            if (oReader.ReadNext(c) && oReader.PartCount() == 1 && !oReader.LastDelimited() &&
                SameText(oReader.Parts()[0], u"REFERENCES"sv))
                TakeName(TEffect::Use);
        }
        return;
    }
    // EXEC sp_rename 'owner.old', 'new': the rebuilt table takes its name again.
    if (oReader.TakeWord(u"EXEC"sv) || oReader.TakeWord(u"EXECUTE"sv)) {
        // EXEC(N'CREATE ...'): a module created where its CREATE cannot begin the batch (inside
        // an open transaction).
        WideString wsText;
        if (oReader.Take(u'(') && oReader.TakeLiteral(wsText)) {
            TQVStatementEffects oInner;
            GetStatementEffects(wsText, oInner);
            for (const WideString& ws : oInner.m_aCreates) p_oSink.Add(TEffect::Create, WideStringView(ws));
            return;
        }
        std::vector<WideString> aParts;
        char16_t c = 0;
        if (!oReader.Next(aParts, c)) return;
        // EXEC sp_addtype / sp_droptype N'name', ...: a simple user type.
        if (SameText(aParts.back(), u"sp_addtype"sv) || SameText(aParts.back(), u"sp_droptype"sv)) {
            WideString wsName;
            if (oReader.TakeLiteral(wsName))
                p_oSink.Add(SameText(aParts.back(), u"sp_addtype"sv) ? TEffect::Create : TEffect::Drop,
                            WideStringView(TypeKey(KeyOfText(wsName))));
            return;
        }
        if (!SameText(aParts.back(), u"sp_rename"sv)) return;
        WideString wsOld, wsNew;
        if (!oReader.TakeLiteral(wsOld) || !oReader.Take(u',') || !oReader.TakeLiteral(wsNew)) return;
        if (oReader.Take(u',')) {
            WideString wsKind;
            if (oReader.TakeLiteral(wsKind) && !SameText(wsKind, u"OBJECT"sv)) return;  // a column, an index
        }
        std::vector<WideString> aOld;
        TNameReader oOld(wsOld);
        if (!oOld.Next(aOld, c)) return;
        std::vector<WideString> aNew = aOld;
        TNameReader oNew(wsNew);
        std::vector<WideString> aNewParts;
        if (!oNew.Next(aNewParts, c)) return;
        aNew.back() = aNewParts.back();
        p_oSink.Add(TEffect::Create, WideStringView(KeyOfParts(aNew)));
    }
}

// ReadStatementEffectsOf the text where it is held, widened nowhere.
template <class TSink>
void ReadStatementEffects(TQVTextSpan p_oStatement, TSink& p_oSink) {
    if (p_oStatement.Wide())
        ReadStatementEffectsOf(p_oStatement.Units(), p_oSink);
    else
        ReadStatementEffectsOf(TByteView(p_oStatement.Bytes(), p_oStatement.size()), p_oSink);
}

}  // namespace

void GetStatementEffects(TQVTextSpan p_wsStatement, TQVStatementEffects& p_oEffects) {
    struct TSink {
        TQVStatementEffects& m_oInto;
        void Add(TEffect p_kEffect, WideStringView p_wsKey) {
            std::vector<WideString>* const aInto[] = {&m_oInto.m_aDrops, &m_oInto.m_aCreates, &m_oInto.m_aUses,
                                                      &m_oInto.m_aAlters, &m_oInto.m_aFullTextIndexDrops};
            aInto[static_cast<std::size_t>(p_kEffect)]->emplace_back(p_wsKey);
        }
        void TableDropped() { m_oInto.m_bTableDropped = true; }
    } oSink{p_oEffects};
    ReadStatementEffects(p_wsStatement, oSink);
}

namespace {

// The names of the keys for a comment: "A, B and C".
WideString NamesForComment(const std::vector<WideString>& p_aKeys) {
    WideString ws;
    for (std::size_t i = 0; i < p_aKeys.size(); ++i) {
        if (i > 0) ws += i + 1 == p_aKeys.size() ? u" and " : u", ";
        for (char16_t c : p_aKeys[i]) ws += c < u' ' ? u' ' : c;
    }
    return ws;
}

// The keys the order meets, each once: the groups and the indexes over them hold their
// numbers. Kept for the whole order, so that a number stays the key's while groups that
// held it are emptied and replaced.
using TKeyId = std::int32_t;
using TKeyIds = std::span<const TKeyId>;

// What one statement drops, creates, uses and alters, as key numbers, read with
// ReadStatementEffects: the lists are used again from statement to statement.
struct TStatementKeys {
    static constexpr std::size_t c_iKinds = 4;  // drops, creates, uses, alters
    TQVKeyTable& m_oKeys;
    std::array<std::vector<TKeyId>, c_iKinds> m_aOf{};
    bool m_bTableDropped = false;

    void Add(TEffect p_kEffect, WideStringView p_wsKey) {
        const auto k = static_cast<std::size_t>(p_kEffect);
        if (k < c_iKinds) m_aOf[k].push_back(m_oKeys.Insert(p_wsKey));
    }
    void TableDropped() { m_bTableDropped = true; }
    void Read(TQVTextSpan p_wsStatement) {
        for (std::vector<TKeyId>& a : m_aOf) a.clear();
        m_bTableDropped = false;
        ReadStatementEffects(p_wsStatement, *this);
    }
    TKeyIds Of(TEffect p_kEffect) const { return m_aOf[static_cast<std::size_t>(p_kEffect)]; }
};

// What a group drops, creates, uses and alters: the keys of all four in one list, kind after
// kind, so that a group holds one list however many kinds it has.
class TGroupEffects {
public:
    TGroupEffects() = default;
    TGroupEffects(TGroupEffects&& p_o) noexcept : m_oKeys(p_o.m_oKeys), m_aEnd(p_o.m_aEnd) { p_o.m_aEnd = {}; }
    TGroupEffects& operator=(TGroupEffects&& p_o) noexcept {
        if (this != &p_o) {
            Free();
            m_oKeys = p_o.m_oKeys;
            m_aEnd = p_o.m_aEnd;
            p_o.m_aEnd = {};
        }
        return *this;
    }
    TGroupEffects(const TGroupEffects&) = delete;
    TGroupEffects& operator=(const TGroupEffects&) = delete;
    ~TGroupEffects() { Free(); }

    TKeyIds Drops() const { return Of(c_iDrops); }
    TKeyIds Creates() const { return Of(c_iCreates); }
    TKeyIds Uses() const { return Of(c_iUses); }
    TKeyIds Alters() const { return Of(c_iAlters); }
    void AddDrop(TKeyId p_iKey) { Add(c_iDrops, p_iKey); }
    void AddCreate(TKeyId p_iKey) { Add(c_iCreates, p_iKey); }
    void AddUse(TKeyId p_iKey) { Add(c_iUses, p_iKey); }
    // The drops, creations, uses and alterations of one statement after those already held.
    void Append(const TStatementKeys& p_oOne) {
        static_assert(c_iDrops == static_cast<std::size_t>(TEffect::Drop) &&
                      c_iCreates == static_cast<std::size_t>(TEffect::Create) &&
                      c_iUses == static_cast<std::size_t>(TEffect::Use) &&
                      c_iAlters == static_cast<std::size_t>(TEffect::Alter) && c_iKinds == TStatementKeys::c_iKinds);
        for (std::size_t k = 0; k < c_iKinds; ++k)
            for (const TKeyId iKey : p_oOne.m_aOf[k]) Add(k, iKey);
    }
    // The creations and uses go to the group returned; the drops and alterations stay.
    TGroupEffects TakeCreatesAndUses() {
        TGroupEffects oTaken;
        for (std::size_t k : {c_iCreates, c_iUses})
            for (const TKeyId iKey : Of(k)) oTaken.Add(k, iKey);
        TGroupEffects oKept;
        for (std::size_t k : {c_iDrops, c_iAlters})
            for (const TKeyId iKey : Of(k)) oKept.Add(k, iKey);
        *this = std::move(oKept);
        return oTaken;
    }
    void Clear() { *this = TGroupEffects(); }

private:
    static constexpr std::size_t c_iDrops = 0, c_iCreates = 1, c_iUses = 2, c_iAlters = 3, c_iKinds = 4;
    // Most groups hold one or two keys: up to two are held in place, more in a block of
    // their own, of room for the count rounded up to a power of two.
    static constexpr std::size_t c_iInPlace = 2;
    static std::size_t Room(std::size_t p_iCount) { return p_iCount <= c_iInPlace ? c_iInPlace : std::bit_ceil(p_iCount); }
    std::size_t Count() const { return m_aEnd[c_iKinds - 1]; }
    const TKeyId* Keys() const { return Count() <= c_iInPlace ? m_oKeys.m_aInPlace.data() : m_oKeys.m_pBlock; }
    void Free() {
        if (Count() > c_iInPlace) delete[] m_oKeys.m_pBlock;
    }
    TKeyIds Of(std::size_t p_iKind) const {
        const std::size_t iStart = p_iKind == 0 ? 0 : m_aEnd[p_iKind - 1];
        return TKeyIds(Keys() + iStart, m_aEnd[p_iKind] - iStart);
    }
    void Add(std::size_t p_iKind, TKeyId p_iKey) {
        const std::size_t n = Count();
        if (n + 1 > Room(n)) {
            auto* pBlock = new TKeyId[Room(n + 1)];
            std::copy(Keys(), Keys() + n, pBlock);
            Free();
            m_oKeys.m_pBlock = pBlock;
        }
        TKeyId* pKeys = n + 1 <= c_iInPlace ? m_oKeys.m_aInPlace.data() : m_oKeys.m_pBlock;
        std::copy_backward(pKeys + m_aEnd[p_iKind], pKeys + n, pKeys + n + 1);
        pKeys[m_aEnd[p_iKind]] = p_iKey;
        for (std::size_t k = p_iKind; k < c_iKinds; ++k) ++m_aEnd[k];
    }

    union {
        std::array<TKeyId, c_iInPlace> m_aInPlace;
        TKeyId* m_pBlock;
    } m_oKeys{};
    std::array<std::uint32_t, c_iKinds> m_aEnd{};  // where each kind's keys end
};

bool Holds(TKeyIds p_aKeys, TKeyId p_iKey) {
    return p_iKey >= 0 && std::find(p_aKeys.begin(), p_aKeys.end(), p_iKey) != p_aKeys.end();
}

struct TGroup {
    std::int32_t m_iFirst = 0, m_iLast = -1;         // statements
    std::int32_t m_iFirstBatch = 0, m_iBatches = 0;  // the script's batches it spans
    TGroupEffects m_oEffects;
    // What a group added here holds besides: its statements, and whether it must stand before
    // the drops of these objects, or after their creations. Held apart, as few groups are
    // added, so that a group is six words.
    struct TAdded {
        TQVSQLStatements m_oStatements;
        bool m_bStatements = false;  // the group is these statements, not the script's own
        std::vector<TKeyId> m_aBeforeDropOf, m_aAfterCreateOf;
    };
    std::unique_ptr<TAdded> m_pAdded;
    bool HasExtra() const { return m_pAdded && m_pAdded->m_bStatements; }
    // The statements of a group added here, null for a group of the script's own.
    TQVSQLStatements* Extra() const { return HasExtra() ? &m_pAdded->m_oStatements : nullptr; }
    // The group becomes one added here, of no statements yet (those it had are dropped).
    TQVSQLStatements& NewExtra() {
        TAdded& oAdded = Placement();
        oAdded.m_oStatements = TQVSQLStatements();
        oAdded.m_bStatements = true;
        return oAdded.m_oStatements;
    }
    TAdded& Placement() {
        if (!m_pAdded) m_pAdded = std::make_unique<TAdded>();
        return *m_pAdded;
    }
    TKeyIds BeforeDropOf() const { return m_pAdded ? TKeyIds(m_pAdded->m_aBeforeDropOf) : TKeyIds(); }
    TKeyIds AfterCreateOf() const { return m_pAdded ? TKeyIds(m_pAdded->m_aAfterCreateOf) : TKeyIds(); }
};
static_assert(sizeof(TGroup) <= 6 * sizeof(void*));

// The groups that drop (create, alter) each key, by the key's number: for key k, in the
// order of the groups, those of m_aGroups[m_aStart[k] .. m_aStart[k + 1]). A key numbered
// after the index was made has none.
class TGroupsByKey {
public:
    TGroupsByKey() = default;
    template <class F>
    TGroupsByKey(const std::vector<TGroup>& p_aGroups, std::size_t p_iKeys, F p_fList) : m_aStart(p_iKeys + 1, 0) {
        for (const TGroup& oGroup : p_aGroups)
            for (const TKeyId iKey : p_fList(oGroup.m_oEffects)) ++m_aStart[static_cast<std::size_t>(iKey) + 1];
        for (std::size_t k = 0; k < p_iKeys; ++k) m_aStart[k + 1] += m_aStart[k];
        m_aGroups.resize(m_aStart.back());
        std::vector<std::uint32_t> aNext(m_aStart.begin(), m_aStart.end() - 1);
        for (std::size_t g = 0; g < p_aGroups.size(); ++g)
            for (const TKeyId iKey : p_fList(p_aGroups[g].m_oEffects))
                m_aGroups[aNext[static_cast<std::size_t>(iKey)]++] = static_cast<std::uint32_t>(g);
    }
    std::span<const std::uint32_t> Of(TKeyId p_iKey) const {
        if (p_iKey < 0 || static_cast<std::size_t>(p_iKey) + 1 >= m_aStart.size()) return {};
        const auto k = static_cast<std::size_t>(p_iKey);
        return {m_aGroups.data() + m_aStart[k], m_aStart[k + 1] - m_aStart[k]};
    }
    bool Has(TKeyId p_iKey) const { return !Of(p_iKey).empty(); }
    // Every key that has groups, by its number.
    template <class F>
    void ForEachKey(F p_f) const {
        for (std::size_t k = 0; k + 1 < m_aStart.size(); ++k)
            if (m_aStart[k + 1] > m_aStart[k]) p_f(static_cast<TKeyId>(k));
    }
    // Every group held moved by one (a group inserted in front of them all).
    void ShiftGroups() {
        for (std::uint32_t& g : m_aGroups) ++g;
    }

private:
    std::vector<std::uint32_t> m_aStart, m_aGroups;
};

// The groups, each with the groups placed before and after it (by its index).
void PlaceAround(std::vector<TGroup>& p_aGroups, std::vector<std::vector<TGroup>>& p_aBefore,
                 std::vector<std::vector<TGroup>>& p_aAfter) {
    std::vector<TGroup> aAll;
    for (std::size_t g = 0; g < p_aGroups.size(); ++g) {
        for (TGroup& oGroup : p_aBefore[g]) aAll.push_back(std::move(oGroup));
        aAll.push_back(std::move(p_aGroups[g]));
        for (TGroup& oGroup : p_aAfter[g]) aAll.push_back(std::move(oGroup));
    }
    p_aGroups = std::move(aAll);
}

// The text names a column of that name (a name of one part).
bool MentionsColumn(WideStringView p_wsText, const WideString& p_wsColumn) {
    TNameReader oReader(p_wsText);
    std::vector<WideString> aParts;
    char16_t c = 0;
    while (!oReader.AtEnd())
        if (oReader.Next(aParts, c) && aParts.size() == 1 && SameText(aParts[0], p_wsColumn)) return true;
    return false;
}

// A table that stays while functions its computed columns, CHECK constraints or defaults
// call are dropped and created again: the server refuses to drop (or alter) a function while
// such a column or constraint uses it. Into p_oDrops: what uses them, with the indexes, keys
// and checks on those columns; into p_oAdds: the same again, as the source defines it.
// ALTER TABLE ADD puts a column at the end of the table: every computed column behind the
// first one dropped is dropped and added again with it when no stored column follows, so
// the columns keep their order; otherwise the column moves, and a comment says so.
void UnbindTableFromFunctions(const TQVSQLTable& p_oTarget, const TQVSQLTable& p_oSource,
                              const std::map<WideString, WideString>& p_oFunctions, TSQLScripter* p_pScripter,
                              const TSourceTargetName& p_oNames, TQVSQLStatements& p_oDrops,
                              TQVSQLStatements& p_oAdds) {
    auto Calls = [&](WideStringView p_ws) {
        std::vector<WideString> aNames;
        NamesInText(p_ws, aNames);
        return std::any_of(aNames.begin(), aNames.end(), [&](const WideString& ws) { return p_oFunctions.count(ws) > 0; });
    };
    const WideString wsTable = ObjectNameToQuotedText(*p_oTarget.Name(), p_pScripter);

    std::vector<WideString> aColumns;
    int iFirst = -1;
    for (int i = 0; i < p_oTarget.GetFieldCount() && iFirst < 0; ++i)
        if (p_oTarget.GetField(i)->Computed() && Calls(p_oTarget.GetField(i)->ComputedTextAsWideString())) iFirst = i;
    bool bMoves = false;
    if (iFirst >= 0) {
        bool bOnlyComputedBehind = true;
        for (int i = iFirst; i < p_oTarget.GetFieldCount(); ++i)
            bOnlyComputedBehind = bOnlyComputedBehind && p_oTarget.GetField(i)->Computed();
        for (int i = iFirst; i < p_oTarget.GetFieldCount(); ++i) {
            const TQVSQLField* pField = p_oTarget.GetField(i);
            if (pField->Computed() && (bOnlyComputedBehind || Calls(pField->ComputedTextAsWideString())))
                aColumns.push_back(pField->NameAsWideString());
        }
        bMoves = !bOnlyComputedBehind;
    }
    auto OnColumns = [&](const TQVSQLConstraint& p_oConstraint) {
        for (const WideString& wsColumn : aColumns) {
            for (const auto* pList : {&p_oConstraint.PrimaryFieldList(), &p_oConstraint.IncludeFieldList()})
                for (const auto& oField : *pList)
                    if (SameText(oField->Name(), wsColumn)) return true;
            if (p_oConstraint.ConstraintType() == dbctCheck && MentionsColumn(p_oConstraint.DefTextAsWideString(), wsColumn))
                return true;
        }
        return false;
    };
    auto Affected = [&](const TQVSQLConstraint& p_oConstraint) {
        return (p_oConstraint.ConstraintType() == dbctCheck && Calls(p_oConstraint.DefTextAsWideString())) ||
               OnColumns(p_oConstraint);
    };
    auto AddAsBatch = [](TQVSQLStatements& p_oInto, const TQVSQLSimpleStatements& p_oStatements) {
        p_oInto.NewBatch();
        p_oInto.AddStatements(p_oStatements);
        p_oInto.NewBatch();
    };
    auto IsUnnamedCheck = [](const TQVSQLConstraint& p_oConstraint) {
        return p_oConstraint.ConstraintType() == dbctCheck && p_oConstraint.Unnamed();
    };

    // The drops: constraints, defaults, then the columns.
    bool bUnnamedChecks = false;
    for (const auto& oConstraint : p_oTarget.Constraints()) {
        if (!Affected(*oConstraint)) continue;
        if (IsUnnamedCheck(*oConstraint)) {
            bUnnamedChecks = true;
            continue;
        }
        TQVSQLSimpleStatements oDrop;
        transform_table::AddConstraintDropSQL(oConstraint.get(), &p_oTarget, p_pScripter, oDrop);
        AddAsBatch(p_oDrops, oDrop);
    }
    if (bUnnamedChecks) {
        // The server named them: each CHECK of the table that uses one of the functions is
        // looked up when the script runs.
        WideString wsFunctions;
        for (const auto& [wsKey, wsName] : p_oFunctions)
            wsFunctions += WideString(wsFunctions.empty() ? u"" : u", ") + u"object_id(" +
                           p_pScripter->QuotedTextWide(wsName, true) + u")";
        const WideString wsDrop = u"ALTER TABLE " + wsTable + u" DROP CONSTRAINT ";
        // EXECUTE takes only literals and variables: the statement is made in a variable.
        p_oDrops.AddStatementAsBatch(
            u"DECLARE @qv_check sysname, @qv_sql nvarchar(4000)\r\n"
            u"WHILE 1 = 1\r\nBEGIN\r\n"
            u"    SET @qv_check = NULL\r\n"
            u"    SELECT TOP 1 @qv_check = k.name FROM sys.check_constraints k JOIN sys.sql_expression_dependencies d"
            u" ON d.referencing_id = k.object_id WHERE k.parent_object_id = object_id(" +
                p_pScripter->QuotedTextWide(wsTable, true) + u") AND k.is_system_named = 1 AND d.referenced_id IN (" +
                wsFunctions +
                u")\r\n"
                u"    IF @qv_check IS NULL BREAK\r\n"
                u"    SET @qv_sql = " +
                p_pScripter->QuotedUnicodeText(wsDrop, true) +
                u" + QUOTENAME(@qv_check)\r\n    EXEC(@qv_sql)\r\nEND",
            sstDropConstraints);
    }
    for (const auto& oField : p_oTarget.Fields()) {
        const Variant& vDefault = oField->DefaultValue();
        if (vDefault.VarType() == varEmpty || vDefault.VarType() == varNull || !Calls(VariantToStr(vDefault))) continue;
        p_oDrops.AddStatementAsBatch(
            oField->UnnamedDefault()
                ? transform_table::DropUnnamedDefaultSQL(wsTable, *oField, p_pScripter)
                : u"ALTER TABLE " + wsTable + u" DROP CONSTRAINT " +
                      p_pScripter->QuotedObjectNameWide(oField->DefaultNameAsWideString()),
            sstDropConstraints);
    }
    for (const WideString& wsColumn : aColumns)
        p_oDrops.AddStatementAsBatch(u"ALTER TABLE " + wsTable + u" DROP COLUMN " + p_pScripter->QuotedObjectNameWide(wsColumn),
                                     sstDropConstraints);

    // The additions, as the source has them: the columns in their order, the constraints,
    // the defaults.
    for (const WideString& wsColumn : aColumns) {
        const TQVSQLField* pField = p_oSource.GetFieldByNameWide(wsColumn);
        if (!pField) continue;
        p_oAdds.AddStatementAsBatch(u"ALTER TABLE " + wsTable + u" ADD " + GetColumnDefinitionSQL(pField, p_pScripter, true),
                                    sstAlterAppend);
        GetExtendedPropertiesTransformSQL(pField, nullptr, p_oAdds, p_pScripter, true, true, true);
    }
    if (bMoves)
        p_oAdds.AddStatementAsBatch(u"-- " + NamesForComment({wsTable}) +
                                        u": the computed columns added again stand at the end of the table's columns",
                                    sstComments);
    for (const auto& oConstraint : p_oSource.Constraints()) {
        if (!Affected(*oConstraint)) continue;
        if (IsUnnamedCheck(*oConstraint)) {
            p_oAdds.AddStatementAsBatch(u"ALTER TABLE " + wsTable + u" ADD CHECK" +
                                            (oConstraint->ForReplication() ? u"" : u" NOT FOR REPLICATION") + u" (" +
                                            oConstraint->DefTextAsWideString() + u")",
                                        sstAddConstraints);
            continue;
        }
        TQVSQLSimpleStatements oCreate;
        transform_table::AddConstraintCreateSQL(oConstraint.get(), &p_oSource, p_pScripter, oCreate, p_oNames);
        AddAsBatch(p_oAdds, oCreate);
    }
    for (const auto& oField : p_oSource.Fields()) {
        const Variant& vDefault = oField->DefaultValue();
        if (vDefault.VarType() == varEmpty || vDefault.VarType() == varNull || !Calls(VariantToStr(vDefault))) continue;
        const WideString wsValue = DefaultValueToSQLText(p_pScripter, vDefault);
        const WideString wsColumn = p_pScripter->QuotedObjectNameWide(oField->NameAsWideString());
        p_oAdds.AddStatementAsBatch(
            oField->UnnamedDefault()
                ? u"ALTER TABLE " + wsTable + u" ADD DEFAULT (" + wsValue + u") FOR " + wsColumn
                : u"ALTER TABLE " + wsTable + u" ADD CONSTRAINT " +
                      p_pScripter->QuotedObjectNameWide(oField->DefaultNameAsWideString()) + u" DEFAULT (" + wsValue +
                      u") FOR " + wsColumn,
            sstAddConstraints);
    }
}

// The drop (p_bCreate false) or the creation of a module of one side.
void ModuleSQL(const TQVSQLBaseObject* p_pModule, bool p_bCreate, TSQLScripter* p_pScripter,
               const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL) {
    bool bDrop = false;
    const TQVSQLBaseObject* pSource = p_bCreate ? p_pModule : nullptr;
    const TQVSQLBaseObject* pTarget = p_bCreate ? nullptr : p_pModule;
    if (ObjectAs<TQVSQLView>(p_pModule))
        GetViewTransformSQL(pSource, pTarget, p_pScripter, bDrop, p_oNames, p_oSQL, iesDifferent);
    else if (ObjectAs<TQVSQLFunction>(p_pModule))
        (p_bCreate ? GetFunctionCreateSQL : GetFunctionDropSQL)(pSource, pTarget, p_pScripter, bDrop, p_oNames, p_oSQL,
                                                                iesDifferent);
    else if (ObjectAs<TQVSQLStoredProc>(p_pModule))
        GetStoredProcTransformSQL(pSource, pTarget, p_pScripter, bDrop, p_oNames, p_oSQL, iesDifferent);
    // The dropped module's permissions are noted before its drop; the module created again
    // under that name gets them back (a module new to the target has none noted).
    if (!PermissionsKeptFor(p_pScripter) || p_oSQL.Count() == 0) return;
    const WideString wsName = ObjectNameToQuotedText(*p_pModule->Name(), p_pScripter);
    if (p_bCreate) {
        p_oSQL.AddStatementAsBatch(GivePermissionsBackSQL(wsName, p_pScripter), sstCreate);
    } else {
        TQVSQLStatements oNote;
        oNote.AddStatementAsBatch(PermissionsNoteTableSQL(), sstInstructions);
        oNote.AddStatementAsBatch(NotePermissionsSQL(wsName, p_pScripter), sstDrop);
        p_oSQL.AddStatementsFirst(oNote);
    }
}

// The schema-bound modules over rebuilt tables (p_oDroppedInRebuild: each rebuilt table with
// its modules, bases first): each is dropped inside the rebuild's transaction, before the
// old table is dropped, and created again after the rebuild, when it is not there. Their own
// drops and creations, where the script has them in groups of their own, give way.
void DropModulesInRebuilds(const TQVSQLStatements& p_oSQL, std::vector<TGroup>& p_aGroups,
                           const std::map<WideString, std::vector<WideString>>& p_oDroppedInRebuild,
                           const std::unordered_map<WideString, WideString>& p_oInRebuildOf,
                           const TQVObjectReferences& p_oSourceRefs, const TQVObjectReferences& p_oTargetRefs,
                           TQVKeyTable& p_oKeys, TSQLScripter* p_pScripter, const TSourceTargetName& p_oNames) {
    // By key number: a module dropped in a rebuild.
    std::vector<bool> aInRebuild(p_oKeys.Count(), false);
    for (const auto& [wsModule, wsTable] : p_oInRebuildOf)
        if (const TKeyId iKey = p_oKeys.Find(wsModule); iKey >= 0) aInRebuild[static_cast<std::size_t>(iKey)] = true;
    auto Mine = [&](TKeyIds p_aKeys) {
        return std::all_of(p_aKeys.begin(), p_aKeys.end(), [&](TKeyId k) { return aInRebuild[static_cast<std::size_t>(k)]; });
    };
    // So do the statements of their own scripts on them alone (an indexed view's index): the
    // creation after the rebuild makes them with the module, never before it.
    for (TGroup& oGroup : p_aGroups) {
        const TGroupEffects& e = oGroup.m_oEffects;
        const bool bUsesOnly = e.Drops().empty() && e.Creates().empty() && e.Alters().empty() &&
                               !e.Uses().empty() && Mine(e.Uses());
        if (!bUsesOnly && ((e.Drops().empty() && e.Creates().empty() && e.Alters().empty()) ||
                           !Mine(e.Drops()) || !Mine(e.Creates()) || !Mine(e.Alters())))
            continue;
        oGroup.NewExtra();
        oGroup.m_oEffects.Clear();
    }
    auto Kind = [](const TQVSQLBaseObject* p_pModule) {
        return ObjectAs<TQVSQLView>(p_pModule)       ? u"VIEW "
               : ObjectAs<TQVSQLFunction>(p_pModule) ? u"FUNCTION "
                                                     : u"PROCEDURE ";
    };
    for (const auto& [wsTable, aModules] : p_oDroppedInRebuild) {
        const TKeyId iTable = p_oKeys.Find(wsTable);
        const auto itRebuild = std::find_if(p_aGroups.begin(), p_aGroups.end(), [&](const TGroup& o) {
            return !o.HasExtra() && Holds(o.m_oEffects.Drops(), iTable) && Holds(o.m_oEffects.Creates(), iTable);
        });
        if (itRebuild == p_aGroups.end()) continue;
        // Dropped so that none goes while a module over it stands.
        std::vector<WideString> aLeft(aModules.begin(), aModules.end()), aDrops;
        while (!aLeft.empty()) {
            auto itFree = std::find_if(aLeft.begin(), aLeft.end(), [&](const WideString& wsModule) {
                return std::none_of(aLeft.begin(), aLeft.end(), [&](const WideString& wsOther) {
                    const auto pRefs = p_oTargetRefs.ReferencesOf(wsOther);
                    return pRefs && std::find(pRefs->begin(), pRefs->end(), wsModule) != pRefs->end();
                });
            });
            if (itFree == aLeft.end()) itFree = aLeft.begin();  // a cycle: the order found
            aDrops.push_back(*itFree);
            aLeft.erase(itFree);
        }
        TGroup& oRebuild = *itRebuild;
        auto oExtra = std::make_unique<TQVSQLStatements>();
        bool bDone = false;
        std::int32_t i = oRebuild.m_iFirst;
        for (std::int32_t b = oRebuild.m_iFirstBatch; b < oRebuild.m_iFirstBatch + oRebuild.m_iBatches; ++b) {
            const std::int32_t iEnd = p_oSQL.GetBatch(b).LastStatementIndex();
            bool bDropsTable = false;
            for (std::int32_t j = i; j <= iEnd && !bDone; ++j) {
                TQVStatementEffects oOne;
                GetStatementEffects(p_oSQL.ItemText(j), oOne);
                bDropsTable = bDropsTable || std::find(oOne.m_aDrops.begin(), oOne.m_aDrops.end(), wsTable) !=
                                                 oOne.m_aDrops.end();
            }
            if (bDropsTable) {
                // Only while the rebuild's transaction is open, and only what is there: a
                // failing DROP would roll the rebuild back.
                for (const WideString& wsModule : aDrops) {
                    const TQVSQLBaseObject* pModule = p_oTargetRefs.Module(wsModule);
                    const WideString wsName = ObjectNameToQuotedText(*pModule->Name(), p_pScripter);
                    if (PermissionsKeptFor(p_pScripter))
                        oExtra->AddStatementAsBatch(u"IF @@TRANCOUNT > 0 " + NotePermissionsSQL(wsName, p_pScripter),
                                                    sstDrop);
                    oExtra->AddStatementAsBatch(u"IF @@TRANCOUNT > 0 AND object_id(" +
                                                    p_pScripter->QuotedTextWide(wsName, true) + u") IS NOT NULL DROP " +
                                                    Kind(pModule) + wsName,
                                                sstDrop);
                }
                bDone = true;
            }
            oExtra->NewBatch();
            for (; i <= iEnd; ++i) oExtra->AddStatementOf(p_oSQL, i);
            oExtra->NewBatch();
        }
        if (!bDone) continue;
        oExtra->MakeOneBatchGroup();
        oRebuild.NewExtra() = std::move(*oExtra);
        for (const WideString& wsModule : aDrops) oRebuild.m_oEffects.AddDrop(p_oKeys.Insert(wsModule));

        // Created again, each statement run from the one batch that asks whether the module is
        // there: after a rebuild rolled back it is, as it was.
        for (const WideString& wsModule : aModules) {
            const TQVSQLBaseObject* pModule = p_oSourceRefs.Module(wsModule);
            TQVSQLStatements oCreate;
            ModuleSQL(pModule, true, p_pScripter, p_oNames, oCreate);
            const WideString wsName = ObjectNameToQuotedText(*pModule->Name(), p_pScripter);
            WideString wsText = u"IF object_id(" + p_pScripter->QuotedTextWide(wsName, true) + u") IS NULL\r\nBEGIN";
            bool bCreated = false;
            for (std::int32_t j = 0; j < oCreate.Count(); ++j) {
                const WideString& wsStatement = oCreate.GetItems(j);
                // A SET option stays set for the statements after it only outside EXEC. The
                // settings put back after the module would, in this one batch, be the ones
                // the EXEC'd text is read under (QUOTED_IDENTIFIER acts as the batch is read).
                const bool bSet = oCreate.GetItemInfo(j)->StatementType() == sstInstructions;
                if (bSet && bCreated && (wsStatement.starts_with(u"SET ANSI_NULLS ") || wsStatement.starts_with(u"SET QUOTED_IDENTIFIER ")))
                    continue;
                bCreated = bCreated || oCreate.GetItemInfo(j)->StatementType() == sstCreate;
                wsText += u"\r\n    " +
                          (bSet ? wsStatement : u"EXEC(" + p_pScripter->QuotedTextWide(wsStatement, true) + u")");
            }
            wsText += u"\r\nEND";
            TGroup oGroup;
            oGroup.NewExtra();
            oGroup.Extra()->AddStatementAsBatch(wsText, sstCreate);
            oGroup.m_oEffects.AddCreate(p_oKeys.Insert(wsModule));
            p_aGroups.push_back(std::move(oGroup));
        }
    }
}
}  // namespace

void OrderScriptByReferences(TQVSQLStatements& p_oSQL, const TDBStructure& p_oSource, const TDBStructure& p_oTarget,
                             TSQLScripter* p_pScripter, const TSourceTargetName& p_oNames) {
    const std::int32_t iGroups = p_oSQL.BatchGroupCount();
    if (iGroups == 0) return;
    std::vector<TGroup> aGroups;
    aGroups.reserve(static_cast<std::size_t>(iGroups));
    TQVKeyTable oKeys;
    // The references of both sides are kept until the edges between the groups are made, then
    // given back before the script is put together again. The source's keys are the first
    // the order numbers: most keys the statements name are its objects, held once for both.
    std::optional<const TQVObjectReferences> oSourceRefsHeld(std::in_place, p_oSource, &oKeys);
    {
        std::int32_t b = 0;
        const std::int32_t iBatches = p_oSQL.BatchCount();
        std::vector<std::int32_t> aEnds;  // its storage used again from group to group
        TStatementKeys oOne{oKeys};
        for (std::int32_t g = 0; g < iGroups; ++g) {
            TGroup oGroup;
            oGroup.m_iFirst = p_oSQL.GetBatchGroup(g).FirstStatementIndex();
            oGroup.m_iLast = p_oSQL.GetBatchGroup(g).LastStatementIndex();
            oGroup.m_iFirstBatch = b;
            // The last statement of each of its batches: a group splits only where one ends.
            aEnds.clear();
            while (b < iBatches && p_oSQL.GetBatch(b).LastStatementIndex() <= oGroup.m_iLast)
                aEnds.push_back(p_oSQL.GetBatch(b++).LastStatementIndex());
            oGroup.m_iBatches = b - oGroup.m_iFirstBatch;
            // A module dropped and created again in one group (a changed view, procedure or
            // function) becomes two: what stands on the module's old version may need it
            // gone, and its new version may need what the script creates later.
            std::int32_t iSplit = -1;
            // A group that opens a transaction of its own (a module dropped and created again
            // as one unit) stays whole too.
            bool bWhole = false;
            for (std::int32_t i = oGroup.m_iFirst; i <= oGroup.m_iLast; ++i) {
                oOne.Read(p_oSQL.ItemText(i));
                bWhole = bWhole || oOne.m_bTableDropped || p_oSQL.ItemText(i) == u"BEGIN TRANSACTION"sv;
                const TGroupEffects& e = oGroup.m_oEffects;
                const TKeyIds aCreates = oOne.Of(TEffect::Create);
                if (iSplit < 0 && !aCreates.empty() && !e.Drops().empty() && e.Creates().empty() &&
                    std::ranges::equal(e.Drops(), aCreates))
                    iSplit = i;
                oGroup.m_oEffects.Append(oOne);
            }
            const auto itSplitEnd = std::find(aEnds.begin(), aEnds.end(), iSplit - 1);
            const bool bSplit = iSplit > oGroup.m_iFirst && !bWhole && itSplitEnd != aEnds.end();
            if (!bSplit) {
                aGroups.push_back(std::move(oGroup));
                continue;
            }
            TGroup oCreate;
            oCreate.m_iFirst = iSplit;
            oCreate.m_iLast = oGroup.m_iLast;
            oCreate.m_oEffects = oGroup.m_oEffects.TakeCreatesAndUses();
            const auto iKept = static_cast<std::int32_t>(itSplitEnd - aEnds.begin()) + 1;
            oCreate.m_iFirstBatch = oGroup.m_iFirstBatch + iKept;
            oCreate.m_iBatches = oGroup.m_iBatches - iKept;
            oGroup.m_iBatches = iKept;
            oGroup.m_iLast = iSplit - 1;
            aGroups.push_back(std::move(oGroup));
            aGroups.push_back(std::move(oCreate));
        }
    }
    std::optional<const TQVObjectReferences> oTargetRefsHeld(std::in_place, p_oTarget);
    const TQVObjectReferences& oSourceRefs = *oSourceRefsHeld;
    const TQVObjectReferences& oTargetRefs = *oTargetRefsHeld;

    auto Drops = [](const TGroupEffects& e) { return e.Drops(); };
    auto Creates = [](const TGroupEffects& e) { return e.Creates(); };
    auto Alters = [](const TGroupEffects& e) { return e.Alters(); };
    // The groups that drop, create and alter each key; made again only after a step below
    // changed the groups.
    TGroupsByKey oDroppers, oCreators, oAlterers;
    auto Reindex = [&]() {
        oDroppers = TGroupsByKey(aGroups, oKeys.Count(), Drops);
        oCreators = TGroupsByKey(aGroups, oKeys.Count(), Creates);
        oAlterers = TGroupsByKey(aGroups, oKeys.Count(), Alters);
    };
    Reindex();

    // A schema-bound module of the target over a table (or module) the script drops: the
    // server refuses that drop while the module stands, so the module is dropped first and,
    // when the source has it, created again afterwards. Modules over such a module follow.
    // Over a table that is rebuilt, a module the source has too is dropped inside the
    // rebuild's transaction, so that a rebuild rolled back brings it back with the old table;
    // it is created again after the rebuild only when it is not there (the rebuild committed).
    {
        const std::size_t iGroupsBefore = aGroups.size();
        // Tables one group drops and creates. A memory-optimised table takes no DDL inside a
        // user transaction: the modules over it keep their drops in front.
        std::unordered_set<WideString> oRebuilt, oMemoryOptimized;
        for (const auto& oTable : p_oTarget.Tables())
            if (oTable->MemoryOptimized()) oMemoryOptimized.insert(KeyOf(oTable->Name()));
        for (const TGroup& oGroup : aGroups)
            for (const TKeyId iKey : oGroup.m_oEffects.Drops()) {
                const WideString wsKey(oKeys.Key(iKey));
                if (Holds(oGroup.m_oEffects.Creates(), iKey) && !oMemoryOptimized.count(wsKey) &&
                    !IsTypeOrXmlCollectionKey(wsKey))
                    oRebuilt.insert(wsKey);
            }
        // A module altered is refused while a schema-bound module stands on it, as a drop is.
        std::vector<WideString> aWork;
        oDroppers.ForEachKey([&](TKeyId k) { aWork.emplace_back(oKeys.Key(k)); });
        oAlterers.ForEachKey([&](TKeyId k) {
            if (!oDroppers.Has(k)) aWork.emplace_back(oKeys.Key(k));
        });
        std::sort(aWork.begin(), aWork.end());
        // Rebuilt tables first: a module the script drops itself learns that it stands on one
        // before the modules over it are found.
        std::stable_partition(aWork.begin(), aWork.end(), [&](const WideString& ws) { return oRebuilt.count(ws) > 0; });
        std::unordered_set<WideString> oSeen(aWork.begin(), aWork.end());
        // The modules found standing on what the script drops or alters, each once (one the
        // script alters itself among them: it is in the work from the start).
        std::unordered_set<WideString> oStanding;
        // Which bound modules stand on which object.
        std::unordered_map<WideString, std::vector<WideString>> oBoundOver;
        for (const WideString& wsModule : oTargetRefs.SchemaBoundModules())
            if (const auto pRefs = oTargetRefs.ReferencesOf(wsModule))
                for (const WideStringView wsRef : *pRefs) oBoundOver[WideString(wsRef)].push_back(wsModule);
        // So do the modules whose parameters are of a user type or a typed xml: the server
        // drops neither while they use it.
        for (const WideString& wsModule : oTargetRefs.TypeUsers())
            if (const auto pRefs = oTargetRefs.ReferencesOf(wsModule))
                for (const WideStringView wsRef : *pRefs)
                    if (IsTypeOrXmlCollectionKey(WideString(wsRef))) oBoundOver[WideString(wsRef)].push_back(wsModule);
        std::unordered_map<WideString, WideString> oInRebuildOf;          // module: the rebuilt table
        std::map<WideString, std::vector<WideString>> oDroppedInRebuild;  // rebuilt table: its modules
        for (std::size_t w = 0; w < aWork.size(); ++w) {
            const auto itOver = oBoundOver.find(aWork[w]);
            if (itOver == oBoundOver.end()) continue;
            const auto itIn = oInRebuildOf.find(aWork[w]);
            const WideString wsRebuilt =
                oRebuilt.count(aWork[w]) ? aWork[w] : itIn != oInRebuildOf.end() ? itIn->second
                                                                                 : WideString();
            for (const WideString& wsModule : itOver->second) {
                if (!wsRebuilt.empty() && oSourceRefs.Module(wsModule)) {
                    if (oInRebuildOf.emplace(wsModule, wsRebuilt).second)
                        oDroppedInRebuild[wsRebuilt].push_back(wsModule);
                    if (oSeen.insert(wsModule).second) aWork.push_back(wsModule);
                    continue;
                }
                if (!oStanding.insert(wsModule).second) continue;
                if (oSeen.insert(wsModule).second) aWork.push_back(wsModule);
                const TKeyId iModule = oKeys.Insert(wsModule);
                if (oDroppers.Has(iModule)) continue;  // the script drops it already
                // Its own ALTER gives way: it is created again, as the source has it.
                for (const std::uint32_t g : oAlterers.Of(iModule)) {
                    aGroups[g].NewExtra();
                    aGroups[g].m_oEffects.Clear();
                }
                TGroup oDrop;
                oDrop.NewExtra();
                ModuleSQL(oTargetRefs.Module(wsModule), false, p_pScripter, p_oNames, *oDrop.Extra());
                oDrop.m_oEffects.AddDrop(iModule);
                aGroups.insert(aGroups.begin(), std::move(oDrop));
                // The indexes of the groups moved by one.
                oAlterers.ShiftGroups();
                if (oCreators.Has(iModule) || !oSourceRefs.Module(wsModule)) continue;
                TGroup oCreate;
                oCreate.NewExtra();
                ModuleSQL(oSourceRefs.Module(wsModule), true, p_pScripter, p_oNames, *oCreate.Extra());
                oCreate.m_oEffects.AddCreate(iModule);
                aGroups.push_back(std::move(oCreate));
            }
        }
        if (!oInRebuildOf.empty())
            DropModulesInRebuilds(p_oSQL, aGroups, oDroppedInRebuild, oInRebuildOf, oSourceRefs, oTargetRefs, oKeys,
                                  p_pScripter, p_oNames);
        // Every change above adds a group (an ALTER that gives way comes with the module's drop).
        if (aGroups.size() != iGroupsBefore || !oInRebuildOf.empty()) Reindex();
    }

    // A table whose xml columns a collection types while the collection is dropped and
    // created again: the server refuses the drop while a column uses it. The columns become
    // untyped xml before the drop and typed again after the creation (the server checks their
    // values against the new collection then); the second step only where the column is
    // untyped still, so that a rebuilt table (made with the typed column) is left as it is.
    {
        std::vector<std::tuple<std::size_t, std::size_t, TGroup, TGroup>> aPlaced;  // before, after, untype, retype
        for (const auto& oTable : p_oTarget.Tables()) {
            const TQVSQLTable* pSource = p_oSource.GetTableByName(oTable->Name());
            const WideString wsTable = KeyOf(oTable->Name());
            if (!pSource) continue;
            const WideString wsName = ObjectNameToQuotedText(*oTable->Name(), p_pScripter);
            TGroup oUntype, oRetype;
            oUntype.NewExtra();
            oRetype.NewExtra();
            std::size_t iBefore = aGroups.size(), iAfter = 0;
            for (const auto& oField : oTable->Fields()) {
                if (oField->FieldType() != dbftXml || oField->XmlSchemaCollection().empty()) continue;
                const WideString wsCollection = XmlCollectionKey(KeyOfText(oField->XmlSchemaCollection()));
                const TKeyId iCollection = oKeys.Find(wsCollection);
                const auto aDroppers = oDroppers.Of(iCollection);
                if (aDroppers.empty()) continue;
                const WideString wsColumn = p_pScripter->QuotedObjectNameWide(oField->NameAsWideString());
                const std::vector<WideString> aParts = PartsOfText(oField->XmlSchemaCollection());
                const WideString wsOwner = aParts.size() >= 2 ? aParts[aParts.size() - 2] : WideString(u"dbo");
                // Only while the column is of that collection: where the table's own script
                // came first, it is as the source has it.
                oUntype.Extra()->AddStatementAsBatch(
                    u"IF EXISTS (SELECT * FROM sys.columns c JOIN sys.xml_schema_collections x ON x.xml_collection_id = "
                    u"c.xml_collection_id WHERE c.object_id = object_id(" +
                        p_pScripter->QuotedTextWide(wsName, true) + u") AND c.name = " +
                        p_pScripter->QuotedTextWide(oField->NameAsWideString(), true) + u" AND x.name = " +
                        p_pScripter->QuotedTextWide(aParts.empty() ? WideString() : aParts.back(), true) +
                        u" AND x.schema_id = schema_id(" + p_pScripter->QuotedTextWide(wsOwner, true) +
                        u"))\r\n    ALTER TABLE " + wsName + u" ALTER COLUMN " + wsColumn + u" xml " +
                        NullTypeToString(oField->NullType()),
                    sstDropConstraints);
                oUntype.Placement().m_aBeforeDropOf.push_back(iCollection);
                iBefore = std::min<std::size_t>(iBefore, aDroppers.front());
                const TQVSQLField* pTyped = pSource->GetFieldByNameWide(oField->NameAsWideString());
                if (!pTyped || pTyped->FieldType() != dbftXml || pTyped->XmlSchemaCollection().empty()) continue;
                const TKeyId iNewCollection = oKeys.Find(XmlCollectionKey(KeyOfText(pTyped->XmlSchemaCollection())));
                if (const auto aCreators = oCreators.Of(iNewCollection); !aCreators.empty()) {
                    iAfter = std::max<std::size_t>(iAfter, aCreators.back());
                    oRetype.Placement().m_aAfterCreateOf.push_back(iNewCollection);
                }
                if (const auto aCreators = oCreators.Of(oKeys.Find(wsTable)); !aCreators.empty())
                    iAfter = std::max<std::size_t>(iAfter, aCreators.back());
                oRetype.Extra()->AddStatementAsBatch(
                    u"IF EXISTS (SELECT * FROM sys.columns WHERE object_id = object_id(" +
                        p_pScripter->QuotedTextWide(wsName, true) + u") AND name = " +
                        p_pScripter->QuotedTextWide(pTyped->NameAsWideString(), true) +
                        u" AND xml_collection_id = 0)\r\n    ALTER TABLE " + wsName + u" ALTER COLUMN " +
                        p_pScripter->QuotedObjectNameWide(pTyped->NameAsWideString()) + u" xml(" +
                        (pTyped->XmlType() == xtDocument ? u"DOCUMENT " : u"CONTENT ") + pTyped->XmlSchemaCollection() +
                        u") " + NullTypeToString(pTyped->NullType()),
                    sstAddConstraints);
            }
            if (oUntype.Extra()->Count() == 0) continue;
            // Not where the script drops the table for good: its rows go with it.
            const TKeyId iTable = oKeys.Insert(wsTable);
            if (oDroppers.Has(iTable) && !oCreators.Has(iTable)) continue;
            for (TGroup* pGroup : {&oUntype, &oRetype}) pGroup->m_oEffects.AddUse(iTable);
            oRetype.Placement().m_aAfterCreateOf.push_back(iTable);
            aPlaced.emplace_back(iBefore, std::max(iAfter, iBefore), std::move(oUntype), std::move(oRetype));
        }
        if (!aPlaced.empty()) {
            std::vector<std::vector<TGroup>> aBefore(aGroups.size() + 1), aAfter(aGroups.size() + 1);
            for (auto& [iBefore, iAfter, oUntype, oRetype] : aPlaced) {
                aBefore[iBefore].push_back(std::move(oUntype));
                if (oRetype.Extra()->Count() > 0) aAfter[iAfter].push_back(std::move(oRetype));
            }
            PlaceAround(aGroups, aBefore, aAfter);
            Reindex();
        }
    }

    // A table that stays while a function its columns, checks or defaults call is dropped
    // and created again: what uses the function leaves the table before the drop and comes
    // back after the creation. A table the script drops, rebuilds, creates or alters is left
    // to its own script.
    {
        std::unordered_set<TKeyId> oAltered;
        for (const TGroup& oGroup : aGroups)
            if (!oGroup.m_oEffects.Uses().empty() && oGroup.m_oEffects.Drops().empty() &&
                oGroup.m_oEffects.Creates().empty())
                oAltered.insert(oGroup.m_oEffects.Uses().front());
        struct TPlaced {
            std::size_t m_iBefore, m_iAfter;
            TGroup m_oUnbind, m_oRebind;
        };
        std::vector<TPlaced> aPlaced;
        for (const auto& oTable : p_oTarget.Tables()) {
            const WideString wsKey = KeyOf(oTable->Name());
            const TKeyId iKey = oKeys.Find(wsKey);
            const TQVSQLTable* pSource = p_oSource.GetTableByName(oTable->Name());
            const auto pRefs = oTargetRefs.ReferencesOf(wsKey);
            if (!pSource || !pRefs || oDroppers.Has(iKey) || oCreators.Has(iKey) || (iKey >= 0 && oAltered.count(iKey)))
                continue;
            std::map<WideString, WideString> oFunctions;
            std::size_t iBefore = aGroups.size(), iAfter = 0;
            for (const WideStringView wsRef : *pRefs) {
                const auto* pFunction = ObjectAs<TQVSQLFunction>(oTargetRefs.Module(wsRef));
                const TKeyId iRef = oKeys.Find(wsRef);
                auto aDrops = oDroppers.Of(iRef);
                auto aCreates = oCreators.Of(iRef);
                // An ALTER FUNCTION is refused while a column, CHECK or default uses the
                // function, as its drop is.
                if ((aDrops.empty() || aCreates.empty()) && oAlterers.Has(iRef)) aDrops = aCreates = oAlterers.Of(iRef);
                if (!pFunction || aDrops.empty() || aCreates.empty()) continue;
                oFunctions.emplace(wsRef, ObjectNameToQuotedText(*pFunction->Name(), p_pScripter));
                iBefore = std::min<std::size_t>(iBefore, aDrops.front());
                iAfter = std::max<std::size_t>(iAfter, aCreates.back());
            }
            if (oFunctions.empty()) continue;
            TPlaced oPlaced{iBefore, iAfter, TGroup(), TGroup()};
            oPlaced.m_oUnbind.NewExtra();
            oPlaced.m_oRebind.NewExtra();
            UnbindTableFromFunctions(*oTable, *pSource, oFunctions, p_pScripter, p_oNames, *oPlaced.m_oUnbind.Extra(),
                                     *oPlaced.m_oRebind.Extra());
            if (oPlaced.m_oUnbind.Extra()->Count() == 0) continue;
            for (const auto& [wsFunction, wsName] : oFunctions) {
                const TKeyId iFunction = oKeys.Insert(wsFunction);
                oPlaced.m_oUnbind.Placement().m_aBeforeDropOf.push_back(iFunction);
                oPlaced.m_oRebind.Placement().m_aAfterCreateOf.push_back(iFunction);
            }
            if (const auto pSourceRefs = oSourceRefs.ReferencesOf(wsKey))
                for (const WideStringView wsRef : *pSourceRefs)
                    oPlaced.m_oRebind.Placement().m_aAfterCreateOf.push_back(oKeys.Insert(wsRef));
            const TKeyId iTable = oKeys.Insert(wsKey);
            for (TGroup* pGroup : {&oPlaced.m_oUnbind, &oPlaced.m_oRebind}) pGroup->m_oEffects.AddUse(iTable);
            aPlaced.push_back(std::move(oPlaced));
        }
        // Each pair where it belongs: the drops right before the first function's drop, the
        // additions right after the last one's creation.
        if (!aPlaced.empty()) {
            std::vector<std::vector<TGroup>> aBefore(aGroups.size() + 1), aAfter(aGroups.size() + 1);
            for (TPlaced& oPlaced : aPlaced) {
                aBefore[oPlaced.m_iBefore].push_back(std::move(oPlaced.m_oUnbind));
                aAfter[oPlaced.m_iAfter].push_back(std::move(oPlaced.m_oRebind));
            }
            PlaceAround(aGroups, aBefore, aAfter);
            Reindex();
        }
    }

    // The constraints between groups, each an edge from the group that must go first, as
    // they are found.
    const std::size_t n = aGroups.size();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aEdges;
    auto Edge = [&](std::size_t p_iFirst, std::size_t p_iThen) {
        if (p_iFirst != p_iThen) aEdges.emplace_back(static_cast<std::uint32_t>(p_iFirst), static_cast<std::uint32_t>(p_iThen));
    };
    auto Each = [](const TGroupsByKey& p_oIndex, TKeyId p_iKey, auto p_f) {
        for (const std::size_t g : p_oIndex.Of(p_iKey)) p_f(g);
    };
    // Each key of a side by its number there, as the order numbers it (-1: none), and each
    // key the order numbers by its number in the side (-1: no object of the side), every key
    // looked up once, by the hash kept with it: what a created or altered object of the
    // source references, and a dropped one of the target, is found by number.
    struct TSideIds {
        std::vector<TKeyId> m_aOf, m_aId;
    };
    auto SideIds = [&](const TQVObjectReferences& p_oRefs) {
        TSideIds o{std::vector<TKeyId>(p_oRefs.KeyCount(), -1), std::vector<TKeyId>(oKeys.Count(), -1)};
        for (std::size_t k = 0; k < oKeys.Count(); ++k) {
            const auto iKey = static_cast<TKeyId>(k);
            if (const std::int32_t iId = p_oRefs.IdOf(oKeys.Key(iKey), oKeys.Hash(iKey)); iId >= 0) {
                o.m_aOf[static_cast<std::size_t>(iId)] = iKey;
                o.m_aId[k] = iId;
            }
        }
        return o;
    };
    const TSideIds oSourceIds = SideIds(oSourceRefs), oTargetIds = SideIds(oTargetRefs);
    const std::vector<TKeyId>&aOfSource = oSourceIds.m_aOf, &aOfTarget = oTargetIds.m_aOf;
    auto SideId = [&](const TSideIds& p_oIds, TKeyId p_iKey) { return p_oIds.m_aId[static_cast<std::size_t>(p_iKey)]; };
    auto AfterCreatorsOfReferences = [&](TKeyId p_iKey, std::size_t p_iGroup) {
        for (const std::int32_t iRef : oSourceRefs.ReferenceIdsOf(SideId(oSourceIds, p_iKey)))
            Each(oCreators, aOfSource[static_cast<std::size_t>(iRef)], [&](std::size_t f) { Edge(f, p_iGroup); });
    };
    for (std::size_t g = 0; g < n; ++g) {
        const TGroupEffects& e = aGroups[g].m_oEffects;
        for (const TKeyId iKey : e.Creates()) {
            // What it references exists first; its own drop (a changed object) comes before.
            AfterCreatorsOfReferences(iKey, g);
            Each(oDroppers, iKey, [&](std::size_t d) {
                if (d < g) Edge(d, g);
            });
        }
        for (const TKeyId iKey : e.Drops())
            for (const std::int32_t iTargetRef : oTargetRefs.ReferenceIdsOf(SideId(oTargetIds, iKey))) {
                const TKeyId iRef = aOfTarget[static_cast<std::size_t>(iTargetRef)];
                Each(oDroppers, iRef, [&](std::size_t d) {
                    // Two tables rebuilt (a temporal table and its history table): the one
                    // referenced is made first, as for their creation.
                    if (Holds(e.Creates(), iKey) && Holds(aGroups[d].m_oEffects.Creates(), iRef)) return;
                    Edge(g, d);
                });
            }
        // A module altered: after what its new text references is created. (A schema-bound
        // module over what the script drops is dropped first and created again, above.)
        for (const TKeyId iKey : e.Alters()) AfterCreatorsOfReferences(iKey, g);
        for (const TKeyId iKey : aGroups[g].BeforeDropOf()) {
            Each(oDroppers, iKey, [&](std::size_t d) { Edge(g, d); });
            Each(oAlterers, iKey, [&](std::size_t a) { Edge(g, a); });
        }
        for (const TKeyId iKey : aGroups[g].AfterCreateOf()) {
            Each(oCreators, iKey, [&](std::size_t f) { Edge(f, g); });
            Each(oAlterers, iKey, [&](std::size_t a) { Edge(a, g); });
        }
        for (const TKeyId iKey : e.Uses()) {
            // A key, an index, a binding: after the object it names is created, before it
            // is dropped, as the script had it.
            Each(oCreators, iKey, [&](std::size_t f) {
                if (f < g) Edge(f, g);
            });
            Each(oDroppers, iKey, [&](std::size_t d) {
                if (d > g) Edge(g, d);
            });
        }
    }

    for (auto* pIndex : {&oDroppers, &oCreators, &oAlterers}) *pIndex = TGroupsByKey();
    oSourceRefsHeld.reset();
    oTargetRefsHeld.reset();

    // Every group as soon as what it waits for is out, the earliest first. Groups that wait
    // on each other keep the order they came in, and a comment names their objects. The
    // edges go to the walk by the group that goes first, each group's in the order found.
    std::vector<std::vector<std::size_t>> aCycles;
    std::vector<std::size_t> aOrder;
    {
        std::vector<std::uint32_t> aStart(n + 1, 0), aThen(aEdges.size());
        for (const auto& oEdge : aEdges) ++aStart[oEdge.first + 1];
        std::partial_sum(aStart.begin(), aStart.end(), aStart.begin());
        std::vector<std::uint32_t> aAt(aStart.begin(), aStart.end() - 1);
        for (const auto& oEdge : aEdges) aThen[aAt[oEdge.first]++] = oEdge.second;
        std::vector<std::uint32_t>().swap(aAt);
        std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(aEdges);
        aOrder = StableDependencyOrder(aStart, aThen, &aCycles);
    }
    // The comment in front of each cycle, by its first group, as a list of its own.
    std::vector<TQVSQLStatements> aComments(aCycles.size());
    std::unordered_map<std::size_t, TQVSQLStatements*> oCycleAt;
    for (std::size_t c = 0; c < aCycles.size(); ++c) {
        std::vector<TKeyId> aIds;
        for (std::size_t m : aCycles[c])
            for (const TKeyIds aKeys : {aGroups[m].m_oEffects.Drops(), aGroups[m].m_oEffects.Creates()})
                for (const TKeyId iKey : aKeys)
                    if (std::find(aIds.begin(), aIds.end(), iKey) == aIds.end()) aIds.push_back(iKey);
        std::vector<WideString> aNames;
        for (const TKeyId iKey : aIds) aNames.emplace_back(oKeys.Key(iKey));
        aComments[c].AddStatementAsBatch(
            u"-- " + NamesForComment(aNames) + u" reference each other: their steps keep the order they have here",
            sstComments);
        oCycleAt[aCycles[c].front()] = &aComments[c];
    }
    // The keys are given back too: the script is put together from the groups alone.
    oKeys = TQVKeyTable();
    // What putting the script together needs of each group, in the order found: the groups,
    // with what they drop, create and use, are given back first.
    std::vector<std::unique_ptr<TGroup::TAdded>> aExtras;
    std::vector<TQVSQLStatements::TPiece> aPieces;
    aPieces.reserve(aGroups.size() + aCycles.size());
    for (std::size_t g : aOrder) {
        if (const auto it = oCycleAt.find(g); it != oCycleAt.end()) aPieces.push_back({0, 0, it->second});
        TGroup& oGroup = aGroups[g];
        if (oGroup.HasExtra()) {
            aExtras.push_back(std::move(oGroup.m_pAdded));
            aPieces.push_back({0, 0, &aExtras.back()->m_oStatements});
        } else {
            aPieces.push_back({oGroup.m_iFirstBatch, oGroup.m_iBatches, nullptr});
        }
    }
    std::vector<TGroup>().swap(aGroups);
    std::vector<std::size_t>().swap(aOrder);
    // Each group's statements moved where they go within the script itself, the groups added
    // here and the comments moved in: no second list of the script's statements is made.
    p_oSQL.Rearrange(aPieces);
}

}  // namespace qv
