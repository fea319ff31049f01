// TDependencyGraph: parents before children, the exact reverse, cycles that still list
// every item, and the walk lines of the display list.
#include "QVWideDependency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace qv {
namespace {

struct TOrderCase {
    std::vector<std::pair<WideString, WideString>> m_oPairs;
    std::vector<WideString> m_oExpected;
    const char* m_sWhy;
};

std::vector<WideString> NamesOf(const TQVStringList& p_oList) {
    std::vector<WideString> o;
    for (int i = 0; i < p_oList.Count(); ++i) o.push_back(p_oList.WideStrings(i));
    return o;
}

class DependencyOrderTest : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(DependencyOrderTest, ListsParentsFirstOrExactlyReversed) {
    const TOrderCase& oCase = GetParam();
    TDependencyGraph oGraph;
    for (const auto& [wsParent, wsChild] : oCase.m_oPairs) oGraph.AddDependencyPair(wsParent, wsChild);

    TQVStringList oForward;
    oGraph.GetSortedList(oForward, false);
    EXPECT_EQ(NamesOf(oForward), oCase.m_oExpected) << oCase.m_sWhy;

    // The reverse goes in front of what the list held; a second call gives the same order,
    // so the walk left no visit counts behind.
    TQVStringList oReverse;
    oReverse.Add(u"held");
    oGraph.GetSortedList(oReverse, true);
    std::vector<WideString> oExpected(oCase.m_oExpected.rbegin(), oCase.m_oExpected.rend());
    oExpected.push_back(u"held");
    EXPECT_EQ(NamesOf(oReverse), oExpected) << oCase.m_sWhy;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DependencyOrderTest,
    ::testing::Values(
        TOrderCase{{{u"A", u"B"}, {u"B", u"C"}, {u"A", u"C"}}, {u"A", u"B", u"C"}, "a child with two parents waits for both"},
        TOrderCase{{{u"A", u"C"}, {u"B", u"C"}}, {u"A", u"B", u"C"}, "a shared child comes out in the walk of its last parent"},
        TOrderCase{{{u"A", u""}}, {u"A"}, "an empty child only adds the parent"},
        TOrderCase{{{u"A", u"a"}}, {u"A"}, "a self-pair ignoring case makes no link"},
        TOrderCase{{{u"A", u"B"}, {u"X", u"A"}}, {u"X", u"A", u"B"}, "a root moves under its new parent"},
        TOrderCase{{{u"Parent", u"child"}, {u"PARENT", u"Other"}},
                   {u"Parent", u"child", u"Other"},
                   "names ignore case"},
        TOrderCase{{{u"A", u"B"}, {u"A", u"B"}}, {u"A", u"B"}, "the same pair twice links twice and still lists once"},
        // Items on a cycle used to vanish from the list, so a table on a foreign-key
        // cycle got no change script at all.
        TOrderCase{{{u"A", u"B"}, {u"B", u"A"}}, {u"A", u"B"}, "a pure cycle lists both, the earliest-added first"},
        TOrderCase{{{u"R", u"S"}, {u"A", u"B"}, {u"B", u"A"}, {u"B", u"C"}},
                   {u"R", u"S", u"A", u"B", u"C"},
                   "a cycle and what hangs below it follow the acyclic items"},
        TOrderCase{{{u"X", u"Y"}, {u"Y", u"X"}, {u"Y", u"Z"}, {u"Q", u"Z"}},
                   {u"Q", u"X", u"Y", u"Z"},
                   "a child of a cycle and of a root waits for the cycle"},
        TOrderCase{{{u"A", u"B"}, {u"B", u"C"}, {u"C", u"B"}, {u"C", u"D"}},
                   {u"A", u"B", u"C", u"D"},
                   "a cycle below a root keeps its own dependency order where it can"}));

TEST(DependencyGraphTest, DisplayListHasOneWalkPerRoot) {
    TDependencyGraph oGraph;
    oGraph.AddDependencyPair(u"A", u"B");
    oGraph.AddDependencyPair(u"B", u"C");
    oGraph.AddDependencyPair(u"X", u"Y");
    oGraph.AddDependencyPair(u"X", u"C");
    std::vector<WideString> oLines;
    oGraph.GetDisplayList(oLines);
    EXPECT_EQ(oLines, (std::vector<WideString>{u"A -> B", u"X -> Y -> C"}));
    oLines.clear();
    oGraph.GetDisplayList(oLines);
    EXPECT_EQ(oLines, (std::vector<WideString>{u"A -> B", u"X -> Y -> C"}));
}

TEST(DependencyGraphTest, MovingANodeThatIsNoRootIsRefused) {
    TDependencyNodeList oList;
    TDependencyGraphNode* pRoot = oList.AddNode(u"root");
    TDependencyGraphNode* pOther = oList.CreateNode(u"other");
    EXPECT_TRUE(pOther->IsRootNode()) << "no parent yet";
    try {
        oList.MoveRootNode(pOther, pRoot);
        ADD_FAILURE() << "moved a node that is not among the roots";
    } catch (const EQVDependencyNodeList& e) {
        EXPECT_STREQ(e.what(), "MoveRootNode - couldn't find node reference");
    }
    oList.AddNode(u"second");
    oList.MoveRootNode(oList.Roots().back(), pRoot);
    EXPECT_EQ(oList.Roots().size(), 1u);
    EXPECT_EQ(pRoot->NextNodeCount(), 1);
    EXPECT_FALSE(pRoot->NextNodes()[0]->IsRootNode());
}

// A chain of tables, each referencing the one before: listed in order, however long (the walk
// keeps no frame per link on the program's stack).
TEST(DependencyGraphTest, ALongChainIsListedInOrder) {
    TDependencyGraph oGraph;
    const int c_iLinks = 200000;
    for (int i = 0; i < c_iLinks; ++i) oGraph.AddDependencyPair(u"T" + IntToWide(i), u"T" + IntToWide(i + 1));
    TQVStringList oList;
    oGraph.GetSortedList(oList, false);
    ASSERT_EQ(oList.Count(), c_iLinks + 1);
    EXPECT_EQ(oList.WideStrings(0), u"T0");
    EXPECT_EQ(oList.WideStrings(c_iLinks), u"T" + IntToWide(c_iLinks));
}

struct TStableCase {
    std::vector<std::vector<std::size_t>> m_aNext;
    std::vector<std::size_t> m_aOrder;
    std::vector<std::vector<std::size_t>> m_aCycles;
};

class StableOrderTest : public ::testing::TestWithParam<TStableCase> {};

TEST_P(StableOrderTest, KeepsEveryEdgeAndOtherwiseTheOrderGiven) {
    std::vector<std::vector<std::size_t>> aCycles;
    EXPECT_EQ(StableDependencyOrder(GetParam().m_aNext, &aCycles), GetParam().m_aOrder);
    EXPECT_EQ(aCycles, GetParam().m_aCycles);
}

// The same edges held in one list give the same order and the same cycles.
TEST_P(StableOrderTest, EdgesInOneListGiveTheSameOrder) {
    std::vector<std::uint32_t> aStart{0}, aNext;
    for (const auto& aOf : GetParam().m_aNext) {
        for (const std::size_t b : aOf) aNext.push_back(static_cast<std::uint32_t>(b));
        aStart.push_back(static_cast<std::uint32_t>(aNext.size()));
    }
    std::vector<std::vector<std::size_t>> aCycles;
    EXPECT_EQ(StableDependencyOrder(aStart, aNext, &aCycles), GetParam().m_aOrder);
    EXPECT_EQ(aCycles, GetParam().m_aCycles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StableOrderTest,
    ::testing::Values(
        // No edges: the order given.
        TStableCase{{{}, {}, {}}, {0, 1, 2}, {}},
        // 3 must go before 1: 1 waits, 2 goes ahead of it, 4 stays after 1.
        TStableCase{{{}, {4}, {}, {1}, {}}, {0, 2, 3, 1, 4}, {}},
        // 0 and 2 wait on each other: they keep their order, 1 (free) goes between them, 3
        // waits on 2.
        TStableCase{{{2}, {}, {0, 3}, {}}, {0, 1, 2, 3}, {{0, 2}}},
        // Two cycles, each kept in order.
        TStableCase{{{1}, {0}, {3}, {2}}, {0, 1, 2, 3}, {{0, 1}, {2, 3}}},
        // Each item waits on the one after it: the last goes first, then each earlier one
        // as soon as it is free.
        TStableCase{{{}, {0}, {1}, {2}, {3}}, {4, 3, 2, 1, 0}, {}},
        // Items freed before and after the free ones not yet out: 2 waits on 0 and 4, 1 and
        // 3 on 5, 6 on 3; each time the earliest free item goes next.
        TStableCase{{{2}, {}, {}, {6}, {2}, {1, 3}, {}, {}}, {0, 4, 2, 5, 1, 3, 6, 7}, {}}));

}  // namespace
}  // namespace qv
