// The result tree's child lists: children added one by one, past the room reserved for them,
// stay in order and are found by index; an index outside the list is refused.
#include "QVKRV_TreeModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "QVWideStd.h"

namespace qv {
namespace {

TEST(TreeModel, ChildListsGrowPastTheirRoomInOrder) {
    TQVTreeView oTree;
    TQVTreeNode* pRoot = oTree.AddRoot(u"FULL SCRIPT");
    EXPECT_EQ(pRoot->Count(), 0);
    EXPECT_EQ(pRoot->GetFirstChild(), nullptr);
    EXPECT_THROW(pRoot->Item(0), std::out_of_range);
    pRoot->ReserveChildren(3);
    constexpr int c_iCount = 1000;
    for (int i = 0; i < c_iCount; ++i) pRoot->AddChild(IntToWide(c_iCount - i));
    ASSERT_EQ(pRoot->Count(), c_iCount);
    for (int i = 0; i < c_iCount; ++i) {
        ASSERT_EQ(pRoot->Item(i)->Text(), IntToWide(c_iCount - i));
        ASSERT_EQ(pRoot->Item(i)->Parent(), pRoot);
    }
    EXPECT_EQ(pRoot->Item(0)->GetNextSibling(), pRoot->Item(1));
    EXPECT_EQ(pRoot->Item(c_iCount - 1)->GetNextSibling(), nullptr);
    EXPECT_THROW(pRoot->Item(c_iCount), std::out_of_range);
    EXPECT_THROW(pRoot->Item(-1), std::out_of_range);

    // A reserve smaller than the list changes nothing; sorting orders the list in place.
    pRoot->ReserveChildren(10);
    pRoot->AlphaSort();
    ASSERT_EQ(pRoot->Count(), c_iCount);
    EXPECT_EQ(pRoot->Item(0)->Text(), u"1");
    EXPECT_EQ(pRoot->Item(1)->Text(), u"10");
    EXPECT_EQ(pRoot->Item(c_iCount - 1)->Text(), u"999");
    EXPECT_EQ(oTree.Count(), c_iCount + 1);
}

}  // namespace
}  // namespace qv
