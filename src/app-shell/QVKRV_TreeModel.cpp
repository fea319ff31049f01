#include "QVKRV_TreeModel.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace qv {

TQVTreeChildList::~TQVTreeChildList() {
    if (!IsRun()) ::operator delete(Block());
}

TQVTreeChildList::TBlock* TQVTreeChildList::NewBlock(std::size_t p_iRoom) {
    if (p_iRoom > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("TQVTreeChildList: too many children");
    auto* pBlock = static_cast<TBlock*>(::operator new(sizeof(TBlock) + p_iRoom * sizeof(TQVTreeNode*)));
    pBlock->m_iSize = 0;
    pBlock->m_iRoom = static_cast<std::uint32_t>(p_iRoom);
    return pBlock;
}

void TQVTreeChildList::ToBlock(const TQVTreeNode* p_pOwner, std::size_t p_iRoom) {
    const std::size_t iSize = Size();
    TBlock* pBlock = NewBlock(std::max(p_iRoom, iSize));
    for (std::size_t i = 0; i < iSize; ++i) Nodes(pBlock)[i] = At(p_pOwner, i);
    pBlock->m_iSize = static_cast<std::uint32_t>(iSize);
    if (!IsRun()) ::operator delete(Block());
    m_iBits = reinterpret_cast<std::uintptr_t>(pBlock);
}

void TQVTreeChildList::Reserve(std::size_t p_iCount) {
    // A list of no children yet, or of those that follow their node, needs no room.
    if (m_iBits == 0 || IsRun() || p_iCount <= Block()->m_iRoom) return;
    TBlock* pBlock = NewBlock(p_iCount);
    const std::size_t iSize = Size();
    if (iSize != 0) std::memcpy(Nodes(pBlock), Nodes(Block()), iSize * sizeof(TQVTreeNode*));
    pBlock->m_iSize = static_cast<std::uint32_t>(iSize);
    ::operator delete(Block());
    m_iBits = reinterpret_cast<std::uintptr_t>(pBlock);
}

void TQVTreeChildList::PushBack(const TQVTreeNode* p_pOwner, TQVTreeNode* p_pNode, bool p_bFollows) {
    const std::size_t iSize = Size();
    if ((m_iBits == 0 || IsRun()) && p_bFollows && iSize < (std::numeric_limits<std::uint32_t>::max() >> 1)) {
        m_iBits = ((iSize + 1) << 1) | 1u;
        return;
    }
    if (m_iBits == 0 || IsRun() || iSize == Block()->m_iRoom) ToBlock(p_pOwner, iSize < 2 ? 2 : iSize * 2);
    Nodes(Block())[iSize] = p_pNode;
    ++Block()->m_iSize;
}

TQVTreeNode** TQVTreeChildList::MakeBlock(const TQVTreeNode* p_pOwner) {
    if (m_iBits == 0) return nullptr;
    if (IsRun()) ToBlock(p_pOwner, Size());
    return Nodes(Block());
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
    return m_oChildren.At(this, static_cast<std::size_t>(p_iIndex));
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
    bool bFollows = false;
    TQVTreeNode* pChild = Owner()->NewNode(this, std::move(p_oText), bFollows);
    // Right after this node's last child (or this node, for its first): the list stays a run.
    const std::size_t iBefore = m_oChildren.Size();
    bFollows = bFollows && (iBefore == 0 ? pChild - 1 == this : m_oChildren.At(this, iBefore - 1) == pChild - 1);
    m_oChildren.PushBack(this, pChild, bFollows);
    return pChild;
}

void TQVTreeNode::ReserveChildren(int p_iCount) {
    if (p_iCount <= 0) return;
    m_oChildren.Reserve(static_cast<std::size_t>(p_iCount));
}

void TQVTreeNode::AlphaSort() {
    TQVTreeNode** pBegin = m_oChildren.MakeBlock(this);
    std::stable_sort(pBegin, pBegin + m_oChildren.Size(), [](const TQVTreeNode* a, const TQVTreeNode* b) {
        return CompareText(a->Text(), b->Text()) < 0;
    });
}

void TQVTreeView::TNodeBlockFree::operator()(TQVTreeNode* p_pNodes) const {
    ::operator delete(static_cast<void*>(p_pNodes), c_iNodesPerBlock * sizeof(TQVTreeNode));
}

void TQVTreeView::Clear() {
    m_oRoots.clear();
    for (std::size_t i = m_iNodes; i-- > 0;) m_aBlocks[i / c_iNodesPerBlock].get()[i % c_iNodesPerBlock].~TQVTreeNode();
    m_iNodes = 0;
    m_aBlocks.clear();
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

TQVTreeNode* TQVTreeView::NewNode(TQVTreeNode* p_pParent, TQVTextHandle p_oText, bool& p_bFollows) {
    const std::size_t iSlot = m_iNodes % c_iNodesPerBlock;
    if (iSlot == 0 && m_iNodes / c_iNodesPerBlock == m_aBlocks.size()) {
        // The room first, so that a block once allocated is always kept.
        if (m_aBlocks.size() == m_aBlocks.capacity()) m_aBlocks.reserve(std::max<std::size_t>(8, 2 * m_aBlocks.size()));
        m_aBlocks.emplace_back(static_cast<TQVTreeNode*>(::operator new(c_iNodesPerBlock * sizeof(TQVTreeNode))));
    }
    TQVTreeNode* pNode = new (m_aBlocks[m_iNodes / c_iNodesPerBlock].get() + iSlot)
        TQVTreeNode(this, p_pParent, std::move(p_oText));
    ++m_iNodes;
    p_bFollows = iSlot != 0;
    if (p_pParent != nullptr) CountCaption(pNode->Text(), 1);
    return pNode;
}

TQVTreeNode* TQVTreeView::AddRoot(const WideString& p_wsText) {
    bool bFollows = false;
    TQVTreeNode* pRoot = NewNode(nullptr, TQVTextHandle(p_wsText), bFollows);
    m_oRoots.push_back(pRoot);
    return pRoot;
}

}  // namespace qv
