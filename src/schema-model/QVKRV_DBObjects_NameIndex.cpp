// The map by folded name beside an object list.
#include "QVKRV_DBObjects_NameIndex.h"

#include <typeinfo>

namespace qv {

namespace {

// One map holds three kinds of key, told apart by their first character: 'S' a simple name,
// 'O' the object part of a name without a simple name, 'P' the object part of any name.
void MakeKey(char16_t p_cKind, const WideString& p_wsName, WideString& p_wsKey)
{
    p_wsKey.assign(1, p_cKind);
    p_wsKey += p_wsName;
    for (std::size_t i = 1; i < p_wsKey.size(); ++i)
        p_wsKey[i] = FoldCaseChar(p_wsKey[i]);
}

}  // namespace

void TQVNameIndex::Add(std::uint32_t p_iPosition, const TQVSQLObjectName* p_oName) const
{
    // Only the plain name's equality is known here; anything else is tried as it is.
    if (p_oName == nullptr || typeid(*p_oName) != typeid(TQVSQLObjectName)) {
        m_aiUnkeyed.push_back(p_iPosition);
        return;
    }
    p_oName->MarkIndexed();
    WideString wsKey;
    if (!p_oName->SimpleNameAsWideString().empty())
        MakeKey(u'S', p_oName->SimpleNameAsWideString(), wsKey);
    else
        MakeKey(u'O', p_oName->ObjectNameAsWideString(), wsKey);
    m_oKeys[wsKey].push_back(p_iPosition);
    MakeKey(u'P', p_oName->ObjectNameAsWideString(), wsKey);
    m_oKeys[std::move(wsKey)].push_back(p_iPosition);
}

const TQVNameIndex::TPositions& TQVNameIndex::Bucket(char16_t p_cKind, const WideString& p_wsName) const
{
    static const TPositions c_aiEmpty;
    MakeKey(p_cKind, p_wsName, m_wsProbe);
    auto it = m_oKeys.find(m_wsProbe);
    return it != m_oKeys.end() ? it->second : c_aiEmpty;
}

}  // namespace qv
