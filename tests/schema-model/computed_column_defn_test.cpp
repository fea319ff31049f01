// Simplified texts and function lists of computed-column definitions.
#include <gtest/gtest.h>

#include "QVKRV_ComputedColumnDefn.h"
#include "QVKRV_CTE.h"

namespace qv {
namespace {

// One definition text with the simplified text expected from it; the reason is printed when the
// two differ.
struct TSimplifyCase {
    WideString m_wsText;
    WideString m_wsSimple;
    const char* m_sWhy;
};

class SimplifyTest : public ::testing::TestWithParam<TSimplifyCase> {};

// Setting the text also builds the simplified form, while the original stays readable character
// for character.
TEST_P(SimplifyTest, SimplifiedText) {
    TQVComputedColumnDefn l_oDefn;
    l_oDefn.SetColumnDefText(GetParam().m_wsText);
    EXPECT_EQ(l_oDefn.ColumnDefText(), GetParam().m_wsText);
    EXPECT_TRUE(l_oDefn.SimpleColumnDefText() == GetParam().m_wsSimple)
        << GetParam().m_sWhy << ": got " << WideToUtf8(l_oDefn.SimpleColumnDefText());
}

// Parentheses go when they hold a single token. Unbracketed Price*Qty is read as one word, so its
// parentheses vanish, but [Price]*[Qty] is three tokens and keeps them. In (f)(x) the first group
// collapses to f, which makes (x) a call whose parentheses stay. The 50000-level case would strain
// the stack of any solution that calls itself once per level.
INSTANTIATE_TEST_SUITE_P(
    Definitions, SimplifyTest,
    ::testing::Values(
        TSimplifyCase{u"[Price] * [Qty]", u"Price*Qty", "brackets and blanks go"},
        TSimplifyCase{u"Price*Qty", u"Price*Qty", "already simple"},
        TSimplifyCase{u"([Price]*[Qty])", u"(Price*Qty)", "a group of three tokens keeps its parentheses"},
        TSimplifyCase{u"(Price*Qty)", u"Price*Qty", "one word inside parentheses"},
        TSimplifyCase{u"(12+3)", u"(12+3)", "whole numbers split at operators"},
        TSimplifyCase{u"(1.5+2)", u"1.5+2", "a decimal number keeps what follows"},
        TSimplifyCase{u"((Qty))", u"Qty", "nested single-token groups collapse"},
        TSimplifyCase{u"((Qty))+1", u"Qty+1", "collapse before an operator"},
        TSimplifyCase{u"isnull([Discount],(0))", u"isnull(Discount,0)", "call parentheses stay"},
        TSimplifyCase{u"'a  b' + x", u"'a  b'+x", "blanks inside a string stay"},
        TSimplifyCase{u"('(')", u"'('", "a parenthesis in a string opens no group"},
        TSimplifyCase{u"'It''s'", u"'It''s'", "a doubled quote gives the same characters back"},
        TSimplifyCase{u"[a]]b] + 1", u"a]b+1", "an escaped ]] keeps one ]"},
        TSimplifyCase{u"\t[A]\r\n+\tB", u"A+B", "tabs and line ends are blanks"},
        TSimplifyCase{u"(f)(x)", u"f(x)", "a group collapsed to a name before a call"},
        TSimplifyCase{u"f((x))", u"f(x)", "a group inside a call collapses"},
        TSimplifyCase{WideString(50000, u'(') + u"Qty" + WideString(50000, u')'), u"Qty",
                      "nesting of any depth collapses in one pass"},
        TSimplifyCase{u"", u"", "empty"}));

// Names are compared without regard to case and the first spelling is kept: isnull and ISNULL give
// one entry, so four calls make a list of three in order of first use.
TEST(ComputedColumnDefnTest, FunctionCallsRecordedOnceAsFirstWritten) {
    TQVComputedColumnDefn l_oDefn;
    l_oDefn.SetColumnDefText(u"isnull([a],(0)) + ISNULL(b, 1) + dbo.f(c) + getdate()");
    const TQVStringList& l_oCalls = l_oDefn.FunctionCalls();
    // A fatal check, because the reads by index below need all three entries to exist.
    ASSERT_EQ(l_oCalls.Count(), 3);
    EXPECT_EQ(l_oCalls.GetWideString(0), u"isnull");
    EXPECT_EQ(l_oCalls.GetWideString(1), u"dbo.f") << "a user function is called with its schema";
    EXPECT_EQ(l_oCalls.GetWideString(2), u"getdate");

    // With brackets only the last part, f, is recorded, whereas unbracketed dbo.f above is one
    // word and is kept whole. Code looking up user functions meets both forms.
    l_oDefn.SetColumnDefText(u"[dbo].[f](c) + 1.5 + x.(y)");
    ASSERT_EQ(l_oDefn.FunctionCalls().Count(), 1) << "a decimal number or a lone dot is no function name";
    EXPECT_EQ(l_oDefn.FunctionCalls().GetWideString(0), u"f");

    l_oDefn.SetColumnDefText(u"upper(x)");
    ASSERT_EQ(l_oDefn.FunctionCalls().Count(), 1) << "a new text clears the old functions";
    EXPECT_EQ(l_oDefn.FunctionCalls().GetWideString(0), u"upper");

    // An empty text clears the list as well, so no calls of the previous definition remain.
    l_oDefn.SetColumnDefText(u"");
    EXPECT_EQ(l_oDefn.FunctionCalls().Count(), 0);
}

// The target starts with a definition of its own, so a count of 1 afterwards shows that its lower
// call was replaced and not joined by abs. The simplified text must arrive too, not just the
// original.
TEST(ComputedColumnDefnTest, AssignCopiesTextsAndLists) {
    TQVComputedColumnDefn l_oSource;
    l_oSource.SetColumnDefText(u"abs([x])");
    TQVComputedColumnDefn l_oCopy;
    l_oCopy.SetColumnDefText(u"lower(y)");
    l_oCopy.Assign(&l_oSource);
    EXPECT_EQ(l_oCopy.ColumnDefText(), u"abs([x])");
    EXPECT_EQ(l_oCopy.SimpleColumnDefText(), u"abs(x)");
    ASSERT_EQ(l_oCopy.FunctionCalls().Count(), 1);
    EXPECT_EQ(l_oCopy.FunctionCalls().GetWideString(0), u"abs");
}

// The copy begins with the column "old"; a count of 2 with "b" in second place proves that Assign
// empties the list first and keeps the source order.
TEST(CTETest, AssignReplacesColumns) {
    TQVSQLCTE l_oSource;
    l_oSource.SetName(u"Recent");
    l_oSource.Columns().Add(u"a");
    l_oSource.Columns().Add(u"b");
    TQVSQLCTE l_oCopy;
    l_oCopy.Columns().Add(u"old");
    l_oCopy.Assign(&l_oSource);
    EXPECT_EQ(l_oCopy.Name(), u"Recent");
    ASSERT_EQ(l_oCopy.Columns().Count(), 2);
    EXPECT_EQ(l_oCopy.Columns().GetWideString(1), u"b");
}

}  // namespace
}  // namespace qv
