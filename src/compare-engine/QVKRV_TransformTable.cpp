// Table change scripts: drop, create, the rebuild decision and the rebuild through a
// temporary table. The change in place is in QVKRV_TransformTable_InPlace.cpp.
#include "QVKRV_TransformTable.h"

#include <algorithm>
#include <memory>

#include "QVCommonExceptions.h"
#include "QVKRV_ConstraintComparer.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects_Routines.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ExtendedProperties.h"
#include "QVKRV_KeptPermissions.h"
#include "QVKRV_TransformErrors.h"
#include "QVKRV_TransformObjects.h"
#include "QVKRV_ColumnConversion.h"
#include "QVKRV_CompareTables.h"
#include "QVKR_TextHelpers.h"
#include "QVKR_VariantCompare.h"
#include "QVKestrovaGeneral.h"
#include "QVSQLUtil_Common.h"
#include "QVStd.h"

namespace qv {

namespace transform_table {

const TQVSQLFullTextIndex* FullTextIndexOf(const TQVSQLTable* p_oTable) {
    for (int i = 0; i < p_oTable->GetIndexCount(); ++i)
        if (const auto* l_oIndex = dynamic_cast<const TQVSQLFullTextIndex*>(p_oTable->GetIndex(i)))
            return l_oIndex;
    return nullptr;
}

const TDBConstraint& ScriptableConstraint(const TQVSQLConstraint* p_oConstraint) {
    const auto* l_oConstraint = dynamic_cast<const TDBConstraint*>(p_oConstraint);
    if (l_oConstraint == nullptr)
        throw EQVInternalError(u"Constraint \"" + p_oConstraint->NameAsWideString() + u"\" cannot be scripted");
    return *l_oConstraint;
}

void AddConstraintCreateSQL(const TQVSQLConstraint* p_oConstraint, const TQVSQLTableViewBase* p_oTable,
                            TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oSQL,
                            const TSourceTargetName& p_oNames) {
    ScriptableConstraint(p_oConstraint)
        .GetFullCreateSQLForTableOrViewWide(p_oTable, p_oSQLScripter, p_oSQL,
                                            p_oNames.Options().FileGroupsInStatements());
}

void AddConstraintDropSQL(const TQVSQLConstraint* p_oConstraint, const TQVSQLTable* p_oTable,
                          TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oSQL) {
    ScriptableConstraint(p_oConstraint).GetFullDropSQLForTableWide(p_oTable, p_oSQLScripter, p_oSQL);
}

// Pieces of at most 4000 characters: the longest literal the older releases read as one;
// EXEC takes the joined pieces as one batch.
WideString ExecOfModuleText(const WideString& p_wsText, TSQLScripter* p_oSQLScripter) {
    constexpr std::size_t c_iPiece = 4000;
    WideString l_wsResult = u"EXEC(";
    for (std::size_t i = 0; i < p_wsText.size();) {
        std::size_t n = std::min(c_iPiece, p_wsText.size() - i);
        // A surrogate pair stays in one piece.
        if (i + n < p_wsText.size() && p_wsText[i + n - 1] >= 0xD800 && p_wsText[i + n - 1] <= 0xDBFF)
            --n;
        if (i > 0)
            l_wsResult += u"\r\n+ ";
        l_wsResult += p_oSQLScripter->QuotedUnicodeText(WideStringView(p_wsText).substr(i, n), true);
        i += n;
    }
    return l_wsResult + u")";
}

// A DISABLE TRIGGER for a disabled trigger (ENABLE TRIGGER where the target's was disabled
// and it is not created anew), and sp_settriggerorder for each order the source gives it. A
// trigger created or altered has no order (ALTER TRIGGER resets it); with p_bCreated false
// (only the state or order differs) the orders the target has already are left, and those
// the source lacks are set to None.
std::vector<WideString> TriggerStateSQL(const TQVSQLTrigger& p_oSource, const TQVSQLTrigger* p_oTarget, bool p_bCreated,
                                        TSQLScripter* p_oSQLScripter) {
    std::vector<WideString> l_aSQL;
    const WideString wsScope = DDLTriggerScope(&p_oSource);
    const WideString wsOn = !wsScope.empty() ? wsScope
                            : p_oSource.TableName() != nullptr
                                ? ObjectNameToQuotedText(*p_oSource.TableName(), p_oSQLScripter)
                                : WideString();
    const WideString wsName = wsScope.empty() ? ObjectNameToQuotedText(*p_oSource.Name(), p_oSQLScripter)
                                              : p_oSQLScripter->QuotedObjectNameWide(p_oSource.Name()->ObjectNameAsWideString());
    if (!wsOn.empty() && (p_oSource.Disabled() || (p_oTarget != nullptr && p_oTarget->Disabled())))
        l_aSQL.push_back(WideString(p_oSource.Disabled() ? u"DISABLE" : u"ENABLE") + u" TRIGGER " + wsName + u" ON " +
                         wsOn);
    const WideString wsNamespace = wsScope.empty()          ? WideString()
                                   : wsScope == u"DATABASE" ? WideString(u", @namespace = N'DATABASE'")
                                                            : WideString(u", @namespace = N'SERVER'");
    auto SetOrder = [&](const WideString& p_wsType, const WideString& p_wsOrder) {
        l_aSQL.push_back(u"EXEC sp_settriggerorder @triggername = " + p_oSQLScripter->QuotedUnicodeText(wsName, true) +
                         u", @order = N'" + p_wsOrder + u"', @stmttype = " +
                         p_oSQLScripter->QuotedUnicodeText(p_wsType, true) + wsNamespace);
    };
    for (const auto& [wsType, wsOrder] : p_oSource.Orders()) {
        const bool bSame = p_oTarget != nullptr && !p_bCreated &&
                           std::find(p_oTarget->Orders().begin(), p_oTarget->Orders().end(),
                                     std::make_pair(wsType, wsOrder)) != p_oTarget->Orders().end();
        if (!bSame) SetOrder(wsType, wsOrder);
    }
    // An order the source does not give: after an ALTER it is gone already.
    if (p_oTarget != nullptr && !p_bCreated)
        for (const auto& [wsType, wsOrder] : p_oTarget->Orders())
            if (std::none_of(p_oSource.Orders().begin(), p_oSource.Orders().end(),
                             [&](const auto& p_o) { return p_o.first == wsType; }))
                SetOrder(wsType, u"None");
    return l_aSQL;
}

}  // namespace transform_table

using transform_table::AddConstraintCreateSQL;
using transform_table::FullTextIndexOf;

namespace {

bool IsUnnamedCheck(const TQVSQLConstraint& p_oConstraint) {
    return p_oConstraint.ConstraintType() == dbctCheck && p_oConstraint.Unnamed();
}

// A CHECK added WITH NOCHECK or switched off is added after the rows are in, as the source
// added it: inside CREATE TABLE the rows it does not hold to would make the copy fail, and
// the switch needs the constraint's name.
bool AddedAfterTheRows(const TQVSQLConstraint& p_oConstraint) {
    return p_oConstraint.NoCheck() || p_oConstraint.Disabled();
}

bool IsUnnamedCheckInBody(const TQVSQLConstraint& p_oConstraint) {
    return IsUnnamedCheck(p_oConstraint) && !AddedAfterTheRows(p_oConstraint);
}

bool HasUnnamedCheckConstraint(const TQVSQLTable* p_oTable) {
    for (const auto& l_oConstraint : p_oTable->Constraints())
        if (IsUnnamedCheck(*l_oConstraint))
            return true;
    return false;
}

// The target's constraints are exactly the source's unnamed CHECK constraints.
bool UnnamedCheckConstraintsMatch(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget) {
    std::vector<TQVSQLConstraint*> l_oUnnamed;
    for (const auto& l_oConstraint : p_oSource->Constraints())
        if (IsUnnamedCheck(*l_oConstraint))
            l_oUnnamed.push_back(l_oConstraint.get());
    for (const auto& l_oConstraint : p_oTarget->Constraints()) {
        const int l_iFound = IndexOfEqualConstraint(l_oUnnamed, l_oConstraint.get());
        if (l_iFound < 0)
            return false;
        l_oUnnamed.erase(l_oUnnamed.begin() + l_iFound);
    }
    return l_oUnnamed.empty();
}

// A system type written by one of its synonyms (DEC, CHARACTER VARYING, DOUBLE PRECISION ...)
// keeps that spelling, so that the script reads back as the same type text. The synonyms are
// keywords: only letters and blanks are written unquoted.
bool SynonymWritten(const TQVSQLField& p_oField) {
    const WideString& l_wsStored = p_oField.StoredFieldTypeWideString();
    if (p_oField.FieldType() == dbftUnknownOrUDDT || l_wsStored.empty() ||
        SameText(l_wsStored, SQLVarTypeToDisplayString(p_oField.FieldType())))
        return false;
    for (char16_t c : l_wsStored)
        if (!(c == u' ' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

// The type's name as a change script writes it, without its size: a system type by its
// catalog name in brackets ([int], never the display name [Integer]), a user type or a type
// the enumeration does not know by its owner and name as written.
void AppendTypeNameSQLText(WideString& p_wsOut, const TQVSQLType& p_oType, TSQLScripter* p_oSQLScripter) {
    if (p_oType.FieldType() == dbftUnknownOrUDDT) {
        p_oSQLScripter->AppendQuotedOwnedObjectName(p_wsOut, p_oType.FieldTypeOwnerWideString(),
                                                    p_oType.StoredFieldTypeWideString());
        return;
    }
    const WideStringView l_wsCatalog = SQLVarTypeCatalogNameView(p_oType.FieldType());
    if (l_wsCatalog.empty())
        p_wsOut += UpperCase(SQLVarTypeDisplayNameView(p_oType.FieldType()));  // CURSOR VARYING, TABLE: keywords, never bracketed
    else
        p_oSQLScripter->AppendQuotedObjectName(p_wsOut, l_wsCatalog);
}

WideString TypeNameSQLText(const TQVSQLType& p_oType, TSQLScripter* p_oSQLScripter) {
    WideString l_wsText;
    AppendTypeNameSQLText(l_wsText, p_oType, p_oSQLScripter);
    return l_wsText;
}

// The expression of a computed column as it follows AS. The text holds the whitespace that
// stood before the expression, and reads back the same only when written directly after AS;
// a blank is put between them only where the two would otherwise run together.
void AppendComputedExpressionText(WideString& p_wsOut, const TQVSQLField& p_oField) {
    const WideString& l_wsText = p_oField.ComputedTextAsWideString();
    if (l_wsText.empty() || !(l_wsText[0] == u' ' || l_wsText[0] == u'\t' || l_wsText[0] == u'\r' ||
                              l_wsText[0] == u'\n' || l_wsText[0] == u'(' || l_wsText[0] == u'[' ||
                              l_wsText[0] == u'\'' || l_wsText[0] == u'"'))
        p_wsOut += u' ';
    p_wsOut += l_wsText;
}

// The column a CHECK constraint was declared on: a CHECK written in a column definition has
// that column as its only key column; a table-level CHECK has none.
const TQVSQLField* CheckColumnOf(const TQVSQLTable* p_oTable, const TQVSQLConstraint& p_oConstraint) {
    if (p_oConstraint.ConstraintType() != dbctCheck || p_oConstraint.PrimaryFieldListCount() != 1)
        return nullptr;
    return p_oTable->GetFieldByNameWide(p_oConstraint.GetPrimaryFieldNameWide(0));
}

// "[CONSTRAINT name ]CHECK [NOT FOR REPLICATION ](condition)", appended.
void AppendCheckClause(WideString& p_wsOut, const TQVSQLConstraint& p_oConstraint, TSQLScripter* p_oSQLScripter) {
    if (!p_oConstraint.Unnamed()) {
        p_wsOut += u"CONSTRAINT ";
        p_oSQLScripter->AppendQuotedObjectName(p_wsOut, p_oConstraint.NameAsWideString());
        p_wsOut += u' ';
    }
    p_wsOut += p_oConstraint.ForReplication() ? u"CHECK (" : u"CHECK NOT FOR REPLICATION (";
    p_wsOut += p_oConstraint.DefTextAsWideString();
    p_wsOut += u')';
}

// A memory-optimised table is created with its keys and indexes: the server adds none of a
// durable one later, and takes no CREATE INDEX on it.
bool IsKeyInBody(const TQVSQLTable* p_oTable, const TQVSQLConstraint& p_oConstraint) {
    const TQVSQLConstraintType l_kType = p_oConstraint.ConstraintType();
    return (l_kType == dbctPrimaryKey || l_kType == dbctUnique || l_kType == dbctIndex) &&
           p_oTable->MemoryOptimized();
}

// Written inside CREATE TABLE rather than as a constraint of its own: every unnamed CHECK, the
// keys of a memory-optimised table, and a named CHECK declared on a column when named column
// checks are written there.
// A system-versioned table is created with its primary key: the server turns versioning on
// only for a table that has one.
bool IsVersioningKey(const TQVSQLTable* p_oTable, const TQVSQLConstraint& p_oConstraint) {
    return p_oConstraint.ConstraintType() == dbctPrimaryKey && !p_oTable->SystemVersioningOption().empty();
}

bool WrittenInCreateTable(const TQVSQLTable* p_oTable, const TQVSQLConstraint& p_oConstraint,
                          bool p_bNamedColumnChecks) {
    return IsUnnamedCheckInBody(p_oConstraint) || IsKeyInBody(p_oTable, p_oConstraint) ||
           IsVersioningKey(p_oTable, p_oConstraint) ||
           (p_bNamedColumnChecks && CheckColumnOf(p_oTable, p_oConstraint) != nullptr &&
            !AddedAfterTheRows(p_oConstraint));
}

bool FileGroupsInUse(const TSourceTargetName& p_oNames) {
    return p_oNames.Options().FileGroupsInStatements();
}

// " ON [fg]", or " ON [scheme]([column])" for a partition scheme; empty without a device.
WideString StorageClause(const WideString& p_wsDevice, const WideString& p_wsPartitionColumn,
                         TSQLScripter* p_oSQLScripter) {
    if (p_wsDevice.empty())
        return WideString();
    WideString l_wsClause = u" ON " + p_oSQLScripter->QuotedIdentifierWide(p_wsDevice);
    if (!p_wsPartitionColumn.empty())
        l_wsClause += u"(" + p_oSQLScripter->QuotedIdentifierWide(p_wsPartitionColumn) + u")";
    return l_wsClause;
}

// A column whose values the server keeps apart from the rows (TEXTIMAGE_ON): text, ntext,
// image, xml, a (max) type, or a type this program does not know (a large CLR type).
bool HasLargeValueColumn(const TQVSQLTable* p_oTable) {
    return std::any_of(p_oTable->Fields().begin(), p_oTable->Fields().end(), [](const auto& p_oField) {
        const TQVSQLVarType l_kType = p_oField->FieldType();
        return !p_oField->Computed() && (l_kType == dbftText || l_kType == dbftUnicodeText || l_kType == dbftImage ||
                                         l_kType == dbftXml || l_kType == dbftUnknownOrUDDT || p_oField->MaxSize());
    });
}

bool HasFileStreamColumn(const TQVSQLTable* p_oTable) {
    return std::any_of(p_oTable->Fields().begin(), p_oTable->Fields().end(), [](const auto& p_oField) {
        return UpperCase(p_oField->ColumnClausesText()).find(u"FILESTREAM") != WideString::npos;
    });
}

bool HasNamedDefault(const TQVSQLField& p_oField) {
    return !p_oField.UnnamedDefault() && p_oField.DefaultValue().VarType() != varNull;
}

bool ColumnsRequireRebuild(const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget) {
    if (p_oSource.NameAsWideString() != p_oTarget.NameAsWideString() ||
        p_oSource.NullType() != p_oTarget.NullType() || p_oSource.Key() != p_oTarget.Key() ||
        p_oSource.Identity() != p_oTarget.Identity())
        return true;
    if (!VariantsEqual(p_oSource.DefaultValue(), p_oTarget.DefaultValue()) && p_oSource.UnnamedDefault() &&
        !p_oTarget.UnnamedDefault())
        return true;
    if (p_oSource.FieldType() != p_oTarget.FieldType())
        return true;
    if (p_oSource.ComputedTextAsWideString() != p_oTarget.ComputedTextAsWideString())
        return true;
    if (p_oSource.Size() != p_oTarget.Size() || p_oSource.MaxSize() != p_oTarget.MaxSize() ||
        p_oSource.Scale() != p_oTarget.Scale() || p_oSource.Precision() != p_oTarget.Precision() ||
        p_oSource.XmlType() != p_oTarget.XmlType() ||
        p_oSource.XmlSchemaCollection() != p_oTarget.XmlSchemaCollection())
        return true;
    if (p_oSource.FieldType() == dbftUnknownOrUDDT &&
        p_oSource.FieldTypeWideString() != p_oTarget.FieldTypeWideString())
        return true;
    if (p_oSource.NotForReplication() != p_oTarget.NotForReplication())
        return true;
    if (!SameClauseText(p_oSource.ColumnClausesText(), p_oTarget.ColumnClausesText()))
        return true;
    // ALTER TABLE cannot change these either; without the rebuild the change would be lost.
    return !SameText(p_oSource.CollateTypeAsWideString(), p_oTarget.CollateTypeAsWideString()) ||
           (p_oSource.Identity() && (p_oSource.IdentitySeed() != p_oTarget.IdentitySeed() ||
                                     p_oSource.IdentityIncrement() != p_oTarget.IdentityIncrement()));
}

WideString QuotedName(const TQVSQLObjectName* p_oName, TSQLScripter* p_oSQLScripter) {
    return ObjectNameToQuotedText(*p_oName, p_oSQLScripter);
}

// The working value of a column that becomes NOT NULL: its default, else the working
// default; a column without either cannot be filled.
WideString NotNullFillValue(const TQVSQLField& p_oField, TSQLScripter* p_oSQLScripter) {
    const Variant& l_vValue =
        p_oField.DefaultValue().VarType() != varNull ? p_oField.DefaultValue() : p_oField.WorkingDefaultValue();
    WideString l_wsText;
    if (l_vValue.VarType() != varNull && l_vValue.VarType() != varEmpty)
        l_wsText = DefaultValueToSQLText(p_oSQLScripter, l_vValue);
    if (TrimWide(l_wsText).empty())
        throw EQVInternalError(u"Default for NOT NULL column wasn't supplied.");
    return l_wsText;
}

bool BecomesNotNull(const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget) {
    return p_oSource.NullType() == dbntNotNull && !p_oSource.Identity() && p_oTarget.NullType() != dbntNotNull;
}

// The copy lists this column: not computed, not timestamp, and not an identity column new
// to the table (the server numbers those rows itself).
// "START" or "END" for a column GENERATED ALWAYS AS ROW START (END), else empty.
WideString PeriodColumnKind(const TQVSQLField& p_oField) {
    const WideString l_wsClauses = UpperCase(p_oField.ColumnClausesText());
    if (l_wsClauses.find(u"AS ROW START") != WideString::npos)
        return u"START";
    if (l_wsClauses.find(u"AS ROW END") != WideString::npos)
        return u"END";
    return WideString();
}

// A period column of a system-versioned table that both sides hold as the same end of the
// period: a rebuild copies its values, so that the rows keep their periods.
bool IsCarriedPeriodColumn(const TQVSQLField& p_oSource, const TQVSQLTable* p_oTarget) {
    const TQVSQLField* l_oTarget = p_oTarget->GetFieldByNameWide(p_oSource.NameAsWideString());
    const WideString l_wsKind = PeriodColumnKind(p_oSource);
    return l_oTarget != nullptr && !l_wsKind.empty() && PeriodColumnKind(*l_oTarget) == l_wsKind;
}

// The source and the target both hold a period, on columns of the same names.
bool CarriesPeriod(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget) {
    if (p_oSource->PeriodText().empty() || p_oTarget->PeriodText().empty())
        return false;
    int l_iCarried = 0;
    for (const auto& l_oField : p_oSource->Fields())
        if (!PeriodColumnKind(*l_oField).empty()) {
            if (!IsCarriedPeriodColumn(*l_oField, p_oTarget))
                return false;
            ++l_iCarried;
        }
    return l_iCarried == 2;
}

// p_oSourceTable: the table of p_oSource. The period columns are copied where the rebuild
// carries the period (CarriesPeriod); other GENERATED ALWAYS columns are the server's.
bool IsCopiedColumn(const TQVSQLField& p_oSource, const TQVSQLTable* p_oSourceTable, const TQVSQLTable* p_oTarget) {
    if (!IsColumnCopyable(&p_oSource))
        return !PeriodColumnKind(p_oSource).empty() && !p_oSource.Computed() && CarriesPeriod(p_oSourceTable, p_oTarget);
    return !p_oSource.Identity() || p_oTarget->GetFieldByNameWide(p_oSource.NameAsWideString()) != nullptr;
}

}  // namespace

namespace transform_table {

bool ColumnChanged(const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget) {
    return ColumnsRequireRebuild(p_oSource, p_oTarget);
}

namespace {

// The text names the column (a word or a delimited name of its own, ignoring case).
bool NamesColumn(const WideString& p_wsText, const WideString& p_wsColumn) {
    const WideString l_wsText = UpperCase(p_wsText), l_wsColumn = UpperCase(p_wsColumn);
    auto IsNameChar = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'@' || c == u'#' ||
               c == u'$' || c > 0x7F;
    };
    for (std::size_t i = l_wsText.find(l_wsColumn); i != WideString::npos; i = l_wsText.find(l_wsColumn, i + 1)) {
        const std::size_t l_iEnd = i + l_wsColumn.size();
        if ((i == 0 || !IsNameChar(l_wsText[i - 1])) && (l_iEnd >= l_wsText.size() || !IsNameChar(l_wsText[l_iEnd])))
            return true;
    }
    return false;
}

bool UsedByTable(const TQVSQLTable& p_oTable, const WideString& p_wsColumn) {
    for (const auto& l_oConstraint : p_oTable.Constraints()) {
        for (const auto* l_pList : {&l_oConstraint->PrimaryFieldList(), &l_oConstraint->IncludeFieldList()})
            for (const auto& l_oField : *l_pList)
                if (SameText(l_oField->Name(), p_wsColumn))
                    return true;
        if (l_oConstraint->ConstraintType() == dbctCheck && NamesColumn(l_oConstraint->DefTextAsWideString(), p_wsColumn))
            return true;
    }
    for (const auto& l_oField : p_oTable.Fields())
        if (l_oField->Computed() && NamesColumn(l_oField->ComputedTextAsWideString(), p_wsColumn))
            return true;
    for (int i = 0; i < p_oTable.GetIndexCount(); ++i)
        if (const auto* l_oIndex = dynamic_cast<const TQVSQLFullTextIndex*>(p_oTable.GetIndex(i)))
            for (const auto& l_oColumn : l_oIndex->Columns())
                if (SameText(l_oColumn->ColumnName(), p_wsColumn))
                    return true;
    return false;
}

bool HasDefault(const TQVSQLField& p_oField) {
    return p_oField.DefaultValue().VarType() != varNull && p_oField.DefaultValue().VarType() != varEmpty;
}

}  // namespace

bool ColumnAlteredInPlace(const TQVSQLTable& p_oSourceTable, const TQVSQLTable& p_oTargetTable,
                          const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget) {
    if (p_oSourceTable.SystemVersioningOption().empty() || p_oTargetTable.SystemVersioningOption().empty())
        return false;
    for (const TQVSQLField* l_oField : {&p_oSource, &p_oTarget})
        if (l_oField->Computed() || l_oField->Identity() || l_oField->RowGuidCol() || HasDefault(*l_oField) ||
            !l_oField->ColumnClausesText().empty() || l_oField->FieldType() == dbftUnknownOrUDDT ||
            l_oField->FieldType() == dbftXml || l_oField->FieldType() == dbftTimeStamp)
            return false;
    // A column that becomes NOT NULL may hold NULLs: the rebuild fills them.
    if (p_oSource.NullType() == dbntNotNull && p_oTarget.NullType() != dbntNotNull)
        return false;
    if (p_oSource.NameAsWideString() != p_oTarget.NameAsWideString() || p_oSource.Key() != p_oTarget.Key() ||
        p_oSource.NotForReplication() != p_oTarget.NotForReplication() ||
        !SameText(p_oSource.CollateTypeAsWideString(), p_oTarget.CollateTypeAsWideString()))
        return false;
    return !UsedByTable(p_oSourceTable, p_oSource.NameAsWideString()) &&
           !UsedByTable(p_oTargetTable, p_oTarget.NameAsWideString());
}

}  // namespace transform_table

// ---- columns and CREATE TABLE ---------------------------------------------------------------

namespace {

// DEFAULT NEXT VALUE FOR s FOR c reads the sequence's FOR as the column's: a default of the
// next value of a sequence stands in parentheses, as the server writes it.
bool IsNextValueFor(const WideString& p_wsText) {
    const WideString l_wsTrimmed = TrimWide(p_wsText);
    return l_wsTrimmed.size() > 14 && SameText(WideStringView(l_wsTrimmed).substr(0, 4), u"NEXT") &&
           IsWhiteChar(l_wsTrimmed[4]);
}

}  // namespace

WideString DefaultValueLiteralText(const TQVSQLField*, const Variant& p_vValue) {
    if (p_vValue.VarType() == varDate)
        return u'\'' + VariantToStr(p_vValue) + u'\'';
    const WideString l_wsText = VariantToStr(p_vValue);
    return IsNextValueFor(l_wsText) ? u"(" + TrimWide(l_wsText) + u")" : l_wsText;
}

WideString GetFieldDefaultText(const TQVSQLField* p_oField, bool p_bKeepParentheses) {
    WideString l_wsText = DefaultValueLiteralText(p_oField, p_oField->DefaultValue());
    if (!p_bKeepParentheses && !IsNextValueFor(VariantToStr(p_oField->DefaultValue())))
        StripOuterParentheses(l_wsText);
    return l_wsText;
}

WideString GetDefaultConstraintClause(const TQVSQLTable* p_oTable, const TQVSQLField* p_oField,
                                      TSQLScripter* p_oSQLScripter) {
    (void)p_oTable;
    return u"CONSTRAINT " + p_oSQLScripter->QuotedObjectNameWide(p_oField->DefaultNameAsWideString()) +
           u" DEFAULT " + DefaultValueLiteralText(p_oField, p_oField->DefaultValue()) + u" FOR " +
           p_oSQLScripter->QuotedObjectNameWide(p_oField->NameAsWideString());
}

WideString GetColumnDefinitionSQL(const TQVSQLField* p_oField, TSQLScripter* p_oSQLScripter,
                                  bool p_bIncludeUnnamedDefault) {
    WideString l_wsResult;
    AppendColumnDefinitionSQL(l_wsResult, p_oField, p_oSQLScripter, p_bIncludeUnnamedDefault);
    return l_wsResult;
}

void AppendColumnDefinitionSQL(WideString& p_wsOut, const TQVSQLField* p_oField, TSQLScripter* p_oSQLScripter,
                               bool p_bIncludeUnnamedDefault) {
    p_oSQLScripter->AppendQuotedObjectName(p_wsOut, p_oField->NameAsWideString());
    if (p_oField->Computed()) {
        p_wsOut += u" AS";
        AppendComputedExpressionText(p_wsOut, *p_oField);
        if (p_oField->ComputedValuePersisted() == fptPersisted) {
            p_wsOut += u" PERSISTED";
            // Only a persisted computed column can be declared NOT NULL.
            if (p_oField->NullType() == dbntNotNull)
                p_wsOut += u" NOT NULL";
        } else if (p_oField->ComputedValuePersisted() == fptNotPersisted) {
            p_wsOut += u" NOT PERSISTED";
        }
        return;
    }
    // Each part appended where it belongs, without a string of its own.
    p_wsOut += u' ';
    if (SynonymWritten(*p_oField))
        p_wsOut += p_oField->StoredFieldTypeWideString();
    else
        AppendTypeNameSQLText(p_wsOut, *p_oField, p_oSQLScripter);
    const std::size_t l_iBeforeSize = p_wsOut.size();
    p_wsOut += u' ';
    p_oField->AppendFieldTypeSizePartWide(p_wsOut);
    if (p_wsOut.size() == l_iBeforeSize + 1) {
        // float(n): the type's parts carry no size, yet float(24) is another type than float
        // (53 bits); only a float written without its size (8 bytes, precision 53) is left
        // without.
        if (p_oField->FieldType() == dbftFloat && !(p_oField->Size() == 8 && p_oField->Precision() == 53)) {
            p_wsOut += u'(';
            p_wsOut += IntToWide(p_oField->Size());
            p_wsOut += u')';
        } else {
            p_wsOut.resize(l_iBeforeSize);
        }
    }
    // Typed xml: the schema collection, with CONTENT or DOCUMENT only when the script said so.
    if (p_oField->FieldType() == dbftXml && !p_oField->XmlSchemaCollection().empty()) {
        p_wsOut += u'(';
        p_wsOut += p_oField->XmlType() == xtContent ? u"CONTENT " : p_oField->XmlType() == xtDocument ? u"DOCUMENT "
                                                                                                      : u"";
        p_wsOut += p_oField->XmlSchemaCollection();
        p_wsOut += u')';
    }
    if (!p_oField->CollateTypeAsWideString().empty()) {
        p_wsOut += u" COLLATE ";
        p_wsOut += p_oField->CollateTypeAsWideString();
    }
    // SPARSE, GENERATED ALWAYS AS ROW START, ENCRYPTED WITH (...): as the script wrote them.
    if (!p_oField->ColumnClausesText().empty()) {
        p_wsOut += u' ';
        p_wsOut += p_oField->ColumnClausesText();
    }
    if (p_oField->RowGuidCol())
        p_wsOut += u" ROWGUIDCOL";
    if (p_oField->Identity()) {
        p_wsOut += u" IDENTITY";
        if (!p_oField->IdentitySeed().empty()) {
            p_wsOut += u'(';
            p_wsOut += p_oField->IdentitySeed();
            p_wsOut += u", ";
            p_wsOut += p_oField->IdentityIncrement().empty() ? WideStringView(u"1") : p_oField->IdentityIncrement();
            p_wsOut += u')';
        }
    }
    if (p_oField->NotForReplication())
        p_wsOut += u" NOT FOR REPLICATION";
    p_wsOut += u' ';
    p_wsOut += NullTypeText(p_oField->NullType());
    if (p_bIncludeUnnamedDefault && p_oField->UnnamedDefault() && p_oField->DefaultValue().VarType() != varNull) {
        p_wsOut += u" DEFAULT ";
        p_wsOut += GetFieldDefaultText(p_oField, false);
    }
}

WideString GetTableTypeBodySQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                               const TSourceTargetName& p_oNames) {
    std::vector<WideString> l_aItems;
    for (const auto& l_oField : p_oTable->Fields()) {
        WideString l_wsItem = GetColumnDefinitionSQL(l_oField.get(), p_oSQLScripter, true);
        // A table type's defaults cannot be named: a named one is written as a plain DEFAULT.
        if (HasNamedDefault(*l_oField))
            l_wsItem += u" DEFAULT " + GetFieldDefaultText(l_oField.get(), false);
        l_aItems.push_back(l_wsItem);
    }
    for (const auto& l_oConstraint : p_oTable->Constraints())
        if (const auto* l_oKey = dynamic_cast<const TDBConstraint*>(l_oConstraint.get())) {
            const WideString l_wsItem = l_oKey->GetConstraintSQLDefInBody(p_oSQLScripter, FileGroupsInUse(p_oNames));
            if (!l_wsItem.empty())
                l_aItems.push_back(l_wsItem);
        }
    WideString l_wsBody = u"(";
    for (size_t i = 0; i < l_aItems.size(); ++i)
        l_wsBody += (i == 0 ? u"\r\n  " : u",\r\n  ") + l_aItems[i];
    return l_wsBody + u")";
}

namespace {

// CREATE TABLE with every CHECK declared on a column written at that column, so that it reads
// back as a column check. Named column checks go there only when asked: the rebuild creates
// its table beside the old one, whose constraint names are still taken.
// p_oStorageOf: where the comparison does not hold file groups, the table whose storage
// (ON, TEXTIMAGE_ON, FILESTREAM_ON) the new table takes: the old one of a rebuild, which keeps
// its place; none for a new table.
// p_wsName: the quoted name the statements name the table by; empty, they hold "%s" in its
// place, for WideFormat (a rebuild names its new table otherwise).
// The statements are appended to the two lists, which the caller gives empty or adds them to.
void CreateTableSQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oCreateSQL,
                    TQVSQLSimpleStatements& p_oDefaultsSQL, bool& p_bHasIdentity, bool p_bNamedColumnChecks,
                    const TSourceTargetName& p_oNames, bool p_bWithSystemVersioning = true,
                    const TQVSQLTable* p_oStorageOf = nullptr, WideStringView p_wsName = {}) {
    const WideStringView l_wsName = p_wsName.empty() ? WideStringView(u"%s") : p_wsName;
    // One text for every line, room made once for a line of a few names.
    WideString l_wsLine;
    l_wsLine.reserve(128);
    l_wsLine += u"CREATE TABLE ";
    l_wsLine += l_wsName;
    p_oCreateSQL.AddStatement(l_wsLine, sstCreate);
    l_wsLine.assign(u" (");
    // The line so far ends with a comma and becomes a statement; the next begins with
    // p_wsStart, in the same string.
    auto NextCreateLine = [&](const char16_t* p_wsStart) {
        l_wsLine += u',';
        p_oCreateSQL.AddStatement(l_wsLine, sstCreate);
        l_wsLine.assign(p_wsStart);
    };
    WideString l_wsDefaultsLine;
    bool l_bNoDefaultYet = true;
    p_bHasIdentity = false;
    bool l_bFirst = true;
    for (const auto& l_oField : p_oTable->Fields()) {
        if (l_oField->Identity())
            p_bHasIdentity = true;
        if (!l_bFirst) NextCreateLine(u"  ");
        l_bFirst = false;
        AppendColumnDefinitionSQL(l_wsLine, l_oField.get(), p_oSQLScripter, true);
        // The column's own checks: only a CHECK on it is asked whether it is written here.
        for (const auto& l_oConstraint : p_oTable->Constraints())
            if (CheckColumnOf(p_oTable, *l_oConstraint) == l_oField.get() &&
                WrittenInCreateTable(p_oTable, *l_oConstraint, p_bNamedColumnChecks)) {
                l_wsLine += u' ';
                AppendCheckClause(l_wsLine, *l_oConstraint, p_oSQLScripter);
            }
        if (HasNamedDefault(*l_oField)) {
            if (l_bNoDefaultYet) {
                l_bNoDefaultYet = false;
                l_wsDefaultsLine.assign(u"ALTER TABLE ");
                l_wsDefaultsLine += l_wsName;
                l_wsDefaultsLine += u" ADD";
            } else {
                l_wsDefaultsLine += u',';
            }
            p_oDefaultsSQL.AddStatement(l_wsDefaultsLine, sstAddConstraints);
            l_wsDefaultsLine = u"  " + GetDefaultConstraintClause(p_oTable, l_oField.get(), p_oSQLScripter);
        }
    }
    p_oDefaultsSQL.AddStatement(l_wsDefaultsLine, sstAddConstraints);
    for (const auto& l_oConstraint : p_oTable->Constraints()) {
        if (!IsUnnamedCheckInBody(*l_oConstraint) || CheckColumnOf(p_oTable, *l_oConstraint) != nullptr)
            continue;
        NextCreateLine(u"  ");
        AppendCheckClause(l_wsLine, *l_oConstraint, p_oSQLScripter);
    }
    for (const auto& l_oConstraint : p_oTable->Constraints()) {
        const auto* l_oKey = dynamic_cast<const TDBConstraint*>(l_oConstraint.get());
        if (l_oKey == nullptr || !IsKeyInBody(p_oTable, *l_oKey))
            continue;
        NextCreateLine(u"  ");
        l_wsLine += l_oKey->GetConstraintSQLDefInBody(p_oSQLScripter, FileGroupsInUse(p_oNames));
    }
    for (const auto& l_oConstraint : p_oTable->Constraints()) {
        const auto* l_oKey = dynamic_cast<const TDBConstraint*>(l_oConstraint.get());
        if (!p_bWithSystemVersioning || l_oKey == nullptr || IsKeyInBody(p_oTable, *l_oKey) ||
            !IsVersioningKey(p_oTable, *l_oKey))
            continue;
        NextCreateLine(u"  CONSTRAINT ");
        l_oKey->AppendConstraintSQLDefForAlter(l_wsLine, p_oSQLScripter, FileGroupsInUse(p_oNames));
    }
    // PERIOD FOR SYSTEM_TIME (start, end) of a temporal table, as written.
    if (!p_oTable->PeriodText().empty()) {
        NextCreateLine(u"  ");
        l_wsLine += p_oTable->PeriodText();
    }
    l_wsLine += u')';
    p_oCreateSQL.AddStatement(l_wsLine, sstCreate);
    WideString l_wsAfter;
    const bool l_bFileGroups = FileGroupsInUse(p_oNames);
    const TQVSQLTable* l_oStorage = l_bFileGroups ? p_oTable : p_oStorageOf;
    if (l_oStorage != nullptr) {
        l_wsAfter += StorageClause(l_oStorage->DeviceAsWideString(), l_oStorage->PartitionColumn(), p_oSQLScripter);
        // Kept from the old table only where the new one has what they hold.
        if (!l_oStorage->TextImageDeviceAsWideString().empty() && (l_bFileGroups || HasLargeValueColumn(p_oTable)))
            l_wsAfter +=
                u" TEXTIMAGE_ON " + p_oSQLScripter->QuotedIdentifierWide(l_oStorage->TextImageDeviceAsWideString());
        if (!l_oStorage->FileStreamDevice().empty() && (l_bFileGroups || HasFileStreamColumn(p_oTable)))
            l_wsAfter += u" FILESTREAM_ON " + p_oSQLScripter->QuotedIdentifierWide(l_oStorage->FileStreamDevice());
    }
    const WideString l_wsOptions =
        p_bWithSystemVersioning ? p_oTable->TableOptions() : p_oTable->TableOptionsWithoutSystemVersioning();
    if (!l_wsOptions.empty())
        l_wsAfter += u" WITH (" + l_wsOptions + u")";
    if (l_bFileGroups || !l_wsAfter.empty())
        p_oCreateSQL.AddStatement(l_wsAfter, sstCreate);
}

}  // namespace

void GetCreateTableSQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                       TQVSQLSimpleStatements& p_oCreateSQL, TQVSQLSimpleStatements& p_oDefaultsSQL,
                       bool& p_bHasIdentity, const TSourceTargetName& p_oNames) {
    p_oCreateSQL.Clear();
    p_oDefaultsSQL.Clear();
    CreateTableSQL(p_oTable, p_oSQLScripter, p_oCreateSQL, p_oDefaultsSQL, p_bHasIdentity, false, p_oNames);
}

// ---- the rebuild decision -----------------------------------------------------------------

bool TableRequiresRebuild(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                          const TSourceTargetName& p_oNames) {
    if (p_oSource->GetFieldCount() < p_oTarget->GetFieldCount())
        return true;
    // Options such as MEMORY_OPTIMIZED are given when a table is created, not changed later;
    // so is the period of a temporal table here.
    if (!SameText(p_oSource->TableOptions(), p_oTarget->TableOptions()) ||
        !SameClauseText(p_oSource->PeriodText(), p_oTarget->PeriodText()))
        return true;
    if ((HasUnnamedCheckConstraint(p_oSource) || HasUnnamedCheckConstraint(p_oTarget)) &&
        !UnnamedCheckConstraintsMatch(p_oSource, p_oTarget))
        return true;
    if (FileGroupsInUse(p_oNames) &&
        (!SameText(p_oSource->DeviceAsWideString(), p_oTarget->DeviceAsWideString()) ||
         !SameText(p_oSource->PartitionColumn(), p_oTarget->PartitionColumn()) ||
         !SameText(p_oSource->TextImageDeviceAsWideString(), p_oTarget->TextImageDeviceAsWideString())))
        return true;
    // Stored columns pair by place: their order is the table's. A computed column holds no
    // data and pairs by name wherever it stands: ALTER TABLE can only add one at the end, so
    // one that had to be added again stands there, and the comparison does not count its place.
    std::vector<const TQVSQLField*> l_aSource, l_aTarget;
    for (const auto& l_oField : p_oSource->Fields())
        if (!l_oField->Computed())
            l_aSource.push_back(l_oField.get());
    for (const auto& l_oField : p_oTarget->Fields()) {
        if (!l_oField->Computed()) {
            l_aTarget.push_back(l_oField.get());
            continue;
        }
        const TQVSQLField* l_oSourceField = p_oSource->GetFieldByNameWide(l_oField->NameAsWideString());
        if (l_oSourceField == nullptr || ColumnsRequireRebuild(*l_oSourceField, *l_oField))
            return true;
    }
    if (l_aSource.size() < l_aTarget.size())
        return true;
    // A system-versioned table changes such a column in place: the server carries ALTER
    // COLUMN to its history table.
    for (size_t i = 0; i < l_aTarget.size(); ++i)
        if (ColumnsRequireRebuild(*l_aSource[i], *l_aTarget[i]) &&
            !transform_table::ColumnAlteredInPlace(*p_oSource, *p_oTarget, *l_aSource[i], *l_aTarget[i]))
            return true;
    for (size_t i = l_aTarget.size(); i < l_aSource.size(); ++i)
        if (l_aSource[i]->NullType() == dbntNotNull)
            return true;
    return false;
}

namespace {

// The statement's lines, one of which reads GO: written into a script, it would end the batch
// there.
bool HoldsBatchSeparatorLine(const WideString& p_wsText) {
    std::size_t l_iStart = 0;
    while (l_iStart <= p_wsText.size()) {
        std::size_t l_iEnd = p_wsText.find_first_of(u"\r\n", l_iStart);
        if (l_iEnd == WideString::npos)
            l_iEnd = p_wsText.size();
        if (SameText(TrimWide(p_wsText.substr(l_iStart, l_iEnd - l_iStart)), u"GO"))
            return true;
        l_iStart = l_iEnd + 1;
    }
    return false;
}

// The table's statements the comparison does not hold (bindings left out), each trimmed.
std::vector<WideString> NotHeldStatements(const TQVSQLTable* p_oTable) {
    std::vector<WideString> l_aTexts;
    for (const TQVSQLTable::TStatement& l_oStatement : p_oTable->Statements())
        if (!l_oStatement.m_bBinding)
            l_aTexts.push_back(TrimWide(l_oStatement.m_wsText));
    return l_aTexts;
}

// A statement's first line, for a message.
WideString FirstLineOf(const WideString& p_wsText) {
    return TrimWide(p_wsText.substr(0, p_wsText.find_first_of(u"\r\n")));
}

}  // namespace

WideString TableRebuildRefusal(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                               const TSourceTargetName& p_oNames) {
    if (p_oSource == nullptr || p_oTarget == nullptr || !TableRequiresRebuild(p_oSource, p_oTarget, p_oNames))
        return WideString();
    // The rebuild writes the source's statements again: alike on both sides, the target keeps
    // what it had; otherwise the change would be the comparison's, which does not hold them.
    const std::vector<WideString> l_aSource = NotHeldStatements(p_oSource);
    const std::vector<WideString> l_aTarget = NotHeldStatements(p_oTarget);
    for (std::size_t i = 0; i < std::max(l_aSource.size(), l_aTarget.size()); ++i)
        if (i >= l_aSource.size() || i >= l_aTarget.size() || !SameClauseText(l_aSource[i], l_aTarget[i]))
            return u"its rebuild would take away or change what the comparison does not hold (\"" +
                   FirstLineOf(i < l_aTarget.size() ? l_aTarget[i] : l_aSource[i]) + u"\")";
    for (const TQVSQLTable::TStatement& l_oStatement : p_oSource->Statements())
        if (HoldsBatchSeparatorLine(l_oStatement.m_wsText))
            return u"its rebuild would write a statement holding a line that reads GO (\"" +
                   FirstLineOf(l_oStatement.m_wsText) + u"\")";
    // The old table's partition scheme, which a rebuild keeps where file groups are not
    // compared, needs its column.
    if (!FileGroupsInUse(p_oNames) && !p_oTarget->PartitionColumn().empty() &&
        p_oSource->GetFieldByNameWide(p_oTarget->PartitionColumn()) == nullptr)
        return u"its rebuild would keep the partition scheme " + p_oTarget->DeviceAsWideString() + u" on column " +
               p_oTarget->PartitionColumn() + u", which the new table does not have";
    return WideString();
}

WideString TableChangeRefusal(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                              const TSourceTargetName& p_oNames) {
    if (p_oSource == nullptr || p_oTarget == nullptr || !TableRequiresRebuild(p_oSource, p_oTarget, p_oNames))
        return WideString();
    if (!(p_oSource->MemoryOptimized() || p_oTarget->MemoryOptimized()))
        return TableRebuildRefusal(p_oSource, p_oTarget, p_oNames);
    return u"the change needs the memory-optimised table rebuilt, which the server does not take in the "
           u"transaction that keeps its rows (its copy would also hold the constraint names the table holds)";
}

// ---- the data copy ------------------------------------------------------------------------

WideString GetTableDataCopySQL(bool& p_bConvertWarning, const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                               const WideString& p_wsTempTableName, const WideString& p_wsOldTableName,
                               TSQLScripter* p_oSQLScripter) {
    WideString l_wsColumns;
    WideString l_wsValues;
    for (const auto& l_oSourceField : p_oSource->Fields()) {
        if (!IsCopiedColumn(*l_oSourceField, p_oSource, p_oTarget))
            continue;
        const WideString l_wsName = p_oSQLScripter->QuotedObjectNameWide(l_oSourceField->NameAsWideString());
        const TQVSQLField* l_oTargetField = p_oTarget->GetFieldByNameWide(l_oSourceField->NameAsWideString());
        WideString l_wsValue;
        if (l_oTargetField == nullptr) {
            if (l_oSourceField->NullType() != dbntNotNull) {
                l_wsValue = u"NULL";
            } else if (l_oSourceField->DefaultValue().VarType() != varNull) {
                l_wsValue = DefaultValueToSQLText(p_oSQLScripter, l_oSourceField->DefaultValue());
            } else if (l_oSourceField->WorkingDefaultValue().VarType() != varNull) {
                l_wsValue = DefaultValueToSQLText(p_oSQLScripter, l_oSourceField->WorkingDefaultValue());
            } else {
                throw EQVCopyOperation(
                    u"Unable to copy to temporary table because Non-Null field has no default value");
            }
        } else {
            const bool l_bSameType =
                l_oSourceField->FieldType() == l_oTargetField->FieldType() &&
                !(l_oSourceField->FieldType() == dbftUnknownOrUDDT &&
                  l_oSourceField->FieldTypeWideString() != l_oTargetField->FieldTypeWideString());
            if (IsLossyFieldConversion(l_oSourceField.get(), l_oTargetField))
                p_bConvertWarning = true;
            if (l_bSameType) {
                l_wsValue = l_wsName;
            } else {
                WideString l_wsOwner, l_wsType, l_wsSize;
                l_oSourceField->GetFieldTypeTextPartsWide(l_wsOwner, l_wsType, l_wsSize);
                WideString l_wsTypeText = l_oTargetField->FieldType() != dbftUnknownOrUDDT
                                              ? TypeNameSQLText(*l_oSourceField, p_oSQLScripter)
                                              : p_oSQLScripter->QuotedObjectNameWide(l_wsType);
                if (!l_wsSize.empty())
                    l_wsTypeText += u' ' + l_wsSize;
                l_wsValue = p_oSQLScripter->GetFieldTypeConvertSQLWide(l_wsName, l_wsTypeText);
            }
            // A column that becomes NOT NULL is filled while it is copied; the old table is
            // never changed before its rows are safe.
            if (BecomesNotNull(*l_oSourceField, *l_oTargetField))
                l_wsValue = u"ISNULL(" + l_wsValue + u", " + NotNullFillValue(*l_oSourceField, p_oSQLScripter) + u")";
        }
        if (!l_wsColumns.empty()) {
            l_wsColumns += u',';
            l_wsValues += u',';
        }
        l_wsColumns += l_wsName;
        l_wsValues += l_wsValue;
    }
    const WideString l_wsText = u"INSERT INTO " + p_wsTempTableName + u" (" + l_wsColumns + u") SELECT " +
                                l_wsValues + u" FROM " + p_wsOldTableName + u" WITH (TABLOCKX)";
    return EscapeSQLQuotes(l_wsText);
}

// ---- system versioning around a drop or rebuild ---------------------------------------------

namespace {

// A system-versioned table (and its history table) cannot be dropped or replaced while its
// versioning is on. Guarded, so that it does nothing where versioning is off already.
void AddSystemVersioningOffSQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL,
                               TQVSQLStatementType p_kType) {
    if (p_oTable->SystemVersioningOption().empty())
        return;
    const WideString l_wsName = QuotedName(p_oTable->Name(), p_oSQLScripter);
    p_oSQL.AddStatementAsBatch(u"IF EXISTS (SELECT * FROM sys.tables WHERE object_id = object_id(" +
                                   p_oSQLScripter->QuotedTextWide(l_wsName, true) +
                                   u") AND temporal_type = 2) ALTER TABLE " + l_wsName +
                                   u" SET (SYSTEM_VERSIONING = OFF)",
                               p_kType);
}

// SYSTEM_VERSIONING = ON (HISTORY_TABLE = ...) of the source, given back after the rebuild.
void AddSystemVersioningOnSQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    const WideString l_wsOption = p_oTable->SystemVersioningOption();
    if (l_wsOption.empty())
        return;
    p_oSQL.AddStatementAsBatch(
        u"ALTER TABLE " + QuotedName(p_oTable->Name(), p_oSQLScripter) + u" SET (" + l_wsOption + u")",
        sstAddConstraints);
}

}  // namespace

// ---- the rebuild --------------------------------------------------------------------------

namespace {

// The start of every statement of a rebuild that runs only while its transaction is open.
const WideString c_wsWhileRebuildOpen = u"IF @@TRANCOUNT > 0 ";

// The session's XACT_ABORT, ANSI_NULLS (bits 16384 and 32 of @@OPTIONS) and isolation level
// as the rebuild finds them, kept in a temporary table for the batches after it.
// The table stays with the session (a later rebuild notes its settings in it again).
const WideString c_wsNoteSession =
    u"IF object_id(N'tempdb..#qv_session') IS NULL CREATE TABLE #qv_session (qv_options int NOT NULL, qv_isolation"
    u" smallint NULL)\r\n"
    u"DELETE FROM #qv_session\r\n"
    u"INSERT INTO #qv_session (qv_options, qv_isolation) SELECT @@OPTIONS, transaction_isolation_level"
    u" FROM sys.dm_exec_sessions WHERE session_id = @@SPID";
// XACT_ABORT and the isolation level given back as noted, committed or rolled back.
const WideString c_wsSessionBack =
    u"IF EXISTS (SELECT * FROM #qv_session WHERE qv_options & 16384 <> 0) SET XACT_ABORT ON ELSE SET XACT_ABORT OFF\r\n"
    u"DECLARE @qv_isolation smallint\r\n"
    u"SELECT @qv_isolation = qv_isolation FROM #qv_session\r\n"
    u"IF @qv_isolation = 1 SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED\r\n"
    u"ELSE IF @qv_isolation = 3 SET TRANSACTION ISOLATION LEVEL REPEATABLE READ\r\n"
    u"ELSE IF @qv_isolation = 4 SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\r\n"
    u"ELSE IF @qv_isolation = 5 SET TRANSACTION ISOLATION LEVEL SNAPSHOT\r\n"
    u"ELSE SET TRANSACTION ISOLATION LEVEL READ COMMITTED";
// ANSI_NULLS, which the rebuilt table's triggers may have turned off, given back as noted.
const WideString c_wsAnsiNullsBack =
    u"IF EXISTS (SELECT * FROM #qv_session WHERE qv_options & 32 <> 0) SET ANSI_NULLS ON ELSE SET ANSI_NULLS OFF";

// Text put on a comment line: a line break inside a name would end the comment there and
// turn the rest of the name into SQL.
WideString CommentText(const WideString& p_wsText) {
    WideString l_wsResult = p_wsText;
    for (char16_t& c : l_wsResult)
        if (c < u' ' || c == u'\u2028' || c == u'\u2029')
            c = u' ';
    return l_wsResult;
}

// COUNT_BIG counts past 2^31 rows; the releases before SQL Server 2000 have only COUNT.
WideString RowCountSQL(const WideString& p_wsTable, TSQLScripter* p_oSQLScripter) {
    const TMSSQLVersion& l_kVersion = p_oSQLScripter->Version();
    const bool l_bOld = l_kVersion.IsLegacy() && (l_kVersion.LegacyValue() == sv65 || l_kVersion.LegacyValue() == sv70);
    return u"(SELECT " + WideString(l_bOld ? u"COUNT(*)" : u"COUNT_BIG(*)") + u" FROM " + p_wsTable + u")";
}

// The identity's current value of the old table carried to the new one, inside the
// rebuild's transaction, after the copy: DBCC CHECKIDENT ... RESEED sets the current value,
// so the next row gets the one after it. The copy may have left the new table's current value
// beyond the old one's (rows with higher numbers): it is kept then. An empty new table, into
// which no row was ever inserted, gives its first row the reseed value itself, so it is
// reseeded one increment on. An old table that never handed out a number leaves the new one
// at its seed.
WideString IdentityCarrySQL(const WideString& p_wsOld, const WideString& p_wsNew, TSQLScripter* p_oSQLScripter) {
    const WideString l_wsOld = p_oSQLScripter->QuotedUnicodeText(p_wsOld, true);
    const WideString l_wsNew = p_oSQLScripter->QuotedUnicodeText(p_wsNew, true);
    return u"IF @@TRANCOUNT > 0\r\nBEGIN\r\n"
           u"  DECLARE @qv_identity numeric(38, 0)\r\n"
           u"  SELECT @qv_identity = CONVERT(numeric(38, 0), last_value) FROM sys.identity_columns"
           u" WHERE object_id = object_id(" +
           l_wsOld +
           u")\r\n"
           u"  IF @qv_identity IS NOT NULL\r\n  BEGIN\r\n"
           u"    IF NOT EXISTS (SELECT * FROM " +
           p_wsNew +
           u")\r\n"
           u"      SET @qv_identity = @qv_identity + IDENT_INCR(" +
           l_wsNew +
           u")\r\n"
           u"    ELSE IF (IDENT_INCR(" +
           l_wsNew + u") > 0 AND @qv_identity < IDENT_CURRENT(" + l_wsNew +
           u")) OR (IDENT_INCR(" + l_wsNew + u") < 0 AND @qv_identity > IDENT_CURRENT(" + l_wsNew +
           u"))\r\n"
           u"      SET @qv_identity = IDENT_CURRENT(" +
           l_wsNew +
           u")\r\n"
           u"    DBCC CHECKIDENT (" +
           l_wsNew +
           u", RESEED, @qv_identity) WITH NO_INFOMSGS\r\n"
           u"  END\r\nEND";
}

// One batch of the rebuild that runs only while the rebuild's transaction is open: after a
// failed copy rolled it back, the statement is read but does nothing.
void AddBatchWhileOpen(TQVSQLStatements& p_oSQL, const TQVSQLSimpleStatements& p_oBatch) {
    if (p_oBatch.IsEmpty())
        return;
    TQVSQLSimpleStatements l_oGuarded;
    l_oGuarded.Assign(p_oBatch);
    l_oGuarded.SetItems(0, c_wsWhileRebuildOpen + l_oGuarded.Items(0));
    p_oSQL.NewBatch();
    p_oSQL.AddStatements(l_oGuarded);
    p_oSQL.NewBatch();
}

// A constraint's statements (its ADD, then the switch that turns it off) each in a batch of
// its own, each run only while the rebuild's transaction is open.
void AddEachWhileOpen(TQVSQLStatements& p_oSQL, const TQVSQLSimpleStatements& p_oStatements) {
    for (int i = 0; i < p_oStatements.Count(); ++i) {
        TQVSQLSimpleStatements l_oOne;
        l_oOne.AddStatementOf(p_oStatements, i, sstAddConstraints);
        AddBatchWhileOpen(p_oSQL, l_oOne);
    }
}

WideString OnOff(bool p_bValue) { return p_bValue ? u"ON" : u"OFF"; }

// One trigger of the rebuilt table, created again while the rebuild's transaction is open. The
// server keeps QUOTED_IDENTIFIER and ANSI_NULLS with a trigger as they were when it was
// created, so both are set in the batch first (ON where the script did not say): SET
// QUOTED_IDENTIFIER acts while the batch is parsed, so the EXEC'd text is read under it, and
// SET ANSI_NULLS runs before the EXEC. Returns whether a setting was turned OFF.
bool AddTriggerWhileOpen(TQVSQLStatements& p_oSQL, const TQVSQLTrigger& p_oTrigger, TSQLScripter* p_oSQLScripter) {
    const bool l_bAnsiNulls = p_oTrigger.AnsiNulls().value_or(true);
    const bool l_bQuoted = p_oTrigger.QuotedIdentifier().value_or(true);
    p_oSQL.NewBatch();
    p_oSQL.AddStatement(u"SET ANSI_NULLS " + OnOff(l_bAnsiNulls), sstInstructions);
    p_oSQL.AddStatement(u"SET QUOTED_IDENTIFIER " + OnOff(l_bQuoted), sstInstructions);
    p_oSQL.AddStatement(c_wsWhileRebuildOpen +
                            transform_table::ExecOfModuleText(TrimWide(p_oTrigger.VerbatimTextAsWideString()), p_oSQLScripter),
                        sstCreate);
    p_oSQL.NewBatch();
    // Its state and order come back with it: a disabled trigger stays disabled.
    for (const WideString& l_wsStatement : transform_table::TriggerStateSQL(p_oTrigger, nullptr, true, p_oSQLScripter)) {
        TQVSQLSimpleStatements l_oOne;
        l_oOne.AddStatement(l_wsStatement, sstAlter);
        AddBatchWhileOpen(p_oSQL, l_oOne);
    }
    return !l_bAnsiNulls || !l_bQuoted;
}

}  // namespace

TTableTriggerList RebuiltTableTriggers(const TDBStructure& p_oSourceDB, const TDBStructure& p_oTargetDB,
                                       const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget) {
    TTableTriggerList l_aResult;
    if (p_oSource == nullptr || p_oTarget == nullptr)
        return l_aResult;
    std::vector<TQVSQLTrigger*> l_aSource, l_aTarget;
    p_oSourceDB.GetTriggersThatRefTable(p_oSource, l_aSource);
    p_oTargetDB.GetTriggersThatRefTable(p_oTarget, l_aTarget);
    auto Named = [](const TQVSQLTrigger* p) {
        return p->Name() ? UpperCase(p->Name()->ObjectNameAsWideString()) : WideString();
    };
    for (const TQVSQLTrigger* l_oTarget : l_aTarget)
        for (const TQVSQLTrigger* l_oSource : l_aSource)
            if (Named(l_oSource) == Named(l_oTarget) &&
                std::find(l_aResult.begin(), l_aResult.end(), l_oSource) == l_aResult.end()) {
                l_aResult.push_back(l_oSource);
                break;
            }
    return l_aResult;
}

std::vector<TQVDroppedWithRows> DroppedWithRows(const TQVSQLSimpleStatements& p_oSQL) {
    static const WideString c_wsStart = u"-- Column ";
    static const WideString c_wsEnd = u" is dropped with its data";
    static const WideString c_wsDropTable = u"DROP TABLE ";
    std::vector<TQVDroppedWithRows> l_aDropped;
    WideString l_wsScratch;
    for (int i = 0; i < p_oSQL.Count(); ++i) {
        // Only comments and drops are read.
        const TQVSQLStatementType l_kType = p_oSQL.ItemInfo(i)->StatementType();
        if (l_kType != sstComments && l_kType != sstDrop)
            continue;
        const WideStringView l_wsText = p_oSQL.ItemView(i, l_wsScratch);
        // The old table of a rebuild goes as a clean-up once its rows are copied; only the
        // drop of a table the source lacks takes rows with it.
        if (l_kType == sstComments && l_wsText.starts_with(c_wsStart) && l_wsText.ends_with(c_wsEnd))
            l_aDropped.push_back({false, WideString(l_wsText.substr(3))});
        else if (l_kType == sstDrop && l_wsText.starts_with(c_wsDropTable))
            l_aDropped.push_back(
                {true, u"Table " + CommentText(TrimWide(l_wsText.substr(c_wsDropTable.size()))) + u" is dropped with its rows"});
    }
    return l_aDropped;
}

WideString DroppedWithRowsHead(const std::vector<TQVDroppedWithRows>& p_aDropped) {
    if (p_aDropped.empty())
        return {};
    WideString l_wsHead;
    for (const TQVDroppedWithRows& l_oDropped : p_aDropped)
        l_wsHead += u"-- " + l_oDropped.m_wsNote + u"\r\n";
    return l_wsHead + u"\r\n";
}

void GetTableRebuildSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget, TSQLScripter* p_oSQLScripter,
                        const TQVSQLSimpleStatements& p_oCreateSQL, const TQVSQLSimpleStatements& p_oDefaultsSQL,
                        const TTableKeyIndex* p_oTargetKeys, const TTableKeyIndex* p_oSourceKeys,
                        const TSourceTargetName& p_oNames, bool& p_bConvertWarning, TQVSQLStatements& p_oSQL,
                        bool p_bDoNotPreserveData, const TReferencingKeys* p_oReferencingKeys,
                        const TTableTriggerList* p_oTriggers) {
    (void)p_oTargetKeys;
    p_oSQL.Clear();
    const WideString l_wsSource = QuotedName(p_oSource->Name(), p_oSQLScripter);
    if (p_bDoNotPreserveData)
        p_oSQL.AddStatementAsBatch(u"-- The rows of " + CommentText(l_wsSource) +
                                       u" are not preserved: the table is dropped and created again empty.",
                                   sstComments);
    // Columns of the target that the source lacks go with the old table: the script says so.
    p_oSQL.NewBatch();
    for (const auto& l_oField : p_oTarget->Fields())
        if (p_oSource->GetFieldByNameWide(l_oField->NameAsWideString()) == nullptr)
            p_oSQL.AddStatement(u"-- Column " +
                                    CommentText(p_oSQLScripter->QuotedObjectNameWide(l_oField->NameAsWideString())) +
                                    u" of " + CommentText(l_wsSource) + u" is dropped with its data",
                                sstComments);
    p_oSQL.NewBatch();
    p_bConvertWarning = false;

    std::unique_ptr<TQVSQLObjectName> l_oTempName = p_oTarget->Name()->CopyCreate();
    l_oTempName->SetObjectNameAsWideString(u"qvtmp_" + p_oTarget->Name()->ObjectNameAsWideString());
    if (p_oSQLScripter->UseSourceSchemaInRename() && !p_oSource->Name()->IsOwnerDBO())
        l_oTempName->SetOwnerNameAsWideString(p_oSource->Name()->OwnerNameAsWideString());
    const WideString l_wsTemp = QuotedName(l_oTempName.get(), p_oSQLScripter);
    const WideString l_wsTempExists = u"object_id(" + p_oSQLScripter->QuotedUnicodeText(l_wsTemp, true) + u")";

    // A full-text index cannot be dropped inside a transaction; the table's is re-created
    // from the source after the rebuild.
    if (const TQVSQLFullTextIndex* l_oIndex = FullTextIndexOf(p_oTarget)) {
        TQVSQLSimpleStatements l_oDrop;
        GetFullTextIndexDropSQL(l_oIndex, p_oTarget, p_oSQLScripter, l_oDrop);
        p_oSQL.NewBatch();
        p_oSQL.AddStatements(l_oDrop);
        p_oSQL.NewBatch();
    }

    AddSystemVersioningOffSQL(p_oTarget, p_oSQLScripter, p_oSQL, sstTransferSetup);

    // Every column that becomes NOT NULL needs its value before anything is written.
    for (const auto& l_oTargetField : p_oTarget->Fields()) {
        const TQVSQLField* l_oSourceField = p_oSource->GetFieldByNameWide(l_oTargetField->NameAsWideString());
        if (l_oSourceField != nullptr && IsCopiedColumn(*l_oSourceField, p_oSource, p_oTarget) &&
            BecomesNotNull(*l_oSourceField, *l_oTargetField))
            NotNullFillValue(*l_oSourceField, p_oSQLScripter);
    }
    WideString l_wsCopy;
    if (!p_bDoNotPreserveData)
        l_wsCopy = GetTableDataCopySQL(p_bConvertWarning, p_oSource, p_oTarget, l_wsTemp, l_wsSource, p_oSQLScripter);
    bool l_bIdentityInsert = false;
    bool l_bCarryIdentity = false;
    for (const auto& l_oField : p_oSource->Fields())
        if (l_oField->Identity() && IsCopiedColumn(*l_oField, p_oSource, p_oTarget)) {
            l_bIdentityInsert = !p_bDoNotPreserveData;
            // The old table's identity hands out its numbers on: those it gave to rows since
            // deleted are not given again. The releases before SQL Server 2005 have no
            // sys.identity_columns to read it from.
            const TQVSQLField* l_oOld = p_oTarget->GetFieldByNameWide(l_oField->NameAsWideString());
            const TMSSQLVersion& l_kVersion = p_oSQLScripter->Version();
            l_bCarryIdentity = l_oOld != nullptr && l_oOld->Identity() &&
                               (!l_kVersion.IsLegacy() || l_kVersion.LegacyValue() == sv2005OrNewer);
        }

    // The session's settings the rebuild changes are noted first and given back after it.
    const bool l_bNoteSession = !p_oSQLScripter->Version().IsLegacy() ||
                                p_oSQLScripter->Version().LegacyValue() == sv2005OrNewer;
    if (l_bNoteSession)
        p_oSQL.AddStatementAsBatch(c_wsNoteSession, sstInstructions);
    // DROP TABLE takes the table's permissions with it: they are noted from the catalog when
    // the script runs and given to the new table before COMMIT.
    const bool l_bKeepPermissions = PermissionsKeptFor(p_oSQLScripter);
    if (l_bKeepPermissions)
        p_oSQL.AddStatementAsBatch(PermissionsNoteTableSQL(), sstInstructions);
    else
        p_oSQL.AddStatementAsBatch(u"-- The permissions on " + CommentText(l_wsSource) +
                                       u" go with the old table: SQL Server 6.5, which this script is written for, has "
                                       u"no sys.database_permissions to read them from.",
                                   sstComments);
    p_oSQL.NewBatch();
    p_oSQL.AddStatement(u"SET QUOTED_IDENTIFIER ON", sstInstructions);
    p_oSQL.AddStatement(u"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", sstInstructions);
    // A run-time error from here on rolls back the whole transaction, so the DROP below finds
    // no open transaction and does not run.
    p_oSQL.AddStatement(u"SET XACT_ABORT ON", sstInstructions);
    p_oSQL.AddStatement(u"BEGIN TRANSACTION", sstTransferSetup);
    p_oSQL.AddStatement(u"IF " + l_wsTempExists + u" IS NOT NULL DROP TABLE " + l_wsTemp, sstTransferSetup);
    TQVSQLSimpleStatements l_oCreate;
    l_oCreate.WideFormat(p_oCreateSQL, {l_wsTemp}, sstTransferSetup);
    p_oSQL.AddStatementsToLastBatch(l_oCreate);
    // The rows keep their periods: the new table's period columns take the old values while
    // it has no period (without it they are columns like any other), and get it back after
    // the copy, before versioning is turned on again.
    const bool l_bCarryPeriod = !p_bDoNotPreserveData && CarriesPeriod(p_oSource, p_oTarget);
    if (l_bCarryPeriod)
        p_oSQL.AddStatement(u"ALTER TABLE " + l_wsTemp + u" DROP PERIOD FOR SYSTEM_TIME", sstTransferSetup);
    if (l_bIdentityInsert)
        p_oSQL.AddStatement(u"SET IDENTITY_INSERT " + l_wsTemp + u" ON", sstInstructions);
    if (!p_bDoNotPreserveData) {
        // A compile error inside EXEC (a column the old table lacks, a value for a timestamp)
        // ends only the copy: SET XACT_ABORT leaves the transaction open. The copy's error and
        // its row count are checked here, in its own batch, and anything amiss rolls the
        // rebuild back before the old table can be dropped, whatever the tool does next.
        const TQVCompareOptions& l_oOptions = p_oNames.Options();
        p_oSQL.AddStatement(u"DECLARE @qv_copy_error int", sstDataTransfer);
        p_oSQL.AddStatement(WrapLongQuotedText(p_oSQLScripter->QuotedTextWide(l_wsCopy, false), u"EXEC(", u")",
                                               l_oOptions.m_bUseLineLengthLimit, l_oOptions.m_iLineLengthLimit),
                            sstDataTransfer);
        p_oSQL.AddStatement(u"SELECT @qv_copy_error = @@ERROR", sstDataTransfer);
        if (l_bIdentityInsert)
            p_oSQL.AddStatement(u"SET IDENTITY_INSERT " + l_wsTemp + u" OFF", sstInstructions);
        const WideString l_wsMessage = u"The rows of " + l_wsSource +
                                       u" were not all copied: its rebuild is rolled back and the table is left as it was.";
        p_oSQL.AddStatement(u"IF @qv_copy_error <> 0 OR " + RowCountSQL(l_wsTemp, p_oSQLScripter) + u" <> " +
                                RowCountSQL(l_wsSource, p_oSQLScripter) +
                                u"\r\nBEGIN\r\n"
                                u"  ROLLBACK TRANSACTION\r\n"
                                u"  RAISERROR(" +
                                p_oSQLScripter->QuotedUnicodeText(EscapeRaiseErrorText(l_wsMessage), true) +
                                u", 16, 1)\r\nEND",
                            sstDataTransfer);
        if (l_bIdentityInsert && l_bCarryIdentity)
            p_oSQL.AddStatement(IdentityCarrySQL(l_wsSource, l_wsTemp, p_oSQLScripter), sstDataTransfer);
        if (l_bCarryPeriod)
            p_oSQL.AddStatement(c_wsWhileRebuildOpen + WideString(u"ALTER TABLE ") + l_wsTemp + u" ADD " +
                                    TrimWide(p_oSource->PeriodText()),
                                sstDataTransfer);
    }
    p_oSQL.NewBatch();
    if (l_bKeepPermissions) {
        TQVSQLSimpleStatements l_oNote;
        l_oNote.AddStatement(NotePermissionsSQL(l_wsSource, p_oSQLScripter), sstTransferSetup);
        AddBatchWhileOpen(p_oSQL, l_oNote);
    }
    // Other tables' foreign keys to the table would stop its DROP: they go inside the
    // transaction, so a rolled-back rebuild keeps them.
    const TTableKeyList l_oNoKeys;
    const TTableKeyList& l_oDroppedKeys = p_oReferencingKeys ? p_oReferencingKeys->m_oDropped : l_oNoKeys;
    const TTableKeyList& l_oAddedKeys = p_oReferencingKeys ? p_oReferencingKeys->m_oAdded : l_oNoKeys;
    for (size_t i = 0; i < l_oDroppedKeys.m_oKeys.size() && i < l_oDroppedKeys.m_oTables.size(); ++i) {
        TQVSQLSimpleStatements l_oDrop;
        transform_table::AddConstraintDropSQL(l_oDroppedKeys.m_oKeys[i], l_oDroppedKeys.m_oTables[i], p_oSQLScripter,
                                              l_oDrop);
        AddBatchWhileOpen(p_oSQL, l_oDrop);
    }
    // The old table's extended properties go inside the transaction too: a rolled-back
    // rebuild keeps them.
    TQVSQLStatements l_oProperties;
    GetDropExtendedPropertiesSQL(p_oTarget, l_oProperties, p_oSQLScripter, true);
    for (int b = 0; b < l_oProperties.BatchCount(); ++b) {
        const TQVSQLBatch& l_oBatch = l_oProperties.GetBatch(b);
        for (int i = l_oBatch.FirstStatementIndex(); i <= l_oBatch.LastStatementIndex(); ++i) {
            TQVSQLSimpleStatements l_oOne;
            l_oOne.AddStatementOf(l_oProperties, i, l_oProperties.ItemInfo(i)->StatementType());
            AddBatchWhileOpen(p_oSQL, l_oOne);
        }
    }
    p_oSQL.AddStatementAsBatch(c_wsWhileRebuildOpen + WideString(u"AND ") + l_wsTempExists +
                                   u" IS NOT NULL DROP TABLE " + l_wsSource,
                               sstTransferCleanup);
    p_oSQL.AddStatementAsBatch(
        c_wsWhileRebuildOpen + WideString(u"EXECUTE sp_rename ") +
            p_oSQLScripter->QuotedTextWide(l_oTempName->AsFullObjectNameWide(p_oSQLScripter, true, true), true) +
            u", " + p_oSQLScripter->QuotedTextWide(p_oSource->Name()->ObjectNameAsWideString(), true),
        sstTransferCleanup);

    // The table's defaults, keys, indexes and checks come back inside the transaction: a run
    // that stops before COMMIT leaves the old table as it was, never a new one without them.
    if (!p_oDefaultsSQL.IsEmpty()) {
        TQVSQLSimpleStatements l_oDefaults;
        l_oDefaults.WideFormat(p_oDefaultsSQL, {l_wsSource}, sstAddConstraints);
        AddBatchWhileOpen(p_oSQL, l_oDefaults);
    }
    for (const auto& l_oConstraint : p_oSource->Constraints()) {
        if (IsUnnamedCheckInBody(*l_oConstraint) ||
            IsConstraintInKeyList(p_oSourceKeys, p_oSource, l_oConstraint->NameAsWideString()))
            continue;
        TQVSQLSimpleStatements l_oOne;
        // Where file groups are not compared, a key or index keeps the place the old one had.
        const TQVSQLConstraint* l_oOld = FileGroupsInUse(p_oNames) ? nullptr : p_oTarget->GetConstraintByNameWide(l_oConstraint->NameAsWideString());
        if (l_oOld != nullptr && !l_oOld->OnDeviceAsWideString().empty()) {
            std::unique_ptr<TDBConstraint> l_oPlaced = transform_table::ScriptableConstraint(l_oConstraint.get()).CopyCreate();
            l_oPlaced->SetOnDeviceAsWideString(l_oOld->OnDeviceAsWideString());
            l_oPlaced->SetOnPartitionColumn(l_oOld->OnPartitionColumn());
            l_oPlaced->GetFullCreateSQLForTableOrViewWide(p_oTarget, p_oSQLScripter, l_oOne, true);
        } else {
            AddConstraintCreateSQL(l_oConstraint.get(), p_oTarget, p_oSQLScripter, l_oOne, p_oNames);
        }
        AddEachWhileOpen(p_oSQL, l_oOne);
    }
    for (size_t i = 0; i < l_oAddedKeys.m_oKeys.size() && i < l_oAddedKeys.m_oTables.size(); ++i) {
        TQVSQLSimpleStatements l_oCreate;
        AddConstraintCreateSQL(l_oAddedKeys.m_oKeys[i], l_oAddedKeys.m_oTables[i], p_oSQLScripter, l_oCreate,
                               p_oNames);
        AddEachWhileOpen(p_oSQL, l_oCreate);
    }
    // The old table's triggers went with it: the table's own come back before COMMIT too.
    bool l_bTriggerSettingsOff = false;
    if (p_oTriggers != nullptr)
        for (const TQVSQLTrigger* l_oTrigger : *p_oTriggers)
            l_bTriggerSettingsOff = AddTriggerWhileOpen(p_oSQL, *l_oTrigger, p_oSQLScripter) || l_bTriggerSettingsOff;
    // What the script wrote about the table that the model does not hold (columnstore and
    // spatial indexes, statistics, a disabled index, lock escalation, change tracking) and
    // the bindings of defaults and rules to its columns, as the source wrote them: the old
    // table took them with it.
    // Each in a block, so that the open transaction guards all of a text that holds more than
    // one statement.
    for (const TQVSQLTable::TStatement& l_oStatement : p_oSource->Statements()) {
        TQVSQLSimpleStatements l_oOne;
        l_oOne.AddStatement(u"\r\nBEGIN\r\n" + TrimWide(l_oStatement.m_wsText) + u"\r\nEND", sstAddConstraints);
        AddBatchWhileOpen(p_oSQL, l_oOne);
    }
    if (l_bKeepPermissions) {
        TQVSQLSimpleStatements l_oGiveBack;
        l_oGiveBack.AddStatement(GivePermissionsBackSQL(l_wsSource, p_oSQLScripter), sstAddConstraints);
        AddBatchWhileOpen(p_oSQL, l_oGiveBack);
    }
    // The settings the rebuild changed go back to the session's defaults, committed or not.
    p_oSQL.NewBatch();
    p_oSQL.AddStatement(c_wsWhileRebuildOpen + WideString(u"COMMIT TRANSACTION"), sstTransferCleanup);
    if (l_bNoteSession) {
        p_oSQL.AddStatement(c_wsSessionBack, sstInstructions);
        if (l_bTriggerSettingsOff)
            p_oSQL.AddStatement(c_wsAnsiNullsBack, sstInstructions);
    } else {
        p_oSQL.AddStatement(u"SET XACT_ABORT OFF", sstInstructions);
        p_oSQL.AddStatement(u"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", sstInstructions);
        if (l_bTriggerSettingsOff)
            p_oSQL.AddStatement(u"SET ANSI_NULLS ON", sstInstructions);
    }
    // QUOTED_IDENTIFIER is set while a batch is read, whatever runs: no condition can give it
    // back. It stays ON, which every module after the rebuild sets for itself anyway.
    if (l_bTriggerSettingsOff)
        p_oSQL.AddStatement(u"SET QUOTED_IDENTIFIER ON", sstInstructions);
    p_oSQL.NewBatch();
    // Versioning was turned off before the transaction: committed or rolled back, the table
    // that stands now (with its primary key) gets it back.
    AddSystemVersioningOnSQL(p_oSource, p_oSQLScripter, p_oSQL);
    // CREATE FULLTEXT INDEX is refused inside a user transaction.
    if (const TQVSQLFullTextIndex* l_oIndex = FullTextIndexOf(p_oSource)) {
        TQVSQLSimpleStatements l_oCreateIndex;
        GetFullTextIndexCreateSQL(l_oIndex, p_oSource, p_oSQLScripter, l_oCreateIndex);
        p_oSQL.AddStatements(l_oCreateIndex);
    }
    GetCreateExtendedPropertiesSQL(p_oSource, p_oSQL, p_oSQLScripter, true);
    if (p_oTriggers != nullptr)
        for (const TQVSQLTrigger* l_oTrigger : *p_oTriggers)
            GetCreateExtendedPropertiesSQL(l_oTrigger, p_oSQL, p_oSQLScripter, true);
    // The rebuild is one unit: whatever orders a script by its groups moves it whole, never
    // its COMMIT (or the keys before it) apart from its BEGIN TRANSACTION.
    p_oSQL.MakeOneBatchGroup();
}

// ---- the three roads ----------------------------------------------------------------------

void GetTableTransformSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget, TSQLScripter* p_oSQLScripter,
                          bool& p_bRequiresObjectDrop, const TTableKeyIndex* p_oTargetKeys,
                          const TTableKeyIndex* p_oSourceKeys, const TSourceTargetName& p_oNames,
                          TDroppedKeyList* p_oDroppedKeys, bool& p_bConvertWarning, TQVSQLStatements& p_oSQL,
                          bool p_bDoNotPreserveData, const TReferencingKeys* p_oReferencingKeys,
                          const TTableTriggerList* p_oTriggers) {
    p_bRequiresObjectDrop = false;
    p_bConvertWarning = false;
    if (p_oSource == nullptr && p_oTarget == nullptr)
        throw EQVInternalError(u"GetTableTransformSQL: no table given");
    if (p_oSource == nullptr) {
        // Typed as the drop, so that the drops of a whole script keep it.
        AddSystemVersioningOffSQL(p_oTarget, p_oSQLScripter, p_oSQL, sstDrop);
        p_oSQL.AddStatementAsBatch(u"DROP TABLE " + QuotedName(p_oTarget->Name(), p_oSQLScripter), sstDrop);
        p_bRequiresObjectDrop = true;
        return;
    }
    TQVSQLSimpleStatements l_oDefaultsSQL;
    bool l_bHasIdentity = false;
    if (p_oTarget == nullptr) {
        // The CREATE TABLE names the table at once and is written where it stays, in a batch
        // group of its own, as a list of its lines added whole would stand.
        WideString l_wsSource;
        AppendObjectNameQuoted(l_wsSource, *p_oSource->Name(), p_oSQLScripter);
        p_oSQL.NewBatchGroup();
        CreateTableSQL(p_oSource, p_oSQLScripter, p_oSQL, l_oDefaultsSQL, l_bHasIdentity, true, p_oNames, true,
                       nullptr, l_wsSource);
        p_oSQL.NewBatchGroup();
        if (!l_oDefaultsSQL.IsEmpty())
            p_oSQL.AddStatements(l_oDefaultsSQL);
        // Each constraint's statements a batch group of their own, as a list of them added
        // whole would stand, written into the script where they stay.
        for (const auto& l_oConstraint : p_oSource->Constraints()) {
            if (WrittenInCreateTable(p_oSource, *l_oConstraint, true) ||
                IsConstraintInKeyList(p_oSourceKeys, p_oSource, l_oConstraint->NameAsWideString()))
                continue;
            p_oSQL.NewBatchGroup();
            AddConstraintCreateSQL(l_oConstraint.get(), p_oSource, p_oSQLScripter, p_oSQL, p_oNames);
            p_oSQL.NewBatchGroup();
        }
        if (const TQVSQLFullTextIndex* l_oIndex = FullTextIndexOf(p_oSource)) {
            TQVSQLSimpleStatements l_oIndexSQL;
            GetFullTextIndexCreateSQL(l_oIndex, p_oSource, p_oSQLScripter, l_oIndexSQL);
            p_oSQL.AddStatements(l_oIndexSQL);
        }
        GetCreateExtendedPropertiesSQL(p_oSource, p_oSQL, p_oSQLScripter, true);
        return;
    }
    // The rebuild creates its table under another name, which WideFormat puts in.
    TQVSQLSimpleStatements l_oCreateSQL;
    CreateTableSQL(p_oSource, p_oSQLScripter, l_oCreateSQL, l_oDefaultsSQL, l_bHasIdentity, false, p_oNames, false,
                   p_oTarget);
    // The change scripts leave such a table out and name it; a caller that asks anyway is told.
    if (const WideString l_wsRefusal = TableChangeRefusal(p_oSource, p_oTarget, p_oNames); !l_wsRefusal.empty())
        throw EQVKestrovaGeneral(u"Table " + p_oSource->Name()->AsFullObjectNameWide() + u" cannot be changed: " +
                                 l_wsRefusal);
    p_bRequiresObjectDrop = TableRequiresRebuild(p_oSource, p_oTarget, p_oNames);
    if (p_bRequiresObjectDrop)
        GetTableRebuildSQL(p_oSource, p_oTarget, p_oSQLScripter, l_oCreateSQL, l_oDefaultsSQL, p_oTargetKeys,
                           p_oSourceKeys, p_oNames, p_bConvertWarning, p_oSQL, p_bDoNotPreserveData,
                           p_oReferencingKeys, p_oTriggers);
    else {
        GetTableTransformAlterSQL(p_oSource, p_oTarget, p_oSQLScripter, p_oTargetKeys, p_oSourceKeys, p_oNames,
                                  p_oDroppedKeys, p_oSQL);
        // A column changed in place may not take every value either.
        for (const auto& l_oField : p_oSource->Fields())
            if (const TQVSQLField* l_oTargetField = p_oTarget->GetFieldByNameWide(l_oField->NameAsWideString()))
                if (transform_table::ColumnChanged(*l_oField, *l_oTargetField) &&
                    IsLossyFieldConversion(l_oField.get(), l_oTargetField))
                    p_bConvertWarning = true;
    }
}

void GetSingleTableTransformSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                                TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                                const TSourceTargetName& p_oNames, TDroppedKeyList* p_oDroppedKeys,
                                bool& p_bConvertWarning, TQVSQLStatements& p_oSQL, bool p_bDoNotPreserveData,
                                const TReferencingKeys* p_oReferencingKeys, const TTableTriggerList* p_oTriggers) {
    GetTableTransformSQL(p_oSource, p_oTarget, p_oSQLScripter, p_bRequiresObjectDrop, nullptr, nullptr, p_oNames,
                         p_oDroppedKeys, p_bConvertWarning, p_oSQL, p_bDoNotPreserveData, p_oReferencingKeys,
                         p_oTriggers);
}

// ---- full-text index ----------------------------------------------------------------------

WideString GetFullTextIndexColumnText(const TQVSQLIndexColumn* p_oColumn, TSQLScripterBase* p_oSQLScripter) {
    WideString l_wsText = p_oSQLScripter->QuotedObjectNameWide(p_oColumn->ColumnName());
    if (const auto* l_oColumn = dynamic_cast<const TQVSQLFullTextIndexColumn*>(p_oColumn)) {
        if (!l_oColumn->TypeColumnName().empty())
            l_wsText += u" TYPE COLUMN " + p_oSQLScripter->QuotedObjectNameWide(l_oColumn->TypeColumnName());
        if (!l_oColumn->LanguageTerm().empty())
            l_wsText += u" LANGUAGE " + l_oColumn->LanguageTerm();
    }
    return l_wsText;
}

void GetFullTextIndexCreateSQL(const TQVSQLIndex* p_oIndex, const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                               TQVSQLSimpleStatements& p_oSQL) {
    const auto* l_oIndex = dynamic_cast<const TQVSQLFullTextIndex*>(p_oIndex);
    if (l_oIndex == nullptr)
        return;
    WideString l_wsColumns;
    for (const auto& l_oColumn : l_oIndex->Columns()) {
        if (!l_wsColumns.empty())
            l_wsColumns += u", ";
        l_wsColumns += GetFullTextIndexColumnText(l_oColumn.get(), p_oSQLScripter);
    }
    if (!l_wsColumns.empty())
        l_wsColumns = u" (" + l_wsColumns + u")";
    const WideString& l_wsCatalog = l_oIndex->CatalogFileGroupCatalog();
    const WideString& l_wsGroup = l_oIndex->CatalogFileGroup();
    WideString l_wsOn;
    if (!l_wsCatalog.empty() && !l_wsGroup.empty())
        l_wsOn = u" ON (" + p_oSQLScripter->QuotedObjectNameWide(l_wsCatalog) + u", FILEGROUP " +
                 p_oSQLScripter->QuotedObjectNameWide(l_wsGroup) + u")";
    else if (!l_wsCatalog.empty())
        l_wsOn = u" ON " + p_oSQLScripter->QuotedObjectNameWide(l_wsCatalog);
    else if (!l_wsGroup.empty())
        l_wsOn = u" ON (FILEGROUP " + p_oSQLScripter->QuotedObjectNameWide(l_wsGroup) + u")";
    // Both options when both are given: the index keeps its stoplist whatever its tracking.
    WideString l_wsWith;
    if (!l_oIndex->ChangeTrackingOption().empty())
        l_wsWith = u"CHANGE_TRACKING = " + l_oIndex->ChangeTrackingOption() +
                   (l_oIndex->ChangeTrackingOptionNoPop() ? u", NO POPULATION" : u"");
    if (!l_oIndex->StopListOption().empty())
        l_wsWith += (l_wsWith.empty() ? u"" : u", ") + WideString(u"STOPLIST = ") + l_oIndex->StopListOption();
    if (!l_wsWith.empty())
        l_wsWith = u" WITH (" + l_wsWith + u")";
    // The table with its schema and every name delimited, as the other statements of a table
    // write them: a bare name would be looked up in the default schema of whoever runs it.
    p_oSQL.AddStatement(u"CREATE FULLTEXT INDEX ON " + ObjectNameToQuotedText(*p_oTable->Name(), p_oSQLScripter) +
                            l_wsColumns + u" KEY INDEX " +
                            l_oIndex->IndexName()->AsFullObjectNameWide(p_oSQLScripter, true, false, true) + l_wsOn +
                            l_wsWith,
                        sstAddConstraints);
}

void GetFullTextIndexDropSQL(const TQVSQLIndex* p_oIndex, const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                             TQVSQLSimpleStatements& p_oSQL) {
    if (dynamic_cast<const TQVSQLFullTextIndex*>(p_oIndex) == nullptr)
        return;
    p_oSQL.AddStatement(u"DROP FULLTEXT INDEX ON " + ObjectNameToQuotedText(*p_oTable->Name(), p_oSQLScripter),
                        sstDropConstraints);
}

void GetFullTextIndexRecreateSQL(const TQVSQLIndex* p_oIndex, const TQVSQLTable* p_oTable,
                                 TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oSQL) {
    GetFullTextIndexDropSQL(p_oIndex, p_oTable, p_oSQLScripter, p_oSQL);
    GetFullTextIndexCreateSQL(p_oIndex, p_oTable, p_oSQLScripter, p_oSQL);
}

TTableKeyIndex::TTableKeyIndex(const TTableKeyList& p_oKeys) {
    for (size_t i = 0; i < p_oKeys.m_oTables.size() && i < p_oKeys.m_oKeys.size(); ++i) {
        const TQVSQLTable* l_oTable = p_oKeys.m_oTables[i];
        if (l_oTable == nullptr || l_oTable->Name() == nullptr)
            continue;  // such a name equals none
        m_oByObjectName[FoldCase(l_oTable->Name()->ObjectNameAsWideString())].push_back({l_oTable, p_oKeys.m_oKeys[i]});
    }
}

const std::vector<TTableKeyIndex::TEntry>* TTableKeyIndex::Candidates(const TQVSQLTable* p_oTable) const {
    if (m_oByObjectName.empty() || p_oTable == nullptr || p_oTable->Name() == nullptr)
        return nullptr;
    const auto l_it = m_oByObjectName.find(FoldCase(p_oTable->Name()->ObjectNameAsWideString()));
    return l_it == m_oByObjectName.end() ? nullptr : &l_it->second;
}

std::vector<const TQVSQLConstraint*> TTableKeyIndex::KeysOf(const TQVSQLTable* p_oTable) const {
    std::vector<const TQVSQLConstraint*> l_aKeys;
    if (const std::vector<TEntry>* l_aCandidates = Candidates(p_oTable))
        for (const TEntry& l_oEntry : *l_aCandidates)
            if (CompareObjectNames(l_oEntry.m_oTable->Name(), p_oTable->Name()) != ncrNotEqual)
                l_aKeys.push_back(l_oEntry.m_oKey);
    return l_aKeys;
}

bool TTableKeyIndex::Holds(const TQVSQLTable* p_oTable, const WideString& p_wsName) const {
    if (const std::vector<TEntry>* l_aCandidates = Candidates(p_oTable))
        for (const TEntry& l_oEntry : *l_aCandidates)
            if (CompareObjectNames(l_oEntry.m_oTable->Name(), p_oTable->Name()) != ncrNotEqual &&
                SameText(l_oEntry.m_oKey->NameAsWideString(), p_wsName))
                return true;
    return false;
}

bool IsConstraintInKeyList(const TTableKeyIndex* p_oKeys, const TQVSQLTable* p_oTable, const WideString& p_wsName) {
    return p_oKeys != nullptr && p_oKeys->Holds(p_oTable, p_wsName);
}

}  // namespace qv
