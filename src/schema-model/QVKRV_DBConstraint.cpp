// Constraint statements: ADD CONSTRAINT, CREATE INDEX, DROP and made-up names.
#include "QVKRV_DBConstraint.h"

#include "QVKRV_Classes2.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_SQLScripter.h"
#include "QVKR_TextHelpers.h"
#include "QVSQLUtil_Common.h"

namespace qv {

namespace {

// The owner-qualified quoted name of a table or view; an unnamed one quotes an empty name.
void AppendQuotedTableName(WideString& p_wsOut, const TQVSQLBaseObject* p_oTableOrView, TSQLScripter* p_oSQLScripter) {
    // A null table and a table without a name take the same path, so callers such as
    // GetFullCreateSQLForTableOrViewWide can pass a null table on without testing it first.
    const TQVSQLObjectName* oName = p_oTableOrView != nullptr ? p_oTableOrView->Name() : nullptr;
    if (oName != nullptr) {
        AppendObjectNameQuoted(p_wsOut, *oName, p_oSQLScripter);
        return;
    }
    const TQVSQLObjectName oNoName;
    AppendObjectNameQuoted(p_wsOut, oNoName, p_oSQLScripter);
}

// The string form of AppendQuotedTableName, for callers that join the name into a larger
// expression or use it more than once.
WideString QuotedTableName(const TQVSQLBaseObject* p_oTableOrView, TSQLScripter* p_oSQLScripter) {
    WideString wsName;
    AppendQuotedTableName(wsName, p_oTableOrView, p_oSQLScripter);
    return wsName;
}

// Each column's definition, comma-separated.
void AppendFieldListSQL(WideString& p_wsOut, const TQVSQLConstraintFieldList& p_oFields, TSQLScripter* p_oSQLScripter) {
    // The comma goes in front of every definition but the first, so an empty list adds nothing and
    // three fields get two commas. The callers write the parentheses around the list.
    bool bFirst = true;
    for (const auto& oField : p_oFields) {
        if (!bFirst)
            p_wsOut += u',';
        bFirst = false;
        oField->AppendSQLDefn(p_wsOut, p_oSQLScripter);
    }
}

// These two kinds are created with CREATE INDEX rather than ADD CONSTRAINT.
// GetFullDropSQLForTableWide likewise keeps them away from DROP CONSTRAINT.
bool IsIndexKind(TQVSQLConstraintType p_kType) { return p_kType == dbctIndex || p_kType == dbctXmlIndex; }

// The kind as worded in the error message of UnnamedConstraintDropSQL. The kinds that are no
// constraints give an empty text.
WideString KindText(TQVSQLConstraintType p_kType) {
    switch (p_kType) {
        case dbctPrimaryKey: return u"PRIMARY KEY";
        case dbctUnique: return u"UNIQUE";
        case dbctForeignKey: return u"FOREIGN KEY";
        case dbctCheck: return u"CHECK";
        case dbctDefault: return u"DEFAULT";
        case dbctNone:
        case dbctIndex:
        case dbctXmlIndex: break;
    }
    return WideString();
}

// The catalog views of SQL Server 2005 and later; SQL Server 7.0 and 2000 have only the
// system tables. SQL Server 6.5 has neither the views nor QUOTENAME.
bool HasCatalogViews(const TSQLScripter* p_oSQLScripter) {
    // A version that is not legacy counts as having the views. A legacy one has them only with the
    // value sv2005OrNewer, because LegacyValue is consulted only when IsLegacy holds.
    const TMSSQLVersion& kVersion = p_oSQLScripter->Version();
    return !kVersion.IsLegacy() || kVersion.LegacyValue() == sv2005OrNewer;
}

bool HasSystemTablesOnly(const TSQLScripter* p_oSQLScripter) {
    // Not the opposite of HasCatalogViews: for a legacy version that is neither sv70, sv2000 nor
    // sv2005OrNewer both functions return false, and GetFullDropSQLForTableWide then drops by the
    // stored name.
    const TMSSQLVersion& kVersion = p_oSQLScripter->Version();
    return kVersion.IsLegacy() && (kVersion.LegacyValue() == sv70 || kVersion.LegacyValue() == sv2000);
}

// The conditions on k (a row of the constraint's catalog) that find the constraint of that
// kind on the table by what defines it: a unique key by its key columns in order, a foreign
// key by the referenced table and its columns in order, a CHECK or DEFAULT by its column (a
// table-level CHECK has none).
WideString UnnamedConstraintConditions(const TDBConstraint& p_oConstraint, const WideString& p_wsTableLiteral,
                                       TSQLScripter* p_oSQLScripter, bool p_bViews) {
    // Names go into the conditions as string literals, since object_id, columnproperty and the
    // comparisons with col_name work on strings and not on identifiers. The ids are looked up by
    // the server when the statement runs, so nothing here needs to know them.
    auto Literal = [&](const WideString& p_ws) { return p_oSQLScripter->QuotedUnicodeText(p_ws, true); };
    const WideString wsTable = u"object_id(" + p_wsTableLiteral + u")";
    auto ColumnId = [&](const WideString& p_wsColumn) {
        return u"columnproperty(" + wsTable + u", " + Literal(p_wsColumn) + u", 'ColumnId')";
    };
    // Also the highest key position the constraint may have: the key branches ask for positions 1
    // to iColumns and refuse any above it.
    const int iColumns = p_oConstraint.PrimaryFieldListCount();
    WideString ws;
    switch (p_oConstraint.ConstraintType()) {
        case dbctPrimaryKey:
        case dbctUnique: {
            if (p_oConstraint.ConstraintType() == dbctPrimaryKey)
                return ws;  // one per table
            // sys.index_columns (sysindexkeys) of the key's index, by the key's position.
            const WideString wsKeys =
                p_bViews ? u"sys.index_columns c WHERE c.object_id = k.parent_object_id AND c.index_id = k.unique_index_id"
                         : u"sysindexkeys c, sysindexes x WHERE x.id = k.parent_obj AND x.name = k.name AND c.id = x.id "
                           u"AND c.indid = x.indid";
            // wsKeys already contains its WHERE, so whatever follows it must start with AND. In
            // the system tables the key's index is found by its name, which is the same as the
            // constraint's; the views link the two by unique_index_id.
            const WideString wsPosition = p_bViews ? u"c.key_ordinal" : u"c.keyno";
            const WideString wsColumn = p_bViews ? u"col_name(c.object_id, c.column_id)" : u"col_name(c.id, c.colid)";
            // One EXISTS per column ties a name to its position, so the order counts. For a key on
            // (A, B) the conditions ask for A at position 1 and B at position 2, and the NOT
            // EXISTS below asks that nothing stands at a position above 2. Without that last test
            // a key on (A, B, C) would match as well.
            for (int i = 0; i < iColumns; ++i)
                ws += u"\r\n    AND EXISTS (SELECT * FROM " + wsKeys + u" AND " + wsPosition + u" = " + IntToWide(i + 1) +
                      u" AND " + wsColumn + u" = " + Literal(p_oConstraint.GetPrimaryFieldNameWide(i)) + u")";
            ws += u"\r\n    AND NOT EXISTS (SELECT * FROM " + wsKeys + u" AND " + wsPosition + u" > " + IntToWide(iColumns) + u")";
            return ws;
        }
        case dbctForeignKey: {
            const TQVSQLObjectName oNoName;
            const TQVSQLObjectName* oRef = p_oConstraint.GetReferenceObjectName() ? p_oConstraint.GetReferenceObjectName() : &oNoName;
            const WideString wsReferenced = u"object_id(" + Literal(ObjectNameToQuotedText(*oRef, p_oSQLScripter)) + u")";
            const WideString wsKeys = p_bViews ? u"sys.foreign_key_columns c WHERE c.constraint_object_id = k.object_id"
                                               : u"sysforeignkeys c WHERE c.constid = k.id";
            const WideString wsPosition = p_bViews ? u"c.constraint_column_id" : u"c.keyno";
            const WideString wsColumn =
                p_bViews ? u"col_name(c.parent_object_id, c.parent_column_id)" : u"col_name(c.fkeyid, c.fkey)";
            // The view has the referenced table on the constraint's own row, so a plain comparison
            // on k is enough. In the system tables it stands on the rows of sysforeignkeys, hence
            // the EXISTS.
            ws = p_bViews ? u" AND k.referenced_object_id = " + wsReferenced
                          : u"\r\n    AND EXISTS (SELECT * FROM " + wsKeys + u" AND c.rkeyid = " + wsReferenced + u")";
            // The columns compared here are those of the table that holds the foreign key, by
            // position, with the same closing test against further columns as for a unique key.
            for (int i = 0; i < iColumns; ++i)
                ws += u"\r\n    AND EXISTS (SELECT * FROM " + wsKeys + u" AND " + wsPosition + u" = " + IntToWide(i + 1) +
                      u" AND " + wsColumn + u" = " + Literal(p_oConstraint.GetPrimaryFieldNameWide(i)) + u")";
            ws += u"\r\n    AND NOT EXISTS (SELECT * FROM " + wsKeys + u" AND " + wsPosition + u" > " + IntToWide(iColumns) + u")";
            return ws;
        }
        case dbctCheck:
        case dbctDefault: {
            // A DEFAULT is looked up by the column it is FOR. When that name is empty, or for a
            // CHECK, the only entry of the field list is used; with no entry or several the
            // constraint counts as table-level and its column id is 0.
            WideString wsColumn = p_oConstraint.ConstraintType() == dbctDefault ? p_oConstraint.DefaultFieldNameAsWideString()
                                                                                : WideString();
            if (wsColumn.empty() && iColumns == 1)
                wsColumn = p_oConstraint.GetPrimaryFieldNameWide(0);
            const WideString wsColumnId = wsColumn.empty() ? WideString(u"0") : ColumnId(wsColumn);
            // The text of a CHECK is not part of the conditions. Two CHECK constraints on one
            // column therefore both match, the count is 2, and the generated statement raises its
            // error instead of dropping one of them.
            if (p_bViews)
                return u" AND k.parent_column_id = " + wsColumnId;
            return u"\r\n    AND EXISTS (SELECT * FROM sysconstraints c WHERE c.constid = k.id AND c.colid = " + wsColumnId + u")";
        }
        case dbctNone:
        case dbctIndex:
        case dbctXmlIndex: break;
    }
    return ws;
}

// The drop of a constraint the script left unnamed. The server named it itself, and the name
// made up for it here is not that name: the statement looks the server's name up in the
// catalog of the database it runs in and drops the constraint only when exactly one matches
// (an error says so otherwise). One statement, so that a guard in front of it covers it all;
// it declares a variable, so it stands in a batch of its own.
WideString UnnamedConstraintDropSQL(const TDBConstraint& p_oConstraint, const WideString& p_wsTable,
                                    TSQLScripter* p_oSQLScripter) {
    const bool bViews = HasCatalogViews(p_oSQLScripter);
    // The quoted table name is needed in two forms: as it is inside ALTER TABLE, and as a string
    // literal for object_id.
    const WideString wsTableLiteral = p_oSQLScripter->QuotedUnicodeText(p_wsTable, true);
    // The catalog of the kind, and the type a system table's row has for it.
    WideString wsView, wsType;
    switch (p_oConstraint.ConstraintType()) {
        case dbctPrimaryKey:
            wsView = u"sys.key_constraints";
            wsType = u"PK";
            break;
        case dbctUnique:
            wsView = u"sys.key_constraints";
            wsType = u"UQ";
            break;
        case dbctForeignKey:
            wsView = u"sys.foreign_keys";
            wsType = u"F";
            break;
        case dbctCheck:
            wsView = u"sys.check_constraints";
            wsType = u"C";
            break;
        case dbctDefault:
            wsView = u"sys.default_constraints";
            wsType = u"D";
            break;
        case dbctNone:
        case dbctIndex:
        case dbctXmlIndex: break;
    }
    // Every condition after this starts with AND, because the WHERE is opened here. sysobjects
    // holds objects of every type, so there the xtype test picks the kind; with the views the
    // choice of view does most of that.
    WideString wsFrom = bViews ? wsView + u" k WHERE k.parent_object_id = object_id(" + wsTableLiteral + u")"
                               : u"sysobjects k WHERE k.parent_obj = object_id(" + wsTableLiteral + u") AND k.xtype = '" +
                                     wsType + u"'";
    // sys.key_constraints lists primary keys and unique constraints together, so the type must be
    // tested too. The other views used here hold a single kind each.
    if (bViews && (wsType == u"PK" || wsType == u"UQ"))
        wsFrom += u" AND k.type = '" + wsType + u"'";
    // The same message serves both failures, no match and several matches, since the statement
    // sees only that the variable stayed NULL.
    const WideString wsMessage = u"The unnamed " + KindText(p_oConstraint.ConstraintType()) + u" constraint of " +
                                 p_wsTable + u" to be dropped is not the only one of its kind there, or is missing.";
    // HAVING without GROUP BY treats all matches as one group: with 0 or 2 of them the SELECT
    // returns no row and the variable keeps its initial NULL. MIN is there because a query with
    // COUNT cannot select a bare name. A name has up to 128 characters, and with each one doubled
    // plus two brackets that makes 258. EXEC joins only literals and variables, so QUOTENAME has
    // to be applied before it. RAISERROR reads % as a format, hence the escaping of the message.
    return u"BEGIN\r\n"
           u"  DECLARE @qv_constraint nvarchar(258)\r\n"
           u"  SELECT @qv_constraint = QUOTENAME(MIN(k.name)) FROM " +
           wsFrom +
           UnnamedConstraintConditions(p_oConstraint, wsTableLiteral, p_oSQLScripter, bViews) +
           u"\r\n    HAVING COUNT(*) = 1\r\n"
           u"  IF @qv_constraint IS NOT NULL EXEC(" +
           p_oSQLScripter->QuotedUnicodeText(u"ALTER TABLE " + p_wsTable + u" DROP CONSTRAINT ", true) +
           u" + @qv_constraint)\r\n"
           u"  ELSE RAISERROR(" +
           p_oSQLScripter->QuotedUnicodeText(EscapeRaiseErrorText(wsMessage), true) +
           u", 16, 1)\r\n"
           u"END";
}

}  // namespace

// The two index branches only build their text and share the AddStatement at the end. The
// constraint branch adds its own one or two statements and returns, so code placed after the
// branches does not run for constraints.
void TDBConstraint::GetFullCreateSQLForTableOrViewWide(const TQVSQLTableViewBase* p_oTableOrView,
                                                       TSQLScripter* p_oSQLScripter,
                                                       TQVSQLSimpleStatements& p_oSQL, bool p_bFileGroups) const {
    WideString wsSQL;
    // The cast gives null for a view and for a null argument, so both go on to the branches for
    // ordinary tables.
    const auto* pTable = dynamic_cast<const TQVSQLTable*>(p_oTableOrView);
    if (m_kConstraintType == dbctIndex && pTable != nullptr && pTable->MemoryOptimized()) {
        // A memory-optimised table takes no CREATE INDEX; its indexes are added as table items.
        wsSQL = u"ALTER TABLE " + QuotedTableName(p_oTableOrView, p_oSQLScripter) + u" ADD " +
                GetConstraintSQLDefInBody(p_oSQLScripter, p_bFileGroups);
    } else if (IsIndexKind(m_kConstraintType)) {
        // The definition already contains the index name, ON and the table, so only CREATE is put
        // in front.
        wsSQL = u"CREATE " + GetConstraintSQLDefForCreate(p_oSQLScripter, p_oTableOrView, p_bFileGroups);
    } else {
        // Appended part by part into the statement, without a string for each, in room made
        // once for a statement of a few names.
        wsSQL.reserve(160);
        wsSQL += u"ALTER ";
        if (p_oTableOrView != nullptr)
            wsSQL += p_oTableOrView->TypeNameForSQLText();
        else
            wsSQL += u"TABLE";
        wsSQL += u' ';
        AppendQuotedTableName(wsSQL, p_oTableOrView, p_oSQLScripter);
        // "ALTER TABLE|VIEW <table>", the start of the switch that may follow.
        const std::size_t iTableEnd = wsSQL.size();
        // Added WITH NOCHECK (or switched off), it is added so again: checked, the rows the
        // source accepts would make the ADD fail.
        const bool bStateKind = m_kConstraintType == dbctForeignKey || m_kConstraintType == dbctCheck;
        // The switch exists for foreign keys and CHECK constraints only. Either flag on another
        // kind is ignored, as WITH NOCHECK has no meaning there.
        const bool bNoCheck = (m_bNoCheck || m_bDisabled) && bStateKind;
        // An unnamed CHECK keeps the name the server gives it.
        const bool bUnnamedCheck = Unnamed() && m_kConstraintType == dbctCheck;
        if (bNoCheck) wsSQL += u" WITH NOCHECK";
        if (bUnnamedCheck) {
            wsSQL += u" ADD ";
            wsSQL += GetConstraintSQLDefInBody(p_oSQLScripter, p_bFileGroups);
        } else {
            // An unnamed constraint of any kind but CHECK is added under m_wsName, the name it
            // holds at this moment, so a made-up name must be set before this runs.
            wsSQL += u" ADD CONSTRAINT ";
            AppendConstraintSQLDefForAlter(wsSQL, p_oSQLScripter, p_bFileGroups);
        }
        p_oSQL.AddStatement(wsSQL, sstAddConstraints);
        // Switched off in the source: off again once it is added.
        if (m_bDisabled && bStateKind && !Unnamed()) {
            // Cuts the text back to the table name and builds the second statement on it: "ALTER
            // TABLE [T] WITH NOCHECK ADD CONSTRAINT [C] ..." becomes "ALTER TABLE [T] NOCHECK
            // CONSTRAINT [C]". It must follow the ADD, since it refers to the constraint by name.
            // An unnamed CHECK gets no such statement because its name on the server is not known
            // here.
            wsSQL.resize(iTableEnd);
            wsSQL += u" NOCHECK CONSTRAINT ";
            p_oSQLScripter->AppendQuotedObjectName(wsSQL, m_wsName);
            p_oSQL.AddStatement(wsSQL, sstAddConstraints);
        }
        return;
    }
    p_oSQL.AddStatement(wsSQL, sstAddConstraints);
}

void TDBConstraint::GetFullDropSQLForTableWide(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                                               TQVSQLSimpleStatements& p_oSQL) const {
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
            // The catalog lookup is used only for an unnamed constraint on a server whose catalog
            // the lookup can query. Everything else, a named constraint above all, is dropped
            // directly by m_wsName.
            wsSQL = Unnamed() && (HasCatalogViews(p_oSQLScripter) || HasSystemTablesOnly(p_oSQLScripter))
                        ? UnnamedConstraintDropSQL(*this, wsTable, p_oSQLScripter)
                        : u"ALTER TABLE " + wsTable + u" DROP CONSTRAINT " + wsName;
            break;
    }
    p_oSQL.AddStatement(wsSQL, sstDropConstraints);
}

WideString TDBConstraint::GetConstraintSQLDefForAlter(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const {
    WideString wsResult;
    AppendConstraintSQLDefForAlter(wsResult, p_oSQLScripter, p_bFileGroups);
    return wsResult;
}

// Writes what follows ADD CONSTRAINT, beginning with the quoted name. The name is written for
// every kind, so dbctNone and dbctIndex produce the name alone; GetFullCreateSQLForTableOrViewWide
// sends index kinds elsewhere.
void TDBConstraint::AppendConstraintSQLDefForAlter(WideString& p_wsOut, TSQLScripter* p_oSQLScripter,
                                                   bool p_bFileGroups) const {
    p_oSQLScripter->AppendQuotedObjectName(p_wsOut, m_wsName);
    // NOT FOR REPLICATION is written when the flag is off. Its place differs by kind: at the end
    // of a foreign key, but between CHECK and its condition.
    const char16_t* wsNotForReplication = m_bForReplication ? u"" : u" NOT FOR REPLICATION";
    switch (m_kConstraintType) {
        case dbctPrimaryKey:
        case dbctUnique:
        case dbctXmlIndex:
            p_wsOut += u' ';
            AppendTypeKeywords(p_wsOut);
            p_wsOut += HashKeyword();
            p_wsOut += u' ';
            AppendColumnPart(p_wsOut, p_oSQLScripter, p_bFileGroups);
            break;
        case dbctForeignKey: {
            p_wsOut += u" FOREIGN KEY (";
            AppendFieldListSQL(p_wsOut, m_oPrimaryFieldList, p_oSQLScripter);
            p_wsOut += u") REFERENCES ";
            if (const TQVSQLObjectName* oRef = GetReferenceObjectName()) {
                AppendObjectNameQuoted(p_wsOut, *oRef, p_oSQLScripter);
            } else {
                const TQVSQLObjectName oNoName;
                AppendObjectNameQuoted(p_wsOut, oNoName, p_oSQLScripter);
            }
            p_wsOut += u" (";
            // The referenced columns are plain quoted names, while the key's own columns go
            // through AppendSQLDefn. The two lists must be in the same order, since the server
            // pairs them by position.
            for (int i = 0; i < ForeignFieldNames().Count(); ++i) {
                if (i > 0)
                    p_wsOut += u',';
                p_oSQLScripter->AppendQuotedObjectName(p_wsOut, ForeignFieldNames().WideStrings(i));
            }
            p_wsOut += u')';
            const WideString wsCascade = CascadeOptionsDefinitionAsWideString();
            if (!wsCascade.empty()) {
                p_wsOut += u' ';
                p_wsOut += wsCascade;
            }
            p_wsOut += wsNotForReplication;
            break;
        }
        case dbctCheck:
            p_wsOut += u" CHECK";
            p_wsOut += wsNotForReplication;
            p_wsOut += u" (";
            p_wsOut += DefTextAsWideString();
            p_wsOut += u')';
            break;
        case dbctDefault:
            // The closing delimiter of the quoted name separates it from DEFAULT.
            p_wsOut += u"DEFAULT (";
            p_wsOut += DefaultFieldValueAsWideString();
            p_wsOut += u") FOR ";
            p_oSQLScripter->AppendQuotedObjectName(p_wsOut, DefaultFieldNameAsWideString());
            break;
        case dbctNone:
        case dbctIndex:
            break;
    }
}

// The form used inside a table definition or after a plain ADD. An unnamed constraint has no
// CONSTRAINT part, which leaves the naming to the server; an index cannot do without a name, so
// its branch always writes m_wsName. The kinds at the end give an empty text.
WideString TDBConstraint::GetConstraintSQLDefInBody(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const {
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
                                                       bool p_bFileGroups) const {
    if (!IsIndexKind(m_kConstraintType))
        return u"";
    // TypeKeywords ends with a space, so INDEX can follow directly: a unique clustered index
    // starts "UNIQUE CLUSTERED INDEX". HASH is not written in this form; it comes from
    // GetConstraintSQLDefInBody, which serves memory-optimised tables.
    return TypeKeywords() + u"INDEX " + p_oSQLScripter->QuotedObjectNameWide(m_wsName) + u" ON " +
           QuotedTableName(p_oTableOrView, p_oSQLScripter) + u" " + ColumnPart(p_oSQLScripter, p_bFileGroups);
}

WideString TDBConstraint::TypeKeywords() const {
    WideString wsResult;
    AppendTypeKeywords(wsResult);
    return wsResult;
}

// Each keyword carries its own trailing space, and callers rely on it when they append the next
// part. A unique index gives "UNIQUE NONCLUSTERED ", a clustered primary key "PRIMARY KEY
// CLUSTERED ", and an XML index "PRIMARY XML " or just "XML ".
void TDBConstraint::AppendTypeKeywords(WideString& p_wsOut) const {
    if (m_kConstraintType == dbctUnique || m_bUnique)
        p_wsOut += u"UNIQUE ";
    else if (m_kConstraintType == dbctPrimaryKey)
        p_wsOut += u"PRIMARY KEY ";
    else if (m_kConstraintType == dbctXmlIndex && m_bPrimaryXmlIndex)
        p_wsOut += u"PRIMARY ";
    // An XML index takes neither CLUSTERED nor NONCLUSTERED.
    if (m_kConstraintType == dbctXmlIndex)
        p_wsOut += u"XML ";
    else
        p_wsOut += m_bClustered ? u"CLUSTERED " : u"NONCLUSTERED ";
}

const char16_t* TDBConstraint::HashKeyword() const {
    return Hash() ? u"HASH " : u"";
}

WideString TDBConstraint::ColumnPart(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const {
    WideString wsResult;
    AppendColumnPart(wsResult, p_oSQLScripter, p_bFileGroups);
    return wsResult;
}

// Shared by the ALTER, CREATE and in-table forms. The clauses follow the order of the server's
// grammar: key columns, USING XML INDEX, INCLUDE, WHERE, WITH, ON. Each one after the columns
// starts with its own space and is left out entirely when it has no content.
void TDBConstraint::AppendColumnPart(WideString& p_wsOut, TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const {
    p_wsOut += u'(';
    AppendFieldListSQL(p_wsOut, m_oPrimaryFieldList, p_oSQLScripter);
    p_wsOut += u')';
    if (XmlUsingIndexName()) {
        p_wsOut += u" USING XML INDEX ";
        p_wsOut += XmlUsingIndexName()->AsFullObjectNameWide(p_oSQLScripter, false, false);
        // FOR belongs to an index built on a primary XML index, so it is written only together
        // with USING XML INDEX.
        if (!XmlForOption().empty()) {
            p_wsOut += u" FOR ";
            p_wsOut += XmlForOption();
        }
    }
    // INCLUDE stands before WITH: the server takes no other order.
    if (!IncludeFieldList().empty()) {
        p_wsOut += u" INCLUDE (";
        p_wsOut += IncludeFieldsToWideString(p_oSQLScripter, false);
        p_wsOut += u')';
    }
    if (!FilterText().empty()) {
        p_wsOut += u" WHERE ";
        p_wsOut += FilterText();
    }
    const WideString wsWith = WithOptionsDefinitionAsWideString();
    if (!wsWith.empty()) {
        p_wsOut += u" WITH ";
        p_wsOut += wsWith;
    }
    // With p_bFileGroups false the whole ON clause goes, the partition column included, and the
    // server chooses where the index is placed.
    if (!OnDeviceAsWideString().empty() && p_bFileGroups) {
        p_wsOut += u" ON ";
        p_oSQLScripter->AppendQuotedIdentifier(p_wsOut, OnDeviceAsWideString());
        // A partition scheme with its column.
        if (!OnPartitionColumn().empty()) {
            p_wsOut += u'(';
            p_oSQLScripter->AppendQuotedIdentifier(p_wsOut, OnPartitionColumn());
            p_wsOut += u')';
        }
    }
}

WideString TDBConstraint::GetNameForUnnamedWide(const WideString& p_wsTableName) const {
    // The sum is used only in the last line, for kinds without a prefix of their own. Reduced
    // modulo 256, a sum of 300 gives 44, so different column sets can end up with the same name;
    // the overload that takes the table sorts such clashes out.
    std::int32_t iSum = 0;
    for (const auto& oField : m_oPrimaryFieldList)
        iSum += CharCodeSum(oField->Name());
    for (int i = 0; i < ForeignFieldNames().Count(); ++i)
        iSum += CharCodeSum(ForeignFieldNames().WideStrings(i));
    iSum %= 256;

    // Only a single-column key adds its column. A primary key on Id of Orders becomes
    // PK_U_Orders_Id, one on two columns PK_U_Orders_ with nothing after the last underscore.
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
        // The referenced table is part of the name, so foreign keys from one table to different
        // tables stay apart: FK_U_Orders_Customers_CustomerId. Without a reference the part reads
        // NO_TABLE.
        case dbctForeignKey: return u"FK_U_" + p_wsTableName + u"_" + wsRefTable + u"_" + wsPrimaryField;
        case dbctNone:
        case dbctXmlIndex: break;
    }
    return u"ZZ_U_" + IntToWide(iSum);
}

WideString TDBConstraint::GetNameForUnnamedWide(const WideString& p_wsTableName,
                                                const TQVSQLTableViewBase* p_oTableOrView) const {
    // The base name depends only on the constraint and the table name, so without a table to check
    // against it is returned as it is.
    const WideString wsBase = GetNameForUnnamedWide(p_wsTableName);
    if (p_oTableOrView == nullptr)
        return wsBase;
    // The constraint itself is skipped, so a name it already holds does not count as taken and
    // asking again gives the same result. The test reads the names as they are now: constraints
    // must be named one after the other, each name stored before the next is asked for, or two
    // could receive the same one.
    auto bTaken = [&](const WideString& p_wsName) {
        for (const auto& oConstraint : p_oTableOrView->Constraints())
            if (oConstraint.get() != this && SameText(oConstraint->NameAsWideString(), p_wsName))
                return true;
        return false;
    };
    // The first clash gets the suffix 2: with CK_U_T_ taken the next names are CK_U_T__2 and
    // CK_U_T__3. The loop ends because the table has a finite number of constraints and every
    // round tries a new name.
    WideString wsName = wsBase;
    for (long long i = 2; bTaken(wsName); ++i)
        wsName = wsBase + u"_" + IntToWide(i);
    return wsName;
}

}  // namespace qv
