// Node paths and finding nodes by text.
#include "QVKRV_TreeNodePaths.h"

namespace qv {

int IndexOfUpperText(const TQVStringList& p_oList, const WideString& p_wsText) {
    const WideString wsUpper = UpperCase(p_wsText);
    for (int i = 0; i < p_oList.Count(); ++i)
        if (p_oList.GetWideString(i) == wsUpper) return i;
    return -1;
}

TQVTreeNode* FindChildNodeByText(const TQVTreeNode* p_pNode, const WideString& p_wsText) {
    if (p_pNode == nullptr) return nullptr;
    for (int i = 0; i < p_pNode->Count(); ++i)
        if (p_pNode->Item(i)->Text() == p_wsText) return p_pNode->Item(i);
    return nullptr;
}

WideString GetNodePath(const TQVTreeNode* p_pNode) {
    WideString wsPath;
    for (const TQVTreeNode* p = p_pNode; p != nullptr; p = p->Parent())
        wsPath = p == p_pNode ? p->Text() : p->Text() + c_wsNodePathSeparator + wsPath;
    return wsPath;
}

}  // namespace qv
