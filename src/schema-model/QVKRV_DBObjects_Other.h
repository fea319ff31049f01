// The four small named object kinds: schemas, database roles (including the nine fixed
// roles every database starts with), XML schema collections and full-text catalogs.
#pragma once
#include <memory>

#include "QVKRV_DBObjects_Names.h"
#include "QVWideStringList.h"

namespace qv {

// CREATE SCHEMA, with its AUTHORIZATION owner.
class TQVSQLSchema final : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLSchema, TQVSQLObjectWithProperties)
public:
    TQVSQLSchema() = default;

    const WideString& Authorization() const { return m_sAuthorization; }
    void SetAuthorization(const WideString& p_ws) { m_sAuthorization = p_ws; }

protected:
    TQVSQLSchema(const TQVSQLSchema&) = default;

    WideString m_sAuthorization;
};

// A database role: CREATE ROLE with its members (sp_addrolemember or ALTER ROLE ... ADD
// MEMBER, in the order added), or
// one of the nine fixed roles.
class TQVSQLRole final : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLRole, TQVSQLObjectWithProperties)
public:
    TQVSQLRole() = default;
    // A role named p_wsRoleName (object part only), no authorization, no members.
    TQVSQLRole(const WideString& p_wsRoleName, bool p_bSystemRole);
    static std::unique_ptr<TQVSQLRole> CreateRoleName(const WideString& p_wsRoleName, bool p_bSystemRole);

    const WideString& Authorization() const { return m_sAuthorization; }
    void SetAuthorization(const WideString& p_ws) { m_sAuthorization = p_ws; }
    bool StandardSystemRole() const { return m_bStandardSystemRole; }
    void SetStandardSystemRole(bool p_b) { m_bStandardSystemRole = p_b; }

    void AddMember(const WideString& p_wsMemberName);
    // Takes away the first member of that name (ignoring case), if any.
    void RemoveMember(const WideString& p_wsMemberName);
    int MemberCount() const { return m_oMembers.Count(); }
    WideString GetMember(int p_iIdx) const { return m_oMembers.GetWideString(p_iIdx); }

protected:
    TQVSQLRole(const TQVSQLRole& p_oSource);

    WideString m_sAuthorization;
    bool m_bStandardSystemRole = false;
    TQVStringList m_oMembers;
};

// CREATE XML SCHEMA COLLECTION, with the schema text as written.
class TQVSQLXmlSchemaCollection final : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLXmlSchemaCollection, TQVSQLObjectWithProperties)
public:
    TQVSQLXmlSchemaCollection() = default;

    const WideString& XmlText() const { return m_wsXmlText; }
    void SetXmlText(const WideString& p_ws) { m_wsXmlText = p_ws; }

protected:
    TQVSQLXmlSchemaCollection(const TQVSQLXmlSchemaCollection&) = default;

    WideString m_wsXmlText;
};

// CREATE FULLTEXT CATALOG.
class TQVSQLFullTextCatalog : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLFullTextCatalog, TQVSQLObjectWithProperties)
public:
    TQVSQLFullTextCatalog() = default;

    const WideString& FileGroup() const { return m_wsFileGroup; }
    void SetFileGroup(const WideString& p_ws) { m_wsFileGroup = p_ws; }
    const WideString& Path() const { return m_wsPath; }
    void SetPath(const WideString& p_ws) { m_wsPath = p_ws; }
    bool AccentSensitivity() const { return m_bAccentSensitivity; }
    // Setting it marks it as given: a catalog whose script says nothing takes the
    // database's accent sensitivity, and its CREATE says nothing either.
    void SetAccentSensitivity(bool p_b) {
        m_bAccentSensitivity = p_b;
        m_bAccentSensitivityGiven = true;
    }
    bool AccentSensitivityGiven() const { return m_bAccentSensitivityGiven; }
    bool IsDefault() const { return m_bIsDefault; }
    void SetIsDefault(bool p_b) { m_bIsDefault = p_b; }
    const WideString& Authorization() const { return m_wsAuthorization; }
    void SetAuthorization(const WideString& p_ws) { m_wsAuthorization = p_ws; }

    // File group, path and authorization equal ignoring case, the default flag equal, the
    // accent sensitivity equal where both give it, and the names Equals.
    virtual bool Equals(const TQVSQLFullTextCatalog* p_oCatalog) const;

protected:
    TQVSQLFullTextCatalog(const TQVSQLFullTextCatalog&) = default;

    WideString m_wsFileGroup;
    WideString m_wsPath;
    bool m_bAccentSensitivity = false;
    bool m_bAccentSensitivityGiven = false;
    bool m_bIsDefault = false;
    WideString m_wsAuthorization;
};

}  // namespace qv
