// Paths of tree nodes: a node's path of texts, and finding a child node by its text.
#pragma once
#include "QVKRV_TreeModel.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// Separator of node texts in a node path.
inline constexpr const char16_t* c_wsNodePathSeparator = u":$KB$:";

int IndexOfUpperText(const TQVStringList& p_oList, const WideString& p_wsText);
TQVTreeNode* FindChildNodeByText(const TQVTreeNode* p_pNode, const WideString& p_wsText);
WideString GetNodePath(const TQVTreeNode* p_pNode);

}  // namespace qv
