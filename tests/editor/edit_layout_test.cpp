// Colouring of display rows (comments, strings, words, the selection) and the pixel and
// column arithmetic, measured with a fixed-pitch stand-in font: every character 7 pixels.
#include "QVEditLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qv {
namespace {

// Checks which stretches of a row get which colour and how pixels turn into columns. Layout lexes
// the lines down to the last wanted row and then builds one info per row; RegionsOf flattens a
// row's region list so that it can be compared with expected tuples. FixedPitch makes each width a
// multiple of 7 and thus the expected numbers exact. Regions count from 0 with inclusive ends, -1
// meaning the line's end, whereas display cells count from 1.
class FixedPitch : public TQVTextMeasure {
public:
    int TextWidth(WideStringView p_wsText) const override { return 7 * static_cast<int>(p_wsText.size()); }
    int TextHeight(WideStringView) const override { return 15; }
};

constexpr TColor kBlue = 0xFF0000, kGreen = 0x008000, kGrey = 0x808080, kRed = 0x0000FF, kTeal = 0x808000;

// A row's regions as (start, end, font colour, style).
using Regions = std::vector<std::tuple<int, int, TColor, TFontStyles>>;

// The background colour is left out here, so a selection's background needs its own check.
Regions RegionsOf(const TQVDisplayLineInfo& p_oInfo) {
    Regions o;
    const TQVTextRegionStyleList& l = p_oInfo.m_oTextRegionStyleList;
    for (int i = 0; i < l.GetItemCount(); ++i)
        o.emplace_back(l.GetItem(i)->m_iIndexStart, l.GetItem(i)->m_iIndexEnd, l.GetItem(i)->m_kFontColor,
                       l.GetItem(i)->m_kFontStyle);
    return o;
}

TQVDisplayLineInfos Layout(TQVEditLines& p_oLines, const TQVBlockRange* p_pBlock = nullptr, int p_iFrom = 0,
                           int p_iTo = -1, int p_iLeftPixel = 0) {
    // A negative end row means the last row; a larger one is passed on as it stands, which lets a
    // test ask for rows below the text.
    if (p_iTo < 0) p_iTo = p_oLines.Count() - 1;
    p_oLines.ParseToRow(p_iTo);
    return BuildDisplayLineInfos(p_oLines, p_pBlock, p_iFrom, p_iTo, p_iLeftPixel, FixedPitch(), TQVLayoutOptions());
}

struct ColourCase {
    const char16_t* m_wsText;
    int m_iRow;
    Regions m_oRegions;
    const char* m_sWhy;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.m_sWhy; }

class Colouring : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colouring, RegionsOfTheRow) {
    const ColourCase& c = GetParam();
    TQVEditLines oLines;
    oLines.SetText(c.m_wsText);
    const TQVDisplayLineInfos oInfos = Layout(oLines);
    EXPECT_EQ(RegionsOf(*oInfos[static_cast<std::size_t>(c.m_iRow)]), c.m_oRegions) << c.m_sWhy;
}

// In the first case, from begins at index 12, after select, name and two blanks, and name has no
// region. A string still open at the line end stops at the last character, 6, but an empty row in
// a comment has no last character and gets 0 to -1. The doubled quote gives two adjoining regions,
// 0-3 and 4-6.
INSTANTIATE_TEST_SUITE_P(
    Cases, Colouring,
    ::testing::Values(
        ColourCase{u"select name from sysobjects -- x", 0, {{0, 5, kBlue, 0}, {12, 15, kBlue, 0}, {17, 26, kGreen, fsBold}, {28, 31, kGreen, fsItalic}}, "keywords, a system table and a line comment"},
        ColourCase{u"x = 'ab\r\ncd' + y", 0, {{4, 6, kRed, 0}}, "a string's first line to the line end"},
        ColourCase{u"x = 'ab\r\ncd' + y", 1, {{0, 2, kRed, 0}}, "its second line up to the closing quote"},
        ColourCase{u"a(b", 0, {}, "a parenthesis that ends a word is plain"},
        ColourCase{u"a (b", 0, {{2, 2, kGrey, 0}}, "a parenthesis after a blank is an operator"},
        ColourCase{u"a((b", 0, {{1, 1, kGrey, 0}}, "the first of two parentheses is an operator"},
        ColourCase{u"x (a) y", 0, {{2, 2, kGrey, 0}}, "opening grey, closing plain"},
        ColourCase{u"/* a\r\nselect\r\n*/ from", 1, {{0, 5, kTeal, fsItalic}}, "a row inside a block comment"},
        ColourCase{u"/* a\r\n\r\n*/ from", 1, {{0, -1, kTeal, fsItalic}}, "an empty row inside a comment"},
        ColourCase{u"/* a\r\nb */ from", 1, {{0, 3, kTeal, fsItalic}, {5, 8, kBlue, 0}}, "a comment closing on the row, then a keyword"},
        ColourCase{u"/*x*/'a' select", 0, {{0, 4, kTeal, fsItalic}, {5, 7, kRed, 0}, {9, 14, kBlue, 0}}, "a string right after a comment"},
        ColourCase{u"'it''s' from", 0, {{0, 3, kRed, 0}, {4, 6, kRed, 0}, {8, 11, kBlue, 0}}, "a doubled quote keeps the string"},
        ColourCase{u"dbo.sysobjects", 0, {{4, 13, kGreen, fsBold}}, "a name after a dot"}));

TEST(Colouring, SelectionFromInsideAKeywordToTheLineEnd) {
    TQVEditLines oLines;
    oLines.SetText(u"select x\r\nfrom y");
    // The order here is start column, start row, end row, end column, unlike SetSelectedBlock,
    // which takes the end column before the end row.
    const TQVBlockRange oBlock{3, 0, 1, 0};
    const TQVDisplayLineInfos oInfos = Layout(oLines, &oBlock);
    // The word is classified whole and the selection then cuts its region: sel stays blue although
    // it is no keyword by itself.
    EXPECT_EQ(RegionsOf(*oInfos[0]), (Regions{{0, 2, kBlue, 0}, {3, -1, clHighlightText, 0}}));
    EXPECT_EQ(RegionsOf(*oInfos[1]), (Regions{{0, 3, kBlue, 0}}));  // last column 0: nothing on row 1
    EXPECT_EQ(oInfos[0]->m_oTextRegionStyleList.GetItem(1)->m_kBackColor, clHighlight);
}

TEST(Colouring, SelectionRows) {
    TQVEditLines oLines;
    oLines.SetText(u"ab\r\ncd\r\nef");
    const TQVBlockRange oBlock{1, 0, 2, 1};
    const TQVDisplayLineInfos oInfos = Layout(oLines, &oBlock);
    EXPECT_EQ(RegionsOf(*oInfos[0]), (Regions{{1, -1, clHighlightText, 0}}));
    EXPECT_EQ(RegionsOf(*oInfos[1]), (Regions{{0, -1, clHighlightText, 0}}));
    // The end column 1 is exclusive, so the inclusive region ends at 0.
    EXPECT_EQ(RegionsOf(*oInfos[2]), (Regions{{0, 0, clHighlightText, 0}}));
    const TQVBlockRange oEmpty{1, 0, 0, 1};
    EXPECT_EQ(RegionsOf(*Layout(oLines, &oEmpty)[0]), Regions{});
}

TEST(Colouring, StartsInTheStateOfTheRowsAbove) {
    TQVEditLines oLines;
    oLines.SetText(u"/* open\r\nselect\r\nselect");
    // Infos are indexed from the first requested row, so entry 0 is row 2, whose line number is 3;
    // the comment opened on row 0 still reaches it.
    const TQVDisplayLineInfos oInfos = Layout(oLines, nullptr, 2, 3);
    EXPECT_EQ(RegionsOf(*oInfos[0]), (Regions{{0, 5, kTeal, fsItalic}}));
    EXPECT_EQ(oInfos[0]->m_iLineNumber, 3);
    EXPECT_EQ(oInfos[1]->m_pLineRef, nullptr);  // past the last line
}

TEST(PixelColumns, CellAtPixelAndShift) {
    const FixedPitch oFont;
    // Pixel 10 is one 7-pixel cell plus 3, giving column 2 and shift 3; pixel 70 shows that
    // columns go on past the text.
    const std::tuple<int, int, int> aRows[] = {{0, 1, 0}, {6, 1, 6}, {7, 2, 0}, {10, 2, 3}, {70, 11, 0}};
    for (const auto& [iPixel, iColumn, iShift] : aRows) {
        const TQVCellAtPixel oCell = PixelToColumn(oFont, u"abc", iPixel, 7);
        EXPECT_EQ(oCell.m_iColumn, iColumn) << iPixel;
        EXPECT_EQ(oCell.m_iShift, iShift) << iPixel;
    }
    // A wrong average only changes where the search starts.
    EXPECT_EQ(PixelToColumn(oFont, u"abc", 10, 3).m_iColumn, 2);
    EXPECT_EQ(PaddedTextWidth(oFont, u"ab", 5), 35);
    const TQVFontMetrics oMetrics = MeasureFont(oFont);
    EXPECT_EQ(oMetrics.m_iAvgCharWidth, 7);
    EXPECT_EQ(oMetrics.m_iLineHeight, 15);
}

TEST(PixelColumns, ScrolledIntoATabShowsItsRemainingCells) {
    TQVEditLines oLines;
    oLines.SetText(u"a\tb");
    // 3 cells scrolled away: the view starts at display cell 4, inside the tab (cells 2..8).
    const TQVDisplayLineInfos oInfos = Layout(oLines, nullptr, 0, 0, 21);
    const TQVDisplayLineInfo& oInfo = *oInfos[0];
    EXPECT_EQ(oInfo.m_iLeftmostIndex, 4);
    EXPECT_EQ(oInfo.m_iLeftmostShift, 0);
    const int iActual = oInfo.m_oLineText.ToActualIndex(oInfo.m_iLeftmostIndex);
    EXPECT_EQ(iActual, 2);
    // The tab starts at cell 2 and the view at 4, so two of its seven cells are cut and cells 4 to
    // 8 remain.
    EXPECT_EQ(oInfo.m_iLeftmostIndex - oInfo.m_oLineText.ToDisplayIndex(iActual), 2);  // cells cut
}

}  // namespace
}  // namespace qv
