// The keyword table: an open-addressed hash over the words in upper case, built once.
#include "QVKRV_Keywords.h"

#include <array>
#include <cstring>

namespace qv {

namespace {

constexpr WideStringView c_aKeywordTexts[] = {
    WideStringView(),
#define QV_SQL_WORD(word, type)
#define QV_SQL_KEYWORD(word, type, name) WideStringView(word),
#include "QVKRV_SQLWords.inc"
#undef QV_SQL_KEYWORD
#undef QV_SQL_WORD
};
static_assert(std::size(c_aKeywordTexts) == kwCount, "one text per keyword");

constexpr std::size_t c_iMaxKeywordLength = 32;
constexpr std::uint32_t c_iSlots = 2048;  // a power of two well above twice the keywords
static_assert(c_iSlots >= 2 * kwCount, "the table stays sparse");

// ASCII in upper case; a unit beyond ASCII as SameText folds it (the long s folds to s), and
// 0 when it folds to no ASCII unit, which no keyword holds.
inline char16_t UpperUnit(char16_t p_c) {
    if (p_c >= 0x80) {
        p_c = FoldCaseChar(p_c);
        if (p_c >= 0x80)
            return 0;
    }
    return p_c >= u'a' && p_c <= u'z' ? static_cast<char16_t>(p_c - 32) : p_c;
}

// The word is the keyword written p_wsKeyword (in upper case), in any case.
inline bool MatchesUnitByUnit(WideStringView p_wsKeyword, WideStringView p_wsWord) {
    if (p_wsKeyword.size() != p_wsWord.size())
        return false;
    for (std::size_t i = 0; i < p_wsWord.size(); ++i) {
        const char16_t k = p_wsKeyword[i];
        const char16_t w = p_wsWord[i];
        if (k == w)
            continue;
        // The small letter of a capital one, or a unit beyond ASCII that folds to it.
        if (w < 0x80 ? !(k >= u'A' && k <= u'Z' && (w | 0x20) == (k | 0x20)) : UpperUnit(w) != k)
            return false;
    }
    return true;
}

// Each keyword's units padded to the longest, and for each unit the bit in which its small
// letter differs (0x20 for a letter, 0 for anything else), so that four units of a word are
// compared with a keyword in one step.
struct TPaddedKeyword {
    std::array<char16_t, c_iMaxKeywordLength> m_aUnits{};
    std::array<char16_t, c_iMaxKeywordLength> m_aCaseBits{};
};

constexpr std::array<TPaddedKeyword, kwCount> c_aPaddedKeywords = [] {
    std::array<TPaddedKeyword, kwCount> aPadded{};
    for (std::size_t k = 1; k < kwCount; ++k) {
        const WideStringView ws = c_aKeywordTexts[k];
        for (std::size_t i = 0; i < ws.size(); ++i) {
            aPadded[k].m_aUnits[i] = ws[i];
            aPadded[k].m_aCaseBits[i] = ws[i] >= u'A' && ws[i] <= u'Z' ? 0x20 : 0;
        }
    }
    return aPadded;
}();

inline std::uint64_t FourUnits(const char16_t* p_pUnits) {
    std::uint64_t i = 0;
    std::memcpy(&i, p_pUnits, sizeof i);
    return i;
}

// The word is the keyword p_kKeyword in any case. Four ASCII units at a time: a unit matches
// when it is the keyword's unit or, for a letter, that unit with its case bit flipped; a word
// holding a unit beyond ASCII goes unit by unit, which folds such units.
inline bool Matches(TQVKeyword p_kKeyword, WideStringView p_wsWord) {
    const WideStringView wsKeyword = c_aKeywordTexts[p_kKeyword];
    const std::size_t n = p_wsWord.size();
    if (wsKeyword.size() != n)
        return false;
    if (n < 4)
        return MatchesUnitByUnit(wsKeyword, p_wsWord);
    const TPaddedKeyword& oPadded = c_aPaddedKeywords[p_kKeyword];
    for (std::size_t i = 0;; i += 4) {
        // The last four units may overlap the ones before.
        const std::size_t j = i + 4 <= n ? i : n - 4;
        const std::uint64_t iWord = FourUnits(p_wsWord.data() + j);
        if ((iWord & 0xFF80FF80FF80FF80ULL) != 0)
            return MatchesUnitByUnit(wsKeyword, p_wsWord);
        if (((iWord ^ FourUnits(oPadded.m_aUnits.data() + j)) & ~FourUnits(oPadded.m_aCaseBits.data() + j)) != 0)
            return false;
        if (j + 4 >= n)
            return true;
    }
}

// One unit as the hash takes it: both cases of a letter give the same value.
constexpr std::uint32_t HashUnit(char16_t p_c) { return p_c | 0x20u; }
inline std::uint32_t HashUnitOfWord(char16_t p_c) { return HashUnit(p_c < 0x80 ? p_c : UpperUnit(p_c)); }

// The hash of a word from its length and four of its units: a word is told in a few steps,
// whatever its length.
constexpr std::uint32_t KeywordHash(std::size_t p_iLength, std::uint32_t p_i0, std::uint32_t p_i1, std::uint32_t p_iMid,
                                    std::uint32_t p_iLast) {
    std::uint32_t i = static_cast<std::uint32_t>(p_iLength) * 0x9E3779B1u;
    i ^= p_i0 * 0x85EBCA77u;
    i ^= p_i1 * 0xC2B2AE3Du;
    i ^= p_iMid * 0x27D4EB2Fu;
    i ^= p_iLast * 0x165667B1u;
    return i ^ (i >> 15);
}

// Built by the compiler: no keyword is looked up before it is ready.
class TKeywordTable {
public:
    constexpr TKeywordTable() {
        for (std::uint16_t k = 1; k < kwCount; ++k) {
            const WideStringView ws = c_aKeywordTexts[k];
            const std::size_t n = ws.size();
            std::uint32_t i = KeywordHash(n, HashUnit(ws[0]), n > 1 ? HashUnit(ws[1]) : 0, HashUnit(ws[n / 2]),
                                          HashUnit(ws[n - 1])) &
                              (c_iSlots - 1);
            while (m_aSlots[i] != kwNone)
                i = (i + 1) & (c_iSlots - 1);
            m_aSlots[i] = static_cast<TQVKeyword>(k);
            m_aFirstUnits[n] |= FirstUnitBit(ws[0]);
        }
        for (char16_t c = 0; c < 0x80; ++c)
            m_aAsciiFirstUnitBits[c] = FirstUnitBit(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
    }
    TQVKeyword Find(WideStringView p_wsWord) const {
        const std::size_t n = p_wsWord.size();
        const char16_t c0 = p_wsWord[0];
        const char16_t c1 = n > 1 ? p_wsWord[1] : 0;
        const char16_t cMid = p_wsWord[n / 2];
        const char16_t cLast = p_wsWord[n - 1];
        std::uint32_t iHash = 0;
        if (((c0 | c1 | cMid | cLast) & 0xFF80) == 0) {
            // The four units the hash takes are ASCII (nearly every word): each is its own
            // hash unit, and the first one's bit comes from a table.
            if ((m_aFirstUnits[n] & m_aAsciiFirstUnitBits[c0]) == 0)
                return kwNone;
            iHash = KeywordHash(n, HashUnit(c0), n > 1 ? HashUnit(c1) : 0, HashUnit(cMid), HashUnit(cLast));
        } else {
            // Most words are names: no keyword has their length and first letter.
            if ((m_aFirstUnits[n] & FirstUnitBit(UpperUnit(c0))) == 0)
                return kwNone;
            iHash = KeywordHash(n, HashUnitOfWord(c0), n > 1 ? HashUnitOfWord(c1) : 0, HashUnitOfWord(cMid),
                                HashUnitOfWord(cLast));
        }
        for (std::uint32_t i = iHash & (c_iSlots - 1);; i = (i + 1) & (c_iSlots - 1)) {
            const TQVKeyword k = m_aSlots[i];
            if (k == kwNone)
                return kwNone;
            if (Matches(k, p_wsWord))
                return k;
        }
    }

private:
    // One bit for each unit a keyword may begin with ("A" to "Z", "_", "@"); the last bit
    // stands for all others.
    static constexpr std::uint32_t FirstUnitBit(char16_t p_c) {
        if (p_c >= u'A' && p_c <= u'Z')
            return 1u << (p_c - u'A');
        return p_c == u'_' ? 1u << 26 : p_c == u'@' ? 1u << 27
                                                    : 1u << 31;
    }
    std::array<TQVKeyword, c_iSlots> m_aSlots{};
    std::array<std::uint32_t, c_iMaxKeywordLength + 1> m_aFirstUnits{};
    // FirstUnitBit of each ASCII unit in upper case.
    std::array<std::uint32_t, 0x80> m_aAsciiFirstUnitBits{};
};

constexpr TKeywordTable c_oKeywordTable;

}  // namespace

TQVKeyword LookUpKeyword(WideStringView p_wsWord) {
    const std::size_t n = p_wsWord.size();
    if (n == 0 || n > c_iMaxKeywordLength)
        return kwNone;
    return c_oKeywordTable.Find(p_wsWord);
}

bool IsKeyword(WideStringView p_wsToken, TQVKeyword p_kKeyword) {
    // What the table would find for the text, without its look-up: the one keyword the text
    // can be is the one it spells.
    return p_kKeyword != kwNone && p_kKeyword < kwCount && Matches(p_kKeyword, p_wsToken);
}

WideStringView KeywordText(TQVKeyword p_kKeyword) {
    return p_kKeyword < kwCount ? c_aKeywordTexts[p_kKeyword] : WideStringView();
}

}  // namespace qv
