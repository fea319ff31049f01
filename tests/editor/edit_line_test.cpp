// Line store and the incremental lexer: splitting and joining text, parse points of each
// marker, states carried between lines, and lexing that resumes after an invalidation.
#include "QVEditLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVCommonExceptions.h"

namespace qv {
namespace {

using PT = TQVParsePointType;

// Tests the line store and the lexer that marks comments and strings on it. SetText splits the
// text into unlexed lines; ParseToRow or ParseAll then works downwards, storing on each line the
// points where a marker changes the state, and a line starts in the state left by those above.
// After changing, inserting or deleting a line, the caller runs ForceReparseFromRow, which drops
// the points from that row down, and lexes again. PointsOf and StateAfterRow read the outcome for
// comparison. Rows count from 0, columns from 1.
struct Point {
    PT m_kType;
    int m_iStart;
    int m_iEnd;
    bool operator==(const Point&) const = default;
};

void PrintTo(const Point& p, std::ostream* os) {
    *os << WideToUtf8(ParsePointTypeToStr(p.m_kType)) << "(" << p.m_iStart << "," << p.m_iEnd << ")";
}

std::vector<Point> PointsOf(const TQVEditLines& p_oLines, int p_iRow) {
    std::vector<Point> oPoints;
    const TQVEditLine* pLine = p_oLines.GetLine(p_iRow);
    // A line may have no point list at all. It reads as empty here, just like a row not yet lexed,
    // so a test that needs to tell them apart must look at m_bParsed too.
    if (!pLine->m_oParsePoints) return oPoints;
    for (int i = 0; i < pLine->m_oParsePoints->Count(); ++i) {
        const TQVParsePoint* p = pLine->m_oParsePoints->GetItem(i);
        oPoints.push_back({p->m_kParsePointType, p->m_iStartCol, p->m_iEndCol});
    }
    return oPoints;
}

// The state the next line starts in: that of the last point of the nearest line with one.
TQVHiliteParseState StateAfterRow(const TQVEditLines& p_oLines, int p_iRow) {
    // The lookup excludes the row it is given, hence the plus one; for the last row that asks for
    // a row one past the end.
    const TQVParsePoint* p = p_oLines.GetParsePointBeforeRow(p_iRow + 1);
    if (!p) return TQVHiliteParseState::hpsFreeText;
    const TQVHiliteParseState k = p->ToParseState();
    // A line comment ends with its line, so its state is not carried down, unlike that of a block
    // comment or a string.
    return k == TQVHiliteParseState::hpsInLineComment ? TQVHiliteParseState::hpsFreeText : k;
}

struct LexCase {
    const char16_t* m_wsText;  // lines joined by CR LF
    std::vector<std::vector<Point>> m_oPoints;
    TQVHiliteParseState m_kEndState;
    const char* m_sWhy;
};

void PrintTo(const LexCase& c, std::ostream* os) { *os << c.m_sWhy; }

class Lexer : public ::testing::TestWithParam<LexCase> {};

TEST_P(Lexer, MarksEachLine) {
    const LexCase& c = GetParam();
    TQVEditLines oLines;
    oLines.SetText(c.m_wsText);
    oLines.ParseAll();
    // Has to stop the test on a mismatch: the loop below indexes the expected rows by line number.
    ASSERT_EQ(oLines.Count(), static_cast<int>(c.m_oPoints.size())) << c.m_sWhy;
    for (int iRow = 0; iRow < oLines.Count(); ++iRow) {
        EXPECT_TRUE(oLines.GetLine(iRow)->m_bParsed);
        EXPECT_EQ(PointsOf(oLines, iRow), c.m_oPoints[static_cast<std::size_t>(iRow)]) << c.m_sWhy << ", row " << iRow;
    }
    EXPECT_EQ(StateAfterRow(oLines, oLines.Count() - 1), c.m_kEndState) << c.m_sWhy;
}

using S = TQVHiliteParseState;
INSTANTIATE_TEST_SUITE_P(
    Cases, Lexer,
    ::testing::Values(
        LexCase{u"a /* b\r\nc */ d", {{{PT::pptCommentStart, 3, 4}}, {{PT::pptCommentEnd, 3, 4}}}, S::hpsFreeText, "block comment over two lines"},
        LexCase{u"x -- y\r\nz", {{{PT::pptLineComment, 3, 4}}, {}}, S::hpsFreeText, "a line comment ends with its line"},
        LexCase{u"'it''s'",
                {{{PT::pptQuoteOpen, 1, 1}, {PT::pptQuoteClose, 4, 4}, {PT::pptQuoteOpen, 5, 5}, {PT::pptQuoteClose, 7, 7}}},
                S::hpsFreeText,
                "a doubled quote closes and reopens the string"},
        LexCase{u"/*/", {{{PT::pptCommentStart, 1, 2}}}, S::hpsInComment, "the slash of /* does not also close the comment"},
        LexCase{u"/**/*x", {{{PT::pptCommentStart, 1, 2}, {PT::pptCommentEnd, 3, 4}}}, S::hpsFreeText, "the slash of */ does not open another comment"},
        // The quote right after */ opens a string (reading it as plain text would colour the
        // rest of the script as a string from the quote that ends the word on).
        LexCase{u"/*x*/'a'",
                {{{PT::pptCommentStart, 1, 2}, {PT::pptCommentEnd, 4, 5}, {PT::pptQuoteOpen, 6, 6}, {PT::pptQuoteClose, 8, 8}}},
                S::hpsFreeText,
                "a quote directly after */ opens a string"},
        LexCase{u"'a -- b /* c'", {{{PT::pptQuoteOpen, 1, 1}, {PT::pptQuoteClose, 13, 13}}}, S::hpsFreeText, "markers inside a string are content"},
        LexCase{u"/* it's */ x", {{{PT::pptCommentStart, 1, 2}, {PT::pptCommentEnd, 9, 10}}}, S::hpsFreeText, "a quote inside a comment is content"},
        LexCase{u"-- it's", {{{PT::pptLineComment, 1, 2}}}, S::hpsFreeText, "a quote in a line comment is content"},
        LexCase{u"'abc\r\ndef' x", {{{PT::pptQuoteOpen, 1, 1}}, {{PT::pptQuoteClose, 4, 4}}}, S::hpsFreeText, "a string runs over the line break"},
        LexCase{u"\"a\" [b] GO", {{}}, S::hpsFreeText, "double quotes, brackets and GO are not markers"}));

TEST(LineStore, SetTextSplitsAtCrLfOnly) {
    struct Row {
        const char16_t* m_wsText;
        std::vector<std::u16string> m_oLines;
        bool m_bTrailingCR;
    };
    // A closing CR LF sets the flag instead of adding an empty line, so a followed by a break is
    // one line, and a break alone is one empty line. Empty text has no lines and the flag set.
    // Single CR or LF characters stay inside the line.
    const Row aRows[] = {
        {u"", {}, true},
        {u"abc", {u"abc"}, false},
        {u"a\r\n", {u"a"}, true},
        {u"\r\n", {u""}, true},
        {u"a\r\nb\r\n", {u"a", u"b"}, true},
        {u"a\rb\nc", {u"a\rb\nc"}, false},
        {u"a\r\n\r\nb", {u"a", u"", u"b"}, false},
    };
    for (const Row& r : aRows) {
        TQVEditLines oLines;
        oLines.SetText(r.m_wsText);
        std::vector<std::u16string> oGot;
        for (int i = 0; i < oLines.Count(); ++i) oGot.push_back(oLines.GetLine(i)->m_wsText);
        EXPECT_EQ(oGot, r.m_oLines) << WideToUtf8(r.m_wsText);
        EXPECT_EQ(oLines.m_bTrailingCR, r.m_bTrailingCR) << WideToUtf8(r.m_wsText);
        EXPECT_FALSE(oLines.Count() > 0 && oLines.GetLine(0)->m_bParsed);
    }
    TQVEditLines oLines;
    oLines.SetText(u"a\r\nb\r\n");
    EXPECT_EQ(oLines.GetText(), u"a\r\nb");
}

TEST(LineStore, BadIndexesAreHarmless) {
    TQVEditLines oLines;
    oLines.SetText(u"a\r\nb");
    EXPECT_EQ(oLines.GetLine(-1), nullptr);
    EXPECT_EQ(oLines.GetLine(2), nullptr);
    oLines.DeleteLine(-1);
    oLines.DeleteLine(2);
    EXPECT_EQ(oLines.Count(), 2);
    oLines.ForceReparseFromRow(5);
    EXPECT_EQ(oLines.GetParsePointBeforeRow(0), nullptr);
}

TEST(LineStore, LexesOnlyDownToTheRowAskedAndResumesInTheCarriedState) {
    TQVEditLines oLines;
    oLines.SetText(u"a /* b\r\nc\r\nd\r\ne 'x\r\nf */ g");
    oLines.ParseToRow(2);
    for (int iRow = 0; iRow < 5; ++iRow) EXPECT_EQ(oLines.GetLine(iRow)->m_bParsed, iRow <= 2) << iRow;
    oLines.ParseToRow(4);
    // Row 3 starts inside the comment opened on row 0, so its quote is comment text.
    EXPECT_EQ(PointsOf(oLines, 3), std::vector<Point>{});
    EXPECT_EQ(PointsOf(oLines, 4), (std::vector<Point>{{PT::pptCommentEnd, 3, 4}}));

    // An edit that closes the comment early: lexing restarts at the changed row only.
    oLines.GetLine(1)->SetWideText(u"c */");
    oLines.ForceReparseFromRow(1);
    EXPECT_TRUE(oLines.GetLine(0)->m_bParsed);
    // Invalidating row 1 also drops the points of the rows below it, as their starting state may
    // have changed.
    EXPECT_EQ(PointsOf(oLines, 4), std::vector<Point>{});
    oLines.ParseToRow(4);
    EXPECT_EQ(PointsOf(oLines, 1), (std::vector<Point>{{PT::pptCommentEnd, 3, 4}}));
    EXPECT_EQ(PointsOf(oLines, 3), (std::vector<Point>{{PT::pptQuoteOpen, 3, 3}}));
    EXPECT_EQ(PointsOf(oLines, 4), std::vector<Point>{});  // inside the string now
}

// Invalidation stops below the last row the lexer reached; rows inserted or deleted above it
// must move that limit, or rows below an inserted line would keep points that no longer hold.
TEST(LineStore, InvalidationReachesEveryLexedRowAfterInsertsAndDeletes) {
    TQVEditLines oLines;
    oLines.SetText(u"a\r\nb\r\nc 'x'\r\nd\r\ne");
    oLines.ParseAll();
    oLines.InsertLine(1, u"/*");  // as Enter does, then the owner invalidates from the row
    oLines.ForceReparseFromRow(0);
    // Five lexed lines became six, so the last one now sits at row 5; a limit left at row 4 would
    // miss it.
    for (int iRow = 0; iRow < oLines.Count(); ++iRow) {
        EXPECT_FALSE(oLines.GetLine(iRow)->m_bParsed) << iRow;
        EXPECT_FALSE(oLines.GetLine(iRow)->HasParsePoints()) << iRow;
    }
    oLines.ParseAll();
    EXPECT_EQ(PointsOf(oLines, 3), std::vector<Point>{});  // the quotes are inside the comment now
    oLines.DeleteLine(1);
    oLines.ForceReparseFromRow(1);
    oLines.ParseAll();
    EXPECT_EQ(PointsOf(oLines, 2), (std::vector<Point>{{PT::pptQuoteOpen, 3, 3}, {PT::pptQuoteClose, 5, 5}}));
}

TEST(ParsePoints, AddKeepsStartOrderAndPutsEqualStartsFirst) {
    TQVEditLine oLine;
    oLine.AddNewParsePoint(PT::pptQuoteOpen, 5, 5);
    oLine.AddNewParsePoint(PT::pptQuoteClose, 2, 2);
    oLine.AddNewParsePoint(PT::pptCommentStart, 5, 6);
    oLine.AddNewParsePoint(PT::pptCommentEnd, 9, 10);
    std::vector<PT> oTypes;
    for (int i = 0; i < oLine.m_oParsePoints->Count(); ++i)
        oTypes.push_back(oLine.m_oParsePoints->GetItem(i)->m_kParsePointType);
    // The second point at 5 lands before the first one, so the comment start precedes the quote
    // that was added earlier.
    EXPECT_EQ(oTypes, (std::vector<PT>{PT::pptQuoteClose, PT::pptCommentStart, PT::pptQuoteOpen, PT::pptCommentEnd}));
}

TEST(ParsePoints, StateOfEachTypeAndNames) {
    const std::pair<PT, S> aStates[] = {
        {PT::pptUnknown, S::hpsFreeText},
        {PT::pptCommentStart, S::hpsInComment},
        {PT::pptCommentEnd, S::hpsFreeText},
        {PT::pptLineComment, S::hpsInLineComment},
        {PT::pptAfterGo, S::hpsFreeText},
        {PT::pptQuoteOpen, S::hpsInQuote},
        {PT::pptQuoteClose, S::hpsFreeText},
    };
    for (const auto& [kType, kState] : aStates) {
        TQVParsePoint oPoint;
        oPoint.m_kParsePointType = kType;
        EXPECT_EQ(oPoint.ToParseState(), kState) << WideToUtf8(ParsePointTypeToStr(kType));
    }
    TQVParsePoint oNone;
    oNone.m_kParsePointType = PT::pptNone;
    // pptNone is not read as free text: asking for its state raises, and the message carries the
    // number 1 for it.
    try {
        oNone.ToParseState();
        FAIL() << "pptNone has no state";
    } catch (const EQVInternalError& e) {
        EXPECT_EQ(e.Message(), u"Unexpected parse state (1) - TQVParsePoint.ToParseState can't convert it.");
    }
    EXPECT_EQ(ParsePointTypeToStr(PT::pptQuoteClose), u"pptQuoteClose");
    TQVParsePoint oNew;
    // A new point is pptUnknown, which converts to free text, and not pptNone, which would raise.
    EXPECT_EQ(oNew.m_kParsePointType, PT::pptUnknown);
    EXPECT_EQ(oNew.m_iStartCol, -1);
}

}  // namespace
}  // namespace qv
