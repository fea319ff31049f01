// The change script of one compared table pair: DROP of a table only the target has, CREATE
// (with named defaults, constraints, full-text index and properties) of one only the source
// has, and for a pair either the change in place with ALTER TABLE or the rebuild through a
// temporary table that copies the rows.
//
// What always holds for the rebuild: the old table is dropped only inside the transaction
// that copied its rows into the new one (SET XACT_ABORT ON, so a failed copy rolls the
// transaction back), and the DROP itself runs only while that transaction is open and the
// new table exists. A batch-by-batch run that stops at the first error, and a tool that goes
// on after errors, both leave the old table and its rows in place. Only the
// do-not-preserve-data road drops rows, and its script says so in a comment at the top.
#pragma once
#include <unordered_map>
#include <vector>

#include "QVKRV_Classes2.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_SQLScripter.h"

namespace qv {

class TDBStructure;
class TDBConstraint;
class TQVSQLTrigger;

// The triggers a rebuilt table gets again: the target table's triggers that the source table
// has too (by name), in the source's version.
using TTableTriggerList = std::vector<const TQVSQLTrigger*>;
TTableTriggerList RebuiltTableTriggers(const TDBStructure& p_oSourceDB, const TDBStructure& p_oTargetDB,
                                       const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget);

// Parallel lists: m_oTables[i] holds m_oKeys[i] (a foreign key). The whole script drops or
// re-creates these keys around all table scripts, so a table script leaves them alone.
struct TTableKeyList {
    std::vector<TQVSQLTable*> m_oTables;
    std::vector<TQVSQLConstraint*> m_oKeys;
};

// A key list looked up by table: the keys that a table of the same name holds (CompareObjectNames
// not ncrNotEqual), in list order. It is made from the list as it stands then; a list changed
// afterwards needs an index of its own.
class TTableKeyIndex {
public:
    TTableKeyIndex() = default;
    explicit TTableKeyIndex(const TTableKeyList& p_oKeys);
    std::vector<const TQVSQLConstraint*> KeysOf(const TQVSQLTable* p_oTable) const;
    // Some key of the table has the name, ignoring case.
    bool Holds(const TQVSQLTable* p_oTable, const WideString& p_wsName) const;

private:
    struct TEntry {
        const TQVSQLTable* m_oTable;
        const TQVSQLConstraint* m_oKey;
    };
    // The names CompareObjectNames finds equal have the same object name ignoring case: the
    // entries under the folded object name are the only candidates.
    const std::vector<TEntry>* Candidates(const TQVSQLTable* p_oTable) const;
    std::unordered_map<WideString, std::vector<TEntry>> m_oByObjectName;
};

// Other tables' foreign keys to a rebuilt table. The old table cannot be dropped while they
// stand: those in m_oDropped (the keys that stand when the rebuild runs) are dropped inside
// its transaction before it, and those in m_oAdded (the keys the other tables hold
// afterwards) are added before its COMMIT, so a rolled-back rebuild keeps them all.
struct TReferencingKeys {
    TTableKeyList m_oDropped;
    TTableKeyList m_oAdded;
};

// The primary keys, unique constraints and indexes the in-place road drops.
using TDroppedKeyList = std::vector<TQVSQLConstraint*>;

// Appends the change script of the pair (the rebuild and the in-place road replace the list's
// contents). p_bRequiresObjectDrop: the target table is dropped or rebuilt. p_bConvertWarning:
// the data copy converts a column in a way that can lose or change values. Null key lists
// count as empty; the dropped-keys list may be null.
void GetTableTransformSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget, TSQLScripter* p_oSQLScripter,
                          bool& p_bRequiresObjectDrop, const TTableKeyIndex* p_oTargetKeys,
                          const TTableKeyIndex* p_oSourceKeys, const TSourceTargetName& p_oNames,
                          TDroppedKeyList* p_oDroppedKeys, bool& p_bConvertWarning, TQVSQLStatements& p_oSQL,
                          bool p_bDoNotPreserveData, const TReferencingKeys* p_oReferencingKeys = nullptr,
                          const TTableTriggerList* p_oTriggers = nullptr);

// GetTableTransformSQL without key lists. p_oReferencingKeys: the foreign keys of other tables
// that reference the target table, which a rebuild drops and adds inside its transaction (the
// other roads leave them to the caller). p_oTriggers: the triggers a rebuild
// creates again on the new table before COMMIT (the old table's go with it).
void GetSingleTableTransformSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                                TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                                const TSourceTargetName& p_oNames, TDroppedKeyList* p_oDroppedKeys,
                                bool& p_bConvertWarning, TQVSQLStatements& p_oSQL, bool p_bDoNotPreserveData,
                                const TReferencingKeys* p_oReferencingKeys = nullptr,
                                const TTableTriggerList* p_oTriggers = nullptr);

// Whether the pair needs the rebuild (column order, types, nullability, identity, unnamed
// CHECK constraints, file groups, collation, a new NOT NULL column), under the settings of
// p_oNames.
bool TableRequiresRebuild(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                          const TSourceTargetName& p_oNames);

// Why no change script can make p_oTarget like p_oSource, for the line that names the table
// at the script's head; empty when one can. A memory-optimised table is never rebuilt: its
// copy would be created beside it with the same constraint names, and the server takes no
// DDL on it inside the transaction that keeps the rows safe. Any other table's rebuild is
// refused as TableRebuildRefusal says.
WideString TableChangeRefusal(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                              const TSourceTargetName& p_oNames);

// Why no change script rebuilds p_oTarget into p_oSource, for the line that names the table
// at the script's head; empty when the pair goes in place or the rebuild keeps what the old
// table has. A rebuild writes again, from the source's text, the statements about the table
// that the model does not hold (columnstore and spatial indexes, statistics, a disabled index,
// lock escalation, change tracking): it is refused when the two sides hold them otherwise,
// when one holds a line that reads GO, or when the old table's partition scheme, kept where
// file groups are not compared, names a column the new table lacks.
WideString TableRebuildRefusal(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                               const TSourceTargetName& p_oNames);

// Fills the lists (cleared first) with statements that keep "%s" for the table name: CREATE
// TABLE (sstCreate) and ALTER TABLE ... ADD of the named defaults (sstAddConstraints). The
// unnamed CHECKs are inside CREATE TABLE, each one declared on a column at that column; named
// constraints are left to the caller.
void GetCreateTableSQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                       TQVSQLSimpleStatements& p_oCreateSQL, TQVSQLSimpleStatements& p_oDefaultsSQL,
                       bool& p_bHasIdentity, const TSourceTargetName& p_oNames);

// The rebuild through a new table that takes the old rows (unless p_bDoNotPreserveData);
// the copy's text is wrapped at the line length of p_oNames' settings. The old table is
// dropped only after the copy's batch found its error clear and all rows copied; otherwise
// that batch rolls the rebuild back and every later step of it does nothing. The table's
// defaults, keys, indexes and checks are added before COMMIT, its full-text index after.
// Columns of the target that the source lacks are named in a comment first. The keys of
// p_oReferencingKeys (other tables' foreign keys to the table) are dropped after the copy and
// added before COMMIT; so are the triggers of p_oTriggers created, each through EXEC under
// the settings it was created with.
void GetTableRebuildSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget, TSQLScripter* p_oSQLScripter,
                        const TQVSQLSimpleStatements& p_oCreateSQL, const TQVSQLSimpleStatements& p_oDefaultsSQL,
                        const TTableKeyIndex* p_oTargetKeys, const TTableKeyIndex* p_oSourceKeys,
                        const TSourceTargetName& p_oNames, bool& p_bConvertWarning, TQVSQLStatements& p_oSQL,
                        bool p_bDoNotPreserveData, const TReferencingKeys* p_oReferencingKeys = nullptr,
                        const TTableTriggerList* p_oTriggers = nullptr);

// A table or column that a change script drops while it may hold rows.
struct TQVDroppedWithRows {
    bool m_bTable = false;  // a table; else a column a rebuilt table loses
    WideString m_wsNote;    // "Table <name> is dropped with its rows", "Column <name> of <table> is dropped with its data"
};
// What the script drops with its rows, in script order: each DROP TABLE of a table the source
// lacks (a table renamed or moved to another schema included), and each column named by a
// rebuild's comment as dropped with its data (a column renamed included).
std::vector<TQVDroppedWithRows> DroppedWithRows(const TQVSQLSimpleStatements& p_oSQL);
// Each note as a "-- " line, then an empty line; empty when nothing is dropped.
WideString DroppedWithRowsHead(const std::vector<TQVDroppedWithRows>& p_aDropped);

// The change in place: D (drops), A (additions), U (updates) in that order; the list is
// cleared first.
void GetTableTransformAlterSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                               TSQLScripter* p_oSQLScripter, const TTableKeyIndex* p_oTargetKeys,
                               const TTableKeyIndex* p_oSourceKeys, const TSourceTargetName& p_oNames,
                               TDroppedKeyList* p_oDroppedKeys, TQVSQLStatements& p_oSQL);

// One column as CREATE TABLE and ALTER TABLE ADD write it: name, type, COLLATE, ROWGUIDCOL,
// IDENTITY (seed, increment), NOT FOR REPLICATION, nullability, and the unnamed default when
// asked.
WideString GetColumnDefinitionSQL(const TQVSQLField* p_oField, TSQLScripter* p_oSQLScripter,
                                  bool p_bIncludeUnnamedDefault);
// The same definition appended to p_wsOut, in the statement it is part of.
void AppendColumnDefinitionSQL(WideString& p_wsOut, const TQVSQLField* p_oField, TSQLScripter* p_oSQLScripter,
                               bool p_bIncludeUnnamedDefault);
// The default as text, its outer parentheses stripped unless kept.
WideString GetFieldDefaultText(const TQVSQLField* p_oField, bool p_bKeepParentheses);
// The parenthesised body of CREATE TYPE ... AS TABLE: each column (its default inline) and
// then each constraint and index, one item a line. A table type has no ALTER: everything it
// holds is declared here.
WideString GetTableTypeBodySQL(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                               const TSourceTargetName& p_oNames);
// A date value in single quotes, anything else as its plain text.
WideString DefaultValueLiteralText(const TQVSQLField* p_oField, const Variant& p_vValue);
// "CONSTRAINT <name> DEFAULT <value> FOR <column>".
WideString GetDefaultConstraintClause(const TQVSQLTable* p_oTable, const TQVSQLField* p_oField,
                                      TSQLScripter* p_oSQLScripter);

// INSERT INTO <new> (<columns>) SELECT <values> FROM <old> WITH (TABLOCKX), every single
// quote doubled for EXEC('...'). Columns in both tables are copied by name (converted when
// the type changes; filled with ISNULL when the column becomes NOT NULL), a new identity
// column is left to the server, a new NOT NULL column takes its default or working default.
WideString GetTableDataCopySQL(bool& p_bConvertWarning, const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                               const WideString& p_wsTempTableName, const WideString& p_wsOldTableName,
                               TSQLScripter* p_oSQLScripter);

// Full-text index statements; any index but a full-text index writes nothing.
void GetFullTextIndexCreateSQL(const TQVSQLIndex* p_oIndex, const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                               TQVSQLSimpleStatements& p_oSQL);
void GetFullTextIndexDropSQL(const TQVSQLIndex* p_oIndex, const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                             TQVSQLSimpleStatements& p_oSQL);
void GetFullTextIndexRecreateSQL(const TQVSQLIndex* p_oIndex, const TQVSQLTable* p_oTable,
                                 TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oSQL);
// A column of a full-text index as CREATE FULLTEXT INDEX lists it: its name and its type column
// delimited by the scripter, then its language term as the script gave it.
WideString GetFullTextIndexColumnText(const TQVSQLIndexColumn* p_oColumn, TSQLScripterBase* p_oSQLScripter);

// Some entry of the list is held by a table of the same name (CompareObjectNames not
// ncrNotEqual) and has the name, ignoring case. A null list gives false.
bool IsConstraintInKeyList(const TTableKeyIndex* p_oKeys, const TQVSQLTable* p_oTable, const WideString& p_wsName);

// ---- shared by the two roads -------------------------------------------------------------
namespace transform_table {
const TQVSQLFullTextIndex* FullTextIndexOf(const TQVSQLTable* p_oTable);
// The constraint as the parser made it; any other raises EQVInternalError.
const TDBConstraint& ScriptableConstraint(const TQVSQLConstraint* p_oConstraint);
// The constraint's ADD (or CREATE INDEX) and DROP statements; constraints the parser did not
// make raise EQVInternalError. The ON file group follows the settings of p_oNames.
void AddConstraintCreateSQL(const TQVSQLConstraint* p_oConstraint, const TQVSQLTableViewBase* p_oTable,
                            TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oSQL,
                            const TSourceTargetName& p_oNames);
void AddConstraintDropSQL(const TQVSQLConstraint* p_oConstraint, const TQVSQLTable* p_oTable,
                          TSQLScripter* p_oSQLScripter, TQVSQLSimpleStatements& p_oSQL);
// Drops the unnamed default of a column. Its name was made up by the server, so it is looked
// up when the script runs; a column without a default is left alone.
WideString DropUnnamedDefaultSQL(const WideString& p_wsQuotedTable, const TQVSQLField& p_oField,
                                 TSQLScripter* p_oSQLScripter);
// The two columns differ in what only a rebuild or ALTER COLUMN changes (type, size,
// nullability, identity, ...).
bool ColumnChanged(const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget);
// A column of a system-versioned table (both sides) that ALTER TABLE ... ALTER COLUMN changes
// in place, the server carrying the change to the history table: only its type, size or
// nullability differ (never to NOT NULL), it has no default, identity, clause, ROWGUIDCOL or
// collation change, is no user type, xml or timestamp, and no key, index, check, computed
// column or full-text index of either table names it.
bool ColumnAlteredInPlace(const TQVSQLTable& p_oSourceTable, const TQVSQLTable& p_oTargetTable,
                          const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget);
// EXEC( of a module's text: CREATE must begin its batch, so where it runs under a condition
// (inside an open transaction) it runs through EXEC, its text as N'' literals of at most 4000
// characters each joined with "+".
WideString ExecOfModuleText(const WideString& p_wsText, TSQLScripter* p_oSQLScripter);
// The statements that give a trigger the source's state (DISABLE or ENABLE TRIGGER) and its
// first and last orders (sp_settriggerorder). p_oTarget: the trigger the target has, or null;
// p_bCreated: the trigger is created or altered just before (which leaves it without order).
std::vector<WideString> TriggerStateSQL(const TQVSQLTrigger& p_oSource, const TQVSQLTrigger* p_oTarget,
                                        bool p_bCreated, TSQLScripter* p_oSQLScripter);
}  // namespace transform_table

}  // namespace qv
