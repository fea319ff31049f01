// The line comparison engine end to end: equal leading and trailing lines, key grading,
// pairing by similarity, moved lines and blocks, and the property that every line shows
// once on its side, in order.
#include "QVLineCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "LineCompareTestSupport.h"
#include "QVCompareBlocks.h"

namespace qv {
namespace {

using test::JoinLines;
using test::Tags;

std::vector<std::string> Compare(const std::vector<std::string>& p_asSource, const std::vector<std::string>& p_asTarget,
                                 bool p_bIgnoreTrailing = false) {
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(JoinLines(p_asSource), JoinLines(p_asTarget), oRows, p_bIgnoreTrailing);
    return Tags(oRows);
}

using Rows = std::vector<std::string>;

TEST(LineCompare, IdenticalTextsAreAllLeadingRowsAndTheEmptyLastRowIsDropped) {
    TQVLineResultList oRows;
    // The final line break makes a fourth, empty line on each side. Its row would come last with
    // both texts empty, so three rows remain.
    RunLineComparisonOnTexts(u"a\nb\nc\n", u"a\nb\nc\n", oRows, false);
    EXPECT_EQ(Tags(oRows), (Rows{"=B 0 0", "=B 1 1", "=B 2 2"}));
}

TEST(LineCompare, TextAgainstEmptyTextGivesGapRowsOnly) {
    // The empty target is one empty line too, but its row would be the last one and has no text,
    // so it is dropped. In the next check the empty line is on the source side and comes first, so
    // it stays.
    EXPECT_EQ(Compare({"x", "y"}, {}), (Rows{"<S 0 -1", "<S 1 -1"}));
    // An empty text is one empty line.
    EXPECT_EQ(Compare({}, {"x", "y"}), (Rows{"<S 0 -1", ">T -1 0", ">T -1 1"}));
}

TEST(LineCompare, TrailingBlanksCountOnlyWithoutTheOption) {
    EXPECT_EQ(Compare({"a  ", "b\t"}, {"a", "b"}, true), (Rows{"=B 0 0", "=B 1 1"}));
    // Only the loss of the leading-line mark is checked; how the two lines are graded instead is
    // left open.
    const Rows aWithout = Compare({"a  ", "b\t"}, {"a", "b"}, false);
    EXPECT_NE(aWithout.front(), "=B 0 0");
}

// Six lines around the key K repeat elsewhere in both texts, so K is the only key; the
// number of equal neighbours grades it.
struct KeyGradeCase {
    const char* m_sKept;  // per line of the block n1 n2 n3 K n4 n5 n6: '1' when the target has it too
    Rows m_aExpectedHead;
    const char* m_sWhy;
};

class KeyGrades : public testing::TestWithParam<KeyGradeCase> {};

// Runs one pattern of kept neighbours around K and compares just the rows that the key search
// marked, so that the way the rest of the texts is paired does not matter.
TEST_P(KeyGrades, GradeByEqualNeighbours) {
    const KeyGradeCase& c = GetParam();
    // Source:  A  N1 N2 N3 K N4 N5 N6  B  N1..N6  C
    // Target:  X  ... the same block ... Y N1..N6 Z, with lines beyond the neighbours changed.
    std::vector<std::string> aS{"A"}, aT{"X"};
    const char* aN[] = {"n1", "n2", "n3", "K", "n4", "n5", "n6"};
    for (int i = 0; i < 7; ++i) {
        aS.push_back(aN[i]);
        // A '0' puts "other" in front of the target's line, which makes it unequal to the source
        // line at the same place.
        aT.push_back(c.m_sKept[i] == '1' ? std::string(aN[i]) : std::string("other") + aN[i]);
    }
    // The second run of n1 to n6 makes these lines repeat, which bars them from being keys. The
    // frame lines differ between the texts (A and X, B and Y, C and Z), so no line is taken as an
    // equal leading or trailing one first.
    for (const char* s : {"B", "n1", "n2", "n3", "n4", "n5", "n6", "C"}) aS.push_back(s);
    for (const char* s : {"Y", "n1", "n2", "n3", "n4", "n5", "n6", "Z"}) aT.push_back(s);
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(JoinLines(aS), JoinLines(aT), oRows, false);
    Rows aKeyRows;
    // Keeps strong and weak keys, their neighbours and isolated keys; =P, =B, =E and the one-sided
    // rows fall out.
    for (const std::string& s : Tags(oRows))
        if ((s[0] == '=' && (s[1] == 'S' || s[1] == 'W')) || s[0] == 'n' || s[0] == 'I') aKeyRows.push_back(s);
    EXPECT_EQ(aKeyRows, c.m_aExpectedHead) << c.m_sWhy;
}

INSTANTIATE_TEST_SUITE_P(
    LineCompare, KeyGrades,
    testing::Values(
        KeyGradeCase{"1111111", {"nS 1 1", "nS 2 2", "nS 3 3", "=S 4 4", "nS 5 5", "nS 6 6", "nS 7 7"}, "a block of seven equal lines: six neighbours make a strong key"},
        KeyGradeCase{"0011100", {"nW 3 3", "=W 4 4", "nW 5 5"}, "two neighbours: a weak key"},
        KeyGradeCase{"0001100", {"I 4 4", "nW 5 5"}, "one neighbour: an isolated key"}));

TEST(LineCompare, AKeyWithoutEqualNeighboursGetsNoKeyRow) {
    // K is unique in both texts but its neighbours differ; the pairing then gives up on the
    // dissimilar first lines before it reaches K.
    EXPECT_EQ(Compare({"a", "K", "b"}, {"x", "K", "y"}),
              (Rows{"<S 0 -1", "<S 1 -1", "<S 2 -1", ">T -1 0", ">T -1 1", ">T -1 2"}));
}

TEST(LineCompare, ALineTwiceInOneTextIsNeverAKey) {
    // "zz" sorts last in both texts and occurs twice in the target: no key, only pairs.
    EXPECT_EQ(Compare({"p", "zz", "r"}, {"p2", "zz", "r2", "zz"}),
              (Rows{"=P 0 0", "=P 1 1", "=P 2 2", ">T -1 3"}));
}

TEST(LineCompare, KeysAreGradedInAscendingTextOrder) {
    // "a" (graded first) extends over "b" below it; "b" is then left as "a" marked it.
    EXPECT_EQ(Compare({"s", "a", "b", "t"}, {"u", "a", "b", "v"}),
              (Rows{"<S 0 -1", ">T -1 0", "I 1 1", "nW 2 2", "<S 3 -1", ">T -1 3"}));
}

TEST(LineCompare, TheKeyFirstInTextOrderTakesTheLinesItShares) {
    struct Case {
        Rows m_aSource, m_aTarget, m_aExpected;
        const char* m_sWhy;
    };
    const Case aCases[] = {
        {{"s", "b", "a", "t"}, {"u", "b", "a", "v"}, {"<S 0 -1", ">T -1 0", "nW 1 1", "I 2 2", "<S 3 -1", ">T -1 3"}, "two keys in one run: the lower one comes first in text order"},
        {{"x", "A", "G", "B", "y"}, {"A", "G", "q", "G", "B"}, {"<S 0 -1", "I 1 0", "nW 2 1", "<S 3 -1", "<S 4 -1", ">T -1 2", ">T -1 3", ">T -1 4"}, "the G between two keys at different offsets goes with A, above it"},
        {{"x", "B", "G", "A", "y"}, {"B", "G", "q", "G", "A"}, {"<S 0 -1", "=P 1 0", ">T -1 1", ">T -1 2", "nW 2 3", "I 3 4", "<S 4 -1"}, "the same G goes with A below it"},
    };
    // G occurs twice in the target and so is no key itself; it can only be taken as the neighbour
    // of one. In the second case A takes it, which leaves B without an equal neighbour and thus
    // without a key row. In the third, A takes the lower G and B is found by pairing instead.
    for (const Case& c : aCases) EXPECT_EQ(Compare(c.m_aSource, c.m_aTarget), c.m_aExpected) << c.m_sWhy;
}

TEST(LineCompare, UniqueLineAmongTrailingLinesIsTrailing) {
    // Trailing equal lines are collected from the end upwards until a and b differ. U is unique in
    // both texts, but being among them it gets =E and no key mark.
    EXPECT_EQ(Compare({"a", "x", "U", "z"}, {"b", "x", "U", "z"}), (Rows{"<S 0 -1", ">T -1 0", "=E 1 1", "=E 2 2", "=E 3 3"}));
}

TEST(LineCompare, SimilarLinesArePairedAfterLookAhead) {
    // X, Y, Z against P, X', Q: X-P fails, Y-P and Z-P fail, then X-X' pairs; P comes first.
    EXPECT_EQ(Compare({"k1", "k2", "xxxxxxxx1", "yyyyyyyy", "zzzzzzzz", "k3", "k4"},
                      {"k1", "k2", "pppppppp", "xxxxxxxx2", "qqqqqqqq", "k3", "k4"}),
              (Rows{"=B 0 0", "=B 1 1", ">T -1 2", "- 2 3", "<S 3 -1", "<S 4 -1", ">T -1 4", "=E 5 5", "=E 6 6"}));
}

struct PairCase {
    const char* m_sSource;
    const char* m_sTarget;
    Rows m_aExpected;
    // Compared only when the result is a single row; the cases that give two rows carry clsNone as
    // a filler.
    TQVCompareLineStatus m_kPairStatus;
    const char* m_sWhy;
};

class Pairing : public testing::TestWithParam<PairCase> {};

TEST_P(Pairing, OneLineAgainstOneLine) {
    const PairCase& c = GetParam();
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(Utf8ToWide(c.m_sSource), Utf8ToWide(c.m_sTarget), oRows, false);
    EXPECT_EQ(Tags(oRows), c.m_aExpected) << c.m_sWhy;
    // One row means that the two lines were paired, two rows that they were not.
    if (oRows.Count() == 1) {
        EXPECT_EQ(oRows.Items(0)->Status(), c.m_kPairStatus) << c.m_sWhy;
    }
}

// The score doubles the common part and divides by the longer length where one line begins with
// the other: a with aXYZ gives 2 / 4, which must not pair, a with aXY gives 2 / 3, which does. A
// score of 1.0 does not mean equal texts, so such a pair still has status clsNotEqual, though its
// mark is =P.
INSTANTIATE_TEST_SUITE_P(
    LineCompare, Pairing,
    testing::Values(
        PairCase{"ABCD", "CDAB", {"=P 0 0"}, clsNotEqual, "two anchors cover all: similarity 1.0, texts differ"},
        PairCase{"abc", "abcdef", {"=P 0 0"}, clsNotEqual, "(2 x 3 + 0) / 6 = 1.0 is a full match"},
        PairCase{"a", "aXYZ", {"<S 0 -1", ">T -1 0"}, clsNone, "exactly 0.5 does not pair"},
        PairCase{"a", "aXY", {"- 0 0"}, clsNotEqual, "2 / 3 pairs as a partial match"},
        PairCase{"SELECT a", "select a", {"<S 0 -1", ">T -1 0"}, clsNone, "no common middle: 0.25"},
        PairCase{"abc", "ABC", {"<S 0 -1", ">T -1 0"}, clsNone, "case differs everywhere: not similar"}));

TEST(LineCompare, LinesMovedFromBottomToTopShowOnBothSides) {
    // A moved line needs an equal neighbour to be a key; a single unique line moved away
    // shows as a target-only and a source-only row instead.
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(JoinLines({"a", "b", "c", "d", "e", "f", "M1", "M2"}),
                             JoinLines({"M1", "M2", "a", "b", "c", "d", "e", "f"}), oRows, false);
    using test::StatusName;
    const std::vector<TQVCompareLineStatus> a = test::Statuses(oRows);
    // Two moved rows for the target, six equal rows and two moved rows for the source. Fatal,
    // because the checks below index up to 8.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0], clsMovedOnlyTarget);
    EXPECT_EQ(a[1], clsMovedOnlyTarget);
    EXPECT_EQ(oRows.Items(0)->SourceLine(), 6) << "the target-side row names the source line it came from";
    EXPECT_EQ(a[8], clsMovedOnlySource);
    EXPECT_EQ(oRows.Items(8)->TargetLine(), 0);
    // A moved row carries the line numbers of both sides but the text of its own side only.
    EXPECT_TRUE(oRows.Items(8)->TargetText().empty());
    // MOVED has no equal neighbour and so becomes two one-sided rows. The key a has two, b and c,
    // which makes it weak.
    EXPECT_EQ(Compare({"a", "b", "c", "MOVED"}, {"MOVED", "a", "b", "c"}), (Rows{">T -1 0", "=W 0 1", "nW 1 2", "nW 2 3", "<S 3 -1"}));
}

// The number makes each line differ from the others with the same prefix, so the lines can serve
// as keys.
std::vector<std::string> Numbered(const char* p_sPrefix, int p_iCount) {
    std::vector<std::string> a;
    for (int i = 0; i < p_iCount; ++i) a.push_back(std::string(p_sPrefix) + std::to_string(i));
    return a;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> p_aParts) {
    std::vector<std::string> a;
    for (const auto& p : p_aParts) a.insert(a.end(), p.begin(), p.end());
    return a;
}

TEST(LineCompare, TenEqualLinesCrossedByTwoMovedLinesStayEqual) {
    const auto aHead = Numbered("head", 5), aEqual = Numbered("equal", 10), aMoved = Numbered("moved", 2);
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(JoinLines(Concat({aHead, aEqual, aMoved, {"tail"}})),
                             JoinLines(Concat({aHead, aMoved, aEqual, {"tail"}})), oRows, false);
    int iEqual = 0, iMoved = 0;
    for (auto k : test::Statuses(oRows)) {
        iEqual += k == clsEqual;
        iMoved += IsMovedStatus(k);
    }
    // Five head lines, ten equal lines and the tail make 16. The two moved lines take a row on
    // each side, which makes four.
    EXPECT_EQ(iEqual, 16);
    EXPECT_EQ(iMoved, 4) << "the two lines show once on each side";
}

TEST(LineCompare, TwoEqualLinesCrossedByTwentyMovedLinesAreShownMovedInstead) {
    const auto aHead = Numbered("head", 10), aPair = Numbered("pair", 2), aLong = Numbered("long", 20);
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(JoinLines(Concat({aHead, aPair, aLong, {"tail"}})),
                             JoinLines(Concat({aHead, aLong, aPair, {"tail"}})), oRows, false);
    const Rows a = Tags(oRows);
    ASSERT_EQ(a.size(), 35u);
    EXPECT_EQ(oRows.Items(10)->Status(), clsMovedDownOnlySource);
    // The mark given by the key search stays in front, and the note on the rearrangement is
    // appended to it.
    EXPECT_EQ(a[10], "I(rearranged: M-O-S) 10 30");
    EXPECT_EQ(oRows.Items(12)->Status(), clsEqual);
    EXPECT_EQ(a[12], "=S(rearranged: Moved->Equal) 12 10");
    EXPECT_EQ(oRows.Items(32)->Status(), clsMovedDownOnlyTarget);
    EXPECT_EQ(a[32], "I(rearranged: M-O-S T) 10 30");
    // The expected lines are split anew from the same texts. oS and oT have to outlive the check,
    // because m_awsLines is handed over as views and not as strings of its own.
    TQVCompareFileLines oS = SplitCompareLines(std::make_shared<WideString>(JoinLines(Concat({aHead, aPair, aLong, {"tail"}}))));
    TQVCompareFileLines oT = SplitCompareLines(std::make_shared<WideString>(JoinLines(Concat({aHead, aLong, aPair, {"tail"}}))));
    test::ExpectEveryLineOnceInOrder(oRows, oS.m_awsLines, oT.m_awsLines);
}

TEST(LineCompare, WithoutTheSwitchMovedBlocksStayAsFound) {
    const auto aHead = Numbered("head", 10), aPair = Numbered("pair", 2), aLong = Numbered("long", 20);
    // A global switch: it is set back right after the comparison, before the checks, so that later
    // tests in this process run with the rearrangement again.
    g_bOptimizeMovedBlocks = false;
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(JoinLines(Concat({aHead, aPair, aLong, {"tail"}})),
                             JoinLines(Concat({aHead, aLong, aPair, {"tail"}})), oRows, false);
    g_bOptimizeMovedBlocks = true;
    // The same texts as in the test before, now with the twenty long lines in rows 10 to 29 as
    // moved target lines and the pair equal from row 30.
    EXPECT_EQ(oRows.Items(10)->Status(), clsMovedOnlyTarget);
    EXPECT_EQ(oRows.Items(30)->Status(), clsEqual);
}

TEST(LineCompare, DebugCommentsNameTheRulesWhenSwitchedOn) {
    g_bRecordCompareDebugComments = true;
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(u"x", u"", oRows, false);
    g_bRecordCompareDebugComments = false;
    ASSERT_EQ(oRows.Count(), 1);
    // With recording switched on, the tag itself must stay as it is. The empty target line is the
    // dropped last row, hence the count of one.
    EXPECT_EQ(oRows.Items(0)->StatusText(), "<S");
}

TEST(LineCompare, FilesAreReadByTheirMark) {
    const std::string sDir = testing::TempDir();
    const std::string sA = sDir + "/tc_a.txt", sB = sDir + "/tc_b.txt";
    // The length is given because the bytes contain zeros, at which a plain literal would end: two
    // bytes of mark and four UTF-16 units of two bytes make 10. The stream is a temporary, so the
    // file is closed before it is read.
    std::ofstream(sA, std::ios::binary) << std::string(
        "\xFF\xFE"
        "a\0\r\0\n\0b\0",
        10);
    // The literal is split after the mark because a hex escape takes as many hex digits as follow,
    // and the letter a is one.
    std::ofstream(sB, std::ios::binary) << "\xEF\xBB\xBF"
                                           "a\nb";
    TQVLineResultList oRows;
    RunLineComparison(Utf8ToWide(sA), Utf8ToWide(sB), oRows, false);
    // UTF-16 with CR LF on one side and UTF-8 with LF on the other give equal lines; neither the
    // mark nor the CR may end up in a text.
    EXPECT_EQ(Tags(oRows), (Rows{"=B 0 0", "=B 1 1"}));
    TQVLineResultList oMissing;
    EXPECT_THROW(RunLineComparison(u"/nonexistent/x", Utf8ToWide(sB), oMissing, false), EInOutError);
    std::remove(sA.c_str());
    std::remove(sB.c_str());
}

// Files without a mark are read in the Windows code page, piece by piece; pieces of plain
// ASCII take a shorter road that must give the same text.
TEST(LineCompare, FilesWithoutAMarkAreReadInTheCodePage) {
    const std::string sLong(70000, 'x');  // longer than one read piece
    struct Case {
        std::string m_sBytes;
        std::vector<WideString> m_awsLines;
        const char* m_sWhy;
    };
    const Case aCases[] = {
        {"ab\r\ncd\n", {u"ab", u"cd", u""}, "plain ASCII"},
        {"\x80 caf\xE9\n\x93q\x94", {u"\u20AC caf\u00E9", u"\u201Cq\u201D"}, "code page characters"},
        {sLong + "\n\xE9", {WideString(sLong.begin(), sLong.end()), u"\u00E9"}, "ASCII piece, then one with \xE9"},
        {"\xE9\n" + sLong, {u"\u00E9", WideString(sLong.begin(), sLong.end())}, "the first piece not ASCII"},
    };
    const std::string sFile = testing::TempDir() + "/tc_ansi.txt";
    for (const Case& c : aCases) {
        // The same file is used for each case, so its former content is cut off; the temporary
        // stream closes it before the read on the next line.
        std::ofstream(sFile, std::ios::binary | std::ios::trunc) << c.m_sBytes;
        const TQVCompareFileLines oLines = ReadCompareFileLines(Utf8ToWide(sFile));
        // Copied into strings so that they can be compared by content with the expected lines;
        // oLines stays alive meanwhile.
        std::vector<WideString> awsLines(oLines.m_awsLines.begin(), oLines.m_awsLines.end());
        EXPECT_EQ(awsLines, c.m_awsLines) << c.m_sWhy;
    }
    std::remove(sFile.c_str());
}

// Rows are carved from memory of the thread that made them: they stay good after that
// thread ends, and rows of several threads can be freed in any order.
TEST(LineCompare, RowsOutliveTheThreadThatMadeThem) {
    std::vector<WideString> aws;
    for (int i = 0; i < 30000; ++i) aws.push_back(u"line " + Utf8ToWide(std::to_string(i)));  // > one 2 MB region
    WideString wsSource, wsTarget;
    for (const WideString& ws : aws) wsSource += ws + u"\n";
    for (std::size_t i = 0; i < aws.size(); ++i) wsTarget += (i % 100 == 50 ? u"edited" : aws[i]) + u"\n";
    std::unique_ptr<TQVLineResultList> aLists[3];
    std::vector<std::thread> aThreads;
    for (auto& oList : aLists)
        aThreads.emplace_back([&oList, &wsSource, &wsTarget] {
            // Each thread makes and fills its own list and merely reads the shared texts, so no
            // lock is needed; the references stay valid because the threads are joined before the
            // locals go.
            oList = std::make_unique<TQVLineResultList>();
            RunLineComparisonOnTexts(wsSource, wsTarget, *oList, false);
        });
    for (std::thread& o : aThreads) o.join();
    // Frees the rows of the middle thread first; the other two lists must stay readable after
    // that.
    aLists[1].reset();
    for (int k : {0, 2}) {
        ASSERT_EQ(aLists[k]->Count(), 30000 + 300) << k;
        EXPECT_EQ(aLists[k]->Items(0)->SourceText(), u"line 0");
        EXPECT_EQ(aLists[k]->Items(aLists[k]->Count() - 1)->TargetText(), u"line 29999");
        // Going down from the end, a removal does not shift the rows still to be visited. Every
        // second row goes here, the others with the list.
        for (int i = aLists[k]->Count() - 1; i >= 0; i -= 2) aLists[k]->Remove(i);
    }
    TQVLineResultList oAgain;  // this thread's rows after all that
    RunLineComparisonOnTexts(wsSource, wsTarget, oAgain, false);
    EXPECT_EQ(oAgain.Count(), 30000 + 300);
}

TEST(LineCompare, LinesBetweenNamesTheMissingArgument) {
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(u"a\nb\nc", u"a\nb\nc", oRows, false);
    // Both end rows are counted: rows 0 and 2 give 3.
    EXPECT_EQ(oRows.LinesBetween(oRows.Items(0), oRows.Items(2)), 3);
    // Written out instead of using EXPECT_THROW because the message is checked too; FAIL() is
    // reached only when nothing is thrown.
    try {
        oRows.LinesBetween(nullptr, oRows.Items(0));
        FAIL();
    } catch (const EQVInvalidCall& e) {
        EXPECT_EQ(e.Message(), u"TQVLineResultList.LinesBetween called with LineResult1 = nil");
    }
    int i = 1;
    // The call advances i, so the second one looks past the last row and returns null.
    EXPECT_EQ(oRows.FetchNextLineResult(i), oRows.Items(2));
    EXPECT_EQ(oRows.FetchNextLineResult(i), nullptr);
    EXPECT_EQ(oRows.GetRelativeLineResult(oRows.Items(1), -1), oRows.Items(0));
    EXPECT_EQ(oRows.GetRelativeLineResult(nullptr, 1), nullptr);
}

// ---- property -------------------------------------------------------------------------------

// A text of lines, a third of them repeated short lines as scripts have them.
std::vector<std::string> RandomText(std::mt19937& p_oRandom, int p_iLines, int& p_iNextId) {
    static const char* const kCommon[] = {"GO", "", "BEGIN", "END", ")", "AS"};
    std::vector<std::string> a;
    for (int i = 0; i < p_iLines; ++i) {
        // One line in three comes from the common list. The others carry a running number, which
        // the caller keeps by reference, so no two of them are alike within a case.
        if (p_oRandom() % 3 == 0)
            a.push_back(kCommon[p_oRandom() % 6]);
        else
            a.push_back("SELECT col" + std::to_string(p_iNextId++) + " FROM t" + std::to_string(p_oRandom() % 50));
    }
    return a;
}

std::vector<std::string> RandomEdits(std::mt19937& p_oRandom, std::vector<std::string> p_a, int& p_iNextId) {
    std::vector<std::string> aOut;
    for (const std::string& s : p_a) {
        // One draw decides each line: 0 to 4 changes it, 5 to 7 drops it, 8 to 10 adds a line
        // after it, 11 puts a word in front, and the other 88 of 100 keep it.
        const unsigned r = p_oRandom() % 100;
        if (r < 5)
            aOut.push_back(s + " -- changed");
        else if (r < 8)
            continue;
        else if (r < 11) {
            aOut.push_back(s);
            aOut.push_back("PRINT " + std::to_string(p_iNextId++));
        } else if (r < 12)
            aOut.push_back("sElEcT " + s);
        else
            aOut.push_back(s);
    }
    // Sometimes a block moves.
    if (aOut.size() > 20 && p_oRandom() % 2 == 0) {
        // With more than 20 lines a quarter is at least 5, so the modulus is never zero; 40 lines
        // give blocks of 1 to 10 lines.
        const std::size_t iLen = 1 + p_oRandom() % (aOut.size() / 4);
        const std::size_t iFrom = p_oRandom() % (aOut.size() - iLen);
        std::vector<std::string> aBlock(aOut.begin() + iFrom, aOut.begin() + iFrom + iLen);
        aOut.erase(aOut.begin() + iFrom, aOut.begin() + iFrom + iLen);
        // Drawn after the block was cut out, since the positions refer to the shortened text; the
        // + 1 allows the very end. The block can also land where it was, which leaves the text
        // unmoved.
        const std::size_t iTo = p_oRandom() % (aOut.size() + 1);
        aOut.insert(aOut.begin() + iTo, aBlock.begin(), aBlock.end());
    }
    return aOut;
}

TEST(LineCompareProperty, EveryLineShowsOnceInOrderOnItsSide) {
    // The seed is fixed and the C++ standard defines the sequence of mt19937, so a case number
    // from the trace names the same texts in each run.
    std::mt19937 oRandom(20261215);
    for (int iCase = 0; iCase < 400; ++iCase) {
        SCOPED_TRACE("case " + std::to_string(iCase));
        int iNextId = 0;
        const auto aSource = RandomText(oRandom, 1 + static_cast<int>(oRandom() % 200), iNextId);
        const auto aTarget = RandomEdits(oRandom, aSource, iNextId);
        const WideString wsSource = JoinLines(aSource), wsTarget = JoinLines(aTarget);
        TQVLineResultList oRows;
        RunLineComparisonOnTexts(wsSource, wsTarget, oRows, false);
        // Splitting with the engine's own function gives the expected lines the same treatment of
        // empty texts: a text whose lines were all dropped still counts as one empty line.
        TQVCompareFileLines oS = SplitCompareLines(std::make_shared<WideString>(wsSource));
        TQVCompareFileLines oT = SplitCompareLines(std::make_shared<WideString>(wsTarget));
        test::ExpectEveryLineOnceInOrder(oRows, oS.m_awsLines, oT.m_awsLines);
        // A failed ASSERT inside the helper leaves only the helper, so the loop has to be ended
        // here; otherwise the remaining cases would go on after the first failure.
        if (testing::Test::HasFatalFailure() || testing::Test::HasNonfatalFailure()) return;
    }
}

TEST(LineCompareProperty, ComparingATextWithItselfShowsEveryLineEqual) {
    std::mt19937 oRandom(7);
    int iNextId = 0;
    const WideString ws = JoinLines(RandomText(oRandom, 300, iNextId));
    TQVLineResultList oRows;
    RunLineComparisonOnTexts(ws, ws, oRows, false);
    // The repeated short lines such as GO must not be matched to another occurrence or shown as
    // moved.
    for (auto k : test::Statuses(oRows)) ASSERT_EQ(k, clsEqual);
}

}  // namespace
}  // namespace qv
