// Paths of tree nodes: a node's path of texts, finding a node by text or by path again.
#pragma once
#include "QVKRV_TreeModel.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// Separator of node texts in a node path.
inline constexpr const char16_t* c_wsNodePathSeparator = u":$KB$:";

int IndexOfUpperText(const TQVStringList& p_oList, const WideString& p_wsText);
TQVTreeNode* FindChildNodeByText(const TQVTreeNode* p_pNode, const WideString& p_wsText);
// Follows the path's node texts from the top level down; an element that is not found makes
// the next one be looked for among the top-level nodes again. The node found for the last
// element becomes the selection; null when none.
TQVTreeNode* FindNodeByPath(TQVTreeView& p_oTree, const WideString& p_wsPath);
WideString GetNodePath(const TQVTreeNode* p_pNode);

}  // namespace qv
