/*
 * Copies a work tree into nodes of its own and answers Qt's item-model calls from that copy. The
 * same filter serves the copying and the counting, so a total counted beforehand matches the nodes
 * reported during the copy. Text, node picture and tooltip are read through each copy's pointer to
 * its work node whenever a view asks, while the state image index is cached in the copy and
 * brought up to date by a separate walk. Indexes carry raw pointers to copied nodes, so the nodes
 * are replaced only inside a model reset, which makes views drop the indexes they hold.
 */
#include "QVKRV_ResultTreeModel.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "QVKRV_Icons.h"

namespace qv {

namespace {

// Levels 0 and 1 pass the differences filter whatever their status, so the frame of the tree stays
// even when everything below is equal.
bool IsCategoryOrRoot(const TQVTreeNode& p_oNode) { return p_oNode.Level() <= 1; }

// Judges one node only. The callers do not descend into a node that is left out, so its subtree
// goes with it.
bool IsLeftOut(const TQVTreeNode& p_oNode, bool p_bOnlyDifferences) {
    // The interactive tree shows the unsupported and unrecognised statements only when
    // there are some.
    if (p_oNode.Level() == 1 && !p_oNode.HasChildren() && p_oNode.Data() != nullptr &&
        (p_oNode.Data()->NodeType() == ntUnknownItems || p_oNode.Data()->NodeType() == ntUnsupportedItems))
        return true;
    // The null test also guards the status read below: a node without data has no status to be
    // filtered by.
    if (!p_bOnlyDifferences || IsCategoryOrRoot(p_oNode) || p_oNode.Data() == nullptr) return false;
    const TItemEqualStatus k = p_oNode.Data()->CompareStatus();
    return k == iesEqual || k == iesMadeEqual;
}

// The statements compared by their text alone stand under UNSUPPORTED and UNKNOWN, which
// take no part in the comparison's state: such a category shows as different when one of
// its statements is on one side only, not as equal.
bool HoldsOneSidedStatement(const TQVTreeNode& p_oNode) {
    if (p_oNode.Data() == nullptr ||
        (p_oNode.Data()->NodeType() != ntUnsupportedItems && p_oNode.Data()->NodeType() != ntUnknownItems))
        return false;
    // Only direct children are looked at. A child without a data record is judged by its own two
    // sides instead of a compare status.
    for (int i = 0; i < p_oNode.Count(); ++i)
        if (p_oNode.Item(i)->Data() == nullptr && !p_oNode.Item(i)->SameOnBothSides()) return true;
    return false;
}

// The order decides: a made-equal status overrides the work node's own index, then a category with
// a one-sided statement gets 2, and whatever is left keeps the index the work tree gave it.
int StateOfCopy(const TQVTreeNode& p_oNode) {
    if (p_oNode.Data() != nullptr) {
        if (p_oNode.Data()->CompareStatus() == iesMadeEqual) return 7;
        if (p_oNode.Data()->CompareStatus() == iesMadeEqualOrFailed) return 10;
    }
    if (HoldsOneSidedStatement(p_oNode)) return 2;
    return p_oNode.StateIndex();
}

std::unique_ptr<TQVResultTreeModel::TNode> Copy(const TQVTreeNode& p_oWork, TQVResultTreeModel::TNode* p_pParent,
                                                int p_iRow, bool p_bOnlyDifferences, const std::function<void(int)>& p_pProgress,
                                                int& p_iCount) {
    auto oNode = std::make_unique<TQVResultTreeModel::TNode>();
    oNode->m_pWork = &p_oWork;
    oNode->m_pParent = p_pParent;
    oNode->m_iRow = p_iRow;
    oNode->m_iStateIndex = StateOfCopy(p_oWork);
    // One counter runs through the recursion and across the roots, so the callback sees 1, 2, 3
    // and so on without a restart. It advances only when there is a callback.
    if (p_pProgress) p_pProgress(++p_iCount);
    for (int i = 0; i < p_oWork.Count(); ++i) {
        const TQVTreeNode& oChild = *p_oWork.Item(i);
        if (IsLeftOut(oChild, p_bOnlyDifferences)) continue;
        // The row is the number of siblings kept so far, not i: if the second of three children is
        // left out, the third has i = 2 but row 1. index() and parent() depend on rows without
        // gaps. The parent pointer stays valid because the node lives on the heap and only its
        // owner is moved.
        oNode->m_aChildren.push_back(Copy(oChild, oNode.get(), static_cast<int>(oNode->m_aChildren.size()),
                                          p_bOnlyDifferences, p_pProgress, p_iCount));
    }
    return oNode;
}

// The flag is only ever set here, so one variable gathers the result of the whole walk. Nodes are
// neither added nor dropped: an object that has become equal stays visible until the next
// Populate.
void RefreshStates(TQVResultTreeModel::TNode& p_oNode, bool& p_bChanged) {
    const int iState = StateOfCopy(*p_oNode.m_pWork);
    if (iState != p_oNode.m_iStateIndex) {
        p_oNode.m_iStateIndex = iState;
        p_bChanged = true;
    }
    for (auto& oChild : p_oNode.m_aChildren) RefreshStates(*oChild, p_bChanged);
}

// Must apply the same filter as Copy, or the progress total and the reported count drift apart.
int CountCopy(const TQVTreeNode& p_oWork, bool p_bOnlyDifferences) {
    int n = 1;
    for (int i = 0; i < p_oWork.Count(); ++i)
        if (!IsLeftOut(*p_oWork.Item(i), p_bOnlyDifferences)) n += CountCopy(*p_oWork.Item(i), p_bOnlyDifferences);
    return n;
}

int CountNodes(const TQVResultTreeModel::TNode& p_oNode) {
    int n = 1;
    for (const auto& o : p_oNode.m_aChildren) n += CountNodes(*o);
    return n;
}

// The node image and the state image side by side, as the tree shows them.
QIcon NodeIcon(int p_iImage, int p_iState, TStatusIconSet p_kSet) {
    // The state image starts at 0 and the node image at 18. With no state image the left part
    // stays transparent, so node images still line up from row to row.
    QPixmap oPixmap(34, 16);
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    const QPixmap oState = StateImage(p_iState, p_kSet);
    if (!oState.isNull()) oPainter.drawPixmap(0, 0, oState);
    oPainter.drawPixmap(18, 0, NodeImage(p_iImage));
    // The painter has to release the pixmap before the icon takes it.
    oPainter.end();
    return QIcon(oPixmap);
}

}  // namespace

int CountVisibleNodes(const TQVTreeView& p_oWorkTree, bool p_bOnlyDifferences) {
    int n = 0;
    for (int i = 0; i < p_oWorkTree.RootCount(); ++i) n += CountCopy(*p_oWorkTree.Root(i), p_bOnlyDifferences);
    return n;
}

void TQVResultTreeModel::Populate(const TQVTreeView& p_oWorkTree, bool p_bOnlyDifferences,
                                  const std::function<void(int)>& p_pProgress) {
    // The old nodes are freed between the two reset calls, while no view may use its indexes.
    beginResetModel();
    m_aRoots.clear();
    int iCount = 0;
    for (int i = 0; i < p_oWorkTree.RootCount(); ++i)
        m_aRoots.push_back(Copy(*p_oWorkTree.Root(i), nullptr, i, p_bOnlyDifferences, p_pProgress, iCount));
    endResetModel();
}

void TQVResultTreeModel::Clear() {
    beginResetModel();
    m_aRoots.clear();
    endResetModel();
}

void TQVResultTreeModel::SetStatusIconSet(TStatusIconSet p_kSet) {
    m_kIconSet = p_kSet;
    // The range needs two valid corner indexes, which an empty model cannot give.
    if (!m_aRoots.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    // Children repaint with the view; a full reset is not needed for pictures.
    emit layoutChanged();
}

// Gives null for an invalid index, which Qt uses for the invisible root. Callers that dereference
// the result check validity first.
const TQVResultTreeModel::TNode* TQVResultTreeModel::NodeOf(const QModelIndex& p_oIndex) const {
    return p_oIndex.isValid() ? static_cast<const TNode*>(p_oIndex.internalPointer()) : nullptr;
}

const TQVTreeNode* TQVResultTreeModel::WorkNodeOf(const QModelIndex& p_oIndex) const {
    const TNode* p = NodeOf(p_oIndex);
    return p != nullptr ? p->m_pWork : nullptr;
}

TTreeViewCompareResultData* TQVResultTreeModel::DataOf(const QModelIndex& p_oIndex) const {
    const TQVTreeNode* p = WorkNodeOf(p_oIndex);
    return p != nullptr ? p->Data() : nullptr;
}

// Searches the copy depth first, so the cost grows with the number of visible nodes. A work node
// that was filtered out, or a null pointer, gives an invalid index.
QModelIndex TQVResultTreeModel::IndexOfWorkNode(const TQVTreeNode* p_pWork) const {
    std::function<QModelIndex(const TNode&)> Find = [&](const TNode& p_oNode) -> QModelIndex {
        if (p_oNode.m_pWork == p_pWork) return createIndex(p_oNode.m_iRow, 0, const_cast<TNode*>(&p_oNode));
        for (const auto& o : p_oNode.m_aChildren) {
            const QModelIndex i = Find(*o);
            if (i.isValid()) return i;
        }
        return QModelIndex();
    };
    for (const auto& o : m_aRoots) {
        const QModelIndex i = Find(*o);
        if (i.isValid()) return i;
    }
    return QModelIndex();
}

int TQVResultTreeModel::NodeCount() const {
    int n = 0;
    for (const auto& o : m_aRoots) n += CountNodes(*o);
    return n;
}

QModelIndex TQVResultTreeModel::index(int p_iRow, int p_iColumn, const QModelIndex& p_oParent) const {
    if (p_iColumn != 0 || p_iRow < 0) return QModelIndex();
    const std::vector<std::unique_ptr<TNode>>& a = p_oParent.isValid() ? NodeOf(p_oParent)->m_aChildren : m_aRoots;
    if (p_iRow >= static_cast<int>(a.size())) return QModelIndex();
    return createIndex(p_iRow, 0, a[static_cast<std::size_t>(p_iRow)].get());
}

// The parent's row comes from its cached m_iRow, so no search among its siblings is needed.
QModelIndex TQVResultTreeModel::parent(const QModelIndex& p_oIndex) const {
    const TNode* p = NodeOf(p_oIndex);
    if (p == nullptr || p->m_pParent == nullptr) return QModelIndex();
    return createIndex(p->m_pParent->m_iRow, 0, p->m_pParent);
}

int TQVResultTreeModel::rowCount(const QModelIndex& p_oParent) const {
    if (!p_oParent.isValid()) return static_cast<int>(m_aRoots.size());
    // By Qt's convention only column 0 has children.
    if (p_oParent.column() != 0) return 0;
    return static_cast<int>(NodeOf(p_oParent)->m_aChildren.size());
}

int TQVResultTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TQVResultTreeModel::data(const QModelIndex& p_oIndex, int p_iRole) const {
    const TNode* p = NodeOf(p_oIndex);
    if (p == nullptr) return QVariant();
    switch (p_iRole) {
        case Qt::DisplayRole: return QString::fromStdU16String(p->m_pWork->Text());
        case Qt::DecorationRole: return NodeIcon(p->m_pWork->ImageIndex(), p->m_iStateIndex, m_kIconSet);
        case Qt::ToolTipRole:
            if (p->m_pWork->Data() != nullptr)
                return QString::fromStdU16String(ItemEqualStatusToDescription(p->m_pWork->Data()->CompareStatus()));
            return QVariant();
        case c_iStateIndexRole: return p->m_iStateIndex;
        default: return QVariant();
    }
}

// Views are told to lay out again only when at least one state differs from its cached value.
void TQVResultTreeModel::RefreshStateIndexes() {
    bool bChanged = false;
    for (auto& oRoot : m_aRoots) RefreshStates(*oRoot, bChanged);
    if (bChanged) emit layoutChanged();
}

}  // namespace qv
