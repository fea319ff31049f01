// Which highlighting category one word of T-SQL belongs to: keyword, built-in function,
// system function, operator, system table or none. Constant tables and pure functions; the
// words themselves are data in the reader's word list, QVKRV_SQLWords.inc.
#pragma once
#include <cstdint>

#include "QVText.h"

namespace qv {

enum class TQVSQLTokenType : std::uint8_t {
    sttNone = 0,
    sttFnExtendedProperties = 1,
    sttFnServerAndTrace = 2,
    sttFnFileStatistics = 3,
    sttAggregateFunction = 4,
    sttCursorFunction = 5,
    sttConfigurationFunction = 6,
    sttDateTimeFunction = 7,
    sttMathFunction = 8,
    sttMetadataFunction = 9,
    sttUnused10 = 10,  // yielded by no word
    sttSecurityFunction = 11,
    sttStringFunction = 12,
    sttSystemFunction = 13,
    sttStatisticalFunction = 14,
    sttTextImageFunction = 15,
    sttOperator = 16,
    sttCrossOperator = 17,
    sttKeyword = 18,
    sttAggregateKeyword = 19,
    sttExtendedKeyword = 20,
    sttReservedKeyword = 21,
    sttCharTypeKeyword = 22,
    sttRowcountKeyword = 23,
    sttOptionKeyword = 24,
    sttSystemTable = 25,
};

enum class TQVSQLTokenCategory : std::uint8_t {
    stcNone = 0,            // plain text
    stcFunction = 1,        // built-in functions
    stcKeyword = 2,         // keywords
    stcSystemFunction = 3,  // the FN_ system functions
    stcOperator = 4,        // logical and join operators, parentheses
    stcSystemTable = 5,     // system table names
};

// The category of one word: TokenTypeToCategory(GetSQLTokenType(word)).
TQVSQLTokenCategory GetSQLTokenCategory(WideStringView p_wsToken);
// The token type of a non-empty word, expected in upper case (the comparison is exact).
// An empty word raises EAssertionFailed "GetSQLTokenType expects non-empty string".
TQVSQLTokenType GetSQLTokenType(WideStringView p_wsToken);
// Any value outside the enumeration gives stcNone.
TQVSQLTokenCategory TokenTypeToCategory(TQVSQLTokenType p_kType);
// One of the system table names: longer than three characters, "SYS" first in any case,
// then the whole name exactly as listed.
bool IsSystemTableName(WideStringView p_wsName);
// Whether one of p_aList[0..p_iHighIndex] equals the word; false for a negative HighIndex.
bool IsInList(WideStringView p_wsToken, const WideStringView* p_aList, int p_iHighIndex);

}  // namespace qv
