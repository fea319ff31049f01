// The comparison result tree as a core model, without any window: nodes with a caption,
// image, selected image, state image and a reference to their comparison data record. The
// tree owns its nodes and the data records handed to it; a node only refers to its record,
// so a second tree (the visible one) can share the records of the work tree.
#pragma once
#include <memory>
#include <vector>

#include "QVKRV_CompareTypes.h"
#include "QVText.h"

namespace qv {

class TQVTreeView;

class TQVTreeNode {
public:
    TQVTreeNode(TQVTreeView* p_pOwner, TQVTreeNode* p_pParent, WideString p_wsText)
        : m_pOwner(p_pOwner), m_pParent(p_pParent), m_wsText(std::move(p_wsText)) {}
    TQVTreeNode(const TQVTreeNode&) = delete;
    TQVTreeNode& operator=(const TQVTreeNode&) = delete;

    const WideString& Text() const { return m_wsText; }
    void SetText(const WideString& p_wsText) { m_wsText = p_wsText; }
    int ImageIndex() const { return m_iImageIndex; }
    void SetImageIndex(int p_iValue) { m_iImageIndex = p_iValue; }
    int SelectedIndex() const { return m_iSelectedIndex; }
    void SetSelectedIndex(int p_iValue) { m_iSelectedIndex = p_iValue; }
    // -1: no state image.
    int StateIndex() const { return m_iStateIndex; }
    void SetStateIndex(int p_iValue) { m_iStateIndex = p_iValue; }
    // Null for nodes without data (unsupported and unrecognised statements).
    TTreeViewCompareResultData* Data() const { return m_pData; }
    void SetData(TTreeViewCompareResultData* p_pData) { m_pData = p_pData; }

    TQVTreeNode* Parent() const { return m_pParent; }
    TQVTreeView* Owner() const { return m_pOwner; }
    // 0 for a top-level node.
    int Level() const;
    int Count() const { return static_cast<int>(m_oChildren.size()); }
    bool HasChildren() const { return !m_oChildren.empty(); }
    TQVTreeNode* Item(int p_iIndex) const { return m_oChildren.at(static_cast<std::size_t>(p_iIndex)).get(); }
    TQVTreeNode* GetFirstChild() const { return m_oChildren.empty() ? nullptr : m_oChildren.front().get(); }
    // The next node of the same parent, or null.
    TQVTreeNode* GetNextSibling() const;
    TQVTreeNode* AddChild(const WideString& p_wsText);
    // Orders the direct children by caption, letters ignoring case; equal captions keep their
    // order.
    void AlphaSort();

private:
    TQVTreeView* m_pOwner;
    TQVTreeNode* m_pParent;
    WideString m_wsText;
    int m_iImageIndex = -1;
    int m_iSelectedIndex = -1;
    int m_iStateIndex = -1;
    TTreeViewCompareResultData* m_pData = nullptr;
    std::vector<std::unique_ptr<TQVTreeNode>> m_oChildren;
};

class TQVTreeView {
public:
    TQVTreeView() = default;
    TQVTreeView(const TQVTreeView&) = delete;
    TQVTreeView& operator=(const TQVTreeView&) = delete;

    // Removes every node and frees the records the tree owns.
    void Clear();
    TQVTreeNode* AddRoot(const WideString& p_wsText);
    int RootCount() const { return static_cast<int>(m_oRoots.size()); }
    TQVTreeNode* Root(int p_iIndex) const { return m_oRoots.at(static_cast<std::size_t>(p_iIndex)).get(); }
    TQVTreeNode* GetFirstNode() const { return m_oRoots.empty() ? nullptr : m_oRoots.front().get(); }
    // Number of all nodes.
    int Count() const;

    // The tree keeps the record until it is cleared.
    TTreeViewCompareResultData* Own(std::unique_ptr<TTreeViewCompareResultData> p_oData);

    TQVTreeNode* Selected() const { return m_pSelected; }
    void SetSelected(TQVTreeNode* p_pNode) { m_pSelected = p_pNode; }

private:
    std::vector<std::unique_ptr<TQVTreeNode>> m_oRoots;
    std::vector<std::unique_ptr<TTreeViewCompareResultData>> m_oOwnedData;
    TQVTreeNode* m_pSelected = nullptr;
};

}  // namespace qv
