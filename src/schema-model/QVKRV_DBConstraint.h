// The constraint class the script parser creates for every key, foreign key, CHECK, DEFAULT,
// index and XML index it reads. It adds no data to TQVSQLConstraint; it writes itself as
// T-SQL (the statement that adds it to a table or view, the one that drops it, the definition
// inside them) and makes up names for constraints the script left unnamed.
#pragma once
#include <memory>

#include "QVKRV_DBObjects_Constraints.h"

namespace qv {

class TQVSQLTableViewBase;
class TQVSQLTable;
class TSQLScripter;
class TQVSQLSimpleStatements;

// Every name in the statements goes through the given scripter's quoting: the constraint,
// column and device names always quoted, tables and referenced tables owner-qualified when
// they have an owner.
class TDBConstraint : public TQVSQLConstraint {
    QV_SCHEMA_COPY_CREATE(TDBConstraint, TQVSQLObjectWithProperties)
public:
    TDBConstraint() = default;

    // Appends one sstAddConstraints statement (the list is not cleared): CREATE ... INDEX for
    // an index or XML index, ALTER TABLE|VIEW <table> ADD CONSTRAINT ... for the rest. In this
    // and the texts below, p_bFileGroups writes the ON file group of keys and indexes (file
    // groups both compared and transformed).
    void GetFullCreateSQLForTableOrViewWide(const TQVSQLTableViewBase* p_oTableOrView,
                                            TSQLScripter* p_oSQLScripter,
                                            TQVSQLSimpleStatements& p_oSQL, bool p_bFileGroups) const;
    // Appends one sstDropConstraints statement: DROP INDEX <table>.<name> for an index,
    // DROP INDEX <name> ON <table> for an XML index, ALTER TABLE <table> DROP CONSTRAINT
    // <name> for the rest. Statements the caller collected before are kept.
    void GetFullDropSQLForTableWide(const TQVSQLTable* p_oTable, TSQLScripter* p_oSQLScripter,
                                    TQVSQLSimpleStatements& p_oSQL) const;

    // The text after ADD CONSTRAINT: the quoted name and the type's definition.
    WideString GetConstraintSQLDefForAlter(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const;
    // The same text appended to p_wsOut, in the statement it is part of.
    void AppendConstraintSQLDefForAlter(WideString& p_wsOut, TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const;
    // The constraint as an item of a table's body, the only place a table type can hold it:
    // "[CONSTRAINT <name> ]PRIMARY KEY CLUSTERED (...)", UNIQUE and CHECK likewise (an
    // unnamed one without its made-up name), "INDEX <name> NONCLUSTERED (...)". Empty for
    // the kinds that cannot stand there (foreign keys, defaults, XML indexes).
    WideString GetConstraintSQLDefInBody(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const;
    // For an index or XML index: <keywords>INDEX <name> ON <table> <columns ...>; else empty.
    WideString GetConstraintSQLDefForCreate(TSQLScripter* p_oSQLScripter,
                                            const TQVSQLTableViewBase* p_oTableOrView, bool p_bFileGroups) const;

    // The made-up name of an unnamed constraint of the named table: PK_U_, UC_U_, IX_U_,
    // DF_U_ or CK_U_ + table + "_" + the single key column (empty for several);
    // FK_U_ + table + "_" + referenced table (or NO_TABLE) + "_" + the single key column;
    // ZZ_U_ + the character-code sum of the key and referenced columns modulo 256 for none
    // and XML indexes.
    WideString GetNameForUnnamedWide(const WideString& p_wsTableName) const;
    // The same name made unique among the constraints p_oTableOrView already holds (this one
    // left out): when taken, "_2", "_3" ... is appended to it, the first free one is used.
    // Two unnamed CHECKs, or two unnamed multi-column keys, of one table thus keep apart.
    WideString GetNameForUnnamedWide(const WideString& p_wsTableName,
                                     const TQVSQLTableViewBase* p_oTableOrView) const;

protected:
    TDBConstraint(const TDBConstraint&) = default;

private:
    // "UNIQUE ", "PRIMARY KEY ", "PRIMARY " (primary XML index), then CLUSTERED/NONCLUSTERED
    // or XML, each followed by a blank.
    WideString TypeKeywords() const;
    void AppendTypeKeywords(WideString& p_wsOut) const;
    // "HASH " after NONCLUSTERED for a hash key or index (never in CREATE INDEX: a hash index
    // is a table item of a memory-optimised table), else empty.
    const char16_t* HashKeyword() const;
    // (key columns) [USING XML INDEX x [FOR y]] [INCLUDE (...)] [WHERE filter] [WITH options]
    // [ON device].
    WideString ColumnPart(TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const;
    void AppendColumnPart(WideString& p_wsOut, TSQLScripter* p_oSQLScripter, bool p_bFileGroups) const;
};

}  // namespace qv
