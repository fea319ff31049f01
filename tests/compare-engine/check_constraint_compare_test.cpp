// Canonical comparison of CHECK-constraint definitions.
#include "QVKRV_CheckConstraintCompare.h"

#include <gtest/gtest.h>

#include "QVCommonExceptions.h"

namespace qv {
namespace {

struct CheckPair {
    const char16_t* m_ws1;
    const char16_t* m_ws2;
    int m_iExpected;
    const char* m_sWhy;
};

const CheckPair kPairs[] = {
    {u"  x = 1 ", u"x = 1", 4, "equal after trimming: no parse"},
    {u"([Qty] > 0)", u"qty>0", 3, "brackets, case, blanks and one redundant group"},
    {u"x = 'A'", u"x = 'a'", 1, "literal values keep their case"},
    {u"x IS NOT NULL", u"x is not null", 3, "IS NOT NULL ignoring case"},
    {u"x IS NULL", u"x IS NOT NULL", 1, "IS against IS NOT"},
    {u"NOT (x = 1)", u"x = 1", 1, "a NOT group stays a group"},
    {u"a = 1 AND (b = 2 AND c = 3)", u"a = 1 AND b = 2 AND c = 3", 3, "same-operator group flattened"},
    {u"(a = 1 AND b = 2) AND c = 3", u"a = 1 AND b = 2 AND c = 3", 3, "leading group flattened"},
    {u"(a = 1 OR b = 2) AND c = 3", u"a = 1 OR b = 2 AND c = 3", 1, "group before another operator kept"},
    {u"c = 3 AND (a = 1 OR b = 2)", u"c = 3 AND a = 1 OR b = 2", 1,
     "group after another operator kept: AND binds tighter than OR"},
    {u"a = 1 AND (b = 2 AND c = 3) AND (d = 4 AND e = 5)", u"a=1 AND b=2 AND c=3 AND d=4 AND e=5", 3,
     "every group of the list is visited, also those moved by an earlier splice"},
    {u"x = 'A'", u"x = \"A\"", 1, "a string literal is not a quoted identifier"},
    {u"x = \"A\"", u"x = [A]", 3, "double quotes and brackets both quote an identifier"},
    {u"x = '[0-9]'", u"x = '0-9'", 1, "brackets inside a literal are kept"},
    {u"x = 'it''s'", u"[x]='it''s'", 3, "doubled quote inside a literal"},
    {u"x = ''", u"y = ''", 1, "an empty literal is still a value"},
    {u"LEN('ab') > 0", u"UPPER('ab') > 0", 1, "a literal inside a function call keeps the call's name"},
    {u"LEN([x]) > 0", u"len(x)>0", 3, "function call as the column"},
    {u"x = NULL", u"x = null", 3, "NULL upper-cased"},
    {u"x = 'NULL'", u"x = NULL", 1, "a quoted NULL is text"},
    {u"x <> 1", u"x<>1", 3, "two-character operator without blanks"},
    {u"x >= 1", u"x > 1", 1, "operators differ"},
    {u"(x = 1))", u"x = 1", 0, "one ')' too many"},
    {u"x = N'abc'", u"x = 'abc'", 0, "N prefix: an unexpected boolean operator"},
    {u"x LIKE 'a%'", u"x LIKE 'b%'", 0, "LIKE is not a comparison the form knows"},
};

class CheckPairTest : public ::testing::TestWithParam<CheckPair> {};

TEST_P(CheckPairTest, Result) {
    const CheckPair& p = GetParam();
    bool bError = false;
    WideString wsMessage;
    int iResult = CompareCheckConstraintTexts(p.m_ws1, p.m_ws2, bError, wsMessage);
    EXPECT_EQ(iResult, p.m_iExpected) << p.m_sWhy << ": " << WideToUtf8(wsMessage);
    EXPECT_EQ(bError, p.m_iExpected == 0) << p.m_sWhy;
    // The comparison is symmetric.
    bool bError2 = false;
    WideString wsMessage2;
    EXPECT_EQ(CompareCheckConstraintTexts(p.m_ws2, p.m_ws1, bError2, wsMessage2), p.m_iExpected) << p.m_sWhy;
}

INSTANTIATE_TEST_SUITE_P(Pairs, CheckPairTest, ::testing::ValuesIn(kPairs));

TEST(CanonicalCheckText, Shape) {
    struct {
        const char16_t* m_wsIn;
        const char16_t* m_wsOut;
    } const kRows[] = {
        {u"([Qty] > 0)", u"[QTY] > 0"},
        {u"NOT (x = 1)", u"NOT ([X] = 1) "},
        {u"x = 'A'", u"[X] = 'A'"},
        {u"x = [a]]b]", u"[X] = [a]]b]"},
        {u"a=1 or (b=2 and c is not null)", u"[A] = 1 OR ([B] = 2 AND [C] IS NOT NULL) "},
    };
    for (const auto& r : kRows) {
        bool bError = true;
        WideString wsMessage = u"old";
        EXPECT_EQ(WideToUtf8(CanonicalCheckText(r.m_wsIn, bError, wsMessage)), WideToUtf8(r.m_wsOut));
        EXPECT_FALSE(bError);
        EXPECT_TRUE(wsMessage.empty());
    }
}

TEST(CompareCheckConstraintTexts, ErrorTexts) {
    bool bError = false;
    WideString wsMessage;
    EXPECT_EQ(CompareCheckConstraintTexts(u"x = 1)", u"x = 2", bError, wsMessage), 0);
    EXPECT_EQ(WideToUtf8(wsMessage), "Unmatched parenthesis");

    EXPECT_EQ(CompareCheckConstraintTexts(u"x = 1 AND ()", u"x = 1", bError, wsMessage), 0);
    EXPECT_EQ(WideToUtf8(wsMessage), "Empty paren atom in RemoveSingleAtom");

    EXPECT_EQ(CompareCheckConstraintTexts(u"x = N'abc'", u"x = 1", bError, wsMessage), 0);
    EXPECT_TRUE(bError);
    EXPECT_EQ(WideToUtf8(wsMessage),
              "Exception occurred while trying to compare check constraints \"x = N'abc'\" and \"x = 1\": "
              "ProcessToken: Unexpected boolean op \"abc\"");
}

TEST(CheckOperatorTexts, RoundTripAndInvalid) {
    for (TQVCKCompareOp k : {ckcoEqual, ckcoNotEqual, ckcoGreater, ckcoGreaterOrEqual, ckcoLess, ckcoLessOrEqual,
                             ckcoIs})
        EXPECT_EQ(StringToCompareOp(CompareOpToString(k)), k);
    EXPECT_EQ(StringToCompareOp(u"is"), ckcoIs);
    EXPECT_EQ(StringToCompareOp(u"=="), ckcoUnknown);
    try {
        CompareOpToString(ckcoNone);
        FAIL() << "no error";
    } catch (const EQVInternalError& e) {
        EXPECT_EQ(WideToUtf8(e.Message()),
                  "CompareOpToString encountered an invalid comparison operation with ordinal value of 1");
    }
    try {
        BooleanOpToString(ckboNone);
        FAIL() << "no error";
    } catch (const EQVInternalError& e) {
        EXPECT_EQ(WideToUtf8(e.Message()),
                  "BooleanOpToString encountered an invalid boolean operation with ordinal value of 1");
    }
}

}  // namespace
}  // namespace qv
