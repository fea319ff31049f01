// The database container: owned object lists, lookups by name and dependency searches.
#include "QVKRV_DBObjects_Database.h"

#include <algorithm>
#include <unordered_set>

#include "QVKRV_DBObjects_Lists.h"

namespace qv {

using dbobjects_lists::ItemAt;

namespace {

// Holds the schema objects of one database in one owning list per kind and answers questions about
// them by name and by dependency. Objects enter through the Add methods, which take ownership and
// hand back a plain pointer, and leave through RemoveObject or with the database. Lookups pass a
// list to the name index that belongs to it, together with the shared case flag. Dependency
// searches either walk the lists directly or go through TQVDependentsIndex, which hashes view
// references and foreign keys once, sorts them and finds each answer by binary search, so the
// database must stay unchanged while that index lives.
const char16_t* const g_aFixedRoles[] = {
    u"db_accessadmin",
    u"db_backupoperator",
    u"db_datareader",
    u"db_datawriter",
    u"db_ddladmin",
    u"db_denydatareader",
    u"db_denydatawriter",
    u"db_owner",
    u"db_securityadmin",
};

// Shared body of the Add methods. A null object is refused and null returned, so the Add methods
// never put an empty entry in a list and the loops below can dereference entries without a check.
template <class T>
T* Append(std::vector<std::unique_ptr<T>>& p_oList, std::unique_ptr<T> p_oObject) {
    if (!p_oObject)
        return nullptr;
    p_oList.push_back(std::move(p_oObject));
    // The pointer stays good when the vector grows, because only the unique_ptr moves and not the
    // object; it ends when the object is removed or the database is destroyed.
    return p_oList.back().get();
}

// Clones in source order, which matters because lookups return the first match. The target is
// emptied first, so source and target must be different lists.
template <class T>
void CopyList(const std::vector<std::unique_ptr<T>>& p_oSource, std::vector<std::unique_ptr<T>>& p_oTarget) {
    p_oTarget.clear();
    for (const auto& l_oObject : p_oSource)
        p_oTarget.push_back(l_oObject->CopyCreate());
}

// An object without a name gives an empty text, so callers need no null check of their own.
WideString ObjectPartOf(const TQVSQLBaseObject& p_oObject) {
    return p_oObject.Name() ? p_oObject.Name()->ObjectNameAsWideString() : WideString();
}

}  // namespace

TQVSQLDatabase::TQVSQLDatabase() {
    // The fixed roles take places 0 to 8 of the role list, so a script role added later always
    // follows them.
    for (const char16_t* l_wsRole : g_aFixedRoles)
        m_oRoles.push_back(TQVSQLRole::CreateRoleName(l_wsRole, true));
}

// The name indexes are left out of the initialisers and so start fresh: the copy's lists hold new
// objects, and its lookups must not lead to those of the source.
TQVSQLDatabase::TQVSQLDatabase(const TQVSQLDatabase& p_oSource)
    : m_bUnicode(p_oSource.m_bUnicode), m_bCaseSensitiveNames(p_oSource.m_bCaseSensitiveNames) {
    CopyList(p_oSource.m_oTables, m_oTables);
    CopyList(p_oSource.m_oStoredProcs, m_oStoredProcs);
    CopyList(p_oSource.m_oFunctions, m_oFunctions);
    CopyList(p_oSource.m_oViews, m_oViews);
    CopyList(p_oSource.m_oTriggers, m_oTriggers);
    CopyList(p_oSource.m_oDefaults, m_oDefaults);
    CopyList(p_oSource.m_oRules, m_oRules);
    CopyList(p_oSource.m_oUDDTs, m_oUDDTs);
    CopyList(p_oSource.m_oSchemas, m_oSchemas);
    CopyList(p_oSource.m_oXmlSchemaCollections, m_oXmlSchemaCollections);
    // The default constructor does not run for a copy, so the fixed roles arrive only through this
    // list and are not doubled.
    CopyList(p_oSource.m_oRoles, m_oRoles);
}

TQVSQLDatabase::~TQVSQLDatabase() = default;

std::unique_ptr<TQVSQLDatabase> TQVSQLDatabase::CopyCreateVirtual() const {
    // The copy constructor is protected, so std::make_unique could not call it. A derived class
    // has to override this method, or CopyCreate would return only the base part of it.
    return std::unique_ptr<TQVSQLDatabase>(new TQVSQLDatabase(*this));
}

TQVSQLTable* TQVSQLDatabase::AddTable(std::unique_ptr<TQVSQLTable> p_oTable) { return Append(m_oTables, std::move(p_oTable)); }
TQVSQLStoredProc* TQVSQLDatabase::AddStoredProc(std::unique_ptr<TQVSQLStoredProc> p_oProc) { return Append(m_oStoredProcs, std::move(p_oProc)); }
TQVSQLFunction* TQVSQLDatabase::AddFunction(std::unique_ptr<TQVSQLFunction> p_oFunction) { return Append(m_oFunctions, std::move(p_oFunction)); }
TQVSQLView* TQVSQLDatabase::AddView(std::unique_ptr<TQVSQLView> p_oView) { return Append(m_oViews, std::move(p_oView)); }
TQVSQLDefault* TQVSQLDatabase::AddDefault(std::unique_ptr<TQVSQLDefault> p_oDefault) { return Append(m_oDefaults, std::move(p_oDefault)); }
TQVSQLRule* TQVSQLDatabase::AddRule(std::unique_ptr<TQVSQLRule> p_oRule) { return Append(m_oRules, std::move(p_oRule)); }
TQVSQLTrigger* TQVSQLDatabase::AddTrigger(std::unique_ptr<TQVSQLTrigger> p_oTrigger) { return Append(m_oTriggers, std::move(p_oTrigger)); }
TQVSQLUDDT* TQVSQLDatabase::AddUDDT(std::unique_ptr<TQVSQLUDDT> p_oUDDT) { return Append(m_oUDDTs, std::move(p_oUDDT)); }
TQVSQLSchema* TQVSQLDatabase::AddSchema(std::unique_ptr<TQVSQLSchema> p_oSchema) { return Append(m_oSchemas, std::move(p_oSchema)); }
TQVSQLRole* TQVSQLDatabase::AddRole(std::unique_ptr<TQVSQLRole> p_oRole) { return Append(m_oRoles, std::move(p_oRole)); }
TQVSQLXmlSchemaCollection* TQVSQLDatabase::AddXmlSchemaCollection(std::unique_ptr<TQVSQLXmlSchemaCollection> p_oCollection) {
    return Append(m_oXmlSchemaCollections, std::move(p_oCollection));
}

namespace {

// Finds the entry by address and not by name, so of two objects with equal names only the one
// passed in is freed.
template <class T>
bool EraseObject(std::vector<std::unique_ptr<T>>& p_oList, const TQVSQLBaseObject* p_oObject) {
    const auto l_it = std::find_if(p_oList.begin(), p_oList.end(),
                                   [&](const std::unique_ptr<T>& p_oItem) { return p_oItem.get() == p_oObject; });
    if (l_it == p_oList.end())
        return false;
    p_oList.erase(l_it);  // the freed name makes every name index build itself again
    return true;
}

}  // namespace

bool TQVSQLDatabase::RemoveObject(const TQVSQLBaseObject* p_oObject) {
    if (p_oObject == nullptr)
        return false;
    // The || chain stops at the first list that held the object. That is enough because an object
    // has one owner and so sits in one list. After a true result p_oObject points to freed memory
    // and must not be used.
    return EraseObject(m_oTables, p_oObject) || EraseObject(m_oStoredProcs, p_oObject) ||
           EraseObject(m_oFunctions, p_oObject) || EraseObject(m_oViews, p_oObject) ||
           EraseObject(m_oDefaults, p_oObject) || EraseObject(m_oRules, p_oObject) ||
           EraseObject(m_oTriggers, p_oObject) || EraseObject(m_oUDDTs, p_oObject) ||
           EraseObject(m_oSchemas, p_oObject) || EraseObject(m_oRoles, p_oObject) ||
           EraseObject(m_oXmlSchemaCollections, p_oObject);
}

TQVSQLTable* TQVSQLDatabase::GetTable(int p_iIndex) const { return ItemAt(m_oTables, p_iIndex); }
TQVSQLStoredProc* TQVSQLDatabase::GetStoredProc(int p_iIndex) const { return ItemAt(m_oStoredProcs, p_iIndex); }
TQVSQLFunction* TQVSQLDatabase::GetFunction(int p_iIndex) const { return ItemAt(m_oFunctions, p_iIndex); }
TQVSQLTrigger* TQVSQLDatabase::GetTrigger(int p_iIndex) const { return ItemAt(m_oTriggers, p_iIndex); }

// Each lookup must pair an index with its own list; the index receives the list and the case flag
// with every call.
TQVSQLTable* TQVSQLDatabase::GetTableByName(const TQVSQLObjectName* p_oTableName) const { return m_oTableIndex.FindEqual(m_oTables, p_oTableName, m_bCaseSensitiveNames); }
TQVSQLView* TQVSQLDatabase::GetViewByName(const TQVSQLObjectName* p_oViewName) const { return m_oViewIndex.FindEqual(m_oViews, p_oViewName, m_bCaseSensitiveNames); }

namespace {

// Turns a search that found the object itself into null. A search that found nothing passes
// through as null too.
template <class T>
const TQVSQLBaseObject* Other(const T* p_oFound, const TQVSQLBaseObject* p_oLater) {
    return p_oFound != p_oLater ? p_oFound : nullptr;
}

}  // namespace

// Works because objects are appended: the first match in the list is the oldest one. With a stub
// at place 0 and its ALTER at place 1, asking for the ALTER gives the stub, while asking for the
// stub finds the stub itself and gives null.
TQVSQLBaseObject* TQVSQLDatabase::FindEarlierModule(const TQVSQLBaseObject* p_oLater) const {
    if (p_oLater == nullptr || p_oLater->Name() == nullptr)
        return nullptr;
    const TQVSQLObjectName* oName = p_oLater->Name();
    const TQVSQLBaseObject* oFound = nullptr;
    // The run-time type picks the list to search, so a procedure is never matched with a view of
    // the same name. Any other kind, such as a table, falls through all the tests and gives null.
    if (dynamic_cast<const TQVSQLStoredProc*>(p_oLater) != nullptr)
        oFound = Other(GetProcByName(oName), p_oLater);
    else if (dynamic_cast<const TQVSQLFunction*>(p_oLater) != nullptr)
        oFound = Other(GetFunctionByName(oName), p_oLater);
    else if (dynamic_cast<const TQVSQLView*>(p_oLater) != nullptr)
        oFound = Other(GetViewByName(oName), p_oLater);
    else if (dynamic_cast<const TQVSQLTrigger*>(p_oLater) != nullptr)
        oFound = Other(GetTriggerByName(oName), p_oLater);
    return const_cast<TQVSQLBaseObject*>(oFound);
}

// A table hides a view of the same name; the result is null only when neither list has a match.
TQVSQLTableViewBase* TQVSQLDatabase::GetTableOrViewByName(const TQVSQLObjectName* p_oViewOrTableName) const {
    if (TQVSQLTable* l_oTable = GetTableByName(p_oViewOrTableName))
        return l_oTable;
    return GetViewByName(p_oViewOrTableName);
}

TQVSQLStoredProc* TQVSQLDatabase::GetStoredProcByName(const TQVSQLObjectName* p_oProcName) const { return m_oStoredProcIndex.FindEqual(m_oStoredProcs, p_oProcName, m_bCaseSensitiveNames); }
// Uses the same list and index as GetStoredProcByName, so both give the same answer.
TQVSQLStoredProc* TQVSQLDatabase::GetProcByName(const TQVSQLObjectName* p_oProcName) const { return m_oStoredProcIndex.FindEqual(m_oStoredProcs, p_oProcName, m_bCaseSensitiveNames); }
TQVSQLFunction* TQVSQLDatabase::GetFunctionByName(const TQVSQLObjectName* p_oFuncName) const { return m_oFunctionIndex.FindEqual(m_oFunctions, p_oFuncName, m_bCaseSensitiveNames); }
TQVSQLTrigger* TQVSQLDatabase::GetTriggerByName(const TQVSQLObjectName* p_oName) const { return m_oTriggerIndex.FindEqual(m_oTriggers, p_oName, m_bCaseSensitiveNames); }
TQVSQLDefault* TQVSQLDatabase::GetDefaultByName(const TQVSQLObjectName* p_oObjectName) const { return m_oDefaultIndex.FindEqual(m_oDefaults, p_oObjectName, m_bCaseSensitiveNames); }
TQVSQLRule* TQVSQLDatabase::GetRuleByName(const TQVSQLObjectName* p_oObjectName) const { return m_oRuleIndex.FindEqual(m_oRules, p_oObjectName, m_bCaseSensitiveNames); }
TQVSQLRole* TQVSQLDatabase::GetRoleByName(const TQVSQLObjectName* p_oObjectName) const { return m_oRoleIndex.FindEqual(m_oRoles, p_oObjectName, m_bCaseSensitiveNames); }
TQVSQLSchema* TQVSQLDatabase::GetSchemaByName(const TQVSQLObjectName* p_oSchemaName) const { return m_oSchemaIndex.FindEqual(m_oSchemas, p_oSchemaName, m_bCaseSensitiveNames); }
TQVSQLXmlSchemaCollection* TQVSQLDatabase::GetXmlSchemaCollectionByName(const TQVSQLObjectName* p_oXmlSchemaCollName) const {
    return m_oXmlSchemaCollectionIndex.FindEqual(m_oXmlSchemaCollections, p_oXmlSchemaCollName, m_bCaseSensitiveNames);
}

TQVSQLTable* TQVSQLDatabase::GetTableByNameWide(const WideString& p_wsTableName) const { return m_oTableIndex.FindObjectPart(m_oTables, p_wsTableName, m_bCaseSensitiveNames); }
TQVSQLRule* TQVSQLDatabase::GetRuleByNameWide(const WideString& p_wsRuleName) const { return m_oRuleIndex.FindObjectPart(m_oRules, p_wsRuleName, m_bCaseSensitiveNames); }
TQVSQLUDDT* TQVSQLDatabase::GetUDDTByNameWide(const WideString& p_wsUDDTName) const { return m_oUDDTIndex.FindObjectPart(m_oUDDTs, p_wsUDDTName, m_bCaseSensitiveNames); }

void TQVSQLDatabase::GetDependentViews(const TQVSQLView* p_oView, std::vector<TQVSQLView*>& p_oViews) const {
    if (p_oView == nullptr || p_oView->Name() == nullptr)
        return;
    // Finds direct references only; views that depend on a found view need a further call. A view
    // that names p_oView in two of its references is added twice, so a caller that wants distinct
    // views has to filter.
    for (const auto& l_oView : m_oViews)
        for (int l_i = 0; l_i < l_oView->GetAliasedTableRefCount(); ++l_i)
            if (l_oView->GetAliasedTableRef(l_i)->TableObjectName()->Equals(p_oView->Name()))
                p_oViews.push_back(l_oView.get());
}

void TQVSQLDatabase::GetDependentTables(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTables) const {
    if (p_oTable == nullptr)
        return;
    const WideString l_wsTarget = ObjectPartOf(*p_oTable);
    // Each table once, by its object part, looked up in constant time.
    std::unordered_set<WideString> l_oListed;
    // Tables already in the caller's list count as listed, so one list can be filled over several
    // calls without repeats.
    for (const TQVSQLTable* l_oTable : p_oTables)
        if (l_oTable != nullptr)
            l_oListed.insert(ObjectPartOf(*l_oTable));
    // insert().second is true only for a text not yet in the set, so test and registration are one
    // step. The set compares object parts exactly and without owner: once dbo.Orders is listed,
    // sales.Orders is not added.
    auto AddOnce = [&](TQVSQLTable* p_oTableToAdd) {
        if (l_oListed.insert(ObjectPartOf(*p_oTableToAdd)).second)
            p_oTables.push_back(p_oTableToAdd);
    };
    for (const auto& l_oTable : m_oTables) {
        // A system-versioned table needs its history table: created after it, dropped
        // before it.
        if (l_oTable.get() != p_oTable && !l_wsTarget.empty() && SameText(l_oTable->HistoryTableObjectPart(), l_wsTarget))
            AddOnce(l_oTable.get());
        // A table with two foreign keys to the target passes here twice but is added once, thanks
        // to AddOnce. A table whose foreign key points to itself is listed as its own dependent,
        // since this loop does not exclude p_oTable.
        for (const auto& l_oConstraint : l_oTable->Constraints()) {
            if (l_oConstraint->ConstraintType() != dbctForeignKey || l_oConstraint->GetReferenceObjectName() == nullptr)
                continue;
            // Owners play no part: a foreign key to sales.Orders also counts for a table
            // dbo.Orders.
            if (!SameText(l_oConstraint->GetReferenceObjectName()->ObjectNameAsWideString(), l_wsTarget))
                continue;
            AddOnce(l_oTable.get());
        }
    }
}

namespace {

// The key under which Equals finds a name: its simple name, or owner (dbo when empty) and
// object, case-folded.
void SetEqualsKey(WideString& p_wsKey, const TQVSQLObjectName& p_oName) {
    // The buffer is cleared and refilled, so a caller can reuse one string for many names without
    // allocating each time.
    p_wsKey.clear();
    auto AppendFolded = [&](WideStringView p_ws) {
        for (const char16_t c : p_ws)
            p_wsKey += FoldCaseChar(c);
    };
    if (!p_oName.SimpleNameAsWideString().empty()) {
        // The leading mark keeps a simple name apart from an owner and object key that would
        // otherwise spell the same text.
        p_wsKey += u'\x01';
        AppendFolded(p_oName.SimpleNameAsWideString());
        return;
    }
    // An empty owner and dbo must give one key: Orders and dbo.Orders both become dbo, the
    // separator and the folded object part.
    if (p_oName.IsOwnerEmptyOrDBO())
        p_wsKey += u"dbo";
    else
        AppendFolded(p_oName.OwnerNameAsWideString());
    // The separator keeps the two parts from running together: owner ab with object c and owner a
    // with object bc would otherwise both give abc.
    p_wsKey += u'\x02';
    AppendFolded(p_oName.ObjectNameAsWideString());
}

// The key under which a foreign key finds its table: the object part it references,
// case-folded.
void SetReferenceKey(WideString& p_wsKey, WideStringView p_wsObjectPart) {
    // No owner goes into this key, which makes foreign keys match on the object part alone, as in
    // the direct search.
    p_wsKey.clear();
    for (const char16_t c : p_wsObjectPart)
        p_wsKey += FoldCaseChar(c);
}

// Null for a constraint that is no foreign key or has no referenced name. The counting and the
// filling pass both use it, so they agree on which constraints get an entry.
const TQVSQLObjectName* ReferencedName(const TQVSQLConstraint& p_oConstraint) {
    return p_oConstraint.ConstraintType() == dbctForeignKey ? p_oConstraint.GetReferenceObjectName() : nullptr;
}

}  // namespace

// Cut to 32 bits to keep entries small, so different keys can share a hash. Equal hashes are
// therefore only a hint, and each lookup compares the full keys afterwards.
std::uint32_t TQVDependentsIndex::HashOf(WideStringView p_wsKey) {
    return static_cast<std::uint32_t>(std::hash<WideStringView>{}(p_wsKey));
}

// Entries compare by their fields in declaration order: hash, object, part. Reordering the fields
// of TEntry would break the binary search.
void TQVDependentsIndex::SortEntries(std::vector<TEntry>& p_aEntries) { std::sort(p_aEntries.begin(), p_aEntries.end()); }

std::vector<TQVDependentsIndex::TEntry>::const_iterator TQVDependentsIndex::FirstOf(const std::vector<TEntry>& p_aEntries,
                                                                                    std::uint32_t p_uHash) {
    // Zero object and part make the smallest possible entry of this hash, so the search lands on
    // its first one. With hashes 5, 7, 7 a search for 7 gives the second entry, but so does a
    // search for 6; callers must therefore check the hash of what they get.
    return std::lower_bound(p_aEntries.begin(), p_aEntries.end(), TEntry{p_uHash, 0, 0});
}

// Keeps a reference to the database and stores places in its lists, not pointers. The database
// must outlive the index, and adding or removing a view, table or constraint would make the stored
// places wrong.
TQVDependentsIndex::TQVDependentsIndex(const TQVSQLDatabase& p_oDB) : m_oDB(p_oDB) {
    // Each key made in one buffer; the lists counted first, so each is allocated once.
    WideString l_wsKey;
    const auto& l_oViews = p_oDB.Views();
    std::size_t l_iReferences = 0;
    for (const auto& l_oView : l_oViews)
        l_iReferences += static_cast<std::size_t>(l_oView->GetAliasedTableRefCount());
    m_aViewReferences.reserve(l_iReferences);
    for (std::size_t l_iView = 0; l_iView < l_oViews.size(); ++l_iView)
        for (int l_i = 0; l_i < l_oViews[l_iView]->GetAliasedTableRefCount(); ++l_i) {
            // Each reference gets its own entry, so a view naming one table twice has two entries
            // and is reported twice, as in the direct search.
            SetEqualsKey(l_wsKey, *l_oViews[l_iView]->GetAliasedTableRef(l_i)->TableObjectName());
            m_aViewReferences.push_back({HashOf(l_wsKey), static_cast<std::uint32_t>(l_iView), static_cast<std::uint32_t>(l_i)});
        }
    SortEntries(m_aViewReferences);

    const auto& l_oTables = p_oDB.Tables();
    std::size_t l_iKeys = 0;
    for (const auto& l_oTable : l_oTables)
        for (const auto& l_oConstraint : l_oTable->Constraints())
            l_iKeys += ReferencedName(*l_oConstraint) != nullptr ? 1 : 0;
    m_aForeignKeys.reserve(l_iKeys);
    for (std::size_t l_iTable = 0; l_iTable < l_oTables.size(); ++l_iTable) {
        const TQVSQLConstraintList& l_oConstraints = l_oTables[l_iTable]->Constraints();
        for (std::size_t l_i = 0; l_i < l_oConstraints.size(); ++l_i)
            if (const TQVSQLObjectName* l_oReferenced = ReferencedName(*l_oConstraints[l_i])) {
                SetReferenceKey(l_wsKey, l_oReferenced->ObjectNameAsWideString());
                // Stores the constraint's place among all constraints of the table, not among its
                // foreign keys, because the lookup indexes Constraints() with it.
                m_aForeignKeys.push_back({HashOf(l_wsKey), static_cast<std::uint32_t>(l_iTable), static_cast<std::uint32_t>(l_i)});
            }
    }
    SortEntries(m_aForeignKeys);
}

void TQVDependentsIndex::GetDependentViews(const TQVSQLView* p_oView, std::vector<TQVSQLView*>& p_oViews) const {
    if (p_oView == nullptr || p_oView->Name() == nullptr)
        return;
    WideString l_wsKey, l_wsEntryKey;
    SetEqualsKey(l_wsKey, *p_oView->Name());
    const std::uint32_t l_uHash = HashOf(l_wsKey);
    const auto& l_oViews = m_oDB.Views();
    // Entries of one hash lie side by side, so the walk ends at the first other hash. Within them
    // the order is by view and then by reference, which gives results in list order.
    for (auto l_it = FirstOf(m_aViewReferences, l_uHash); l_it != m_aViewReferences.end() && l_it->m_uHash == l_uHash; ++l_it) {
        TQVSQLView* l_oView = l_oViews[l_it->m_uObject].get();
        SetEqualsKey(l_wsEntryKey, *l_oView->GetAliasedTableRef(static_cast<int>(l_it->m_uPart))->TableObjectName());
        // Drops entries that merely share the hash; the key is built again from the view because
        // the entry does not keep it.
        if (l_wsEntryKey == l_wsKey)
            p_oViews.push_back(l_oView);
    }
}

void TQVDependentsIndex::GetDependentTables(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTables) const {
    if (p_oTable == nullptr)
        return;
    WideString l_wsKey, l_wsEntryKey;
    SetReferenceKey(l_wsKey, ObjectPartOf(*p_oTable));
    const std::uint32_t l_uHash = HashOf(l_wsKey);
    auto l_it = FirstOf(m_aForeignKeys, l_uHash);
    // Returns before the set below is built, so a table without matching entries costs only the
    // binary search.
    if (l_it == m_aForeignKeys.end() || l_it->m_uHash != l_uHash)
        return;
    // Seeded from the caller's list, so tables found by earlier calls are not added again.
    std::unordered_set<WideString> l_oListed;
    for (const TQVSQLTable* l_oTable : p_oTables)
        if (l_oTable != nullptr)
            l_oListed.insert(ObjectPartOf(*l_oTable));
    const auto& l_oTables = m_oDB.Tables();
    for (; l_it != m_aForeignKeys.end() && l_it->m_uHash == l_uHash; ++l_it) {
        TQVSQLTable* l_oTable = l_oTables[l_it->m_uObject].get();
        // The referenced name needs no null check, because the constructor made entries only for
        // constraints that have one.
        SetReferenceKey(l_wsEntryKey, l_oTable->Constraints()[l_it->m_uPart]->GetReferenceObjectName()->ObjectNameAsWideString());
        // The key comparison must come first: insert changes the set, and a table that only shares
        // the hash would otherwise be marked as listed and then be missed when a real match for it
        // follows.
        if (l_wsEntryKey == l_wsKey && l_oListed.insert(ObjectPartOf(*l_oTable)).second)
            p_oTables.push_back(l_oTable);
    }
}

}  // namespace qv
