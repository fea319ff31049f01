// Word classification: one sorted table of every word the editor colours, searched by
// binary search (a word meets about ten comparisons whatever its first character).
#include "QVEditHighlight.h"

#include <algorithm>
#include <iterator>

#include "QVException.h"

namespace qv {

namespace {

// Assigns a display category to a single T-SQL word. The word list becomes an array of word and
// type rows at compile time, and both lookups use FindWord's exact comparison: GetSQLTokenType
// puts a first-character filter before it, IsSystemTableName a prefix test. TokenTypeToCategory
// then folds the detailed type into a colour category. The table never changes at run time, so the
// functions need no order of calls.
struct TQVSQLWord {
    WideStringView m_wsWord;
    TQVSQLTokenType m_kType;
};

// The one list of T-SQL words, shared with the statement readers' keywords.
#define QV_SQL_WORD(word, type) {word, TQVSQLTokenType::type},
#define QV_SQL_KEYWORD(word, type, name) QV_SQL_WORD(word, type)
constexpr TQVSQLWord kWords[] = {
#include "QVKRV_SQLWords.inc"
};
#undef QV_SQL_KEYWORD
#undef QV_SQL_WORD
// Order is by UTF-16 code unit, so "@" sorts before "A" and "_" after "Z". Equal neighbours pass
// this check; the search would then return the first of them.
static_assert(std::is_sorted(std::begin(kWords), std::end(kWords),
                             [](const TQVSQLWord& a, const TQVSQLWord& b) { return a.m_wsWord < b.m_wsWord; }),
              "the word table must stay sorted for the binary search");

// The row of an exact word, nullptr when no table holds it.
const TQVSQLWord* FindWord(WideStringView p_wsWord) {
    const TQVSQLWord* pEnd = std::end(kWords);
    const TQVSQLWord* pAt = std::lower_bound(std::begin(kWords), pEnd, p_wsWord,
                                             [](const TQVSQLWord& a, WideStringView b) { return a.m_wsWord < b; });
    // For an absent word lower_bound gives the next greater row or the end, so the end must be
    // tested before the row is read.
    if (pAt == pEnd || pAt->m_wsWord != p_wsWord) return nullptr;
    return pAt;
}

}  // namespace

TQVSQLTokenType GetSQLTokenType(WideStringView p_wsToken) {
    if (p_wsToken.empty()) throw EAssertionFailed(u"GetSQLTokenType expects non-empty string");
    const char16_t cFirst = p_wsToken[0];
    if (cFirst == u'(' || cFirst == u')') return TQVSQLTokenType::sttOperator;
    // Any other first character ends here without a search: "select" in lower case gives sttNone,
    // so callers upper-case the word first.
    if (cFirst != u'@' && (cFirst < u'A' || cFirst > u'Z')) return TQVSQLTokenType::sttNone;
    const TQVSQLWord* pWord = FindWord(p_wsToken);
    return pWord ? pWord->m_kType : TQVSQLTokenType::sttNone;
}

TQVSQLTokenCategory TokenTypeToCategory(TQVSQLTokenType p_kType) {
    switch (p_kType) {
        case TQVSQLTokenType::sttNone:
            return TQVSQLTokenCategory::stcNone;
        // Only the three FN types belong here; sttSystemFunction, despite its name, is grouped
        // with the ordinary functions below.
        case TQVSQLTokenType::sttFnExtendedProperties:
        case TQVSQLTokenType::sttFnServerAndTrace:
        case TQVSQLTokenType::sttFnFileStatistics:
            return TQVSQLTokenCategory::stcSystemFunction;
        case TQVSQLTokenType::sttAggregateFunction:
        case TQVSQLTokenType::sttCursorFunction:
        case TQVSQLTokenType::sttConfigurationFunction:
        case TQVSQLTokenType::sttDateTimeFunction:
        case TQVSQLTokenType::sttMathFunction:
        case TQVSQLTokenType::sttMetadataFunction:
        case TQVSQLTokenType::sttUnused10:
        case TQVSQLTokenType::sttSecurityFunction:
        case TQVSQLTokenType::sttStringFunction:
        case TQVSQLTokenType::sttSystemFunction:
        case TQVSQLTokenType::sttStatisticalFunction:
        case TQVSQLTokenType::sttTextImageFunction:
            return TQVSQLTokenCategory::stcFunction;
        case TQVSQLTokenType::sttOperator:
        case TQVSQLTokenType::sttCrossOperator:
            return TQVSQLTokenCategory::stcOperator;
        case TQVSQLTokenType::sttKeyword:
        case TQVSQLTokenType::sttAggregateKeyword:
        case TQVSQLTokenType::sttExtendedKeyword:
        case TQVSQLTokenType::sttReservedKeyword:
        case TQVSQLTokenType::sttCharTypeKeyword:
        case TQVSQLTokenType::sttRowcountKeyword:
        case TQVSQLTokenType::sttOptionKeyword:
            return TQVSQLTokenCategory::stcKeyword;
        case TQVSQLTokenType::sttSystemTable:
            return TQVSQLTokenCategory::stcSystemTable;
    }
    return TQVSQLTokenCategory::stcNone;
}

TQVSQLTokenCategory GetSQLTokenCategory(WideStringView p_wsToken) {
    return TokenTypeToCategory(GetSQLTokenType(p_wsToken));
}

bool IsSystemTableName(WideStringView p_wsName) {
    if (p_wsName.size() <= 3) return false;
    if (UpperCase(p_wsName.substr(0, 3)) != u"SYS") return false;
    // GetSQLTokenType's first-character filter is not applied here, so a row that begins in lower
    // case can also be found.
    const TQVSQLWord* pWord = FindWord(p_wsName);
    return pWord && pWord->m_kType == TQVSQLTokenType::sttSystemTable;
}

bool IsInList(WideStringView p_wsToken, const WideStringView* p_aList, int p_iHighIndex) {
    // The bound is inclusive: 2 compares three entries, while -1 stands for an empty list and
    // p_aList is not read.
    for (int i = 0; i <= p_iHighIndex; ++i)
        if (p_aList[i] == p_wsToken) return true;
    return false;
}

}  // namespace qv
