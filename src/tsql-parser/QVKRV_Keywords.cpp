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
[[gnu::noinline]] bool MatchesUnitByUnit(WideStringView p_wsKeyword, WideStringView p_wsWord) {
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

// Each keyword's units padded to the longest, each in the case of its small letter, and for
// each unit the bit in which its small letter differs (0x20 for a letter, 0 for anything
// else): a unit w of a word is the keyword's unit when w | bit is the padded unit, so four
// units of a word are compared with a keyword in one step.
struct TPaddedKeyword {
    std::array<char16_t, c_iMaxKeywordLength> m_aFolded{};
    std::array<char16_t, c_iMaxKeywordLength> m_aCaseBits{};
};

constexpr std::array<TPaddedKeyword, kwCount> c_aPaddedKeywords = [] {
    std::array<TPaddedKeyword, kwCount> aPadded{};
    for (std::size_t k = 1; k < kwCount; ++k) {
        const WideStringView ws = c_aKeywordTexts[k];
        for (std::size_t i = 0; i < ws.size(); ++i) {
            const char16_t cBit = ws[i] >= u'A' && ws[i] <= u'Z' ? 0x20 : 0;
            aPadded[k].m_aFolded[i] = static_cast<char16_t>(ws[i] | cBit);
            aPadded[k].m_aCaseBits[i] = cBit;
        }
    }
    return aPadded;
}();

constexpr std::uint64_t c_iNonAsciiBits = 0xFF80FF80FF80FF80ULL;

inline std::uint64_t FourUnits(const char16_t* p_pUnits) {
    std::uint64_t i = 0;
    std::memcpy(&i, p_pUnits, sizeof i);
    return i;
}

// The first four units of a word of p_iLength units (at least one), the first in the lowest
// bits; 0 for each unit a shorter word does not have.
inline std::uint64_t LeadingUnits(const char16_t* p_pUnits, std::size_t p_iLength) {
    if (p_iLength >= 4)
        return FourUnits(p_pUnits);
    std::uint64_t i = p_pUnits[0];
    if (p_iLength > 1)
        i |= static_cast<std::uint64_t>(p_pUnits[1]) << 16;
    if (p_iLength > 2)
        i |= static_cast<std::uint64_t>(p_pUnits[2]) << 32;
    return i;
}

// The word of p_iLength units, whose first four units p_iLead holds and are ASCII, is the
// keyword p_kKeyword of that length in any case. A word holding a unit beyond ASCII further
// on goes unit by unit, which folds such units.
inline bool MatchesAsciiLead(TQVKeyword p_kKeyword, const char16_t* p_pUnits, std::size_t p_iLength,
                             std::uint64_t p_iLead) {
    const TPaddedKeyword& oPadded = c_aPaddedKeywords[p_kKeyword];
    if ((p_iLead | FourUnits(oPadded.m_aCaseBits.data())) != FourUnits(oPadded.m_aFolded.data()))
        return false;
    for (std::size_t i = 4; i < p_iLength; i += 4) {
        // The last four units may overlap the ones before.
        const std::size_t j = i + 4 <= p_iLength ? i : p_iLength - 4;
        const std::uint64_t iWord = FourUnits(p_pUnits + j);
        if ((iWord & c_iNonAsciiBits) != 0)
            return MatchesUnitByUnit(c_aKeywordTexts[p_kKeyword], WideStringView(p_pUnits, p_iLength));
        if ((iWord | FourUnits(oPadded.m_aCaseBits.data() + j)) != FourUnits(oPadded.m_aFolded.data() + j))
            return false;
    }
    return true;
}

// The word is the keyword p_kKeyword in any case.
inline bool Matches(TQVKeyword p_kKeyword, WideStringView p_wsWord) {
    const WideStringView wsKeyword = c_aKeywordTexts[p_kKeyword];
    const std::size_t n = p_wsWord.size();
    if (wsKeyword.size() != n)
        return false;
    const std::uint64_t iLead = LeadingUnits(p_wsWord.data(), n);
    if ((iLead & c_iNonAsciiBits) != 0)
        return MatchesUnitByUnit(wsKeyword, p_wsWord);
    return MatchesAsciiLead(p_kKeyword, p_wsWord.data(), n, iLead);
}

// Units as the hash takes them: both cases of a letter give the same value (as does a unit
// the word lacks, set to 0x20 on both sides).
constexpr std::uint64_t c_iHashCaseBits = 0x0020002000200020ULL;
constexpr std::uint32_t HashUnit(char16_t p_c) { return p_c | 0x20u; }
inline std::uint32_t HashUnitOfWord(char16_t p_c) { return HashUnit(p_c < 0x80 ? p_c : UpperUnit(p_c)); }

// The slot of a word from its length, its first four units (as the hash takes them), its
// middle unit and its last: a word is told in a few steps, whatever its length.
constexpr std::uint32_t KeywordSlot(std::size_t p_iLength, std::uint64_t p_iLead, std::uint32_t p_iMid,
                                    std::uint32_t p_iLast) {
    const std::uint64_t iRest = static_cast<std::uint64_t>(p_iLength) << 32 | p_iMid << 16 | p_iLast;
    const std::uint64_t i = p_iLead * 0x9E3779B97F4A7C15ULL ^ iRest * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::uint32_t>(i >> 53);
}
static_assert(c_iSlots == 1u << (64 - 53), "the slot takes the hash's top bits");

// A slot of the table: the keyword and its length, so that a slot of another length is
// passed over without reading the keyword.
struct TKeywordSlot {
    TQVKeyword m_kKeyword = kwNone;
    std::uint16_t m_iLength = 0;
};

// Built by the compiler: no keyword is looked up before it is ready.
class TKeywordTable {
public:
    constexpr TKeywordTable() {
        for (std::uint16_t k = 1; k < kwCount; ++k) {
            const WideStringView ws = c_aKeywordTexts[k];
            const std::size_t n = ws.size();
            std::uint64_t iLead = c_iHashCaseBits;
            for (std::size_t i = 0; i < n && i < 4; ++i)
                iLead |= static_cast<std::uint64_t>(ws[i]) << (16 * i);
            std::uint32_t i = KeywordSlot(n, iLead, HashUnit(ws[n / 2]), HashUnit(ws[n - 1]));
            while (m_aSlots[i].m_kKeyword != kwNone)
                i = (i + 1) & (c_iSlots - 1);
            m_aSlots[i] = {static_cast<TQVKeyword>(k), static_cast<std::uint16_t>(n)};
            m_aFirstUnits[n] |= FirstUnitBit(ws[0]);
        }
        for (char16_t c = 0; c < 0x80; ++c)
            m_aAsciiFirstUnitBits[c] = FirstUnitBit(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
    }
    // p_wsWord holds 1 to c_iMaxKeywordLength units.
    TQVKeyword Find(WideStringView p_wsWord) const {
        const std::size_t n = p_wsWord.size();
        const char16_t* pUnits = p_wsWord.data();
        const char16_t cMid = pUnits[n / 2];
        const char16_t cLast = pUnits[n - 1];
        const std::uint64_t iLead = LeadingUnits(pUnits, n);
        if (((iLead & c_iNonAsciiBits) | ((cMid | cLast) & 0xFF80)) == 0) {
            // The units the hash takes are ASCII (nearly every word): each is its own hash
            // unit, and the first one's bit comes from a table. Most words are names: no
            // keyword has their length and first letter.
            if ((m_aFirstUnits[n] & m_aAsciiFirstUnitBits[pUnits[0]]) == 0)
                return kwNone;
            const std::uint32_t iSlot = KeywordSlot(n, iLead | c_iHashCaseBits, HashUnit(cMid), HashUnit(cLast));
            for (std::uint32_t i = iSlot;; i = (i + 1) & (c_iSlots - 1)) {
                const TKeywordSlot oSlot = m_aSlots[i];
                if (oSlot.m_kKeyword == kwNone)
                    return kwNone;
                if (oSlot.m_iLength == n && MatchesAsciiLead(oSlot.m_kKeyword, pUnits, n, iLead))
                    return oSlot.m_kKeyword;
            }
        }
        return FindFolding(p_wsWord);
    }

private:
    // Find for a word one of whose hashed units is beyond ASCII: each such unit is folded first.
    [[gnu::noinline]] TQVKeyword FindFolding(WideStringView p_wsWord) const {
        const std::size_t n = p_wsWord.size();
        const char16_t* pUnits = p_wsWord.data();
        const char16_t cMid = pUnits[n / 2];
        const char16_t cLast = pUnits[n - 1];
        if ((m_aFirstUnits[n] & FirstUnitBit(UpperUnit(pUnits[0]))) == 0)
            return kwNone;
        std::uint64_t iHashLead = c_iHashCaseBits;
        for (std::size_t i = 0; i < n && i < 4; ++i)
            iHashLead |= static_cast<std::uint64_t>(HashUnitOfWord(pUnits[i])) << (16 * i);
        const std::uint32_t iSlot = KeywordSlot(n, iHashLead, HashUnitOfWord(cMid), HashUnitOfWord(cLast));
        for (std::uint32_t i = iSlot;; i = (i + 1) & (c_iSlots - 1)) {
            const TKeywordSlot oSlot = m_aSlots[i];
            if (oSlot.m_kKeyword == kwNone)
                return kwNone;
            if (oSlot.m_iLength == n && Matches(oSlot.m_kKeyword, p_wsWord))
                return oSlot.m_kKeyword;
        }
    }

    // One bit for each unit a keyword may begin with ("A" to "Z", "_", "@"); the last bit
    // stands for all others.
    static constexpr std::uint32_t FirstUnitBit(char16_t p_c) {
        if (p_c >= u'A' && p_c <= u'Z')
            return 1u << (p_c - u'A');
        return p_c == u'_' ? 1u << 26 : p_c == u'@' ? 1u << 27
                                                    : 1u << 31;
    }
    std::array<TKeywordSlot, c_iSlots> m_aSlots{};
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
