// The visible result tree: a Qt item model over a copy of the work tree's shape whose nodes
// refer to the work tree's nodes and their data records (nothing of the comparison is done
// again). The copy can leave out the equal objects, and leaves out the UNKNOWN and
// UNSUPPORTED categories when they are empty.
#pragma once
#include <QAbstractItemModel>
#include <memory>
#include <vector>

#include "QVKRV_AppOptions.h"
#include "QVKRV_TreeModel.h"

namespace qv {

// Always holds: every visible node refers to a live node of the work tree it was copied
// from; Clear comes before the work tree is cleared.
class TQVResultTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The node's state image index; the model's decoration role gives its picture.
    static constexpr int c_iStateIndexRole = Qt::UserRole + 1;

    struct TNode {
        const TQVTreeNode* m_pWork = nullptr;
        TNode* m_pParent = nullptr;
        int m_iRow = 0;
        int m_iStateIndex = -1;
        std::vector<std::unique_ptr<TNode>> m_aChildren;
    };

    explicit TQVResultTreeModel(QObject* p_pParent = nullptr) : QAbstractItemModel(p_pParent) {}

    // Copies the work tree's shape, depth first; with p_bOnlyDifferences an object or leaf
    // whose status is equal or made equal is left out with its subtree (root, categories
    // and nodes without data always stay). p_pProgress is told each copied node.
    void Populate(const TQVTreeView& p_oWorkTree, bool p_bOnlyDifferences, const std::function<void(int)>& p_pProgress = {});
    void Clear();
    // Takes the state images of the work tree's nodes again (after a change was applied).
    void RefreshStateIndexes();
    void SetStatusIconSet(TStatusIconSet p_kSet);

    const TNode* NodeOf(const QModelIndex& p_oIndex) const;
    const TQVTreeNode* WorkNodeOf(const QModelIndex& p_oIndex) const;
    TTreeViewCompareResultData* DataOf(const QModelIndex& p_oIndex) const;
    QModelIndex IndexOfWorkNode(const TQVTreeNode* p_pWork) const;
    int NodeCount() const;

    QModelIndex index(int p_iRow, int p_iColumn, const QModelIndex& p_oParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& p_oIndex) const override;
    int rowCount(const QModelIndex& p_oParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& p_oParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& p_oIndex, int p_iRole = Qt::DisplayRole) const override;

private:
    std::vector<std::unique_ptr<TNode>> m_aRoots;
    TStatusIconSet m_kIconSet = sisMissingAndExtra;
};

// The number of nodes the copy holds for a work tree (the progress total).
int CountVisibleNodes(const TQVTreeView& p_oWorkTree, bool p_bOnlyDifferences);

}  // namespace qv
