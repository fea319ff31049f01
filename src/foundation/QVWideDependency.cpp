// Dependency order of named items.
#include "QVWideDependency.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <unordered_set>

namespace qv {

// Builds a graph from named parent-child pairs and lists its nodes with parents first.
// AddDependencyPair brings in nodes and links; a listing then walks down from the roots, letting a
// node out on the visit that completes its parent count, and SortedNodes hands whatever no walk
// completed to OrderOfNodesLeft. Visit counts live in the nodes and are shared by the walks of one
// listing, so they are reset once after the last root. StableDependencyOrder works on plain
// indexes instead: it finds the strongly connected sets, then releases items lowest index first.
void TDependencyGraphNode::AddPrevNode(TDependencyGraphNode* p_oNode) {
    m_oPrevNodes.push_back(p_oNode);
    m_bHadParent = true;
}

TDependencyGraphNode* TDependencyNodeList::AddNode(const WideString& p_wsNode) {
    TDependencyGraphNode* pNode = CreateNode(p_wsNode);
    m_oNodeList.push_back(pNode);
    m_oRootSet.insert(pNode);
    return pNode;
}

// The reference is to the member list itself, so a later AddNode, or a call of this method after a
// move, changes what the caller sees.
const std::vector<TDependencyGraphNode*>& TDependencyNodeList::Roots() const {
    if (m_bMoved) {
        std::erase_if(m_oNodeList, [&](const TDependencyGraphNode* p) { return m_oRootSet.count(p) == 0; });
        m_bMoved = false;
    }
    return m_oNodeList;
}

TDependencyGraphNode* TDependencyNodeList::CreateNode(const WideString& p_wsNode) {
    // Each node has its own allocation, so its address holds while the owning vector grows; the
    // links, the root set and the name map all keep raw pointers to it.
    m_oOwnedNodes.push_back(std::make_unique<TDependencyGraphNode>(p_wsNode));
    return m_oOwnedNodes.back().get();
}

void TDependencyNodeList::MoveRootNode(TDependencyGraphNode* p_oNode,
                                       TDependencyGraphNode* p_oNewParentNode) {
    // The erase doubles as the membership test and comes before any link is made, so a refused
    // node leaves the graph unchanged.
    if (m_oRootSet.erase(p_oNode) == 0) throw EQVDependencyNodeList(u"MoveRootNode - couldn't find node reference");
    m_bMoved = true;
    p_oNewParentNode->AddNextNode(p_oNode);
    p_oNode->AddPrevNode(p_oNewParentNode);
}

TDependencyGraph::TDependencyGraph() = default;

// Finds a node by its folded name, or returns null. Every key put into m_oByName must go through
// the same FoldCase, or the name would be taken for a new one.
TDependencyGraphNode* TDependencyGraph::FindNode(const WideString& p_wsName) const {
    const auto it = m_oByName.find(FoldCase(p_wsName));
    return it == m_oByName.end() ? nullptr : it->second;
}

void TDependencyGraph::AddDependencyPair(const WideString& p_wsParent,
                                         const WideString& p_wsChild) {
    TDependencyGraphNode* pParent = FindNode(p_wsParent);
    TDependencyGraphNode* pChild = p_wsChild.empty() ? nullptr : FindNode(p_wsChild);
    if (pParent == nullptr) {
        pParent = m_oDependencyNodeList.AddNode(p_wsParent);
        m_oNodeList.AddObject(p_wsParent, pParent);
        m_oByName.emplace(FoldCase(p_wsParent), pParent);
    }
    // A pair naming one item twice stops here: a link to itself would leave the node waiting for
    // its own visit.
    if (p_wsChild.empty() || SameText(p_wsChild, p_wsParent)) return;
    if (pChild != nullptr) {
        // Only the first parent takes a child out of the roots; later ones just add links. With
        // A-C and then B-C, C is created under A and the second pair raises its parent count to 2.
        if (!pChild->IsRootNode()) {
            pChild->AddPrevNode(pParent);
            pParent->AddNextNode(pChild);
        } else {
            m_oDependencyNodeList.MoveRootNode(pChild, pParent);
        }
        return;
    }
    // Made with CreateNode, not AddNode, so a node that starts with a parent is never among the
    // roots.
    pChild = m_oDependencyNodeList.CreateNode(p_wsChild);
    m_oNodeList.AddObject(p_wsChild, pChild);
    m_oByName.emplace(FoldCase(p_wsChild), pChild);
    pChild->AddPrevNode(pParent);
    pParent->AddNextNode(pChild);
}

void TDependencyGraph::Walk(TDependencyGraphNode* p_oNode,
                            std::vector<TDependencyGraphNode*>& p_oOut) {
    // Depth first, with a stack of its own: a chain of thousands of tables must not
    // exhaust the program's stack.
    std::vector<std::pair<TDependencyGraphNode*, std::size_t>> aStack;
    auto Arrive = [&](TDependencyGraphNode* p_oAt) {
        p_oAt->Visit();
        // A root has no parents but is visited once as the start, hence at least 1. A node with
        // parents B and C returns early on B's visit and comes out on C's. A pair recorded twice
        // adds two links and two parent entries, so the counts still agree.
        const int iNeeded = std::max(p_oAt->PrevNodeCount(), 1);
        // Each link is followed at most once per listing, so a higher count means the counters
        // were not reset before it.
        if (p_oAt->VisitCount() > iNeeded) throw EAssertionFailed(u"VisitCount > Previous Nodes");
        if (p_oAt->VisitCount() < iNeeded) return;
        p_oOut.push_back(p_oAt);
        aStack.push_back({p_oAt, 0});
    };
    Arrive(p_oNode);
    while (!aStack.empty()) {
        auto& [pAt, iNext] = aStack.back();
        if (iNext == pAt->NextNodes().size()) {
            aStack.pop_back();
            continue;
        }
        // iNext is advanced before Arrive runs, because Arrive may push onto aStack and leave pAt
        // and iNext dangling; neither is used after the call.
        Arrive(pAt->NextNodes()[iNext++]);
    }
}

// Goes through every name rather than the walk's output, since nodes on a cycle may hold partial
// counts without ever coming out.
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
    // With A-B and B-A no root is left, so oOut is empty against a count of 2 and the code below
    // places both, A first.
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
    std::unordered_map<const TDependencyGraphNode*, std::size_t> oPosition;
    for (std::size_t i = 0; i < oLeft.size(); ++i) oPosition[oLeft[i]] = i;
    std::vector<std::size_t> aWaits(oLeft.size(), 0);
    for (std::size_t i = 0; i < oLeft.size(); ++i)
        for (const TDependencyGraphNode* p : oLeft[i]->PrevNodes())
            if (oDone.count(p) == 0) ++aWaits[i];
    const auto EachNext = [&](std::size_t p_i, const auto& p_pChild) {
        for (const TDependencyGraphNode* pNext : oLeft[p_i]->NextNodes())
            if (const auto it = oPosition.find(pNext); it != oPosition.end()) p_pChild(it->second);
    };
    for (std::size_t i : OrderOfNodesLeft(std::move(aWaits), EachNext)) oOut.push_back(oLeft[i]);
    return oOut;
}

void TDependencyGraph::GetSortedList(TQVStringList& p_oList, bool p_bReverseOrder) {
    const std::vector<TDependencyGraphNode*> aSorted = SortedNodes();
    // Adding from the back to an empty list gives the same result as the insertions below without
    // shifting entries each time. Otherwise A, B, C going into a list holding X gives C, B, A, X.
    if (p_bReverseOrder && p_oList.Count() == 0) {
        for (auto it = aSorted.rbegin(); it != aSorted.rend(); ++it) p_oList.Add((*it)->NameAsWideString());
        return;
    }
    for (TDependencyGraphNode* pNode : aSorted) {
        if (p_bReverseOrder)
            p_oList.Insert(0, pNode->NameAsWideString());
        else
            p_oList.Add(pNode->NameAsWideString());
    }
}

// Counts carry over from root to root, so a node under several roots appears only on the line of
// the last one to reach it: A-C and B-C give "A" and "B -> C". Nodes on or below a cycle appear on
// no line.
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

namespace {

// StableDependencyOrder over n items, p_fNext(a) giving the edges of item a.
template <class FNext>
std::vector<std::size_t> StableOrderOf(std::size_t n, FNext p_fNext, std::vector<std::vector<std::size_t>>* p_pCycles) {
    // Strongly connected sets (Tarjan, without recursion: a chain of thousands of items
    // must not exhaust the stack).
    constexpr std::size_t c_iNone = static_cast<std::size_t>(-1);
    // aIndex numbers items as they are discovered, aLow holds the lowest such number known to be
    // reachable within the open set, and aStack keeps the items not yet assigned to a set.
    std::vector<std::size_t> aIndex(n, c_iNone), aLow(n, 0), aSet(n, c_iNone), aStack;
    std::vector<bool> aOnStack(n, false);
    std::vector<std::pair<std::size_t, std::size_t>> aCalls;  // item, next edge to look at
    std::size_t iCounter = 0, iSets = 0;
    for (std::size_t iStart = 0; iStart < n; ++iStart) {
        if (aIndex[iStart] != c_iNone) continue;
        aCalls.push_back({iStart, 0});
        aIndex[iStart] = aLow[iStart] = iCounter++;
        aStack.push_back(iStart);
        aOnStack[iStart] = true;
        while (!aCalls.empty()) {
            auto& [v, e] = aCalls.back();
            if (const auto aNext = p_fNext(v); e < aNext.size()) {
                const std::size_t w = aNext[e++];
                if (aIndex[w] == c_iNone) {
                    aIndex[w] = aLow[w] = iCounter++;
                    aStack.push_back(w);
                    aOnStack[w] = true;
                    aCalls.push_back({w, 0});
                } else if (aOnStack[w]) {
                    // An item off the stack already belongs to a finished set and cannot share a
                    // cycle with v, so only items still on it lower aLow.
                    aLow[v] = std::min(aLow[v], aIndex[w]);
                }
                continue;
            }
            // v refers into aCalls, so its value is copied before the pop.
            const std::size_t iDone = v;
            aCalls.pop_back();
            if (!aCalls.empty()) aLow[aCalls.back().first] = std::min(aLow[aCalls.back().first], aLow[iDone]);
            // An item whose low value is its own index closes a set. With edges 0-1, 1-2 and 2-1,
            // item 2 gets low 1 and passes it to item 1, which closes {1, 2}; item 0 then stands
            // alone.
            if (aLow[iDone] != aIndex[iDone]) continue;
            // Most sets are one item alone: taken off without a list of members.
            if (aStack.back() == iDone) {
                aStack.pop_back();
                aOnStack[iDone] = false;
                aSet[iDone] = iSets++;
                continue;
            }
            std::vector<std::size_t> aMembers;
            std::size_t w;
            do {
                w = aStack.back();
                aStack.pop_back();
                aOnStack[w] = false;
                aSet[w] = iSets;
                aMembers.push_back(w);
            } while (w != iDone);
            ++iSets;
            if (aMembers.size() > 1 && p_pCycles) {
                // Sorting puts the smallest index at the front, which the ordering of the sets
                // below compares. An item with only an edge to itself is not reported.
                std::sort(aMembers.begin(), aMembers.end());
                p_pCycles->push_back(std::move(aMembers));
            }
        }
    }
    if (p_pCycles)
        std::sort(p_pCycles->begin(), p_pCycles->end(),
                  [](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) { return a[0] < b[0]; });

    // Kahn's walk, lowest index first; an edge inside a set counts only when it runs forward.
    auto Kept = [&](std::size_t a, std::size_t b) { return a != b && (aSet[a] != aSet[b] || a < b); };
    // Counts must use the same Kept test as the release below. For 0-1 and 1-0 only 0-1 is kept,
    // so the waits are 0 and 1. The kept edges form no cycle, so every item comes out.
    std::vector<std::size_t> aWaits(n, 0);
    for (std::size_t a = 0; a < n; ++a)
        for (const std::size_t b : p_fNext(a))
            if (Kept(a, b)) ++aWaits[b];
    // The ready items from iNext on are found by walking forward over the waits; an item
    // that becomes ready behind the walk is held in a heap, and goes first: every item in it
    // lies below iNext.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> oBehind;
    std::size_t iNext = 0;
    std::vector<std::size_t> aOrder;
    aOrder.reserve(n);
    for (;;) {
        std::size_t a;
        if (!oBehind.empty()) {
            a = oBehind.top();
            oBehind.pop();
        } else {
            while (iNext < n && aWaits[iNext] != 0) ++iNext;
            if (iNext == n) break;
            a = iNext++;
        }
        aOrder.push_back(a);
        // An item at or past iNext is left for the forward walk to find, which keeps it from being
        // listed twice. With three items and the edge 2-0, the walk passes 0, lists 1 and 2, then
        // takes 0 from the heap.
        for (const std::size_t b : p_fNext(a))
            if (Kept(a, b) && --aWaits[b] == 0 && b < iNext) oBehind.push(b);
    }
    return aOrder;
}

}  // namespace

std::vector<std::size_t> StableDependencyOrder(const std::vector<std::vector<std::size_t>>& p_aNext,
                                               std::vector<std::vector<std::size_t>>* p_pCycles) {
    return StableOrderOf(
        p_aNext.size(), [&](std::size_t a) { return std::span<const std::size_t>(p_aNext[a]); }, p_pCycles);
}

std::vector<std::size_t> StableDependencyOrder(std::span<const std::uint32_t> p_aStart,
                                               std::span<const std::uint32_t> p_aNext,
                                               std::vector<std::vector<std::size_t>>* p_pCycles) {
    // An empty p_aStart means no items and is tested first, as size() - 1 would wrap around.
    // Starts {0, 1, 1} with edges {1} give item 0 an edge to item 1 and item 1 none.
    return StableOrderOf(
        p_aStart.empty() ? 0 : p_aStart.size() - 1,
        [&](std::size_t a) { return p_aNext.subspan(p_aStart[a], p_aStart[a + 1] - p_aStart[a]); }, p_pCycles);
}

}  // namespace qv
