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

TQVTreeNode* FindNodeByPath(TQVTreeView& p_oTree, const WideString& p_wsPath) {
    const WideString wsSep = c_wsNodePathSeparator;
    std::vector<WideString> aParts;
    std::size_t iStart = 0;
    for (;;) {
        const std::size_t iPos = p_wsPath.find(wsSep, iStart);
        aParts.push_back(p_wsPath.substr(iStart, iPos == WideString::npos ? WideString::npos : iPos - iStart));
        if (iPos == WideString::npos) break;
        iStart = iPos + wsSep.size();
    }
    TQVTreeNode* pCurrent = nullptr;
    for (const WideString& wsPart : aParts) {
        if (pCurrent == nullptr) {
            for (int i = 0; i < p_oTree.RootCount(); ++i)
                if (p_oTree.Root(i)->Text() == wsPart) {
                    pCurrent = p_oTree.Root(i);
                    break;
                }
        } else {
            pCurrent = FindChildNodeByText(pCurrent, wsPart);
        }
    }
    if (pCurrent != nullptr) p_oTree.SetSelected(pCurrent);
    return pCurrent;
}

WideString GetNodePath(const TQVTreeNode* p_pNode) {
    WideString wsPath;
    for (const TQVTreeNode* p = p_pNode; p != nullptr; p = p->Parent())
        wsPath = p == p_pNode ? p->Text() : p->Text() + c_wsNodePathSeparator + wsPath;
    return wsPath;
}

}  // namespace qv
