// The comparison result tree as a core model, without any window: nodes with a caption,
// image, selected image, state image and their comparison data record. The tree owns its
// nodes and each node its record, kept within the node: a walk over the tree meets a node
// and its record in one place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "QVKRV_CompareTypes.h"
#include "QVText.h"
#include "QVTextHandle.h"

namespace qv {

class TQVTreeView;
class TQVTreeNode;

// The children of one node. Most nodes with children (an object and its columns, keys and
// indexes) have them made right after themselves, one after the other in the tree's storage:
// such a list is only their number. Any other list is a single block that holds its size, its
// room and the pointers, allocated once a child is added that does not follow so.
class TQVTreeChildList {
public:
    TQVTreeChildList() = default;
    TQVTreeChildList(const TQVTreeChildList&) = delete;
    TQVTreeChildList& operator=(const TQVTreeChildList&) = delete;
    ~TQVTreeChildList();

    std::size_t Size() const {
        if (IsRun()) return m_iBits >> 1;
        return m_iBits != 0 ? Block()->m_iSize : 0;
    }
    // The child at that index (within 0 .. Size() - 1) of the list's node p_pOwner.
    TQVTreeNode* At(const TQVTreeNode* p_pOwner, std::size_t p_iIndex) const;
    // p_pNode is the list's next child; p_bFollows: it lies right after p_pOwner's last child
    // (or after p_pOwner itself, for its first) in the same block of the tree's storage.
    void PushBack(const TQVTreeNode* p_pOwner, TQVTreeNode* p_pNode, bool p_bFollows);
    // Room for this many in all, for a list held in a block (a list never gives room back).
    void Reserve(std::size_t p_iCount);
    // The list as a block of its own, for changing its order: its first and last pointer.
    TQVTreeNode** MakeBlock(const TQVTreeNode* p_pOwner);

private:
    // The head of a block; m_iRoom node pointers follow it.
    struct alignas(TQVTreeNode*) TBlock {
        std::uint32_t m_iSize;
        std::uint32_t m_iRoom;
    };
    static TBlock* NewBlock(std::size_t p_iRoom);
    static TQVTreeNode** Nodes(TBlock* p_pBlock) { return reinterpret_cast<TQVTreeNode**>(p_pBlock + 1); }
    // The lowest bit set: the children are the (m_iBits >> 1) nodes right after the owner.
    bool IsRun() const { return (m_iBits & 1u) != 0; }
    TBlock* Block() const { return reinterpret_cast<TBlock*>(m_iBits); }
    // The list moved into a block of room for at least p_iRoom.
    void ToBlock(const TQVTreeNode* p_pOwner, std::size_t p_iRoom);

    // 0: no children; a TBlock*; or a run, its count shifted left once with the lowest bit set.
    std::uintptr_t m_iBits = 0;
};

// A node lives in its tree's storage from AddRoot or AddChild until the tree is cleared.
// Its caption is a shared text; the list of its children takes memory once it has one.
class TQVTreeNode {
public:
    TQVTreeNode(TQVTreeView* p_pOwner, TQVTreeNode* p_pParent, TQVTextHandle p_oText);
    TQVTreeNode(const TQVTreeNode&) = delete;
    TQVTreeNode& operator=(const TQVTreeNode&) = delete;

    const WideString& Text() const { return m_oText.Get(); }
    const TQVTextHandle& TextHandle() const { return m_oText; }
    void SetText(const WideString& p_wsText);
    int ImageIndex() const { return m_iImageIndex; }
    void SetImageIndex(int p_iValue) { m_iImageIndex = Index16(p_iValue); }
    int SelectedIndex() const { return m_iSelectedIndex; }
    void SetSelectedIndex(int p_iValue) { m_iSelectedIndex = Index16(p_iValue); }
    // -1: no state image.
    int StateIndex() const { return m_iStateIndex; }
    void SetStateIndex(int p_iValue) { m_iStateIndex = Index16(p_iValue); }
    // Null for nodes without data (unsupported and unrecognised statements). The record is
    // the node's own, beside it in the tree's storage, and stays where it is until the tree
    // is cleared; a node kept as const still hands it out to change.
    TTreeViewCompareResultData* Data() const { return m_bHasData ? &m_oData : nullptr; }
    // The node keeps the record as its own from now on; the one returned is it.
    TTreeViewCompareResultData* SetData(TTreeViewCompareResultData p_oData) {
        m_oData = std::move(p_oData);
        m_bHasData = true;
        return &m_oData;
    }
    // A node without data for a statement the model does not hold that the other side holds
    // in the same text: it is no difference.
    bool SameOnBothSides() const { return m_bSameOnBothSides; }
    void SetSameOnBothSides(bool p_bValue) { m_bSameOnBothSides = p_bValue; }

    TQVTreeNode* Parent() const { return IsRoot() ? nullptr : reinterpret_cast<TQVTreeNode*>(m_iUp); }
    TQVTreeView* Owner() const;
    // 0 for a top-level node.
    int Level() const;
    int Count() const { return static_cast<int>(m_oChildren.Size()); }
    bool HasChildren() const { return m_oChildren.Size() != 0; }
    // std::out_of_range for an index outside 0 .. Count() - 1.
    TQVTreeNode* Item(int p_iIndex) const;
    TQVTreeNode* GetFirstChild() const { return HasChildren() ? m_oChildren.At(this, 0) : nullptr; }
    // The next node of the same parent, or null.
    TQVTreeNode* GetNextSibling() const;
    TQVTreeNode* AddChild(const WideString& p_wsText) { return AddChild(TQVTextHandle(p_wsText)); }
    TQVTreeNode* AddChild(TQVTextHandle p_oText);
    // Room for this many children in all, when their number is known before they are added.
    void ReserveChildren(int p_iCount);
    // Orders the direct children by caption, letters ignoring case; equal captions keep their
    // order.
    void AlphaSort();

private:
    bool IsRoot() const { return (m_iUp & 1u) != 0; }
    // Image and state indexes are small numbers; -1 means none.
    static std::int16_t Index16(int p_iValue);

    // The parent, or for a root its tree with the lowest bit set.
    std::uintptr_t m_iUp;
    TQVTextHandle m_oText;
    TQVTreeChildList m_oChildren;
    mutable TTreeViewCompareResultData m_oData;
    std::int16_t m_iImageIndex = -1;
    std::int16_t m_iSelectedIndex = -1;
    std::int16_t m_iStateIndex = -1;
    bool m_bSameOnBothSides = false;
    bool m_bHasData = false;
};

// One node of a tree of hundreds of thousands, its record within it: nine words.
static_assert(sizeof(TQVTreeNode) <= 9 * sizeof(void*));

inline TQVTreeNode* TQVTreeChildList::At(const TQVTreeNode* p_pOwner, std::size_t p_iIndex) const {
    if (IsRun()) return const_cast<TQVTreeNode*>(p_pOwner) + 1 + p_iIndex;
    return Nodes(Block())[p_iIndex];
}

class TQVTreeView {
public:
    TQVTreeView() = default;
    ~TQVTreeView() { Clear(); }
    TQVTreeView(const TQVTreeView&) = delete;
    TQVTreeView& operator=(const TQVTreeView&) = delete;

    // Removes every node and frees the records the tree owns.
    void Clear();
    TQVTreeNode* AddRoot(const WideString& p_wsText);
    int RootCount() const { return static_cast<int>(m_oRoots.size()); }
    TQVTreeNode* Root(int p_iIndex) const { return m_oRoots.at(static_cast<std::size_t>(p_iIndex)); }
    TQVTreeNode* GetFirstNode() const { return m_oRoots.empty() ? nullptr : m_oRoots.front(); }
    // Number of all nodes.
    int Count() const { return static_cast<int>(m_iNodes); }
    // How many nodes below a root have a caption with a character outside ASCII, and how many
    // one with a character above 255 or a NUL: what the encoding of a report depends on,
    // known without reading every caption again.
    int CaptionsOutsideAscii() const { return m_iCaptionsOutsideAscii; }
    int CaptionsAbove255OrNul() const { return m_iCaptionsAbove255OrNul; }

private:
    friend class TQVTreeNode;
    // p_bFollows: the node lies right after the one made before it in the same block.
    TQVTreeNode* NewNode(TQVTreeNode* p_pParent, TQVTextHandle p_oText, bool& p_bFollows);
    // Counts the caption of a node below a root in (p_iBy 1) or out (-1).
    void CountCaption(const WideString& p_wsText, int p_iBy);

    // Nodes are kept in blocks that never move, in creation order, of this many each: a
    // block of 14 KB, the largest size the heap packs with others of its size, so that the
    // tree's blocks take memory as its other small blocks do (larger ones left the process
    // holding more memory at its peak).
    static constexpr std::size_t c_iNodesPerBlock = (std::size_t{14} << 10) / sizeof(TQVTreeNode);
    struct TNodeBlockFree {
        void operator()(TQVTreeNode* p_pNodes) const;
    };
    std::vector<std::unique_ptr<TQVTreeNode, TNodeBlockFree>> m_aBlocks;
    std::size_t m_iNodes = 0;
    std::vector<TQVTreeNode*> m_oRoots;
    int m_iCaptionsOutsideAscii = 0;
    int m_iCaptionsAbove255OrNul = 0;
};

}  // namespace qv
