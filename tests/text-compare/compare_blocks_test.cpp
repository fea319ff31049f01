// Result blocks and the moved-block optimisation on rows laid out as the pairing phase
// leaves them.
#include "QVCompareBlocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "LineCompareTestSupport.h"

namespace qv {
namespace {

// Rows and blocks built by hand: each block a run of rows of one status.
class BlockFixture : public testing::Test {
protected:
    TQVCompareResultBlock* AddBlock(TQVCompareLineStatus p_kStatus, const std::vector<std::pair<int, int>>& p_aLines,
                                    const char* p_sText) {
        auto* pBlock = new TQVCompareResultBlock;
        pBlock->m_kStatus = p_kStatus;
        for (auto [s, t] : p_aLines) {
            auto* pRow = new TQVCompareLineResult;
            pRow->SetSourceLine(s);
            pRow->SetTargetLine(t);
            pRow->SetStatus(p_kStatus);
            const WideStringView ws = m_oRows.KeepText(Utf8ToWide(p_sText + std::to_string(s)));
            if (test::ShowsSourceSide(p_kStatus)) pRow->SetSourceText(ws);
            if (test::ShowsTargetSide(p_kStatus)) pRow->SetTargetText(ws);
            m_oRows.Add(pRow);
            pBlock->TakeRow(pRow);
        }
        m_oBlocks.Add(pBlock);
        return pBlock;
    }
    static std::vector<std::pair<int, int>> Run(int p_iSource, int p_iTarget, int p_iCount) {
        std::vector<std::pair<int, int>> a;
        for (int i = 0; i < p_iCount; ++i) a.emplace_back(p_iSource + i, p_iTarget + i);
        return a;
    }
    static void Link(TQVCompareResultBlock* a, TQVCompareResultBlock* b) {
        a->m_pMatchingBlockRef = b;
        b->m_pMatchingBlockRef = a;
    }
    // An equal block of p_iEqual lines at source line 10 crossed by a block of p_iMoved
    // lines whose source lies below it and whose target lies above it.
    void LayOutCrossing(int p_iEqual, int p_iMoved) {
        TQVCompareResultBlock* pTarget = AddBlock(clsMovedOnlyTarget, Run(10 + p_iEqual, 10, p_iMoved), "m");
        AddBlock(clsEqual, Run(10, 10 + p_iMoved, p_iEqual), "e");
        Link(pTarget, AddBlock(clsMovedOnlySource, Run(10 + p_iEqual, 10, p_iMoved), "m"));
    }
    TQVLineResultList m_oRows;
    TQVBlockResultList m_oBlocks;
};

TEST_F(BlockFixture, OneEqualLineCrossedByTwentyMovedLinesIsShownMovedDown) {
    LayOutCrossing(1, 20);
    OptimizeMovedBlocks(m_oRows, m_oBlocks);
    ASSERT_EQ(m_oRows.Count(), 22);
    EXPECT_EQ(m_oRows.Items(0)->Status(), clsMovedDownOnlySource);
    EXPECT_EQ(m_oRows.Items(0)->StatusText(), "(rearranged: M-O-S)");
    EXPECT_TRUE(m_oRows.Items(0)->TargetText().empty());
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(m_oRows.Items(i)->Status(), clsEqual) << i;
        EXPECT_EQ(m_oRows.Items(i)->StatusText(), "(rearranged: Moved->Equal)") << i;
        EXPECT_EQ(m_oRows.Items(i)->SourceLine(), 10 + i);
        EXPECT_EQ(m_oRows.Items(i)->TargetLine(), 9 + i);
    }
    EXPECT_EQ(m_oRows.Items(21)->Status(), clsMovedDownOnlyTarget);
    EXPECT_EQ(m_oRows.Items(21)->StatusText(), "(rearranged: M-O-S T)");
    // The blocks were rebuilt and the two sides of the moved line match each other.
    ASSERT_EQ(m_oBlocks.Count(), 3);
    EXPECT_EQ(m_oBlocks.Items(0)->m_pMatchingBlockRef, m_oBlocks.Items(2));
    EXPECT_EQ(m_oBlocks.Items(1)->m_kStatus, clsEqual);
    EXPECT_EQ(m_oBlocks.Items(1)->BlockSize(), 20);
}

TEST_F(BlockFixture, TenEqualLinesCrossedByTwoMovedLinesStayAsTheyAre) {
    LayOutCrossing(10, 2);
    OptimizeMovedBlocks(m_oRows, m_oBlocks);
    ASSERT_EQ(m_oRows.Count(), 14);
    EXPECT_EQ(m_oRows.Items(0)->Status(), clsMovedOnlyTarget);
    EXPECT_EQ(m_oRows.Items(2)->Status(), clsEqual);
    EXPECT_EQ(m_oRows.Items(2)->StatusText(), "");
}

TEST_F(BlockFixture, WithoutEqualBlocksOnlyTheMovedBlocksAreMatchedUp) {
    TQVCompareResultBlock* a = AddBlock(clsMovedOnlyTarget, Run(5, 0, 2), "m");
    AddBlock(clsOnlyInSource, {{0, -1}}, "s");
    TQVCompareResultBlock* b = AddBlock(clsMovedOnlySource, Run(5, 0, 2), "m");
    OptimizeMovedBlocks(m_oRows, m_oBlocks);
    EXPECT_EQ(a->m_pMatchingBlockRef, b);
    EXPECT_EQ(b->m_pMatchingBlockRef, a);
}

// A row the rearrangement has no rule for: the comparison keeps the rows it had instead of
// failing without a result.
TEST_F(BlockFixture, AnUnplaceableRowLeavesTheRowsAsTheyWere) {
    TQVCompareResultBlock* pTarget = AddBlock(clsMovedOnlyTarget, Run(12, 10, 20), "m");
    AddBlock(clsEqual, Run(10, 30, 1), "e");
    AddBlock(clsMovedDownOnlySource, {{11, 31}}, "d");
    Link(pTarget, AddBlock(clsMovedOnlySource, Run(12, 10, 20), "m"));
    const std::vector<std::string> aBefore = test::Tags(m_oRows);
    EXPECT_NO_THROW(OptimizeMovedBlocks(m_oRows, m_oBlocks));
    EXPECT_EQ(test::Tags(m_oRows), aBefore);
    EXPECT_EQ(m_oRows.Items(20)->Status(), clsEqual);
}

// Two equal blocks, each crossed by a moved block of its own, whose rearrangements overlap
// in the block list: the moved block of the first lies in the target above the first equal
// block and in the source between the two, that of the second in the target between them
// and in the source below the second. Only one of the two can be made; the one that shows
// fewer rows moved wins, whichever comes first in the list.
TEST_F(BlockFixture, OfTwoOverlappingRearrangementsTheGreaterImprovementIsMade) {
    const struct {
        int m_iFirst, m_iSecond;  // the sizes of the two moved blocks
        char m_cKept;             // the text of the rows that are shown equal after it
    } kRows[] = {{20, 10, 'a'}, {10, 20, 'b'}};
    for (const auto& r : kRows) {
        SCOPED_TRACE(std::to_string(r.m_iFirst) + " and " + std::to_string(r.m_iSecond) + " moved lines");
        m_oBlocks.Clear();
        m_oRows.Clear();
        const int m1 = r.m_iFirst, m2 = r.m_iSecond;
        // Source: e(0) a(1..m1) f(m1+1) b(m1+2..); target: a(0..m1-1) e(m1) b(m1+1..) f(m1+m2+1).
        TQVCompareResultBlock* pFirst = AddBlock(clsMovedOnlyTarget, Run(1, 0, m1), "a");
        AddBlock(clsEqual, Run(0, m1, 1), "e");
        TQVCompareResultBlock* pSecond = AddBlock(clsMovedOnlyTarget, Run(m1 + 2, m1 + 1, m2), "b");
        Link(pFirst, AddBlock(clsMovedOnlySource, Run(1, 0, m1), "a"));
        AddBlock(clsEqual, Run(m1 + 1, m1 + m2 + 1, 1), "f");
        Link(pSecond, AddBlock(clsMovedOnlySource, Run(m1 + 2, m1 + 1, m2), "b"));
        OptimizeMovedBlocks(m_oRows, m_oBlocks);

        // Per moved block ('a' the first, 'b' the second): its rows shown equal, and those
        // still shown moved (one on each side).
        std::map<char, int> oShownEqual, oStillMoved;
        for (int i = 0; i < m_oRows.Count(); ++i) {
            const TQVCompareLineResult& o = *m_oRows.Items(i);
            const WideString wsText(o.SourceText().empty() ? o.TargetText() : o.SourceText());
            const char cBlock = static_cast<char>(wsText.empty() ? u' ' : wsText[0]);
            if (o.StatusText() == "(rearranged: Moved->Equal)")
                ++oShownEqual[cBlock];
            else if (IsMovedStatus(o.Status()) && (cBlock == 'a' || cBlock == 'b'))
                ++oStillMoved[cBlock];
        }
        const char cOther = r.m_cKept == 'a' ? 'b' : 'a';
        EXPECT_EQ(oShownEqual, (std::map<char, int>{{r.m_cKept, std::max(m1, m2)}})) << "the greater block is shown equal";
        EXPECT_EQ(oStillMoved, (std::map<char, int>{{cOther, 2 * std::min(m1, m2)}})) << "the other stays moved";
    }
}

TEST_F(BlockFixture, SplittingAndRowAccess) {
    TQVCompareResultBlock* p = AddBlock(clsEqual, Run(0, 0, 4), "e");
    TQVCompareResultBlock* pTop = nullptr;
    p->SplitOffTop(4, pTop);
    EXPECT_EQ(pTop, nullptr) << "splitting off the whole block changes nothing";
    EXPECT_EQ(p->BlockSize(), 4);
    EXPECT_EQ(p->GetSourceLine(4), nullptr) << "the row after the block, past the end of the list";
    EXPECT_THROW(p->GetSourceLine(5), ERangeError);
    p->SplitOffTop(1, pTop);
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->PositionInList(), 0);
    EXPECT_EQ(pTop->m_iTargetEndLine, 0);
    EXPECT_EQ(p->m_iSourceStartLine, 1);
    EXPECT_EQ(p->m_pSourceStartLineResultRef, m_oRows.Items(1));
    TQVCompareResultBlock* pBottom = nullptr;
    p->SplitOffBottom(2, pBottom);
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(pBottom->m_iSourceStartLine, 2);
    EXPECT_EQ(p->BlockSize(), 1);
    EXPECT_EQ(m_oBlocks.Count(), 3);
    TQVCompareResultBlock oEmpty;
    EXPECT_THROW(oEmpty.BlockSize(), EQVInvalidCompareBlock);
    EXPECT_THROW(oEmpty.GetTargetLine(0), ERangeError);
    EXPECT_EQ(oEmpty.GetMainStartIndex(), -1);
    EXPECT_THROW(oEmpty.GetTopLineIndexLimit(), EQVInvalidCompareBlock);
}

TEST(DependentBlockScores, ScoresFollowTheChainsInOrderOnBothSides) {
    // Block 1 comes after block 0 on both sides; block 2 only on the source side.
    EXPECT_EQ(ScoreDependentBlocks({1, 2, 3}, {0, 2, 1}), (std::vector<std::int64_t>{1 + 2 + 3, 2, 3}));
}

// Forty blocks in order on both sides score about 2^40 for the first: past 32 bits, and
// each item is computed once instead of once per chain.
TEST(DependentBlockScores, LongChainsSaturateInsteadOfOverflowing) {
    std::vector<int> aSizes(40, 1), aOrder(40);
    for (int i = 0; i < 40; ++i) aOrder[i] = i;
    const auto a = ScoreDependentBlocks(aSizes, aOrder);
    EXPECT_EQ(a[0], std::int64_t{1} << 39);
    std::vector<int> aMany(200, 1000), aManyOrder(200);
    for (int i = 0; i < 200; ++i) aManyOrder[i] = i;
    EXPECT_EQ(ScoreDependentBlocks(aMany, aManyOrder)[0], std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace qv
