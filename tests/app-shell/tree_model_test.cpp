// The result tree's child lists: children added one by one, past the room reserved for them,
// stay in order and are found by index; an index outside the list is refused.
#include "QVKRV_TreeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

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

// Every node's children as they were added, against what the tree gives back: count, index,
// parent, next sibling and first child.
void ExpectChildren(const std::map<TQVTreeNode*, std::vector<TQVTreeNode*>>& p_oExpected) {
    for (const auto& [pNode, aChildren] : p_oExpected) {
        ASSERT_EQ(pNode->Count(), static_cast<int>(aChildren.size())) << WideToUtf8(pNode->Text());
        EXPECT_EQ(pNode->GetFirstChild(), aChildren.empty() ? nullptr : aChildren.front());
        for (std::size_t i = 0; i < aChildren.size(); ++i) {
            ASSERT_EQ(pNode->Item(static_cast<int>(i)), aChildren[i]) << WideToUtf8(pNode->Text()) << " " << i;
            EXPECT_EQ(aChildren[i]->Parent(), pNode);
            EXPECT_EQ(aChildren[i]->GetNextSibling(), i + 1 < aChildren.size() ? aChildren[i + 1] : nullptr);
        }
        EXPECT_THROW(pNode->Item(static_cast<int>(aChildren.size())), std::out_of_range);
    }
}

// Children made right after their node (an object's columns) and children made among other
// nodes (a category's objects, a column added to an object after the next object) stay in
// the order added, past the blocks the tree keeps its nodes in, and sorting keeps them whole.
TEST(TreeModel, ChildrenMadeRightAfterTheirNodeOrAmongOthersStayInOrder) {
    TQVTreeView oTree;
    for (int iRound = 0; iRound < 2; ++iRound) {
        std::map<TQVTreeNode*, std::vector<TQVTreeNode*>> oExpected;
        TQVTreeNode* pRoot = oTree.AddRoot(u"FULL SCRIPT");
        auto Add = [&](TQVTreeNode* p_pParent, const WideString& p_wsText) {
            TQVTreeNode* pChild = p_pParent->AddChild(p_wsText);
            oExpected[p_pParent].push_back(pChild);
            oExpected[pChild];
            return pChild;
        };
        TQVTreeNode* apCategories[] = {Add(pRoot, u"TABLES"), Add(pRoot, u"VIEWS")};
        TQVTreeNode* pPrevious = nullptr;
        for (int i = 0; i < 1500; ++i) {
            TQVTreeNode* pObject = Add(apCategories[i % 2], u"T" + IntToWide(1500 - i));
            if (i % 7 == 0) pObject->ReserveChildren(i % 5);
            for (int k = 0; k < i % 5; ++k) Add(pObject, u"C" + IntToWide(k));
            // Now and then a child of the object before, made after this one's.
            if (pPrevious != nullptr && i % 11 == 0) Add(pPrevious, u"late");
            pPrevious = pObject;
        }
        EXPECT_EQ(oTree.Count(), static_cast<int>(oExpected.size()));
        ExpectChildren(oExpected);

        for (TQVTreeNode* pCategory : apCategories) {
            pCategory->AlphaSort();
            std::stable_sort(oExpected[pCategory].begin(), oExpected[pCategory].end(),
                             [](const TQVTreeNode* a, const TQVTreeNode* b) { return CompareText(a->Text(), b->Text()) < 0; });
        }
        // An object's children sorted in place too.
        TQVTreeNode* pObject = apCategories[0]->Item(3);
        pObject->AlphaSort();
        std::stable_sort(oExpected[pObject].begin(), oExpected[pObject].end(),
                         [](const TQVTreeNode* a, const TQVTreeNode* b) { return CompareText(a->Text(), b->Text()) < 0; });
        ExpectChildren(oExpected);
        // Cleared, the tree takes nodes on as new.
        oTree.Clear();
        EXPECT_EQ(oTree.Count(), 0);
        EXPECT_EQ(oTree.GetFirstNode(), nullptr);
    }
}

}  // namespace
}  // namespace qv
