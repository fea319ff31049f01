// TDependencyGraph: named items and parent-child pairs between them (the child depends on
// the parent), listed so that every item comes after all of its parents, or in the exact
// reverse of that order. Tables are ordered by their foreign keys with it. Names are wide
// texts compared ignoring case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVWideStringList.h"

namespace qv {

// A node refused by the root list.
class EQVDependencyNodeList : public Exception {
public:
    using Exception::Exception;
};

// The order of the nodes that a walk from the roots could not place (they stand on a cycle
// or below one), given by index in the order they were added: the first one whose parents
// are all out goes next, and where every node left waits on another, the earliest-added one
// breaks the cycle. p_aWaits[i] counts the parents of node i not out yet; p_pEachNext(i,
// p_pChild) hands the index of each child of node i that is among these nodes to p_pChild.
template <class TEachNext>
std::vector<std::size_t> OrderOfNodesLeft(std::vector<std::size_t> p_aWaits, TEachNext p_pEachNext) {
    const std::size_t iCount = p_aWaits.size();
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> oReady;
    for (std::size_t i = 0; i < iCount; ++i)
        if (p_aWaits[i] == 0) oReady.push(i);
    std::vector<bool> aOut(iCount, false);
    std::vector<std::size_t> aOrder;
    aOrder.reserve(iCount);
    std::size_t iFirstLeft = 0;
    while (aOrder.size() < iCount) {
        while (!oReady.empty() && aOut[oReady.top()]) oReady.pop();
        std::size_t i = 0;
        if (!oReady.empty()) {
            i = oReady.top();
            oReady.pop();
        } else {
            while (aOut[iFirstLeft]) ++iFirstLeft;
            i = iFirstLeft;
        }
        aOut[i] = true;
        aOrder.push_back(i);
        p_pEachNext(i, [&](std::size_t p_iChild) {
            std::size_t& iWaits = p_aWaits[p_iChild];
            if (iWaits > 0 && --iWaits == 0) oReady.push(p_iChild);
        });
    }
    return aOrder;
}

// One item with its links; the graph owns the nodes, links only refer to them.
class TDependencyGraphNode {
public:
    explicit TDependencyGraphNode(WideString p_wsName) : m_wsName(std::move(p_wsName)) {}
    TDependencyGraphNode(const TDependencyGraphNode&) = delete;
    TDependencyGraphNode& operator=(const TDependencyGraphNode&) = delete;

    const WideString& NameAsWideString() const { return m_wsName; }
    const std::vector<TDependencyGraphNode*>& PrevNodes() const { return m_oPrevNodes; }
    const std::vector<TDependencyGraphNode*>& NextNodes() const { return m_oNextNodes; }
    int PrevNodeCount() const { return static_cast<int>(m_oPrevNodes.size()); }
    int NextNodeCount() const { return static_cast<int>(m_oNextNodes.size()); }
    int VisitCount() const { return m_iVisitCount; }

    void AddPrevNode(TDependencyGraphNode* p_oNode);
    void AddNextNode(TDependencyGraphNode* p_oNode) { m_oNextNodes.push_back(p_oNode); }
    // True while the node has never been given a parent.
    bool IsRootNode() const { return !m_bHadParent; }
    void Visit() { ++m_iVisitCount; }
    void ResetVisitCount() { m_iVisitCount = 0; }

private:
    WideString m_wsName;
    std::vector<TDependencyGraphNode*> m_oPrevNodes;
    std::vector<TDependencyGraphNode*> m_oNextNodes;
    int m_iVisitCount = 0;
    bool m_bHadParent = false;
};

// The root nodes in the order they were added; it also owns every node of its graph.
class TDependencyNodeList {
public:
    // Creates a root node and appends it to the roots.
    TDependencyGraphNode* AddNode(const WideString& p_wsNode);
    // Creates a node that is not a root (it is about to get a parent).
    TDependencyGraphNode* CreateNode(const WideString& p_wsNode);
    // Removes p_oNode from the roots and links it under p_oNewParentNode. A node that is
    // not a root raises EQVDependencyNodeList "MoveRootNode - couldn't find node reference".
    void MoveRootNode(TDependencyGraphNode* p_oNode, TDependencyGraphNode* p_oNewParentNode);

    const std::vector<TDependencyGraphNode*>& Roots() const;

private:
    // The roots in order; a moved node leaves the set at once and the list when next read,
    // so that moving many nodes costs no walk over the list each.
    mutable std::vector<TDependencyGraphNode*> m_oNodeList;
    std::unordered_set<const TDependencyGraphNode*> m_oRootSet;
    mutable bool m_bMoved = false;
    std::vector<std::unique_ptr<TDependencyGraphNode>> m_oOwnedNodes;
};

class TDependencyGraph {
public:
    TDependencyGraph();
    TDependencyGraph(const TDependencyGraph&) = delete;
    TDependencyGraph& operator=(const TDependencyGraph&) = delete;

    // Records that p_wsChild depends on p_wsParent; an empty child (or one equal to the
    // parent ignoring case) only makes sure the parent exists. The same pair twice links
    // twice.
    void AddDependencyPair(const WideString& p_wsParent, const WideString& p_wsChild);

    // Every name, each after all of its parents. Items on a cycle, and items that depend on
    // one, cannot meet that rule: they follow all the others, each as soon as its parents
    // are out, and where only cycles remain the earliest-added item goes first. With
    // p_bReverseOrder the names go in front of what p_oList holds, in exactly the reverse
    // order; otherwise they are appended.
    void GetSortedList(TQVStringList& p_oList, bool p_bReverseOrder);

    // For each root in order, one line with the names its walk reaches, joined by " -> ".
    void GetDisplayList(std::vector<WideString>& p_oList);

private:
    // The walk of the ordering: a node comes out once all its parents have visited it.
    void Walk(TDependencyGraphNode* p_oNode, std::vector<TDependencyGraphNode*>& p_oOut);
    void ResetCounters();
    TDependencyGraphNode* FindNode(const WideString& p_wsName) const;
    std::vector<TDependencyGraphNode*> SortedNodes();

    TQVStringList m_oNodeList;                                        // every name, with its node as the item's object
    std::unordered_map<WideString, TDependencyGraphNode*> m_oByName;  // case-folded name
    TDependencyNodeList m_oDependencyNodeList;
};

// Items 0 to n-1 with edges (p_aNext[a] holds b: a goes before b), in an order that keeps
// every edge, each item as early as its edges allow and, among items free to go, the lowest
// index first: items without edges keep their order. Items on a cycle keep their index order
// among themselves (the edges of the cycle that run against it are not kept); each such set
// goes to p_pCycles (when given), in index order, the sets by their first item.
std::vector<std::size_t> StableDependencyOrder(const std::vector<std::vector<std::size_t>>& p_aNext,
                                               std::vector<std::vector<std::size_t>>* p_pCycles = nullptr);
// The same, the edges held in one list: those of item a are p_aNext[p_aStart[a] ..
// p_aStart[a + 1]), p_aStart holding one entry more than there are items.
std::vector<std::size_t> StableDependencyOrder(std::span<const std::uint32_t> p_aStart,
                                               std::span<const std::uint32_t> p_aNext,
                                               std::vector<std::vector<std::size_t>>* p_pCycles = nullptr);

}  // namespace qv
