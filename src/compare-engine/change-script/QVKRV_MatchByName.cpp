// Matching operations by object name.
#include "QVKRV_MatchByName.h"

#include "QVKRV_ScriptOperation.h"

namespace qv {

// Appends to p_oResult without clearing it; duplicate names pair one to one, so two against one
// add one.
void MatchOperationsByName(const std::vector<TScriptOperation*>& p_oList1,
                           const std::vector<TScriptOperation*>& p_oList2,
                           std::vector<TScriptOperation*>& p_oResult) {
    // A null name counts as empty text, so nameless operations match each other.
    MatchByName(p_oList1, p_oList2, p_oResult, [](const TScriptOperation* p_pOp) { return p_pOp->GetObjectName(); });
}

}  // namespace qv
