/*
 * Builds both structures and the tree together with the comparison, so its accessors can
 * dereference them unchecked, and gives out copies of its names under other settings.
 */
#include "QVKRV_Comparison.h"

#include <utility>

namespace qv {

TQVComparison::TQVComparison(TQVComparisonRequest p_oRequest)
    : m_oRequest(std::move(p_oRequest)),
      m_oSourceDB(std::make_unique<TDBStructure>()),
      m_oTargetDB(std::make_unique<TDBStructure>()),
      m_oTree(std::make_unique<TQVTreeView>()) {}

TSourceTargetName TQVComparison::NamesWithOptions(const TQVCompareOptions& p_oOptions) const {
    TSourceTargetName oNames = m_oNames;
    oNames.SetCompareOptions(p_oOptions);
    return oNames;
}

}  // namespace qv
