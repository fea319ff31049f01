// The position-aware list: lazy renumbering, ownership, and the errors of items in no list.
#include "QVPositionAwareList.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Exercises a list that owns its items and brings their stored positions up to date only when they
// are asked for. TItem adds an id that tells items apart and an optional counter raised by its
// destructor, so a test can see when the list frees what it holds. Most tests build a small list
// with Fill, disturb it with Insert or Extract, and then compare LastValidIndex or the reported
// positions with the real ones. The last test runs a long mixed sequence on the list and on a
// vector together.
struct TItem : TQVPositionAwareItem {
    explicit TItem(int p_iId = 0, int* p_pFreed = nullptr) : m_iId(p_iId), m_pFreed(p_pFreed) {}
    ~TItem() override {
        if (m_pFreed) ++*m_pFreed;
    }
    int m_iId;
    // Null when nobody counts; otherwise it points to the test's counter, which the item does not
    // own and which must outlive it.
    int* m_pFreed;
};

void Fill(TQVPositionAwareItemList& p_oList, int p_iCount) {
    for (int i = 0; i < p_iCount; ++i) p_oList.Add(new TItem(i));
}

// Asks in ascending order, so on a stale list the renumbering advances step by step instead of
// being finished by one query for the last item.
void ExpectTruePositions(TQVPositionAwareItemList& p_oList) {
    for (int i = 0; i < p_oList.Count(); ++i) EXPECT_EQ(p_oList.GetItem(i)->PositionInList(), i) << "item " << i;
}

TEST(PositionAwareList, NewListIsEmptyAndCurrent) {
    TQVPositionAwareItemList oList;
    EXPECT_EQ(oList.Count(), 0);
    EXPECT_TRUE(oList.AreIndexesCurrent());
    EXPECT_EQ(oList.GetItem(0), nullptr);
    EXPECT_EQ(oList.GetItem(-1), nullptr);
}

TEST(PositionAwareList, ClearFreesItemsAndResetsBookkeeping) {
    int iFreed = 0;
    TQVPositionAwareItemList oList;
    for (int i = 0; i < 3; ++i) oList.Add(new TItem(i, &iFreed));
    oList.Insert(1, new TItem(9, &iFreed));
    oList.Clear();
    // Three items added and one inserted make four destructor calls.
    EXPECT_EQ(iFreed, 4);
    EXPECT_TRUE(oList.AreIndexesCurrent());
    auto* p = new TItem;
    oList.Add(p);
    EXPECT_EQ(p->PositionInList(), 0);
}

TEST(PositionAwareList, MiddleInsertRenumbersOnlyWhenAsked) {
    TQVPositionAwareItemList oList;
    Fill(oList, 10);
    oList.Insert(2, new TItem(99));
    EXPECT_FALSE(oList.AreIndexesCurrent());
    EXPECT_EQ(oList.GetItem(1)->PositionInList(), 1);
    EXPECT_EQ(oList.LastValidIndex(), 2);  // nothing renumbered for an item above the insertion
    // This item stood at 8 before the insertion, so a stale number would show here as 8.
    EXPECT_EQ(oList.GetItem(9)->PositionInList(), 9);
    // Renumbering stops at the item asked for; the last item follows when it is asked.
    EXPECT_EQ(oList.LastValidIndex(), 9);
    EXPECT_EQ(oList.GetItem(10)->PositionInList(), 10);
    EXPECT_TRUE(oList.AreIndexesCurrent());
}

TEST(PositionAwareList, TwoMiddleInsertionsKeepTruePositions) {
    TQVPositionAwareItemList oList;
    Fill(oList, 10);
    oList.Insert(6, new TItem(50));
    oList.Insert(6, new TItem(51));  // exactly at the last valid index
    EXPECT_EQ(oList.GetItem(6)->PositionInList(), 6);
    oList.Insert(3, new TItem(52));
    ExpectTruePositions(oList);
    // Item 51 went in at 6 ahead of 50, and the insertion at 3 then pushed it to 7.
    EXPECT_EQ(static_cast<TItem*>(oList.GetItem(7))->m_iId, 51);
}

TEST(PositionAwareList, ExtractAtLastValidIndexOfStaleList) {
    TQVPositionAwareItemList oList;
    Fill(oList, 8);
    oList.Insert(4, new TItem(40));
    ASSERT_EQ(oList.LastValidIndex(), 4);
    // Extract hands the item back to the caller, which is why the test deletes it itself.
    TQVPositionAwareItem* pOut = oList.Extract(4);
    EXPECT_EQ(pOut->OwnerListRef(), nullptr);
    EXPECT_THROW(pOut->PositionInList(), EQVInvalidCall);
    delete pOut;
    EXPECT_EQ(oList.GetItem(4)->PositionInList(), 4);
    ExpectTruePositions(oList);
}

TEST(PositionAwareList, ExtractingTheLastItemKeepsTheListCurrent) {
    TQVPositionAwareItemList oList;
    Fill(oList, 5);
    delete oList.Extract(4);
    EXPECT_TRUE(oList.AreIndexesCurrent());
    EXPECT_EQ(oList.LastValidIndex(), 3);
}

TEST(PositionAwareList, PeersAtTheEndsAreNull) {
    TQVPositionAwareItemList oList;
    Fill(oList, 3);
    EXPECT_EQ(oList.GetItem(0)->GetPeerItem(-1), nullptr);
    EXPECT_EQ(oList.GetItem(2)->GetPeerItem(1), nullptr);
    EXPECT_EQ(oList.GetItem(0)->GetPeerItem(2), oList.GetItem(2));
}

TEST(PositionAwareList, ItemInNoListRaises) {
    TItem oItem;
    EXPECT_THROW(oItem.PositionInList(), EQVInvalidCall);
    EXPECT_THROW(oItem.GetPeerItem(1), EQVInvalidCall);
    EXPECT_THROW(oItem.Freeze(), EQVInvalidCall);
}

TEST(PositionAwareList, FreezeMakesTheListCurrent) {
    TQVPositionAwareItemList oList;
    Fill(oList, 6);
    oList.Insert(1, new TItem);
    // Item 0 lies before the insertion and its own number never changed, yet freezing it renumbers
    // the whole list.
    oList.GetItem(0)->Freeze();
    EXPECT_TRUE(oList.AreIndexesCurrent());
    EXPECT_TRUE(oList.GetItem(0)->IsFrozen());
    oList.GetItem(0)->Unfreeze();
    EXPECT_FALSE(oList.GetItem(0)->IsFrozen());
}

// Many insertions, removals and queries at random places against a plain vector.
TEST(PositionAwareList, RandomOperationsAgreeWithAVector) {
    TQVPositionAwareItemList oList;
    std::vector<TQVPositionAwareItem*> aModel;
    unsigned iSeed = 12345;
    auto next = [&iSeed](unsigned n) {
        iSeed = iSeed * 1103515245u + 12345u;
        // The low bits of such a generator repeat with short periods, so they are shifted out
        // before the remainder is taken. The fixed seed makes each run identical.
        return (iSeed >> 8) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = next(4);
        if (op < 2 || aModel.empty()) {
            // The extra one lets the index equal the size, which appends, and keeps the divisor
            // above zero while the model is empty.
            const int i = static_cast<int>(next(static_cast<unsigned>(aModel.size()) + 1));
            auto* p = new TItem(step);
            oList.Insert(i, p);
            aModel.insert(aModel.begin() + i, p);
        } else if (op == 2) {
            const int i = static_cast<int>(next(static_cast<unsigned>(aModel.size())));
            oList.Remove(i);
            aModel.erase(aModel.begin() + i);
        } else {
            const int i = static_cast<int>(next(static_cast<unsigned>(aModel.size())));
            // The item is reached through the model, so its own idea of its position is tested,
            // not the list's indexing.
            ASSERT_EQ(aModel[i]->PositionInList(), i);
        }
        ASSERT_EQ(oList.Count(), static_cast<int>(aModel.size()));
    }
    for (std::size_t i = 0; i < aModel.size(); ++i) ASSERT_EQ(oList.GetItem(static_cast<int>(i)), aModel[i]);
    ExpectTruePositions(oList);
}

}  // namespace
}  // namespace qv
