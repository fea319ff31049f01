// Schemas, roles, XML schema collections and full-text catalogs.
#include "QVKRV_DBObjects_Other.h"

namespace qv {

TQVSQLRole::TQVSQLRole(const WideString& p_wsRoleName, bool p_bSystemRole) : m_bStandardSystemRole(p_bSystemRole) {
    // Set directly rather than through SetName: a role under construction holds no earlier name
    // that an index would have to be told about.
    m_oName = TQVSQLObjectName::CreateObjectName(p_wsRoleName);
}

std::unique_ptr<TQVSQLRole> TQVSQLRole::CreateRoleName(const WideString& p_wsRoleName, bool p_bSystemRole) {
    return std::make_unique<TQVSQLRole>(p_wsRoleName, p_bSystemRole);
}

TQVSQLRole::TQVSQLRole(const TQVSQLRole& p_oSource)
    : TQVSQLBaseObject(p_oSource),
      m_sAuthorization(p_oSource.m_sAuthorization),
      m_bStandardSystemRole(p_oSource.m_bStandardSystemRole) {
    // The base copies the name into one of the new role's own; the members are not among the
    // initialisers, so they are added here.
    m_oMembers.AddStrings(p_oSource.m_oMembers);
}

void TQVSQLRole::AddMember(const WideString& p_wsMemberName) {
    m_oMembers.Add(p_wsMemberName);
}

// Matches ignoring case, so "Bob" removes "BOB"; an unknown name changes nothing. It stops at the
// first match, before the shifted positions could matter.
void TQVSQLRole::RemoveMember(const WideString& p_wsMemberName) {
    for (int i = 0; i < m_oMembers.Count(); ++i) {
        if (SameText(m_oMembers.GetWideString(i), p_wsMemberName)) {
            m_oMembers.Delete(i);
            return;
        }
    }
}

bool TQVSQLFullTextCatalog::Equals(const TQVSQLFullTextCatalog* p_oCatalog) const {
    if (p_oCatalog == nullptr)
        return false;
    // Two unset names count as equal; a set name against an unset one is unequal, since the name's
    // Equals returns false for null.
    const bool l_bNames = m_oName ? m_oName->Equals(p_oCatalog->m_oName.get()) : !p_oCatalog->m_oName;
    // Accent sensitivity counts only when both sides give it, so a catalog without it can equal
    // both an ON and an OFF one: equality here is not transitive.
    return SameText(m_wsFileGroup, p_oCatalog->m_wsFileGroup) && SameText(m_wsPath, p_oCatalog->m_wsPath) &&
           SameText(m_wsAuthorization, p_oCatalog->m_wsAuthorization) &&
           (!m_bAccentSensitivityGiven || !p_oCatalog->m_bAccentSensitivityGiven ||
            m_bAccentSensitivity == p_oCatalog->m_bAccentSensitivity) &&
           m_bIsDefault == p_oCatalog->m_bIsDefault &&
           l_bNames;
}

}  // namespace qv
