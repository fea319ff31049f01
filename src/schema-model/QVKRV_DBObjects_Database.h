// The schema objects of one database as a script defines them: one owned list per object
// kind, in the order added, with lookups by name and the two dependency searches. The
// compared side (TDBStructure) derives from it.
#pragma once
#include <compare>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "QVKRV_DBObjects_NameIndex.h"
#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_DBObjects_Routines.h"
#include "QVKRV_DBObjects_Tables.h"

namespace qv {

// Always holds: a new database has the nine fixed roles (db_accessadmin, db_backupoperator,
// db_datareader, db_datawriter, db_ddladmin, db_denydatareader, db_denydatawriter, db_owner,
// db_securityadmin), each a standard system role; a script's roles come after them.
// Lookups by a name object use TQVSQLObjectName::Equals (empty owner and dbo match, case
// ignored, server and database ignored) and return the first match or null; lookups by a
// text compare the object part ignoring case and ignore owners.
class TQVSQLDatabase {
public:
    TQVSQLDatabase();
    virtual ~TQVSQLDatabase();
    TQVSQLDatabase& operator=(const TQVSQLDatabase&) = delete;

    // Deep copy of every list, each object by its own kind's copy (the fixed roles as copies).
    std::unique_ptr<TQVSQLDatabase> CopyCreate() const { return CopyCreateVirtual(); }

    // ---- adding (the database owns the object; no duplicate check); each returns it ----
    TQVSQLTable* AddTable(std::unique_ptr<TQVSQLTable> p_oTable);
    TQVSQLStoredProc* AddStoredProc(std::unique_ptr<TQVSQLStoredProc> p_oProc);
    TQVSQLFunction* AddFunction(std::unique_ptr<TQVSQLFunction> p_oFunction);
    TQVSQLView* AddView(std::unique_ptr<TQVSQLView> p_oView);
    TQVSQLDefault* AddDefault(std::unique_ptr<TQVSQLDefault> p_oDefault);
    TQVSQLRule* AddRule(std::unique_ptr<TQVSQLRule> p_oRule);
    TQVSQLTrigger* AddTrigger(std::unique_ptr<TQVSQLTrigger> p_oTrigger);
    TQVSQLUDDT* AddUDDT(std::unique_ptr<TQVSQLUDDT> p_oUDDT);
    TQVSQLSchema* AddSchema(std::unique_ptr<TQVSQLSchema> p_oSchema);
    TQVSQLRole* AddRole(std::unique_ptr<TQVSQLRole> p_oRole);
    TQVSQLXmlSchemaCollection* AddXmlSchemaCollection(std::unique_ptr<TQVSQLXmlSchemaCollection> p_oCollection);

    // Frees the object and takes it out of whichever list holds it; an object the database
    // does not hold changes nothing. Returns whether it was held.
    bool RemoveObject(const TQVSQLBaseObject* p_oObject);

    // ---- counting and indexing (an index outside the list raises EQVIndexOutOfBounds) ----
    int GetTableCount() const { return static_cast<int>(m_oTables.size()); }
    TQVSQLTable* GetTable(int p_iIndex) const;
    int GetStoredProcCount() const { return static_cast<int>(m_oStoredProcs.size()); }
    TQVSQLStoredProc* GetStoredProc(int p_iIndex) const;
    int GetFunctionCount() const { return static_cast<int>(m_oFunctions.size()); }
    TQVSQLFunction* GetFunction(int p_iIndex) const;
    int GetTriggerCount() const { return static_cast<int>(m_oTriggers.size()); }
    TQVSQLTrigger* GetTrigger(int p_iIndex) const;

    // Read access to every list.
    const std::vector<std::unique_ptr<TQVSQLTable>>& Tables() const { return m_oTables; }
    const std::vector<std::unique_ptr<TQVSQLStoredProc>>& StoredProcs() const { return m_oStoredProcs; }
    const std::vector<std::unique_ptr<TQVSQLFunction>>& Functions() const { return m_oFunctions; }
    const std::vector<std::unique_ptr<TQVSQLView>>& Views() const { return m_oViews; }
    const std::vector<std::unique_ptr<TQVSQLDefault>>& Defaults() const { return m_oDefaults; }
    const std::vector<std::unique_ptr<TQVSQLRule>>& Rules() const { return m_oRules; }
    const std::vector<std::unique_ptr<TQVSQLTrigger>>& Triggers() const { return m_oTriggers; }
    const std::vector<std::unique_ptr<TQVSQLUDDT>>& UDDTs() const { return m_oUDDTs; }
    const std::vector<std::unique_ptr<TQVSQLSchema>>& Schemas() const { return m_oSchemas; }
    const std::vector<std::unique_ptr<TQVSQLRole>>& Roles() const { return m_oRoles; }
    const std::vector<std::unique_ptr<TQVSQLXmlSchemaCollection>>& XmlSchemaCollections() const {
        return m_oXmlSchemaCollections;
    }

    // ---- lookup by a name object ----
    TQVSQLTable* GetTableByName(const TQVSQLObjectName* p_oTableName) const;
    TQVSQLView* GetViewByName(const TQVSQLObjectName* p_oViewName) const;
    // Tables first, then views.
    TQVSQLTableViewBase* GetTableOrViewByName(const TQVSQLObjectName* p_oViewOrTableName) const;
    TQVSQLStoredProc* GetStoredProcByName(const TQVSQLObjectName* p_oProcName) const;
    TQVSQLStoredProc* GetProcByName(const TQVSQLObjectName* p_oProcName) const;
    TQVSQLFunction* GetFunctionByName(const TQVSQLObjectName* p_oFuncName) const;
    TQVSQLTrigger* GetTriggerByName(const TQVSQLObjectName* p_oName) const;
    TQVSQLDefault* GetDefaultByName(const TQVSQLObjectName* p_oObjectName) const;
    TQVSQLRule* GetRuleByName(const TQVSQLObjectName* p_oObjectName) const;
    TQVSQLRole* GetRoleByName(const TQVSQLObjectName* p_oObjectName) const;
    TQVSQLSchema* GetSchemaByName(const TQVSQLObjectName* p_oSchemaName) const;
    TQVSQLXmlSchemaCollection* GetXmlSchemaCollectionByName(const TQVSQLObjectName* p_oXmlSchemaCollName) const;

    // ---- modules defined twice (a stub, then its ALTER) ----
    // The first procedure, function, view or trigger of p_oLater's kind whose name Equals
    // p_oLater's, when that is another object; else null.
    TQVSQLBaseObject* FindEarlierModule(const TQVSQLBaseObject* p_oLater) const;

    // ---- lookup by a text (object part, ignoring case and owners) ----
    TQVSQLTable* GetTableByNameWide(const WideString& p_wsTableName) const;
    TQVSQLRule* GetRuleByNameWide(const WideString& p_wsRuleName) const;
    TQVSQLUDDT* GetUDDTByNameWide(const WideString& p_wsUDDTName) const;

    // ---- dependencies (the lists are not emptied first) ----
    // Each view once per table reference whose name Equals p_oView's name.
    void GetDependentViews(const TQVSQLView* p_oView, std::vector<TQVSQLView*>& p_oViews) const;
    // Each table with a foreign key referencing p_oTable's object part (ignoring case and
    // owners), or whose history table it is, unless the list already holds a table of
    // exactly that object part.
    void GetDependentTables(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTables) const;

    // Not set by this class; the compared side keeps its own flag of the same meaning.
    bool Unicode() const { return m_bUnicode; }

    // Read from a database of a case-sensitive collation: there, names that differ only in
    // letter case name two objects, and the lookups by a name object match the object part
    // exactly. Off (names match ignoring case) unless set.
    bool CaseSensitiveNames() const { return m_bCaseSensitiveNames; }
    void SetCaseSensitiveNames(bool p_bValue) { m_bCaseSensitiveNames = p_bValue; }

protected:
    TQVSQLDatabase(const TQVSQLDatabase& p_oSource);
    virtual std::unique_ptr<TQVSQLDatabase> CopyCreateVirtual() const;

    std::vector<std::unique_ptr<TQVSQLTable>> m_oTables;
    std::vector<std::unique_ptr<TQVSQLStoredProc>> m_oStoredProcs;
    std::vector<std::unique_ptr<TQVSQLFunction>> m_oFunctions;
    std::vector<std::unique_ptr<TQVSQLView>> m_oViews;
    std::vector<std::unique_ptr<TQVSQLDefault>> m_oDefaults;
    std::vector<std::unique_ptr<TQVSQLRule>> m_oRules;
    std::vector<std::unique_ptr<TQVSQLTrigger>> m_oTriggers;
    std::vector<std::unique_ptr<TQVSQLUDDT>> m_oUDDTs;
    std::vector<std::unique_ptr<TQVSQLSchema>> m_oSchemas;
    std::vector<std::unique_ptr<TQVSQLRole>> m_oRoles;
    std::vector<std::unique_ptr<TQVSQLXmlSchemaCollection>> m_oXmlSchemaCollections;
    bool m_bUnicode = false;
    bool m_bCaseSensitiveNames = false;

private:
    // Lookups by name, one index per list.
    TQVNameIndex m_oTableIndex;
    TQVNameIndex m_oStoredProcIndex;
    TQVNameIndex m_oFunctionIndex;
    TQVNameIndex m_oViewIndex;
    TQVNameIndex m_oDefaultIndex;
    TQVNameIndex m_oRuleIndex;
    TQVNameIndex m_oTriggerIndex;
    TQVNameIndex m_oUDDTIndex;
    TQVNameIndex m_oSchemaIndex;
    TQVNameIndex m_oRoleIndex;
    TQVNameIndex m_oXmlSchemaCollectionIndex;
};

// The answers of GetDependentViews and GetDependentTables for many views and tables, each
// without a walk over the whole database: built once from a database that must not change
// while this is in use.
class TQVDependentsIndex {
public:
    explicit TQVDependentsIndex(const TQVSQLDatabase& p_oDB);
    void GetDependentViews(const TQVSQLView* p_oView, std::vector<TQVSQLView*>& p_oViews) const;
    void GetDependentTables(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTables) const;

private:
    // One entry per view table reference (the name it gives, case-folded, an empty owner as
    // dbo) and per foreign key (the case-folded object part it references): the hash of that
    // key, the place of the view or table in the database's list and of the reference or key
    // in the object. Sorted by hash, then by place, so one key's entries come in list order.
    // The keys themselves are not kept: a lookup makes the key again for each entry of its hash.
    struct TEntry {
        std::uint32_t m_uHash;
        std::uint32_t m_uObject;
        std::uint32_t m_uPart;
        auto operator<=>(const TEntry&) const = default;
    };
    static std::uint32_t HashOf(WideStringView p_wsKey);
    static void SortEntries(std::vector<TEntry>& p_aEntries);
    static std::vector<TEntry>::const_iterator FirstOf(const std::vector<TEntry>& p_aEntries, std::uint32_t p_uHash);

    const TQVSQLDatabase& m_oDB;
    std::vector<TEntry> m_aViewReferences;
    std::vector<TEntry> m_aForeignKeys;
};

}  // namespace qv
