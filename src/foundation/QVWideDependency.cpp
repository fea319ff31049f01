// Dependency order of named items.
#include "QVWideDependency.h"

#include <algorithm>
#include <unordered_set>

namespace qv {

void TDependencyGraphNode::AddPrevNode(TDependencyGraphNode* p_oNode) {
    m_oPrevNodes.push_back(p_oNode);
    m_bHadParent = true;
}

TDependencyGraphNode* TDependencyNodeList::AddNode(const WideString& p_wsNode) {
    TDependencyGraphNode* pNode = CreateNode(p_wsNode);
    m_oNodeList.push_back(pNode);
    return pNode;
}

TDependencyGraphNode* TDependencyNodeList::CreateNode(const WideString& p_wsNode) {
    m_oOwnedNodes.push_back(std::make_unique<TDependencyGraphNode>(p_wsNode));
    return m_oOwnedNodes.back().get();
}

void TDependencyNodeList::MoveRootNode(TDependencyGraphNode* p_oNode,
                                       TDependencyGraphNode* p_oNewParentNode) {
    auto it = std::find(m_oNodeList.begin(), m_oNodeList.end(), p_oNode);
    if (it == m_oNodeList.end())
        throw EQVDependencyNodeList(u"MoveRootNode - couldn't find node reference");
    m_oNodeList.erase(it);
    p_oNewParentNode->AddNextNode(p_oNode);
    p_oNode->AddPrevNode(p_oNewParentNode);
}

TDependencyGraph::TDependencyGraph() = default;

TDependencyGraphNode* TDependencyGraph::FindNode(const WideString& p_wsName) const {
    int iIndex = m_oNodeList.IndexOf(p_wsName);
    return iIndex < 0 ? nullptr : static_cast<TDependencyGraphNode*>(m_oNodeList.Objects(iIndex));
}

void TDependencyGraph::AddDependencyPair(const WideString& p_wsParent,
                                         const WideString& p_wsChild) {
    TDependencyGraphNode* pParent = FindNode(p_wsParent);
    TDependencyGraphNode* pChild = p_wsChild.empty() ? nullptr : FindNode(p_wsChild);
    if (pParent == nullptr) {
        pParent = m_oDependencyNodeList.AddNode(p_wsParent);
        m_oNodeList.AddObject(p_wsParent, pParent);
    }
    if (p_wsChild.empty() || SameText(p_wsChild, p_wsParent)) return;
    if (pChild != nullptr) {
        if (!pChild->IsRootNode()) {
            pChild->AddPrevNode(pParent);
            pParent->AddNextNode(pChild);
        } else {
            m_oDependencyNodeList.MoveRootNode(pChild, pParent);
        }
        return;
    }
    pChild = m_oDependencyNodeList.CreateNode(p_wsChild);
    m_oNodeList.AddObject(p_wsChild, pChild);
    pChild->AddPrevNode(pParent);
    pParent->AddNextNode(pChild);
}

void TDependencyGraph::Walk(TDependencyGraphNode* p_oNode,
                            std::vector<TDependencyGraphNode*>& p_oOut) {
    p_oNode->Visit();
    const int iNeeded = std::max(p_oNode->PrevNodeCount(), 1);
    if (p_oNode->VisitCount() > iNeeded) throw EAssertionFailed(u"VisitCount > Previous Nodes");
    if (p_oNode->VisitCount() < iNeeded) return;
    p_oOut.push_back(p_oNode);
    for (TDependencyGraphNode* pNext : p_oNode->NextNodes()) Walk(pNext, p_oOut);
}

void TDependencyGraph::ResetCounters() {
    for (int i = 0; i < m_oNodeList.Count(); ++i) {
        auto* pNode = static_cast<TDependencyGraphNode*>(m_oNodeList.Objects(i));
        if (pNode == nullptr)
            throw EAssertionFailed(u"ResetCounters expects objects pointer to be assigned.");
        pNode->ResetVisitCount();
    }
}

std::vector<TDependencyGraphNode*> TDependencyGraph::SortedNodes() {
    std::vector<TDependencyGraphNode*> oOut;
    for (TDependencyGraphNode* pRoot : m_oDependencyNodeList.Roots()) Walk(pRoot, oOut);
    ResetCounters();
    if (static_cast<int>(oOut.size()) == m_oNodeList.Count()) return oOut;

    // Nodes on a cycle never collect all their visits, and neither does anything below them.
    // They still have to be listed (a table on a foreign-key cycle still needs its script):
    // in the order they were added, each once its parents are out, and where every node
    // left waits on another, the earliest-added one breaks the cycle.
    std::unordered_set<const TDependencyGraphNode*> oDone(oOut.begin(), oOut.end());
    std::vector<TDependencyGraphNode*> oLeft;
    for (int i = 0; i < m_oNodeList.Count(); ++i) {
        auto* pNode = static_cast<TDependencyGraphNode*>(m_oNodeList.Objects(i));
        if (oDone.count(pNode) == 0) oLeft.push_back(pNode);
    }
    auto fReady = [&](const TDependencyGraphNode* p_oNode) {
        return std::all_of(p_oNode->PrevNodes().begin(), p_oNode->PrevNodes().end(),
                           [&](const TDependencyGraphNode* p) { return oDone.count(p) > 0; });
    };
    while (!oLeft.empty()) {
        auto it = std::find_if(oLeft.begin(), oLeft.end(), fReady);
        if (it == oLeft.end()) it = oLeft.begin();
        oOut.push_back(*it);
        oDone.insert(*it);
        oLeft.erase(it);
    }
    return oOut;
}

void TDependencyGraph::GetSortedList(TQVStringList& p_oList, bool p_bReverseOrder) {
    for (TDependencyGraphNode* pNode : SortedNodes()) {
        if (p_bReverseOrder)
            p_oList.Insert(0, pNode->NameAsWideString());
        else
            p_oList.Add(pNode->NameAsWideString());
    }
}

void TDependencyGraph::GetDisplayList(std::vector<WideString>& p_oList) {
    for (TDependencyGraphNode* pRoot : m_oDependencyNodeList.Roots()) {
        std::vector<TDependencyGraphNode*> oReached;
        Walk(pRoot, oReached);
        WideString wsLine;
        for (const TDependencyGraphNode* pNode : oReached) {
            if (!wsLine.empty()) wsLine += u" -> ";
            wsLine += pNode->NameAsWideString();
        }
        p_oList.push_back(wsLine);
    }
    ResetCounters();
}

}  // namespace qv
