// One common table expression of a view.
#include "QVKRV_CTE.h"

namespace qv {

void TQVSQLCTE::Assign(const TQVSQLCTE* p_oSource) {
    if (p_oSource == nullptr || p_oSource == this)
        return;
    m_oColumns.Clear();
    m_oColumns.AddStrings(p_oSource->m_oColumns);
    m_wsName = p_oSource->m_wsName;
}

}  // namespace qv
