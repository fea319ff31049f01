// Canonical comparison of CHECK-constraint definitions.
#include "QVKRV_CheckConstraintCompare.h"

#include <gtest/gtest.h>

#include "QVCommonExceptions.h"

namespace qv {
namespace {

// One row of the comparison table: two CHECK definitions, the result CompareCheckConstraintTexts
// must give for them, and the reason. CheckPairTest feeds each row through the function in both
// directions, so a row has to hold whichever text comes first. The later tests look below that
// result, at the canonical text, at its error messages and at very deep nesting.
struct CheckPair {
    const char16_t* m_ws1;
    const char16_t* m_ws2;
    // The rows use three results: 4 when the texts match once trimmed, 3 when they match only
    // after brackets, case, blanks or redundant groups are evened out, and 1 when they differ.
    int m_iExpected;
    // Printed when a check fails; the generated tests carry only a row number, so this text is
    // what tells a reader which rule broke.
    const char* m_sWhy;
};

// A group may be dropped only where that keeps the meaning. With a = 1, b = 0, c = 0 the text "(a
// = 1 OR b = 2) AND c = 3" is false, while without the parentheses AND binds first and the whole
// is true through a = 1; hence 1 for that row. Where the group holds the same operator as its
// surroundings, as in "a = 1 AND (b = 2 AND c = 3)", flattening changes nothing and the row
// expects 3.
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
    // Shapes without a canonical form are compared token by token and never fail.
    {u"(x = 1))", u"x = 1", 1, "one ')' too many"},
    {u"x = N'abc'", u"x = 'abc'", 1, "a Unicode literal is not a plain literal"},
    {u"x = N'abc'", u"[X]=n'abc'", 3, "Unicode literals alike"},
    {u"x LIKE 'a%'", u"x LIKE 'b%'", 1, "LIKE patterns differ"},
    {u"[Status] IN ('N', 'P', 'S')", u"[Status] IN ('N', 'S')", 1, "IN list lost a value"},
    {u"[Status] IN ('N', 'P', 'S')", u"status in ('N','P','S')", 3, "IN list with other blanks and case"},
    {u"[Status] IN ('N', 'P', 'S')", u"[Status] IN ('n', 'p', 's')", 1, "IN list literals keep their case"},
    {u"x IN (1, 2)", u"x IN (2, 1)", 1, "IN list order is not reasoned about"},
    {u"([Status] BETWEEN 1 AND 3)", u"[status] between 1 and 3", 3, "BETWEEN with an outer group"},
    {u"[Status] BETWEEN 1 AND 3", u"[Status] BETWEEN 1 AND 4", 1, "BETWEEN bounds differ"},
    {u"[Status] BETWEEN 1 AND 3", u"[Status] >= 1 AND [Status] <= 3", 1, "BETWEEN is not rewritten"},
    {u"([Shelf] LIKE '[A-Za-z]') OR ([Shelf] = 'N/A')", u"([Shelf] like '[A-Za-z]') OR ([shelf] = 'N/A')", 3,
     "LIKE with a bracket class in the literal"},
    {u"[Shelf] LIKE '[A-Z]'", u"[Shelf] LIKE '[a-z]'", 1, "bracket class inside a literal keeps its case"},
    {u"x LIKE 'a!%' ESCAPE '!'", u"x LIKE 'a!%' ESCAPE '#'", 1, "ESCAPE characters differ"},
    {u"NOT x IN (1, 2)", u"x IN (1, 2)", 1, "NOT before IN"},
    {u"x IS NULL OR UPPER([x]) IN ('SC', 'VC')", u"[X] IS NULL OR upper(x) IN ('SC','VC')", 3,
     "function call and IS NULL alongside IN"},
    {u"[BirthDate] BETWEEN '1930-01-01' AND DATEADD(YEAR, -18, GETDATE())",
     u"[BirthDate] BETWEEN '1930-01-01' AND dateadd(year,-18,getdate())", 3, "nested calls in BETWEEN"},
    {u"[BirthDate] BETWEEN '1930-01-01' AND DATEADD(YEAR, -18, GETDATE())",
     u"[BirthDate] BETWEEN '1930-01-01' AND DATEADD(YEAR, -17, GETDATE())", 1, "argument of a call differs"},
    {u"CASE WHEN a = 1 THEN 1 ELSE 0 END = 1", u"case when [a]=1 then 1 else 0 end=1", 3, "CASE expression"},
    {u"CASE WHEN a = 1 THEN 1 ELSE 0 END = 1", u"CASE WHEN a = 2 THEN 1 ELSE 0 END = 1", 1,
     "CASE condition differs"},
    {u"([Qty]>(0))", u"[Qty] > 0", 3, "a value in its own parentheses"},
    {u"x + 1 > 2", u"x - 1 > 2", 1, "arithmetic operators differ"},
    {u"x = 'abc", u"x = 'abc'", 1, "a literal never closed"},
    {u"x =", u"x = 1", 1, "an unfinished comparison is not dropped"},
    {u"x = 1 AND", u"x = 1", 1, "an unfinished condition is not dropped"},
    {u"x = 1 AND ()", u"x = 1", 1, "an empty group"},
};

// The fixture holds no state; it exists to tie the row type to TEST_P.
class CheckPairTest : public ::testing::TestWithParam<CheckPair> {};

TEST_P(CheckPairTest, Result) {
    const CheckPair& p = GetParam();
    // Both outputs start clean here, so the checks below show that the call leaves them alone.
    // That it also resets stale values is covered by DeeplyNestedPairs, which starts from true and
    // "old".
    bool bError = false;
    WideString wsMessage;
    int iResult = CompareCheckConstraintTexts(p.m_ws1, p.m_ws2, bError, wsMessage);
    EXPECT_EQ(iResult, p.m_iExpected) << p.m_sWhy << ": " << WideToUtf8(wsMessage);
    // This holds for the malformed rows too. CanonicalCheckText reports an error for "x = 1 AND
    // ()", but the comparison turns to tokens and must not pass that error on to its caller.
    EXPECT_FALSE(bError) << p.m_sWhy;
    EXPECT_TRUE(wsMessage.empty()) << p.m_sWhy;
    // The comparison is symmetric.
    bool bError2 = false;
    WideString wsMessage2;
    EXPECT_EQ(CompareCheckConstraintTexts(p.m_ws2, p.m_ws1, bError2, wsMessage2), p.m_iExpected) << p.m_sWhy;
}

// ValuesIn numbers the cases by position, so a row inserted in the middle renumbers those after
// it; add new rows with that in mind if a test filter names a number.
INSTANTIATE_TEST_SUITE_P(Pairs, CheckPairTest, ::testing::ValuesIn(kPairs));

// Pins the exact canonical spelling: identifiers upper-cased in brackets, single blanks around
// operators, keywords in capitals and the redundant outer group gone. So "a=1 or (b=2 and c is not
// null)" keeps its group, because AND inside OR is another operator, and becomes "[A] = 1 OR ([B]
// = 2 AND [C] IS NOT NULL) ".
TEST(CanonicalCheckText, Shape) {
    struct {
        const char16_t* m_wsIn;
        // Compared to the last character: a group that is kept is followed by a blank, even at the
        // end of the text.
        const char16_t* m_wsOut;
    } const kRows[] = {
        {u"([Qty] > 0)", u"[QTY] > 0"},
        {u"NOT (x = 1)", u"NOT ([X] = 1) "},
        {u"x = 'A'", u"[X] = 'A'"},
        {u"x = [a]]b]", u"[X] = [a]]b]"},
        {u"a=1 or (b=2 and c is not null)", u"[A] = 1 OR ([B] = 2 AND [C] IS NOT NULL) "},
    };
    for (const auto& r : kRows) {
        // The flag and the message start with stale values on purpose: a successful call has to
        // clear both, or a caller reusing its variables would see an earlier error.
        bool bError = true;
        WideString wsMessage = u"old";
        EXPECT_EQ(WideToUtf8(CanonicalCheckText(r.m_wsIn, bError, wsMessage)), WideToUtf8(r.m_wsOut));
        EXPECT_FALSE(bError);
        EXPECT_TRUE(wsMessage.empty());
    }
}

// Texts without a canonical form report why; the comparison above falls back on tokens.
TEST(CanonicalCheckText, ErrorTexts) {
    // The messages are matched in full, so rewording one means changing its row as well.
    struct {
        const char16_t* m_wsIn;
        const char* m_sMessage;
    } const kRows[] = {
        {u"x = 1)", "Unmatched parenthesis"},
        {u"x = 1 AND ()", "Empty paren atom in RemoveSingleAtom"},
        {u"[Status] IN ('N', 'P')", "Unknown comparison operator \"IN\""},
        {u"x = 1 AND", "Incomplete condition"},
        {u"(x =) OR y = 1", "Incomplete condition"},
    };
    for (const auto& r : kRows) {
        bool bError = false;
        WideString wsMessage;
        // The returned text is ignored; for input without a canonical form only the flag and the
        // message are checked.
        CanonicalCheckText(r.m_wsIn, bError, wsMessage);
        EXPECT_TRUE(bError) << r.m_sMessage;
        EXPECT_EQ(WideToUtf8(wsMessage), r.m_sMessage);
    }
    bool bError = false;
    WideString wsMessage;
    // A Unicode literal is answered with an exception instead of the error flag. The N'abc' rows
    // in kPairs still expect an ordinary result, so this exception must not escape from
    // CompareCheckConstraintTexts.
    EXPECT_THROW(CanonicalCheckText(u"x = N'abc'", bError, wsMessage), EQVInternalError);
}

// Wraps the inner text in p_iDepth groups: the prefix "NOT (" with depth 2 and "a = 1" gives "NOT
// (NOT (a = 1))". The prefix must open exactly one parenthesis, since one ")" is added per level.
WideString Nested(const char16_t* p_wsPrefix, const char16_t* p_wsInner, int p_iDepth) {
    WideString ws;
    for (int i = 0; i < p_iDepth; ++i) ws += p_wsPrefix;
    ws += p_wsInner;
    // The depth must not be negative, as the cast would turn it into an enormous count.
    ws.append(static_cast<std::size_t>(p_iDepth), u')');
    return ws;
}

// Two differing definitions nested thousands of groups deep overflowed the stack in the
// simplification of the canonical form (one frame per group). Deeper than the canonical form
// goes, a definition is compared token by token: still a result, and the same one either way.
TEST(CompareCheckConstraintTexts, DeeplyNestedPairs) {
    // At depth 257 the canonical form gives up, as the end of this test shows, and 256 is one
    // level less. The result has to be the same on either side of that step, and also at depths
    // where one stack frame per group would be too many.
    const struct {
        const char16_t* m_wsPrefix;
        int m_iDepth;
    } kRows[] = {{u"(", 11000}, {u"(", 50000}, {u"NOT (", 11000}, {u"(", 256}, {u"(", 257}};
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.m_iDepth);
        bool bError = true;
        WideString wsMessage = u"old";
        // The innermost value is the only difference, so finding it means getting through every
        // level; a comparison that gave up early could not tell this pair from the next one.
        EXPECT_EQ(CompareCheckConstraintTexts(Nested(r.m_wsPrefix, u"a = 1", r.m_iDepth),
                                              Nested(r.m_wsPrefix, u"a = 2", r.m_iDepth), bError, wsMessage),
                  1);
        // The same nesting around "a = 1" and "[A]=1" must still count as equal, which shows that
        // the token comparison also evens out brackets, case and blanks.
        EXPECT_EQ(CompareCheckConstraintTexts(Nested(r.m_wsPrefix, u"a = 1", r.m_iDepth),
                                              Nested(r.m_wsPrefix, u"[A]=1", r.m_iDepth), bError, wsMessage),
                  3);
        EXPECT_FALSE(bError);
        EXPECT_TRUE(wsMessage.empty());
    }
    bool bError = false;
    WideString wsMessage;
    // Called directly, the canonical form does report the depth as an error, the very one the
    // comparison above keeps from its caller.
    CanonicalCheckText(Nested(u"(", u"a = 1", 257), bError, wsMessage);
    EXPECT_TRUE(bError);
    EXPECT_EQ(WideToUtf8(wsMessage), "Nested too deeply");
}

// Turns each operator into text and back. ckcoNone is not in the list because it has no text:
// CompareOpToString throws for it, as checked further down.
TEST(CheckOperatorTexts, RoundTripAndInvalid) {
    for (TQVCKCompareOp k : {ckcoEqual, ckcoNotEqual, ckcoGreater, ckcoGreaterOrEqual, ckcoLess, ckcoLessOrEqual,
                             ckcoIs})
        EXPECT_EQ(StringToCompareOp(CompareOpToString(k)), k);
    EXPECT_EQ(StringToCompareOp(u"is"), ckcoIs);
    // Text that is no operator gives ckcoUnknown instead of an exception, so callers have to test
    // for that value.
    EXPECT_EQ(StringToCompareOp(u"=="), ckcoUnknown);
    // A try block is used because the message is checked along with the type. FAIL returns from
    // the test without throwing, so the handler below cannot swallow it.
    try {
        CompareOpToString(ckcoNone);
        FAIL() << "no error";
    } catch (const EQVInternalError& e) {
        // The ordinal in the text fixes the position of ckcoNone in its enumeration; putting a
        // value in front of it would change the message.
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
