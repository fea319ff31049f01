// The map by folded name beside an object list.
#include "QVKRV_DBObjects_NameIndex.h"

#include <functional>
#include <string_view>
#include <typeinfo>

namespace qv {

// Three kinds of key share the map, told apart by a first character: 'S' a simple name, 'O'
// the object part of a name without a simple name, 'P' the object part of any name.
std::size_t TQVNameIndex::KeyHash(char16_t p_cKind, const WideString& p_wsName) const {
    m_wsFolded.assign(1, p_cKind);
    m_wsFolded += p_wsName;
    for (std::size_t i = 1; i < m_wsFolded.size(); ++i)
        m_wsFolded[i] = FoldCaseChar(m_wsFolded[i]);
    return std::hash<std::u16string_view>()(m_wsFolded);
}

void TQVNameIndex::Add(std::uint32_t p_iPosition, const TQVSQLObjectName* p_oName) const {
    // Only the plain name's equality is known here; anything else is tried as it is.
    if (p_oName == nullptr || typeid(*p_oName) != typeid(TQVSQLObjectName)) {
        m_aiUnkeyed.push_back(p_iPosition);
        return;
    }
    p_oName->MarkIndexed();
    if (!p_oName->SimpleNameAsWideString().empty())
        m_oKeys.emplace(KeyHash(u'S', p_oName->SimpleNameAsWideString()), p_iPosition);
    else
        m_oKeys.emplace(KeyHash(u'O', p_oName->ObjectNameAsWideString()), p_iPosition);
    m_oKeys.emplace(KeyHash(u'P', p_oName->ObjectNameAsWideString()), p_iPosition);
}

}  // namespace qv
