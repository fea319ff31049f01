// Display text and tab positions, and the region list: insertion with and without overlap,
// and the walk over a line's pieces.
#include "QVEditDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QVCommonExceptions.h"

namespace qv {
namespace {

// Checks two parts of the editor's display side: the line text, which maps 1-based positions
// between its actual and its tab-expanded form, and the region list, which keeps styled ranges in
// order. List tests build their input with MakeList, add one region and read the result back with
// ListOf. Region indexes count from 0 and an end of -1 means the line's end, while the pieces of
// the walk count from 1. The list remembers the walk's place, so GetFirstTextRegionWide has to
// come before GetNextTextRegion.
TEST(TabPositions, ExpandsTabsAndMapsPositionsBothWays) {
    TQVDisplayLineText oText;
    oText.SetActualText(u"ab\tc");
    EXPECT_EQ(oText.m_wsDisplayText, u"ab      c");
    ASSERT_EQ(oText.m_oTabPositions.size(), 1u);
    EXPECT_EQ(oText.m_oTabPositions[0].m_iActualIndex, 3);
    // The stored display index is the last cell of the expansion: two characters plus six blanks
    // end at cell 8.
    EXPECT_EQ(oText.m_oTabPositions[0].m_iDisplayIndex, 8);
    // The tab maps to its first cell, 3; what follows is shifted by five, so 4 becomes 9, and the
    // shift goes on past the text's end, 6 to 11.
    const std::pair<int, int> aToDisplay[] = {{1, 1}, {3, 3}, {4, 9}, {6, 11}};
    for (const auto& [a, d] : aToDisplay) EXPECT_EQ(oText.ToDisplayIndex(a), d) << "actual " << a;
    // Going back, cells 3 to 8 all fall on the tab at 3, so the two mappings are not inverses
    // inside an expansion.
    const std::pair<int, int> aToActual[] = {{2, 2}, {3, 3}, {5, 3}, {8, 3}, {9, 4}, {12, 7}};
    for (const auto& [d, a] : aToActual) EXPECT_EQ(oText.ToActualIndex(d), a) << "display " << d;
    EXPECT_THROW(oText.ToDisplayIndex(0), ERangeError);
    EXPECT_THROW(oText.ToActualIndex(0), ERangeError);
}

TEST(TabPositions, ExpansionWidthsAndMarks) {
    struct Row {
        const char16_t* m_wsText;
        bool m_bTabs, m_bSpaces, m_bUnicode;
        const char16_t* m_wsDisplay;
        const char* m_sWhy;
    };
    // Tab stops lie at multiples of 8: in the fourth row the first tab fills cells 2 to 8 and the
    // second 9 to 16. In the last row the tab's blanks get no dot although spaces are marked.
    const Row aRows[] = {
        {u"12345678\tx", false, false, false, u"12345678        x", "a tab after 8 characters takes 8 cells"},
        {u"\tx", false, false, false, u"        x", "a tab at the start takes 8 cells"},
        {u"1234567\tx", true, false, false, u"1234567\u00BBx", "after 7 characters the tab mark stands alone"},
        {u"a\t\tb", true, false, false, u"a\u00BB      \u00BB       b", "two tabs"},
        {u"a b\t\u0416", false, true, true, u"a\u00B7b     \u00A4", "marks keep lengths and tab stops"},
    };
    for (const Row& r : aRows) {
        TQVDisplayLineText oText;
        oText.m_bShowTabs = r.m_bTabs;
        oText.m_bShowSpaces = r.m_bSpaces;
        oText.m_bShowUnicodeChars = r.m_bUnicode;
        oText.SetActualText(r.m_wsText);
        EXPECT_EQ(oText.m_wsDisplayText, r.m_wsDisplay) << r.m_sWhy;
        EXPECT_EQ(oText.m_wsActualText, r.m_wsText) << r.m_sWhy;
        for (const TQVTabPosition& oTab : oText.m_oTabPositions) EXPECT_EQ(oTab.m_iDisplayIndex % 8, 0) << r.m_sWhy;
    }
}

TEST(TabPositions, RegionTextPadsPastTheEnd) {
    TQVDisplayLineText oText;
    oText.SetActualText(u"abc");
    EXPECT_EQ(oText.GetRegionTextWide(5, 7), u"   ");
    EXPECT_EQ(oText.GetRegionTextWide(2, 5), u"bc  ");
    EXPECT_EQ(oText.GetRegionTextWide(3, 2), u"");
    oText.SetActualText(u"a\tb");
    // The arguments are actual positions: 2 is the tab, which stands for cells 2 to 8, hence seven
    // blanks.
    EXPECT_EQ(oText.GetRegionTextWide(2, 2), u"       ");
}

// A list given as (start, end, style tag) triples; the tag is stored in the font colour.
using Regions = std::vector<std::tuple<int, int, TColor>>;

// Add is called with overlap refused, so a starting list whose regions overlap by mistake raises
// instead of being trimmed quietly.
TQVTextRegionStyleList MakeList(const Regions& p_oRegions) {
    TQVTextRegionStyleList oList;
    for (const auto& [iStart, iEnd, kTag] : p_oRegions) {
        auto o = std::make_unique<TQVTextRegionStyle>();
        o->m_iIndexStart = iStart;
        o->m_iIndexEnd = iEnd;
        o->m_kFontColor = kTag;
        oList.Add(std::move(o), false);
    }
    return oList;
}

Regions ListOf(const TQVTextRegionStyleList& p_oList) {
    Regions o;
    for (int i = 0; i < p_oList.GetItemCount(); ++i)
        o.emplace_back(p_oList.GetItem(i)->m_iIndexStart, p_oList.GetItem(i)->m_iIndexEnd,
                       p_oList.GetItem(i)->m_kFontColor);
    return o;
}

struct AddCase {
    Regions m_oBefore;
    int m_iStart, m_iEnd;
    bool m_bAllowOverlap;
    Regions m_oAfter;           // the new region carries tag 9
    const char16_t* m_wsError;  // expected EQVInternalError text, or nullptr
    const char* m_sWhy;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.m_sWhy; }

class RegionAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(RegionAdd, InsertsInOrder) {
    const AddCase& c = GetParam();
    TQVTextRegionStyleList oList = MakeList(c.m_oBefore);
    auto o = std::make_unique<TQVTextRegionStyle>();
    o->m_iIndexStart = c.m_iStart;
    o->m_iIndexEnd = c.m_iEnd;
    o->m_kFontColor = 9;
    if (c.m_wsError) {
        // The message is compared as well as the type, which EXPECT_THROW alone does not do; an
        // exception of another type escapes the catch and fails the test.
        try {
            oList.Add(std::move(o), c.m_bAllowOverlap);
            FAIL() << c.m_sWhy;
        } catch (const EQVInternalError& e) {
            EXPECT_EQ(e.Message(), c.m_wsError) << c.m_sWhy;
        }
        return;
    }
    oList.Add(std::move(o), c.m_bAllowOverlap);
    EXPECT_EQ(ListOf(oList), c.m_oAfter) << c.m_sWhy;
}

// A split leaves both halves with the old tag: 5-10 put into 0-20 gives 0-4 and 11-20, even with
// overlap refused. When overlap is allowed, 2-7 cuts 0-5 back to 0-1 and 6-10 to 8-10, and wholly
// covered regions vanish. In the contained-region message, 0 to 0 are positions in the list, not
// columns: region 3-4 is item 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionAdd,
    ::testing::Values(
        AddCase{{{0, 20, 1}}, 5, 10, false, {{0, 4, 1}, {5, 10, 9}, {11, 20, 1}}, nullptr, "split without overlap"},
        AddCase{{{0, 20, 1}}, 5, 10, true, {{0, 4, 1}, {5, 10, 9}, {11, 20, 1}}, nullptr, "split with overlap"},
        AddCase{{{3, 4, 1}, {8, 9, 2}}, 0, -1, true, {{0, -1, 9}}, nullptr, "to the end swallows everything"},
        AddCase{{{0, 5, 1}, {10, -1, 2}}, 3, -1, true, {{0, 2, 1}, {3, -1, 9}}, nullptr, "selection to the end trims the word it starts in"},
        AddCase{{{0, 5, 1}, {6, 10, 2}}, 2, 7, true, {{0, 1, 1}, {2, 7, 9}, {8, 10, 2}}, nullptr, "overlap trims both neighbours"},
        AddCase{{{0, 1, 1}, {8, 9, 2}}, 3, 5, false, {{0, 1, 1}, {3, 5, 9}, {8, 9, 2}}, nullptr, "into a gap"},
        AddCase{{}, 4, 4, false, {{4, 4, 9}}, nullptr, "into an empty list"},
        AddCase{{{0, 3, 1}}, 2, 6, false, {},
                u"beginning of new highlight region (2) overlapped the existing region (0-3) with "
                u"p_bAllowOverlap = false.",
                "start inside an existing region"},
        AddCase{{{3, 4, 1}}, 0, 9, false, {}, u"regions (0 to 0) are contained in the new highlight (0-9) but p_bAllowOverlap = false.", "contained region"},
        AddCase{{{5, 9, 1}}, 2, 6, false, {}, u"end of new highlight region (6) overlapped the existing region (5-9) with p_bAllowOverlap = false.", "end inside an existing region"}));

// An end below the start is refused even with overlap allowed; -1 is the exception, as the cases
// above show.
TEST(RegionAdd, StartAfterEndIsAnAssertion) {
    TQVTextRegionStyleList oList;
    auto o = std::make_unique<TQVTextRegionStyle>();
    o->m_iIndexStart = 5;
    o->m_iIndexEnd = 4;
    EXPECT_THROW(oList.Add(std::move(o), true), EAssertionFailed);
}

// The pieces of a line as (region tag or 0 for a gap, start, end, to end).
using Pieces = std::vector<std::tuple<TColor, int, int, bool>>;

Pieces Walk(TQVTextRegionStyleList& p_oList, const WideString& p_wsText, int p_iStart) {
    Pieces o;
    TQVTextPiece p = p_oList.GetFirstTextRegionWide(p_wsText, p_iStart);
    for (int iGuard = 0; iGuard < 20; ++iGuard) {
        // The end of the walk is a gap with its end before its start; a piece with a region is
        // recorded whatever its bounds.
        if (!p.m_pRegion && p.m_iEnd < p.m_iStart) break;
        o.emplace_back(p.m_pRegion ? p.m_pRegion->m_kFontColor : 0, p.m_iStart, p.m_iEnd, p.m_bToEnd);
        p = p_oList.GetNextTextRegion();
    }
    return o;
}

// Region 2-3 comes out as piece 3-4 because pieces count from 1, and the open region from 6 ends
// at 10, the text's length.
TEST(RegionWalk, GapsAndRegionsCoverTheLine) {
    TQVTextRegionStyleList oList = MakeList({{2, 3, 1}, {6, -1, 2}});
    EXPECT_EQ(Walk(oList, u"0123456789", 1),
              (Pieces{{0, 1, 2, false}, {1, 3, 4, false}, {0, 5, 6, false}, {2, 7, 10, true}}));
    // Starting inside the first region takes that region from the start position on.
    EXPECT_EQ(Walk(oList, u"0123456789", 4), (Pieces{{1, 4, 4, false}, {0, 5, 6, false}, {2, 7, 10, true}}));
    TQVTextRegionStyleList oPlain;
    // The gap reaches the last character, yet its to-end flag stays false.
    EXPECT_EQ(Walk(oPlain, u"abc", 1), (Pieces{{0, 1, 3, false}}));
}

}  // namespace
}  // namespace qv
