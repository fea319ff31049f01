// Constraint statements: ADD CONSTRAINT, CREATE INDEX, DROP and made-up names.
#include "QVKRV_DBConstraint.h"

#include "QVKRV_Classes2.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_SQLScripter.h"
#include "QVKR_TextHelpers.h"

namespace qv {

namespace {

// The owner-qualified quoted name of a table or view; an unnamed one quotes an empty name.
WideString QuotedTableName(const TQVSQLBaseObject* p_oTableOrView, TSQLScripter* p_oSQLScripter)
{
    const TQVSQLObjectName oNoName;
    const TQVSQLObjectName* oName = p_oTableOrView != nullptr ? p_oTableOrView->Name() : nullptr;
    return ObjectNameToQuotedText(oName != nullptr ? *oName : oNoName, p_oSQLScripter);
}

WideString FieldListSQL(const TQVSQLConstraintFieldList& p_oFields, TSQLScripter* p_oSQLScripter)
{
    WideString wsResult;
    for (const auto& oField : p_oFields) {
        if (!wsResult.empty())
            wsResult += u",";
        wsResult += oField->ToSQLDefn(p_oSQLScripter);
    }
    return wsResult;
}

bool IsIndexKind(TQVSQLConstraintType p_kType) { return p_kType == dbctIndex || p_kType == dbctXmlIndex; }

}  // namespace

void TDBConstraint::GetFullCreateSQLForTableOrViewWide(const TQVSQLTableViewBase* p_oTableOrView,
                                                       TSQLScripter* p_oSQLScripter,
                                                       TQVSQLSimpleStatements& p_oSQL, bool p_bFileGroups) const
{
    WideString wsSQL;
    const auto* pTable = dynamic_cast<const TQVSQLTable*>(p_oTableOrView);
    if (m_kConstraintType == dbctIndex && pTable != nullptr && pTable->MemoryOptimized()) {
        // A memory-optimised table takes no CREATE INDEX; its indexes are added as table items.
        wsSQL = u"ALTER TABLE " + QuotedTableName(p_oTableOrView, p_oSQLScripter) + u" ADD " +
                GetConstraintSQLDefInBody(p_oSQLScripter, p_bFileGroups);
    } else if (IsIndexKind(m_kConstraintType)) {
        wsSQL = u"CREATE " + GetConstraintSQLDefForCreate(p_oSQLScripter, p_oTableOrView, p_bFileGroups);
    } else {
        const WideString wsKind = p_oTableOrView != nullptr ? p_oTableOrView->TypeNameForSQLText() : u"TABLE";
        wsSQL = u"ALTER " + wsKind + u" " + QuotedTableName(p_oTableOrView, p_oSQLScripter) +
                u" ADD CONSTRAINT " + GetConstraintSQLDefForAlter(p_oSQLScripter, p_bFileGroups);
    }
    p_oSQL.AddStatement(wsSQL, sstAddConstraints);
}

void TDBConstraint::GetFullDropSQLForTableWide(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                                               TQVSQLSimpleStatements& p_oSQL) const
{
    const WideString wsTable = QuotedTableName(p_oTable, p_oSQLScripter);
    const WideString wsName = p_oSQLScripter->QuotedObjectNameWide(m_wsName);
    WideString wsSQL;
    switch (m_kConstraintType) {
    case dbctIndex:
        // A memory-optimised table's indexes are table items: DROP INDEX does not reach them.
        wsSQL = p_oTable != nullptr && p_oTable->MemoryOptimized() ? u"ALTER TABLE " + wsTable + u" DROP INDEX " + wsName
                                                                    : u"DROP INDEX " + wsTable + u"." + wsName;
        break;
    case dbctXmlIndex:
        // An XML index is no constraint: ALTER TABLE ... DROP CONSTRAINT does not remove it.
        wsSQL = u"DROP INDEX " + wsName + u" ON " + wsTable;
        break;
    case dbctNone:
    case dbctPrimaryKey:
    case dbctForeignKey:
    case dbctUnique:
    case dbctCheck:
    case dbctDefault:
        wsSQL = u"ALTER TABLE " + wsTable + u" DROP CONSTRAINT " + wsName;
        break;
    }
    p_oSQL.AddStatement(wsSQL, sstDropConstraints);
}

WideString TDBConstraint::GetConstraintSQLDefForAlter(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const
{
    WideString wsResult = p_oSQLScripter->QuotedObjectNameWide(m_wsName);
    const WideString wsNotForReplication = m_bForReplication ? u"" : u" NOT FOR REPLICATION";
    switch (m_kConstraintType) {
    case dbctPrimaryKey:
    case dbctUnique:
    case dbctXmlIndex:
        wsResult += u" " + TypeKeywords() + HashKeyword() + u" " + ColumnPart(p_oSQLScripter, p_bFileGroups);
        break;
    case dbctForeignKey: {
        const TQVSQLObjectName oNoName;
        const TQVSQLObjectName* oRef = GetReferenceObjectName() ? GetReferenceObjectName() : &oNoName;
        WideString wsForeign;
        for (int i = 0; i < ForeignFieldNames().Count(); ++i) {
            if (i > 0)
                wsForeign += u",";
            wsForeign += p_oSQLScripter->QuotedObjectNameWide(ForeignFieldNames().WideStrings(i));
        }
        wsResult += u" FOREIGN KEY (" + FieldListSQL(m_oPrimaryFieldList, p_oSQLScripter) + u") REFERENCES " +
                    ObjectNameToQuotedText(*oRef, p_oSQLScripter) + u" (" + wsForeign + u")";
        const WideString wsCascade = CascadeOptionsDefinitionAsWideString();
        if (!wsCascade.empty())
            wsResult += u" " + wsCascade;
        wsResult += wsNotForReplication;
        break;
    }
    case dbctCheck:
        wsResult += u" CHECK" + wsNotForReplication + u" (" + DefTextAsWideString() + u")";
        break;
    case dbctDefault:
        // The closing delimiter of the quoted name separates it from DEFAULT.
        wsResult += u"DEFAULT (" + DefaultFieldValueAsWideString() + u") FOR " +
                    p_oSQLScripter->QuotedObjectNameWide(DefaultFieldNameAsWideString());
        break;
    case dbctNone:
    case dbctIndex:
        break;
    }
    return wsResult;
}

WideString TDBConstraint::GetConstraintSQLDefInBody(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const
{
    const WideString wsName =
        Unnamed() ? WideString() : u"CONSTRAINT " + p_oSQLScripter->QuotedObjectNameWide(m_wsName) + u" ";
    switch (m_kConstraintType) {
    case dbctPrimaryKey:
    case dbctUnique:
        return wsName + TypeKeywords() + HashKeyword() + ColumnPart(p_oSQLScripter, p_bFileGroups);
    case dbctCheck:
        return wsName + u"CHECK" + (m_bForReplication ? u"" : u" NOT FOR REPLICATION") + u" (" + DefTextAsWideString() + u")";
    case dbctIndex:
        return u"INDEX " + p_oSQLScripter->QuotedObjectNameWide(m_wsName) + u" " + TypeKeywords() + HashKeyword() +
               ColumnPart(p_oSQLScripter, p_bFileGroups);
    case dbctNone:
    case dbctForeignKey:
    case dbctDefault:
    case dbctXmlIndex:
        break;
    }
    return WideString();
}

WideString TDBConstraint::GetConstraintSQLDefForCreate(TSQLScripter* p_oSQLScripter,
                                                       const TQVSQLTableViewBase* p_oTableOrView,
                                                       bool p_bFileGroups) const
{
    if (!IsIndexKind(m_kConstraintType))
        return u"";
    return TypeKeywords() + u"INDEX " + p_oSQLScripter->QuotedObjectNameWide(m_wsName) + u" ON " +
           QuotedTableName(p_oTableOrView, p_oSQLScripter) + u" " + ColumnPart(p_oSQLScripter, p_bFileGroups);
}

WideString TDBConstraint::TypeKeywords() const
{
    WideString wsResult;
    if (m_kConstraintType == dbctUnique || m_bUnique)
        wsResult = u"UNIQUE ";
    else if (m_kConstraintType == dbctPrimaryKey)
        wsResult = u"PRIMARY KEY ";
    else if (m_kConstraintType == dbctXmlIndex && m_bPrimaryXmlIndex)
        wsResult = u"PRIMARY ";
    if (m_kConstraintType == dbctXmlIndex)
        wsResult += u"XML ";
    else
        wsResult += m_bClustered ? u"CLUSTERED " : u"NONCLUSTERED ";
    return wsResult;
}

WideString TDBConstraint::HashKeyword() const
{
    return Hash() ? u"HASH " : u"";
}

WideString TDBConstraint::ColumnPart(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const
{
    WideString wsResult = u"(" + FieldListSQL(m_oPrimaryFieldList, p_oSQLScripter) + u")";
    if (XmlUsingIndexName()) {
        wsResult += u" USING XML INDEX " + XmlUsingIndexName()->AsFullObjectNameWide(p_oSQLScripter, false, false);
        if (!XmlForOption().empty())
            wsResult += u" FOR " + XmlForOption();
    }
    // INCLUDE stands before WITH: the server takes no other order.
    if (!IncludeFieldList().empty())
        wsResult += u" INCLUDE (" + IncludeFieldsToWideString(p_oSQLScripter, false) + u")";
    const WideString wsWith = WithOptionsDefinitionAsWideString();
    if (!wsWith.empty())
        wsResult += u" WITH " + wsWith;
    if (!OnDeviceAsWideString().empty() && p_bFileGroups)
        wsResult += u" ON " + p_oSQLScripter->QuotedIdentifierWide(OnDeviceAsWideString());
    return wsResult;
}

WideString TDBConstraint::GetNameForUnnamedWide(const WideString& p_wsTableName) const
{
    std::int32_t iSum = 0;
    for (const auto& oField : m_oPrimaryFieldList)
        iSum += CharCodeSum(oField->Name());
    for (int i = 0; i < ForeignFieldNames().Count(); ++i)
        iSum += CharCodeSum(ForeignFieldNames().WideStrings(i));
    iSum %= 256;

    const WideString wsPrimaryField = m_oPrimaryFieldList.size() == 1 ? m_oPrimaryFieldList[0]->Name() : u"";
    const WideString wsRefTable =
        GetReferenceObjectName() ? GetReferenceObjectName()->ObjectNameAsWideString() : WideString(u"NO_TABLE");
    const WideString wsTablePart = p_wsTableName + u"_" + wsPrimaryField;
    switch (m_kConstraintType) {
    case dbctPrimaryKey: return u"PK_U_" + wsTablePart;
    case dbctUnique: return u"UC_U_" + wsTablePart;
    case dbctIndex: return u"IX_U_" + wsTablePart;
    case dbctDefault: return u"DF_U_" + wsTablePart;
    case dbctCheck: return u"CK_U_" + wsTablePart;
    case dbctForeignKey: return u"FK_U_" + p_wsTableName + u"_" + wsRefTable + u"_" + wsPrimaryField;
    case dbctNone:
    case dbctXmlIndex: break;
    }
    return u"ZZ_U_" + IntToWide(iSum);
}

WideString TDBConstraint::GetNameForUnnamedWide(const WideString& p_wsTableName,
                                                const TQVSQLTableViewBase* p_oTableOrView) const
{
    const WideString wsBase = GetNameForUnnamedWide(p_wsTableName);
    if (p_oTableOrView == nullptr)
        return wsBase;
    auto bTaken = [&](const WideString& p_wsName) {
        for (const auto& oConstraint : p_oTableOrView->Constraints())
            if (oConstraint.get() != this && SameText(oConstraint->NameAsWideString(), p_wsName))
                return true;
        return false;
    };
    WideString wsName = wsBase;
    for (long long i = 2; bTaken(wsName); ++i)
        wsName = wsBase + u"_" + IntToWide(i);
    return wsName;
}

}  // namespace qv
