// The change script of several tables at once: the compared table pairs of a category, the
// working defaults asked once for all of them, each table's change script, and the foreign
// keys that reference dropped or rebuilt tables, dropped before all table scripts and
// re-created after them.
#pragma once
#include <iosfwd>
#include <memory>
#include <vector>

#include "QVException.h"
#include "QVKRV_Classes.h"
#include "QVKRV_ShellServices.h"
#include "QVKRV_TransformTable.h"

namespace qv {

// The user gave up; the caller abandons the script silently.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// The children of a category node of the comparison tree.
using TCompareNodeChildren = std::vector<TTreeViewCompareResultData*>;

// The child whose operation name (full name, trimmed, ignoring case) equals the name; null
// when none does.
TTreeViewCompareResultData* FindChildNodeByObjectName(const TCompareNodeChildren& p_oParentNode,
                                                      const WideString& p_wsName);
// The key nodes are found by: the name trimmed and upper-cased (UpperCase(TrimWide(name))),
// made in p_wsKey, whose room is kept.
void SetNodeNameKey(WideString& p_wsKey, WideStringView p_wsName);

// The database's tables, each after every table its foreign keys reference; tables on a
// reference cycle follow the others and are listed all the same.
void GetTableNamesInDependencyOrder(const TDBStructure& p_oDB, TQVStringList& p_oList);

// One compared table pair.
class TSourceTargetNodeItem {
public:
    TScriptOperation* Item1 = nullptr;
    TScriptOperation* Item2 = nullptr;
    TQVSQLTable* SourceTable = nullptr;
    TQVSQLTable* TargetTable = nullptr;
    bool Dropped = false;
    TTreeViewCompareResultData* CompareResultItem = nullptr;

    const TQVSQLStatements& ChangeScript() const { return m_oChangeScript; }
    void SetChangeScript(const TQVSQLStatements& p_oSQL) { m_oChangeScript.Assign(p_oSQL); }
    TDroppedKeyList& DroppedKeys() { return m_oDroppedKeys; }
    const TDroppedKeyList& DroppedKeys() const { return m_oDroppedKeys; }

private:
    TQVSQLStatements m_oChangeScript;
    TDroppedKeyList m_oDroppedKeys;
};

// The table pairs of one script, in the order of the table-name list. Every statement is
// scripted with the target database's scripter.
class TSourceTargetNodeList {
public:
    TDBStructure* SourceDB = nullptr;
    TDBStructure* TargetDB = nullptr;

    int Count() const { return static_cast<int>(m_oList.size()); }
    TSourceTargetNodeItem* GetItem(int p_iIndex) const { return m_oList.at(p_iIndex).get(); }
    void AddItem(std::unique_ptr<TSourceTargetNodeItem> p_oItem) { m_oList.push_back(std::move(p_oItem)); }

    // One item per listed name whose node differs (equal nodes and unknown names are skipped).
    void PopulateFromTableNameList(const TCompareNodeChildren& p_oParentNode, const TQVStringList& p_oTableNameList);
    void PopulateFromTableNameList(const TCompareNodeChildren& p_oParentNode,
                                   const std::vector<WideString>& p_aTableNames);
    // Asks the provider of p_oNames once for every column that needs a value for copied rows
    // (new identity columns number themselves and are not asked). With its automatic-defaults
    // switch the provider fills them without a person; otherwise anything but OK (or no
    // provider) raises EAbort "User aborted operation - didn't supply working defaults".
    void GetWorkingDefaultValuesForTables(TSQLScripter* p_oScripter, const TSourceTargetName& p_oNames);
    void ClearWorkingDefaultValuesForTables();
    // Fills each item's change script, Dropped and DroppedKeys.
    void GetChangeScriptsForTables(const TSourceTargetName& p_oNames, bool& p_bConvertWarning,
                                   bool p_bDoNotPreserveData, TQVStringList* p_oRequiredFunctions);
    // Copies of the source tables of items marked Dropped.
    void GetDropTableList(std::vector<std::unique_ptr<TQVSQLTable>>& p_oDroppedTables) const;
    // The foreign keys to drop and to add around the tables' changes, written with the
    // comparison's names (a foreign key takes no file group, so no setting changes them).
    void GetDropConstraintsSQLWide(const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL) const;
    void GetCreateConstraintsSQLWide(const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL) const;
    void GetAllChangeSQLWide(bool p_bReverseOrder, const TSourceTargetName& p_oNames, bool& p_bConvertWarning,
                             TQVSQLStatements& p_oSQL, bool p_bDoNotPreserveData) const;

    // Which tables' referencing keys a collection takes: those of every table the script
    // drops, rebuilds or changes in place dropping keys; only those of the rebuilt tables
    // (their rebuilds drop and add them); or all but those.
    enum TQVReferencedTables { rtAll,
                               rtRebuilt,
                               rtNotRebuilt };
    // The foreign keys (target side or source side) that reference a dropped or rebuilt
    // table, each once.
    void CollectKeysReferencingDroppedTables(bool p_bFromTarget, TTableKeyList& p_oKeys,
                                             TQVReferencedTables p_kTables = rtAll) const;

private:
    void GetForeignKeysSQL(bool p_bDrop, const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL) const;
    // The other tables' keys each rebuild of p_aOrder (the items in script order) drops and
    // adds inside its transaction, by position. A key to a rebuilt table that the holder's
    // own change in place must create (it needs a column that change adds) is taken out of
    // p_oSourceKeys, the keys the changes in place leave alone. p_aLeftToRebuilds gets, by
    // position, the keys a new or rebuilt table leaves to the later rebuild of the table
    // they reference.
    std::vector<TReferencingKeys> ReferencingKeysOfRebuilds(const std::vector<const TSourceTargetNodeItem*>& p_aOrder,
                                                            TTableKeyList& p_oSourceKeys,
                                                            std::vector<TTableKeyList>& p_aLeftToRebuilds) const;

    std::vector<std::unique_ptr<TSourceTargetNodeItem>> m_oList;
};

// The working-defaults provider of batch and console runs. SupplyAutoDefaults gives every
// built-in type a valid value (numbers 0, strings empty, dates 1900-01-01, uniqueidentifier
// all zeros, binary 0x) and reports a type it cannot serve on the error stream; ShowModal
// reads one value per row from the input stream (an empty line or the end of input cancels;
// a value that does not fit the column type is refused, and typed text only ever becomes a
// quoted literal).
class TConsoleWorkingDefaults : public IWorkingDefaultsProvider {
public:
    TConsoleWorkingDefaults(std::istream& p_oInput, std::ostream& p_oOutput, std::ostream& p_oErrors)
        : m_oInput(p_oInput), m_oOutput(p_oOutput), m_oErrors(p_oErrors) {}

    void ClearGrid() override { m_aoRows.clear(); }
    void AddField(TQVSQLTable* p_oTable, TQVSQLField* p_oField, TSQLScripter* p_oScripter) override;
    void SupplyAutoDefaults() override;
    TModalResult ShowModal() override;

    // The value the automatic defaults give the type; Null for a type they cannot serve.
    static Variant AutoDefaultFor(const TQVSQLField& p_oField);

private:
    struct TRow {
        TQVSQLTable* m_oTable;
        TQVSQLField* m_oField;
        WideString m_wsType;
    };
    std::istream& m_oInput;
    std::ostream& m_oOutput;
    std::ostream& m_oErrors;
    std::vector<TRow> m_aoRows;
};

}  // namespace qv
