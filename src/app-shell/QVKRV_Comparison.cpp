#include "QVKRV_Comparison.h"

#include <utility>

#include "QVKRV_AppOptions.h"

namespace qv {

TQVComparison::TQVComparison(TQVComparisonRequest p_oRequest)
    : m_oRequest(std::move(p_oRequest)),
      m_oSourceDB(std::make_unique<TDBStructure>()),
      m_oTargetDB(std::make_unique<TDBStructure>()),
      m_oTree(std::make_unique<TQVTreeView>()) {}

TSourceTargetName TQVComparison::NamesWithCurrentSettings() const {
    TSourceTargetName oNames = m_oNames;
    oNames.SetCompareOptions(CompareOptionsOf(AppOptions(), CurrentProject().Options()));
    return oNames;
}

}  // namespace qv
