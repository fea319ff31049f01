// Word classification: token types and categories of the words the editor colours.
#include "QVEditHighlight.h"

#include <gtest/gtest.h>

#include "QVException.h"

namespace qv {
namespace {

using T = TQVSQLTokenType;
using C = TQVSQLTokenCategory;

// Pins down how a word is classified for colouring: GetSQLTokenType looks it up and gives a
// fine-grained type, and GetSQLTokenCategory gives the coarser group. Each WordCase row runs both
// lookups on the same word. Further tests cover the table from type to category, the assertion on
// an empty word, and the two helpers that search name lists.
struct WordCase {
    const char16_t* m_wsWord;
    T m_kType;
    C m_kCategory;
    const char* m_sWhy;
};

// GoogleTest finds this by argument type when it prints a parameter, so it must stay in WordCase's
// namespace; failures then show the reason instead of raw bytes.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.m_sWhy; }

class TokenType : public ::testing::TestWithParam<WordCase> {};

TEST_P(TokenType, ClassifiesTheWord) {
    const WordCase& c = GetParam();
    EXPECT_EQ(GetSQLTokenType(c.m_wsWord), c.m_kType) << c.m_sWhy;
    EXPECT_EQ(GetSQLTokenCategory(c.m_wsWord), c.m_kCategory) << c.m_sWhy;
}

// Words are matched as given, so a caller has to pass upper case: select finds nothing, SELECT is
// a keyword. A leading opening parenthesis settles the type whatever follows it. A SYS prefix does
// not decide by itself: SYSTEM is a system table, SYSTEM_USER a function, SYSNAME a keyword and
// SYSFOO nothing. Likewise @@ROWCOUNT is a function but @@NOSUCH nothing. A word found in no table
// gives sttNone, not an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenType,
    ::testing::Values(
        WordCase{u"(", T::sttOperator, C::stcOperator, "an opening parenthesis"},
        WordCase{u")", T::sttOperator, C::stcOperator, "a closing parenthesis"},
        WordCase{u"(ANYTHING", T::sttOperator, C::stcOperator, "any word that begins with a parenthesis"},
        WordCase{u"select", T::sttNone, C::stcNone, "lower case is not looked up"},
        WordCase{u"SELECT", T::sttKeyword, C::stcKeyword, "a keyword"},
        WordCase{u"SPARSE", T::sttNone, C::stcNone, "a word only the statement readers name stays plain"},
        WordCase{u"USING", T::sttNone, C::stcNone, "found in the none table"},
        WordCase{u"SUM", T::sttAggregateFunction, C::stcFunction, "aggregate function"},
        WordCase{u"MAX", T::sttAggregateKeyword, C::stcKeyword, "MAX is an aggregate keyword"},
        WordCase{u"MIN", T::sttAggregateKeyword, C::stcKeyword, "MIN is an aggregate keyword"},
        WordCase{u"CHAR", T::sttCharTypeKeyword, C::stcKeyword, "CHAR is a keyword"},
        WordCase{u"CHARINDEX", T::sttStringFunction, C::stcFunction, "CHARINDEX is a function"},
        WordCase{u"FROM", T::sttReservedKeyword, C::stcKeyword, "FROM"},
        WordCase{u"TABLE", T::sttReservedKeyword, C::stcKeyword, "TABLE"},
        WordCase{u"SYS", T::sttNone, C::stcNone, "too short for a system table"},
        WordCase{u"SYSTEM", T::sttSystemTable, C::stcSystemTable, "SYSTEM is in the system table list"},
        WordCase{u"SYSOBJECTS", T::sttSystemTable, C::stcSystemTable, "a system table"},
        WordCase{u"SYSTEM_USER", T::sttSystemFunction, C::stcFunction, "a system function"},
        WordCase{u"SYSNAME", T::sttKeyword, C::stcKeyword, "SYSNAME is a keyword"},
        WordCase{u"SYSFOO", T::sttNone, C::stcNone, "SYS prefix but in no table"},
        WordCase{u"@@ROWCOUNT", T::sttSystemFunction, C::stcFunction, "@@ function"},
        WordCase{u"@@NOSUCH", T::sttNone, C::stcNone, "@@ word in no table"},
        WordCase{u"@ROWCOUNT", T::sttNone, C::stcNone, "a variable"},
        WordCase{u"FN_VIRTUALFILESTATS", T::sttFnFileStatistics, C::stcSystemFunction, "FN_ function"},
        WordCase{u"FN_LISTEXTENDEDPROPERTY", T::sttFnExtendedProperties, C::stcSystemFunction, "FN_ function"},
        WordCase{u"[SELECT]", T::sttNone, C::stcNone, "a bracketed name"},
        WordCase{u"#TEMP", T::sttNone, C::stcNone, "a temporary table"},
        WordCase{u"END-EXEC", T::sttReservedKeyword, C::stcKeyword, "END-EXEC given whole"},
        WordCase{u"CROSS", T::sttCrossOperator, C::stcOperator, "CROSS"},
        WordCase{u"NULL", T::sttOperator, C::stcOperator, "NULL is an operator"},
        WordCase{u"ROWCOUNT_BIG", T::sttRowcountKeyword, C::stcKeyword, "ROWCOUNT_BIG"},
        WordCase{u"ROWCOUNT", T::sttKeyword, C::stcKeyword, "ROWCOUNT"},
        WordCase{u"KEYSET", T::sttOptionKeyword, C::stcKeyword, "option keyword"},
        WordCase{u"ZONE", T::sttNone, C::stcNone, "last word of the none table"},
        WordCase{u"ABS", T::sttMathFunction, C::stcFunction, "math function"},
        WordCase{u"1", T::sttNone, C::stcNone, "a number"},
        WordCase{u"\u00C4BC", T::sttNone, C::stcNone, "a letter above Z"}));

// Empty input is a broken precondition, unlike an unknown word, so callers have to drop empty
// words first.
TEST(TokenType, EmptyWordIsAnAssertion) {
    try {
        GetSQLTokenType(u"");
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), u"GetSQLTokenType expects non-empty string");
    }
}

TEST(TokenType, CategoryOfEveryTypeAndOutOfRange) {
    // The position in this table is the type's numeric value, so a type added in the middle shifts
    // the later entries: 0 is none, 1 to 3 system functions, 4 to 15 functions, 16 and 17
    // operators, 18 to 24 keywords, 25 system tables.
    const C aCategory[26] = {C::stcNone, C::stcSystemFunction, C::stcSystemFunction, C::stcSystemFunction,
                             C::stcFunction, C::stcFunction, C::stcFunction, C::stcFunction,
                             C::stcFunction, C::stcFunction, C::stcFunction, C::stcFunction,
                             C::stcFunction, C::stcFunction, C::stcFunction, C::stcFunction,
                             C::stcOperator, C::stcOperator, C::stcKeyword, C::stcKeyword,
                             C::stcKeyword, C::stcKeyword, C::stcKeyword, C::stcKeyword,
                             C::stcKeyword, C::stcSystemTable};
    for (int i = 0; i < 26; ++i) EXPECT_EQ(TokenTypeToCategory(static_cast<T>(i)), aCategory[i]) << i;
    EXPECT_EQ(TokenTypeToCategory(static_cast<T>(26)), C::stcNone);
}

TEST(SystemTableName, PrefixInAnyCaseThenExactName) {
    EXPECT_TRUE(IsSystemTableName(u"SYSOBJECTS"));
    // The list comparison is case-sensitive, so lower-case letters after the prefix miss.
    EXPECT_FALSE(IsSystemTableName(u"SYSobjects"));
    EXPECT_FALSE(IsSystemTableName(u"SYS"));
    EXPECT_FALSE(IsSystemTableName(u"SELECT"));
    const WideStringView aList[] = {u"A", u"B"};
    // The last argument is the highest index to search, not a count: 1 covers both entries, 0 just
    // A, and -1 an empty list. Passing the size could read past the array.
    EXPECT_TRUE(IsInList(u"B", aList, 1));
    EXPECT_FALSE(IsInList(u"B", aList, 0));
    EXPECT_FALSE(IsInList(u"A", aList, -1));
}

}  // namespace
}  // namespace qv
