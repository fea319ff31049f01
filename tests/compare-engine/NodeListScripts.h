// Two sides compared table by table and put into a table node list in dependency order.
#pragma once
#include "QVKRV_SourceTargetNodeClasses.h"
#include "TransformTableScripts.h"

namespace qv::test {

// Member order matters: destruction runs from the last member up, so the list goes before the
// compared nodes, and those before the two sides whose operations they point to.
struct NodeListRun {
    std::unique_ptr<LoadedSide> m_oSource;
    std::unique_ptr<LoadedSide> m_oTarget;
    std::vector<ComparedObject> m_oCompared;
    TSourceTargetNodeList m_oList;
};

inline std::unique_ptr<NodeListRun> MakeNodeList(std::unique_ptr<LoadedSide> p_oSource,
                                                 std::unique_ptr<LoadedSide> p_oTarget) {
    auto o = std::make_unique<NodeListRun>();
    o->m_oSource = std::move(p_oSource);
    o->m_oTarget = std::move(p_oTarget);
    // CompareSides walks the source's CREATEs only, so an object found just in the target gets no
    // node here.
    o->m_oCompared = CompareSides(*o->m_oSource->m_oStructure, *o->m_oTarget->m_oStructure);
    TCompareNodeChildren oChildren;
    // These are borrowed pointers; m_oCompared keeps the nodes alive after this local list is
    // gone.
    for (const ComparedObject& c : o->m_oCompared) oChildren.push_back(c.m_oNode.get());
    TQVStringList oNames;
    GetTableNamesInDependencyOrder(*o->m_oSource->m_oStructure, oNames);
    o->m_oList.SourceDB = o->m_oSource->m_oStructure.get();
    o->m_oList.TargetDB = o->m_oTarget->m_oStructure.get();
    o->m_oList.PopulateFromTableNameList(oChildren, oNames);
    return o;
}

}  // namespace qv::test
