// The keyword table: an open-addressed hash over the words in upper case, built once.
#include "QVKRV_Keywords.h"

#include <array>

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

// The hash of a word in upper case from its length and four of its units: a word that is no
// keyword (most of them) is told in a few steps, whatever its length.
constexpr std::uint32_t KeywordHash(std::size_t p_iLength, char16_t p_c0, char16_t p_c1, char16_t p_cMid, char16_t p_cLast) {
    std::uint32_t i = static_cast<std::uint32_t>(p_iLength) * 0x9E3779B1u;
    i ^= p_c0 * 0x85EBCA77u;
    i ^= p_c1 * 0xC2B2AE3Du;
    i ^= p_cMid * 0x27D4EB2Fu;
    i ^= p_cLast * 0x165667B1u;
    return i ^ (i >> 15);
}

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

// Built by the compiler: no keyword is looked up before it is ready.
class TKeywordTable {
public:
    constexpr TKeywordTable() {
        for (std::uint16_t k = 1; k < kwCount; ++k) {
            const WideStringView ws = c_aKeywordTexts[k];
            const std::size_t n = ws.size();
            std::uint32_t i = KeywordHash(n, ws[0], n > 1 ? ws[1] : 0, ws[n / 2], ws[n - 1]) & (c_iSlots - 1);
            while (m_aSlots[i] != kwNone)
                i = (i + 1) & (c_iSlots - 1);
            m_aSlots[i] = static_cast<TQVKeyword>(k);
            m_aFirstUnits[n] |= FirstUnitBit(ws[0]);
        }
    }
    TQVKeyword Find(WideStringView p_wsWord) const {
        const std::size_t n = p_wsWord.size();
        const char16_t c0 = UpperUnit(p_wsWord[0]);
        // Most words are names: no keyword has their length and first letter.
        if ((m_aFirstUnits[n] & FirstUnitBit(c0)) == 0)
            return kwNone;
        const char16_t c1 = n > 1 ? UpperUnit(p_wsWord[1]) : 0;
        const char16_t cMid = UpperUnit(p_wsWord[n / 2]);
        const char16_t cLast = UpperUnit(p_wsWord[n - 1]);
        for (std::uint32_t i = KeywordHash(n, c0, c1, cMid, cLast) & (c_iSlots - 1);; i = (i + 1) & (c_iSlots - 1)) {
            const TQVKeyword k = m_aSlots[i];
            if (k == kwNone)
                return kwNone;
            if (Matches(c_aKeywordTexts[k], p_wsWord))
                return k;
        }
    }

private:
    // One bit for each unit a keyword may begin with ("A" to "Z", "_", "@"); the last bit
    // stands for all others.
    static constexpr std::uint32_t FirstUnitBit(char16_t p_c) {
        if (p_c >= u'A' && p_c <= u'Z')
            return 1u << (p_c - u'A');
        return p_c == u'_' ? 1u << 26 : p_c == u'@' ? 1u << 27 : 1u << 31;
    }
    static bool Matches(WideStringView p_wsKeyword, WideStringView p_wsWord) {
        if (p_wsKeyword.size() != p_wsWord.size())
            return false;
        for (std::size_t i = 0; i < p_wsWord.size(); ++i)
            if (p_wsKeyword[i] != p_wsWord[i] && p_wsKeyword[i] != UpperUnit(p_wsWord[i]))
                return false;
        return true;
    }
    std::array<TQVKeyword, c_iSlots> m_aSlots{};
    std::array<std::uint32_t, c_iMaxKeywordLength + 1> m_aFirstUnits{};
};

constexpr TKeywordTable c_oKeywordTable;

}  // namespace

TQVKeyword LookUpKeyword(WideStringView p_wsWord) {
    const std::size_t n = p_wsWord.size();
    if (n == 0 || n > c_iMaxKeywordLength)
        return kwNone;
    return c_oKeywordTable.Find(p_wsWord);
}

WideStringView KeywordText(TQVKeyword p_kKeyword) {
    return p_kKeyword < kwCount ? c_aKeywordTexts[p_kKeyword] : WideStringView();
}

}  // namespace qv
