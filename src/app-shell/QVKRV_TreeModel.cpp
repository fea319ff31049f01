#include "QVKRV_TreeModel.h"

#include <algorithm>

namespace qv {

namespace {
int CountBelow(const TQVTreeNode& p_oNode) {
    int iCount = 1;
    for (int i = 0; i < p_oNode.Count(); ++i) iCount += CountBelow(*p_oNode.Item(i));
    return iCount;
}
}  // namespace

int TQVTreeNode::Level() const {
    int iLevel = 0;
    for (const TQVTreeNode* p = m_pParent; p != nullptr; p = p->Parent()) ++iLevel;
    return iLevel;
}

TQVTreeNode* TQVTreeNode::GetNextSibling() const {
    if (m_pParent != nullptr) {
        for (int i = 0; i + 1 < m_pParent->Count(); ++i)
            if (m_pParent->Item(i) == this) return m_pParent->Item(i + 1);
        return nullptr;
    }
    if (m_pOwner == nullptr) return nullptr;
    for (int i = 0; i + 1 < m_pOwner->RootCount(); ++i)
        if (m_pOwner->Root(i) == this) return m_pOwner->Root(i + 1);
    return nullptr;
}

TQVTreeNode* TQVTreeNode::AddChild(const WideString& p_wsText) {
    m_oChildren.push_back(std::make_unique<TQVTreeNode>(m_pOwner, this, p_wsText));
    return m_oChildren.back().get();
}

void TQVTreeNode::AlphaSort() {
    std::stable_sort(m_oChildren.begin(), m_oChildren.end(),
                     [](const std::unique_ptr<TQVTreeNode>& a, const std::unique_ptr<TQVTreeNode>& b) {
                         return CompareText(a->Text(), b->Text()) < 0;
                     });
}

void TQVTreeView::Clear() {
    m_pSelected = nullptr;
    m_oRoots.clear();
    m_oOwnedData.clear();
}

TQVTreeNode* TQVTreeView::AddRoot(const WideString& p_wsText) {
    m_oRoots.push_back(std::make_unique<TQVTreeNode>(this, nullptr, p_wsText));
    return m_oRoots.back().get();
}

int TQVTreeView::Count() const {
    int iCount = 0;
    for (const auto& oRoot : m_oRoots) iCount += CountBelow(*oRoot);
    return iCount;
}

TTreeViewCompareResultData* TQVTreeView::Own(std::unique_ptr<TTreeViewCompareResultData> p_oData) {
    m_oOwnedData.push_back(std::move(p_oData));
    return m_oOwnedData.back().get();
}

}  // namespace qv
