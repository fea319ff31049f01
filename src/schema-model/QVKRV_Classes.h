// One compared side: the schema objects of a script (through its database parent) and, in
// script order, one operation per CREATE or DROP statement; the extended properties the
// script added until they are attached, the database-level properties, full-text catalogs
// and option, and the statements kept verbatim. Loading runs the script parser installed
// through QVKRV_ScriptParserIntf.h. Also the comparison of the database-level parts.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ParseMessages.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_ScriptParserIntf.h"
#include "QVWideStringList.h"

namespace qv {

class TSQLScripter;
struct TExcludedObjectsOfOneParse;

// The database's full-text indexing option as the script sets it with sp_fulltext_database.
enum TQVFullTextOptions : std::uint8_t {
    ftoNone = 0,  // the script does not say
    ftoEnabled = 1,
    ftoDisabled = 2,
    ftoUnknown = 3,
};

// A statement the parser skipped, kept as written. Its name stays unset.
class TDBUnknownObject : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TDBUnknownObject, TQVSQLObjectWithProperties)
public:
    TDBUnknownObject() = default;

    const WideString& VerbatimTextAsWideString() const { return m_wsVerbatimText; }
    void SetVerbatimTextAsWideString(const WideString& p_wsValue) { m_wsVerbatimText = p_wsValue; }
    // The text shown for it: the verbatim text without line breaks at either end, cut to 30
    // characters (27 and "...").
    WideString GetMadeUpNameWide() const;

protected:
    TDBUnknownObject(const TDBUnknownObject&) = default;

    WideString m_wsVerbatimText;
};

// A recognised statement of a kind the model does not hold (assembly, message type, queue,
// contract, service), with a caption the parser composes. Its name object stays unset.
class TDBUnsupportedObject : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TDBUnsupportedObject, TQVSQLObjectWithProperties)
public:
    TDBUnsupportedObject() = default;

    const WideString& VerbatimTextAsWideString() const { return m_wsVerbatimText; }
    void SetVerbatimTextAsWideString(const WideString& p_wsValue) { m_wsVerbatimText = p_wsValue; }
    const WideString& NameAsWideString() const { return m_wsName; }
    void SetNameAsWideString(const WideString& p_wsValue) { m_wsName = p_wsValue; }

protected:
    TDBUnsupportedObject(const TDBUnsupportedObject&) = default;

    WideString m_wsVerbatimText;
    WideString m_wsName;
};

using TScriptOperationList = std::vector<std::unique_ptr<TScriptOperation>>;

// Always holds: the structure owns its schema objects, operations, properties, catalogs and
// verbatim statements; an operation's scripted object is a schema object of this structure
// (also in a copy); the scripter is never owned. A pending-property position may be empty.
class TDBStructure : public TQVSQLDatabase {
public:
    TDBStructure();
    ~TDBStructure() override;

    // Deep copy of everything; each copied operation refers to the copy's own counterpart of
    // its scripted object, so the copy stays valid when the source is freed.
    std::unique_ptr<TDBStructure> CopyCreate() const {
        return std::unique_ptr<TDBStructure>(static_cast<TDBStructure*>(CopyCreateVirtual().release()));
    }

    // ---- loading ----------------------------------------------------------------------------
    // Parses the script file into this structure (see QVKRV_ScriptParserIntf.h for the calls
    // made). p_pSetMax gets the progress maximum (1 for a file whose extension ends in "MDB",
    // else its line count), p_pSetPos 0 before parsing and the maximum at the end; the error
    // handler gets the parse messages and the file name. Script problems never raise; a file
    // that cannot be read or an internal error does, after the handler got the messages so
    // far, and then the final position is not reported. p_pExcluded, when given, gets the
    // objects the comparison's rules kept out of the structure, also when the parse raised.
    void LoadSQL(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                 const TSetIntProc& p_pSetMax, const THandleErrorsProc& p_pHandleErrors,
                 bool p_bFilterSystemTables, TExcludedObjectsOfOneParse* p_pExcluded = nullptr);

    // ---- flags and settings -------------------------------------------------------------------
    bool Unicode() const { return m_bUnicode; }
    bool ContainsUnicodeChars() const { return m_bContainsUnicodeChars; }
    bool DisabledConstraintsFound() const { return m_bDisabledConstraintsFound; }
    TSQLScripter* SQLScripter() const { return m_oSQLScripter; }
    void SetSQLScripter(TSQLScripter* p_oSQLScripter) { m_oSQLScripter = p_oSQLScripter; }
    // The reading settings LoadSQL hands the parser (until set: the settings' own defaults).
    void SetCompareOptions(const TQVCompareOptions& p_oOptions) {
        m_oOptions = std::make_shared<const TQVCompareOptions>(p_oOptions);
    }
    void SetCompareSettings(TQVCompareSettings p_oSettings) { m_oOptions = std::move(p_oSettings); }
    const TQVCompareOptions& CompareOptions() const { return *m_oOptions; }
    const TQVCompareSettings& CompareSettings() const { return m_oOptions; }
    TQVFullTextOptions FullTextDatabase() const { return m_kFullTextDatabase; }
    void SetFullTextDatabase(TQVFullTextOptions p_kValue) { m_kFullTextDatabase = p_kValue; }
    // "None", "Enabled", "Disabled", "(unknown)".
    WideString FullTextDatabaseAsString() const;

    // ---- operations ---------------------------------------------------------------------------
    // Appends (owned), sets OperationAdded and returns the operation.
    TScriptOperation* AddOperation(std::unique_ptr<TScriptOperation> p_oOperation);
    // An index outside the list raises EQVIndexOutOfBounds.
    TScriptOperation* GetOperation(int p_iIndex) const;
    int GetOperationCount() const { return static_cast<int>(m_oOperations.size()); }
    int OperationCount() const { return GetOperationCount(); }
    // The last operation; an empty list raises EQVInvalidForEmptyList.
    TScriptOperation* GetLastOperation() const;
    // Frees and removes the last operation; an empty list raises EQVInvalidForEmptyList.
    void RemoveLastOperation();
    bool GetOperationAdded() const { return m_bOperationAdded; }
    bool OperationAdded() const { return m_bOperationAdded; }
    void SetOperationAdded(bool p_bValue) { m_bOperationAdded = p_bValue; }
    // The first operation of the type, from the start or from the end, whose name's object
    // part equals the object's ignoring case (owners not compared); null for no object.
    TScriptOperation* GetOperationForObject(const TQVSQLBaseObject* p_oScriptObject,
                                            TScriptOperationType p_kOpType, bool p_bSearchForward) const;
    // A module defined again later in the script (a stub, then the ALTER that gives its
    // definition): the earlier procedure, function, view or trigger of p_oLater's name and its
    // CREATE operation are freed, so that p_oLater and its own operation stand for the object.
    // False when there was no earlier one.
    bool ReplaceEarlierModule(const TQVSQLBaseObject* p_oLater);
    // Frees and removes the first DROP of the object (object part, ignoring case).
    void RemoveDropForObject(const TQVSQLBaseObject* p_oScriptObject);
    // The last CREATE of the kind whose name Equals p_oName and that still holds its object;
    // null when none.
    TScriptOperation* GetLastCreateOf(TScriptOperationTargetType p_kTargetType, const TQVSQLObjectName* p_oName) const;
    // Frees the operation and the object it created (a table with the triggers on it and
    // their CREATEs): what a later DROP of the object leaves of the script.
    void RemoveCreateAndObject(TScriptOperation* p_oCreate);
    // Pairs each CREATE with the oldest earlier unpaired DROP of the same object kind whose
    // name names the same object (CompareObjectNames 2 to 4): the CREATE becomes dstDropped
    // and the DROP is removed; an unpaired CREATE becomes dstNotDropped. Unpaired DROPs stay.
    void AssociateDropsAndCreates();
    // Switches the list to sorted and adds each operation's sort key (CLASS_|_OWNER.OBJECT,
    // upper case) with the operation's position as its object; a repeated key is listed once.
    void GetSortedScriptObjectList(TQVStringList& p_oScriptObjectList) const;
    const TScriptOperationList& Operations() const { return m_oOperations; }
    // The first CREATE operation whose scripted object is p_oObject (by identity); null for
    // none. Operations are expected not to change their type or object once added.
    TScriptOperation* GetCreateOperationOf(const TQVSQLBaseObject* p_oObject) const;

    // ---- extended properties -------------------------------------------------------------------
    // Database-level properties (no level type or name).
    const TQVSQLExtendedPropertyList& PropertyList() const { return m_oPropertyList; }
    TQVSQLExtendedPropertyList& PropertyList() { return m_oPropertyList; }
    // Takes the property as pending and gives true, unless a property with the same key
    // (ToKeyString, ignoring case) was ever added: then false and the property is freed.
    bool AddExtendedProperty(std::unique_ptr<TQVSQLExtendedProperty> p_oProp);
    int ExtendedPropertyCount() const { return static_cast<int>(m_oExtendedProps.size()); }
    // Null for an emptied position; an index outside the list raises EQVIndexOutOfBounds.
    TQVSQLExtendedProperty* GetExtendedProperty(int p_iIdx) const;
    // Stores the value at the position and hands back what was there (nothing is freed).
    std::unique_ptr<TQVSQLExtendedProperty> SetExtendedProperty(int p_iIdx,
                                                                std::unique_ptr<TQVSQLExtendedProperty> p_oValue);
    // Removes the position and hands back what it held (nothing is freed).
    std::unique_ptr<TQVSQLExtendedProperty> RemoveExtendedPropertyByIndex(int p_iIndex);
    // All six level types and names are empty (unquoted).
    static bool IsDatabaseProperty(const TQVSQLExtendedProperty& p_oProp);
    // The object the property belongs to, or null; a named target that is missing adds the
    // message "Unable to match up extended property to target <kind>: <display text>" to
    // p_aComplaints (its line and column left for the reader to set).
    TQVSQLObjectWithProperties* FetchPropertyTarget(const TQVSQLExtendedProperty& p_oProp,
                                                    std::vector<TQVParseMessage>& p_aComplaints) const;

    // ---- verbatim statements and full text ---------------------------------------------------
    TDBUnknownObject* AddUnknown(std::unique_ptr<TDBUnknownObject> p_oObject);
    TDBUnsupportedObject* AddUnsupported(std::unique_ptr<TDBUnsupportedObject> p_oObject);
    TQVSQLFullTextCatalog* AddFullTextCatalog(std::unique_ptr<TQVSQLFullTextCatalog> p_oFullTextCatalog);
    int GetUnknownCount() const { return static_cast<int>(m_oUnknownObjects.size()); }
    TDBUnknownObject* GetUnknown(int p_iIndex) const;
    int GetUnsupportedCount() const { return static_cast<int>(m_oUnsupportedObjects.size()); }
    TDBUnsupportedObject* GetUnsupported(int p_iIndex) const;
    const std::vector<std::unique_ptr<TQVSQLFullTextCatalog>>& FullTextCatalogs() const {
        return m_oFullTextCatalogs;
    }

    // ---- dependencies ----------------------------------------------------------------------------
    // Empties the list, then adds every trigger whose table name Equals the table's name.
    void GetTriggersThatRefTable(const TQVSQLTable* p_oTable, std::vector<TQVSQLTrigger*>& p_oTriggerRefList) const;
    // For each table GetDependentTables finds and each of its foreign keys naming p_oTable
    // (CompareObjectNames not ncrNotEqual): the table and the key, in parallel lists that are
    // not emptied first.
    void GetFKsThatRefTable(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTableList,
                            std::vector<TQVSQLConstraint*>& p_oConstraintList) const;

protected:
    TDBStructure(const TDBStructure& p_oSource);
    std::unique_ptr<TQVSQLDatabase> CopyCreateVirtual() const override;

private:
    void RepointCopiedOperations(const TDBStructure& p_oSource);

    TQVSQLExtendedPropertyList m_oPropertyList;
    bool m_bUnicode = false;
    TScriptOperationList m_oOperations;
    // Operations removed so far; a removal makes m_oCreateByObject build itself again.
    std::uint64_t m_iOperationRemovals = 0;
    // The first CREATE of each scripted object among the first m_iCreatesIndexed operations,
    // as of m_iCreatesRemovals removals.
    mutable std::unordered_map<const TQVSQLBaseObject*, TScriptOperation*> m_oCreateByObject;
    mutable std::size_t m_iCreatesIndexed = 0;
    mutable std::uint64_t m_iCreatesRemovals = 0;
    TQVStringList m_oExtendedPropsIndex;
    // The hash of each key of m_oExtendedPropsIndex, case-folded, with the key's position
    // there: the duplicate test looks only at keys of the same hash.
    std::unordered_multimap<std::size_t, int> m_oExtendedPropKeys;
    std::vector<std::unique_ptr<TQVSQLFullTextCatalog>> m_oFullTextCatalogs;
    std::vector<std::unique_ptr<TQVSQLExtendedProperty>> m_oExtendedProps;
    std::vector<std::unique_ptr<TDBUnknownObject>> m_oUnknownObjects;
    std::vector<std::unique_ptr<TDBUnsupportedObject>> m_oUnsupportedObjects;
    bool m_bOperationAdded = false;
    TSQLScripter* m_oSQLScripter = nullptr;
    TQVCompareSettings m_oOptions = DefaultCompareSettings();
    bool m_bContainsUnicodeChars = false;
    bool m_bDisabledConstraintsFound = false;
    TQVFullTextOptions m_kFullTextDatabase = ftoNone;
};

// The objects the comparison's rules kept out of one side while its script was read: one full
// name each, in the order met.
struct TExcludedObjectsOfOneParse {
    std::vector<WideString> m_aNames;
    bool m_bStarted = false;  // the script's statements began to be read
};

// What one side's load leaves for the caller to report: the parse messages (when the
// handler would have received them), the exception that ended the load, if any, and the
// objects the rules left out.
struct TDBLoadOutcome {
    bool m_bMessages = false;
    std::vector<TQVParseMessage> m_aMessages;
    std::exception_ptr m_pError;
    TExcludedObjectsOfOneParse m_oExcluded;
};

// The user stopped a comparison while its scripts were read (TDBSideBySideWatch::m_pCancelled)
// or its tree was built: nothing of it is whole, and nothing more is said of it.
class ECompareCancelled : public Exception {
public:
    ECompareCancelled() : Exception(u"The comparison was cancelled") {}
};

// What a reader of two sides shows while it reads (a window); unset members are not called.
// The window hears of one side after the other, as if they were read in turn.
struct TDBSideBySideWatch {
    // A side begins to show (0 the first, 1 the second): its status text. Its progress
    // follows at once.
    std::function<void(int)> m_pOnSideShown;
    TSetIntProc m_pSetPos;
    TSetIntProc m_pSetMax;
    // Asked after every statement of either side: true ends both readings there, each side
    // with ECompareCancelled as its exception.
    std::function<bool()> m_pCancelled;
};

// Reads two scripts at the same time, the second on a thread of its own. Each side's outcome
// keeps its messages and its exception for the caller to report or rethrow, in the order a
// load of one side after the other would have reported them; each side is read exactly as
// LoadSQL reads it alone. The watch sees the first side's status and progress, then the
// second side's (its progress from where it has got to); the second side is never shown
// after a failed first side.
void LoadSQLSideBySide(TDBStructure& p_oFirst, const WideString& p_sFirstFile, TDBLoadOutcome& p_oFirstOutcome,
                       TDBStructure& p_oSecond, const WideString& p_sSecondFile, TDBLoadOutcome& p_oSecondOutcome,
                       bool p_bFilterSystemTables, const TDBSideBySideWatch& p_oWatch = {});

// The foreign keys of one structure by the object part of the table they reference, for many
// GetFKsThatRefTable questions in a row without a walk over all tables for each; the answers
// are the structure's own. The structure must not change while this is in use.
class TQVForeignKeyReferences {
public:
    explicit TQVForeignKeyReferences(const TDBStructure& p_oDB);
    void GetFKsThatRefTable(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTableList,
                            std::vector<TQVSQLConstraint*>& p_oConstraintList) const;

private:
    // Per case-folded object part, every table with a foreign key naming it, once per key, in
    // table order.
    std::unordered_map<WideString, std::vector<TQVSQLTable*>> m_oReferrers;
};

// Compares the database-level parts of two structures: the full-text option (on the root
// node) and the full-text catalogs (into the four lists, by their full names, ignoring case).
class TDBStructureCompare {
public:
    // Root status iesEqual, or iesDifferent with "Full-Text Indexing property value is "%s"
    // in source and "%s" in target" when the options differ; iesDifferent too, with the line
    // "Extended property list of the database differs", when the database's own extended
    // properties differ. Catalogs only in the target go
    // to p_oMissingList, only in the source to p_oExtraList, differing ones to
    // p_oModifiedList (source's) and p_oModifiedTargetList (target's), each with its key.
    // The lists receive references; catalog differences leave the root's status alone.
    void CompareStructures(const TDBStructure* p_oSrcDBStructure, const TDBStructure* p_oDestDBStructure,
                           TQVStringList& p_oMissingList, TQVStringList& p_oExtraList,
                           TQVStringList& p_oModifiedList, TQVStringList& p_oModifiedTargetList,
                           TTreeViewCompareResultData& p_oRootNodeResultData) const;
};

}  // namespace qv
