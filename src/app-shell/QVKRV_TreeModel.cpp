#include "QVKRV_TreeModel.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qv {

TQVTreeChildList::~TQVTreeChildList() {
    ::operator delete(m_pBlock);
}

TQVTreeChildList::TBlock* TQVTreeChildList::NewBlock(std::size_t p_iRoom) {
    if (p_iRoom > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("TQVTreeChildList: too many children");
    auto* pBlock = static_cast<TBlock*>(::operator new(sizeof(TBlock) + p_iRoom * sizeof(TQVTreeNode*)));
    pBlock->m_iSize = 0;
    pBlock->m_iRoom = static_cast<std::uint32_t>(p_iRoom);
    return pBlock;
}

void TQVTreeChildList::Reserve(std::size_t p_iCount) {
    if (p_iCount <= (m_pBlock != nullptr ? m_pBlock->m_iRoom : 0)) return;
    TBlock* pBlock = NewBlock(p_iCount);
    const std::size_t iSize = Size();
    if (iSize != 0) std::memcpy(Nodes(pBlock), Nodes(m_pBlock), iSize * sizeof(TQVTreeNode*));
    pBlock->m_iSize = static_cast<std::uint32_t>(iSize);
    ::operator delete(m_pBlock);
    m_pBlock = pBlock;
}

void TQVTreeChildList::PushBack(TQVTreeNode* p_pNode) {
    const std::size_t iSize = Size();
    if (m_pBlock == nullptr || iSize == m_pBlock->m_iRoom) Reserve(iSize < 2 ? 2 : iSize * 2);
    Nodes(m_pBlock)[iSize] = p_pNode;
    ++m_pBlock->m_iSize;
}

TQVTreeNode::TQVTreeNode(TQVTreeView* p_pOwner, TQVTreeNode* p_pParent, TQVTextHandle p_oText)
    : m_iUp(p_pParent != nullptr ? reinterpret_cast<std::uintptr_t>(p_pParent)
                                 : reinterpret_cast<std::uintptr_t>(p_pOwner) | 1u),
      m_oText(std::move(p_oText)) {
    static_assert(alignof(TQVTreeView) > 1 && alignof(TQVTreeNode) > 1, "the lowest bit of m_iUp marks a root");
}

std::int16_t TQVTreeNode::Index16(int p_iValue) {
    assert(p_iValue >= std::numeric_limits<std::int16_t>::min() && p_iValue <= std::numeric_limits<std::int16_t>::max() &&
           "image and state indexes are small");
    return static_cast<std::int16_t>(p_iValue);
}

void TQVTreeNode::SetText(const WideString& p_wsText) {
    if (!IsRoot()) {
        TQVTreeView* pOwner = Owner();
        pOwner->CountCaption(Text(), -1);
        pOwner->CountCaption(p_wsText, 1);
    }
    m_oText = TQVTextHandle(p_wsText);
}

TQVTreeView* TQVTreeNode::Owner() const {
    const TQVTreeNode* pRoot = this;
    while (!pRoot->IsRoot()) pRoot = pRoot->Parent();
    return reinterpret_cast<TQVTreeView*>(pRoot->m_iUp & ~std::uintptr_t{1});
}

int TQVTreeNode::Level() const {
    int iLevel = 0;
    for (const TQVTreeNode* p = Parent(); p != nullptr; p = p->Parent()) ++iLevel;
    return iLevel;
}

TQVTreeNode* TQVTreeNode::Item(int p_iIndex) const {
    if (p_iIndex < 0 || static_cast<std::size_t>(p_iIndex) >= m_oChildren.Size())
        throw std::out_of_range(HasChildren() ? "TQVTreeNode::Item: index out of range"
                                              : "TQVTreeNode::Item: the node has no children");
    return m_oChildren.begin()[p_iIndex];
}

TQVTreeNode* TQVTreeNode::GetNextSibling() const {
    if (const TQVTreeNode* pParent = Parent()) {
        for (int i = 0; i + 1 < pParent->Count(); ++i)
            if (pParent->Item(i) == this) return pParent->Item(i + 1);
        return nullptr;
    }
    const TQVTreeView* pOwner = Owner();
    if (pOwner == nullptr) return nullptr;
    for (int i = 0; i + 1 < pOwner->RootCount(); ++i)
        if (pOwner->Root(i) == this) return pOwner->Root(i + 1);
    return nullptr;
}

TQVTreeNode* TQVTreeNode::AddChild(TQVTextHandle p_oText) {
    TQVTreeNode* pChild = Owner()->NewNode(this, std::move(p_oText));
    m_oChildren.PushBack(pChild);
    return pChild;
}

void TQVTreeNode::ReserveChildren(int p_iCount) {
    if (p_iCount <= 0) return;
    m_oChildren.Reserve(static_cast<std::size_t>(p_iCount));
}

void TQVTreeNode::AlphaSort() {
    std::stable_sort(m_oChildren.begin(), m_oChildren.end(), [](const TQVTreeNode* a, const TQVTreeNode* b) {
        return CompareText(a->Text(), b->Text()) < 0;
    });
}

void TQVTreeView::Clear() {
    m_oRoots.clear();
    m_oNodes.clear();
    m_iCaptionsOutsideAscii = 0;
    m_iCaptionsAbove255OrNul = 0;
}

void TQVTreeView::CountCaption(const WideString& p_wsText, int p_iBy) {
    char16_t cOr = 0;
    bool bAbove255OrNul = false;
    for (const char16_t c : p_wsText) {
        cOr |= c;
        bAbove255OrNul = bAbove255OrNul || c > 255 || c == u'\0';
    }
    if (cOr >= 0x80) m_iCaptionsOutsideAscii += p_iBy;
    if (bAbove255OrNul) m_iCaptionsAbove255OrNul += p_iBy;
}

TQVTreeNode* TQVTreeView::NewNode(TQVTreeNode* p_pParent, TQVTextHandle p_oText) {
    TQVTreeNode& oNode = m_oNodes.emplace_back(this, p_pParent, std::move(p_oText));
    if (p_pParent != nullptr) CountCaption(oNode.Text(), 1);
    return &oNode;
}

TQVTreeNode* TQVTreeView::AddRoot(const WideString& p_wsText) {
    TQVTreeNode* pRoot = NewNode(nullptr, TQVTextHandle(p_wsText));
    m_oRoots.push_back(pRoot);
    return pRoot;
}

}  // namespace qv
