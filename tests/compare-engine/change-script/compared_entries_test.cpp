// The entries a change script reads a comparison by: copied from a tree of nodes down to the
// objects, each entry finding its own below it in one block.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "QVKRV_ChangeScriptPlan.h"

namespace qv {
namespace {

// A node as the tree lists one: data, caption, sameness and children.
struct TNode {
    TTreeViewCompareResultData* m_pData = nullptr;
    WideString m_wsText;
    bool m_bSame = false;
    std::vector<TNode*> m_aChildren;

    TTreeViewCompareResultData* Data() const { return m_pData; }
    const WideString& Text() const { return m_wsText; }
    bool SameOnBothSides() const { return m_bSame; }
    int Count() const { return static_cast<int>(m_aChildren.size()); }
    const TNode* Item(int p_i) const { return m_aChildren.at(static_cast<std::size_t>(p_i)); }
};

// Each entry against its node: the same record and caption (borrowed), sameness, and, but
// below an object, the same entries in order.
void ExpectEntryOf(const TQVComparedEntry& p_oEntry, const TNode& p_oNode) {
    EXPECT_EQ(p_oEntry.Data(), p_oNode.m_pData);
    EXPECT_EQ(&p_oEntry.Text(), &p_oNode.m_wsText);
    EXPECT_EQ(p_oEntry.SameOnBothSides(), p_oNode.m_bSame);
    const bool bObject = p_oNode.m_pData && p_oNode.m_pData->NodeLevel() == nlObject;
    ASSERT_EQ(p_oEntry.Count(), bObject ? 0 : p_oNode.Count()) << std::string(p_oNode.m_wsText.begin(), p_oNode.m_wsText.end());
    for (int i = 0; i < p_oEntry.Count(); ++i) ExpectEntryOf(*p_oEntry.Item(i), *p_oNode.Item(i));
    EXPECT_THROW(p_oEntry.Item(p_oEntry.Count()), std::out_of_range);
    EXPECT_THROW(p_oEntry.Item(-1), std::out_of_range);
}

TEST(ComparedEntries, CopyTheTreeDownToTheObjects) {
    std::deque<TTreeViewCompareResultData> aData;
    std::deque<TNode> aNodes;
    auto Data = [&](TQVKVNodeLevel p_kLevel) {
        aData.emplace_back().SetNodeLevel(p_kLevel);
        return &aData.back();
    };
    auto Add = [&](TNode* p_pParent, TTreeViewCompareResultData* p_pData, const char16_t* p_wsText, bool p_bSame = false) {
        TNode& oNode = aNodes.emplace_back();
        oNode.m_pData = p_pData;
        oNode.m_wsText = p_wsText;
        oNode.m_bSame = p_bSame;
        if (p_pParent) p_pParent->m_aChildren.push_back(&oNode);
        return &oNode;
    };
    TNode* pRoot = Add(nullptr, Data(nlScript), u"FULL SCRIPT");
    TNode* pTables = Add(pRoot, Data(nlCategory), u"TABLES");
    Add(pRoot, Data(nlCategory), u"VIEWS");  // a category without entries
    TNode* pUnsupported = Add(pRoot, Data(nlCategory), u"UNSUPPORTED");
    for (int i = 0; i < 3; ++i) {
        TNode* pTable = Add(pTables, Data(nlObject), i == 0 ? u"T0" : i == 1 ? u"T1"
                                                                             : u"T2");
        // Columns and keys below an object are no entries of their own.
        for (int k = 0; k <= i; ++k) Add(pTable, Data(nlLeaf), u"C");
    }
    Add(pUnsupported, nullptr, u"SOURCE: GRANT", true);
    Add(pUnsupported, nullptr, u"TARGET: GRANT", false);
    // A heading without data lists what is below it.
    TNode* pHeading = Add(pUnsupported, nullptr, u"heading");
    Add(pHeading, nullptr, u"SOURCE: DENY", true);

    const TQVComparedEntries oAll(static_cast<const TNode*>(pRoot));
    ExpectEntryOf(oAll.Top(), *pRoot);
    const TQVComparedEntries oOne(static_cast<const TNode*>(pTables->m_aChildren[1]));
    ExpectEntryOf(oOne.Top(), *pTables->m_aChildren[1]);
    EXPECT_EQ(oOne.Top().Count(), 0);

    // No node: a top entry of nothing.
    const TQVComparedEntries oNone(static_cast<const TNode*>(nullptr));
    EXPECT_EQ(oNone.Top().Data(), nullptr);
    EXPECT_EQ(oNone.Top().Text(), u"");
    EXPECT_EQ(oNone.Top().Count(), 0);
    EXPECT_FALSE(oNone.Top().SameOnBothSides());
}

}  // namespace
}  // namespace qv
