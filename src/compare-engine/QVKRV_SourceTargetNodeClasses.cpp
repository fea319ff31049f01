// The table node list: several tables' change scripts with the foreign keys around them.
#include "QVKRV_SourceTargetNodeClasses.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>
#include <set>
#include <unordered_map>

#include "QVKRV_DBUtils.h"
#include "QVSQLUtil_Common.h"
#include "QVSQLUtil_Names.h"
#include "QVWideDependency.h"
#include "QVWideStd.h"
#include "QVWinStd.h"

namespace qv {

namespace {

WideString FullName(const TQVSQLTable* p_oTable) {
    return p_oTable->Name()->AsFullObjectNameWide();
}

// p_wsWanted trimmed and upper-cased.
bool NodeNamed(const TTreeViewCompareResultData* p_oData, const WideString& p_wsWanted) {
    return p_oData != nullptr && p_oData->ItemObjectName() != nullptr &&
           UpperCase(TrimWide(p_oData->ItemObjectName()->AsFullObjectNameWide())) == p_wsWanted;
}

}  // namespace

void SetNodeNameKey(WideString& p_wsKey, WideStringView p_wsName) {
    std::size_t n = p_wsName.size();
    while (n > 0 && IsWhiteChar(p_wsName[n - 1])) --n;
    std::size_t i = 0;
    while (i < n && IsWhiteChar(p_wsName[i])) ++i;
    p_wsKey.assign(p_wsName.substr(i, n - i));
    // Names are nearly always ASCII: its letters in line, UpperCaseChar for the rest.
    for (char16_t& c : p_wsKey)
        c = c < 0x80 ? (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c) : UpperCaseChar(c);
}

TTreeViewCompareResultData* FindChildNodeByObjectName(const TCompareNodeChildren& p_oParentNode,
                                                      const WideString& p_wsName) {
    const WideString l_wsWanted = UpperCase(TrimWide(p_wsName));
    for (TTreeViewCompareResultData* l_oData : p_oParentNode)
        if (NodeNamed(l_oData, l_wsWanted))
            return l_oData;
    return nullptr;
}

namespace {

bool ScriptsATable(const TScriptOperation* p_oOperation) {
    return p_oOperation != nullptr && dynamic_cast<TQVSQLTable*>(p_oOperation->ScriptedObjectRef()) != nullptr;
}

// The children of one node by their trimmed, upper-cased full name, each name's children in
// node order: a list of many table names is looked up without a walk over the children per
// name.
class TChildNodesByName {
public:
    explicit TChildNodesByName(const TCompareNodeChildren& p_oParentNode) {
        m_oByName.reserve(p_oParentNode.size());
        WideString l_wsName;
        for (TTreeViewCompareResultData* l_oData : p_oParentNode)
            if (l_oData != nullptr && l_oData->ItemObjectName() != nullptr) {
                l_wsName.clear();
                l_oData->ItemObjectName()->AppendFullObjectNameWide(l_wsName);
                SetNodeNameKey(m_wsKey, l_wsName);
                m_oByName[m_wsKey].push_back(l_oData);
            }
    }

    // The child of that name whose operations script a table on either side; else the first
    // child of that name. A script that creates a table and drops it later keeps both
    // statements as nodes of one name, and the DROP's node holds no table.
    TTreeViewCompareResultData* FindTableNode(const WideString& p_wsName) {
        SetNodeNameKey(m_wsKey, p_wsName);
        auto l_it = m_oByName.find(m_wsKey);
        if (l_it == m_oByName.end())
            return nullptr;
        for (TTreeViewCompareResultData* l_oData : l_it->second)
            if (ScriptsATable(l_oData->Item1Operation()) || ScriptsATable(l_oData->Item2Operation()))
                return l_oData;
        return l_it->second.front();
    }

private:
    std::unordered_map<WideString, std::vector<TTreeViewCompareResultData*>> m_oByName;
    WideString m_wsKey;  // the key of the name last looked up, its room kept
};

}  // namespace

void GetTableNamesInDependencyOrder(const TDBStructure& p_oDB, TQVStringList& p_oList) {
    TDependencyGraph l_oGraph;
    for (const auto& l_oTable : p_oDB.Tables()) {
        const WideString l_wsName = FullName(l_oTable.get());
        l_oGraph.AddDependencyPair(l_wsName, WideString());
        for (const auto& l_oKey : l_oTable->Constraints()) {
            if (l_oKey->ConstraintType() != dbctForeignKey || l_oKey->GetReferenceObjectName() == nullptr)
                continue;
            const TQVSQLTable* l_oReferenced = p_oDB.GetTableByName(l_oKey->GetReferenceObjectName());
            if (l_oReferenced != nullptr)
                l_oGraph.AddDependencyPair(FullName(l_oReferenced), l_wsName);
        }
    }
    l_oGraph.GetSortedList(p_oList, false);
}

// ---- TSourceTargetNodeList ------------------------------------------------------------------

void TSourceTargetNodeList::PopulateFromTableNameList(const TCompareNodeChildren& p_oParentNode,
                                                      const TQVStringList& p_oTableNameList) {
    std::vector<WideString> l_aNames;
    l_aNames.reserve(static_cast<std::size_t>(p_oTableNameList.Count()));
    for (int i = 0; i < p_oTableNameList.Count(); ++i) l_aNames.push_back(p_oTableNameList.WideStrings(i));
    PopulateFromTableNameList(p_oParentNode, l_aNames);
}

void TSourceTargetNodeList::PopulateFromTableNameList(const TCompareNodeChildren& p_oParentNode,
                                                      const std::vector<WideString>& p_aTableNames) {
    TChildNodesByName l_oChildren(p_oParentNode);
    for (const WideString& l_wsName : p_aTableNames) {
        TTreeViewCompareResultData* l_oData = l_oChildren.FindTableNode(l_wsName);
        if (DebugOutWanted()) DebugOut(u"populating from table name list: " + l_wsName);
        if (l_oData == nullptr) {
            if (DebugOutWanted()) DebugOut(u"node not found in list!!!: " + l_wsName);
            continue;
        }
        auto l_oItem = std::make_unique<TSourceTargetNodeItem>();
        l_oItem->CompareResultItem = l_oData;
        l_oItem->Item1 = l_oData->Item1Operation();
        l_oItem->Item2 = l_oData->Item2Operation();
        if (l_oItem->Item1 != nullptr)
            l_oItem->SourceTable = dynamic_cast<TQVSQLTable*>(l_oItem->Item1->ScriptedObjectRef());
        if (l_oItem->Item2 != nullptr)
            l_oItem->TargetTable = dynamic_cast<TQVSQLTable*>(l_oItem->Item2->ScriptedObjectRef());
        if (l_oData->CompareStatus() == iesEqual || l_oData->CompareStatus() == iesMadeEqual) {
            if (DebugOutWanted()) DebugOut(u"not added (equal?) " + l_wsName);
            continue;
        }
        // A node whose operations script no table on either side (a DROP TABLE the script
        // did not pair with an earlier CREATE) has nothing to change and no name to list.
        if (l_oItem->SourceTable == nullptr && l_oItem->TargetTable == nullptr) {
            if (DebugOutWanted()) DebugOut(u"not added (no table on either side) " + l_wsName);
            continue;
        }
        m_oList.push_back(std::move(l_oItem));
    }
}

void TSourceTargetNodeList::GetWorkingDefaultValuesForTables(TSQLScripter* p_oScripter,
                                                             const TSourceTargetName& p_oNames) {
    IWorkingDefaultsProvider* l_oProvider = p_oNames.m_pWorkingDefaults;
    std::vector<std::pair<TQVSQLTable*, TQVSQLField*>> l_oNeeded;
    for (const auto& l_oItem : m_oList) {
        if (l_oItem->TargetTable == nullptr)
            continue;
        std::vector<TQVSQLField*> l_oFields;
        GetFieldsNeedingDefaultValue(l_oItem->SourceTable, l_oItem->TargetTable, l_oFields);
        for (TQVSQLField* l_oField : l_oFields)
            if (!l_oField->Identity())  // the rebuild lets the server number new identity columns
                l_oNeeded.emplace_back(l_oItem->SourceTable, l_oField);
    }
    if (l_oNeeded.empty())
        return;
    if (l_oProvider == nullptr)
        throw EAbort(u"User aborted operation - didn't supply working defaults");
    l_oProvider->ClearGrid();
    for (const auto& [l_oTable, l_oField] : l_oNeeded)
        l_oProvider->AddField(l_oTable, l_oField, p_oScripter);
    if (p_oNames.m_bAutoDefaults) {
        l_oProvider->SupplyAutoDefaults();
        return;
    }
    if (l_oProvider->ShowModal() != mrOk)
        throw EAbort(u"User aborted operation - didn't supply working defaults");
}

void TSourceTargetNodeList::ClearWorkingDefaultValuesForTables() {
    for (const auto& l_oItem : m_oList) {
        if (l_oItem->TargetTable == nullptr || l_oItem->SourceTable == nullptr)
            continue;
        std::vector<TQVSQLField*> l_oFields;
        GetFieldsWithWorkingDefaults(l_oItem->SourceTable, l_oItem->TargetTable, l_oFields);
        for (TQVSQLField* l_oField : l_oFields)
            l_oField->SetWorkingDefaultValue(Variant::OfKind(varNull));
    }
}

void TSourceTargetNodeList::GetChangeScriptsForTables(const TSourceTargetName& p_oNames, bool& p_bConvertWarning,
                                                      bool p_bDoNotPreserveData, TQVStringList* p_oRequiredFunctions) {
    p_bConvertWarning = false;
    for (const auto& l_oItem : m_oList) {
        if (p_oRequiredFunctions != nullptr && l_oItem->SourceTable != nullptr) {
            TQVStringList l_oFunctions;
            l_oItem->SourceTable->GetFunctionDeps(l_oFunctions);
            for (int i = 0; i < l_oFunctions.Count(); ++i)
                if (!IsIsNullName(l_oFunctions.WideStrings(i)))
                    p_oRequiredFunctions->Add(l_oFunctions.WideStrings(i));
        }
        if (l_oItem->TargetTable != nullptr) {
            if (DebugOutWanted()) DebugOut(u"tested for object drop: " + FullName(l_oItem->TargetTable));
            TQVSQLStatements l_oSQL;
            bool l_bDropped = false, l_bConvert = false;
            l_oItem->DroppedKeys().clear();
            GetSingleTableTransformSQL(l_oItem->SourceTable, l_oItem->TargetTable, TargetDB->SQLScripter(), l_bDropped,
                                       p_oNames, &l_oItem->DroppedKeys(), l_bConvert, l_oSQL, p_bDoNotPreserveData);
            l_oItem->SetChangeScript(l_oSQL);
            l_oItem->Dropped = l_bDropped;
            if (l_bConvert)
                p_bConvertWarning = true;
        } else if (l_oItem->SourceTable != nullptr) {
            if (DebugOutWanted()) DebugOut(u"not tested for object drop (source): " + FullName(l_oItem->SourceTable));
        }
    }
}

namespace {

// The pair stands on both sides and its script drops the old table.
bool IsRebuilt(const TSourceTargetNodeItem& p_oItem) {
    return p_oItem.Dropped && p_oItem.SourceTable != nullptr && p_oItem.TargetTable != nullptr;
}

// A new or rebuilt table: its own script creates every key it holds.
bool CreatesOwnKeys(const TSourceTargetNodeItem& p_oItem) {
    return p_oItem.SourceTable != nullptr && (p_oItem.TargetTable == nullptr || IsRebuilt(p_oItem));
}

void AddKeyOnce(TTableKeyList& p_oKeys, TQVSQLTable* p_oTable, TQVSQLConstraint* p_oKey) {
    if (std::find(p_oKeys.m_oKeys.begin(), p_oKeys.m_oKeys.end(), p_oKey) != p_oKeys.m_oKeys.end())
        return;
    p_oKeys.m_oTables.push_back(p_oTable);
    p_oKeys.m_oKeys.push_back(p_oKey);
}

void RemoveKey(TTableKeyList& p_oKeys, const TQVSQLConstraint* p_oKey) {
    for (size_t i = p_oKeys.m_oKeys.size(); i-- > 0;)
        if (p_oKeys.m_oKeys[i] == p_oKey && i < p_oKeys.m_oTables.size()) {
            p_oKeys.m_oKeys.erase(p_oKeys.m_oKeys.begin() + static_cast<std::ptrdiff_t>(i));
            p_oKeys.m_oTables.erase(p_oKeys.m_oTables.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

// Every column the key is made of is a column of the table.
bool HasKeyColumns(const TQVSQLConstraint& p_oKey, const TQVSQLTable& p_oTable) {
    for (int i = 0; i < p_oKey.PrimaryFieldListCount(); ++i)
        if (p_oTable.GetFieldByNameWide(p_oKey.GetPrimaryFieldNameWide(i)) == nullptr)
            return false;
    return true;
}

}  // namespace

void TSourceTargetNodeList::CollectKeysReferencingDroppedTables(bool p_bFromTarget, TTableKeyList& p_oKeys,
                                                                TQVReferencedTables p_kTables) const {
    std::set<WideString> l_oSeen;
    // Built on the first table that needs it: one walk over the side's tables for all of them.
    std::unique_ptr<TQVForeignKeyReferences> l_oReferences;
    auto l_GetFKs = [&](const TDBStructure& p_oDB, const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTables,
                        std::vector<TQVSQLConstraint*>& p_oKeys) {
        if (!l_oReferences)
            l_oReferences = std::make_unique<TQVForeignKeyReferences>(p_oDB);
        l_oReferences->GetFKsThatRefTable(p_oTable, p_oTables, p_oKeys);
    };
    for (const auto& l_oItem : m_oList) {
        if (l_oItem->TargetTable == nullptr) {
            if (DebugOutWanted()) DebugOut(u"no associated target object: " + FullName(l_oItem->SourceTable));
            continue;
        }
        if (!l_oItem->Dropped && l_oItem->DroppedKeys().empty()) {
            if (DebugOutWanted()) DebugOut(u"not identified as dropped: " + FullName(l_oItem->TargetTable));
            continue;
        }
        if ((p_kTables == rtRebuilt && !IsRebuilt(*l_oItem)) || (p_kTables == rtNotRebuilt && IsRebuilt(*l_oItem)))
            continue;
        if (DebugOutWanted()) DebugOut(u"identified as dropped: " + FullName(l_oItem->TargetTable));
        std::vector<TQVSQLTable*> l_oTables;
        std::vector<TQVSQLConstraint*> l_oKeys;
        if (p_bFromTarget)
            l_GetFKs(*TargetDB, l_oItem->TargetTable, l_oTables, l_oKeys);
        else if (l_oItem->SourceTable != nullptr)
            l_GetFKs(*SourceDB, l_oItem->SourceTable, l_oTables, l_oKeys);
        for (size_t i = 0; i < l_oKeys.size() && i < l_oTables.size(); ++i) {
            const WideString l_wsKey =
                UpperCase(l_oKeys[i]->NameAsWideString() + u"." + l_oTables[i]->Name()->ObjectNameAsWideString());
            if (!l_oSeen.insert(l_wsKey).second)
                continue;
            p_oKeys.m_oTables.push_back(l_oTables[i]);
            p_oKeys.m_oKeys.push_back(l_oKeys[i]);
        }
    }
}

namespace {

// The tables the script drops without a replacement (those only the target has), by their
// folded object name: CompareObjectNames finds two names equal only when their object names
// are equal ignoring case.
class TDroppedTableNames {
public:
    explicit TDroppedTableNames(const std::vector<std::unique_ptr<TSourceTargetNodeItem>>& p_oList) {
        for (const auto& l_oItem : p_oList)
            if (l_oItem->SourceTable == nullptr && l_oItem->TargetTable != nullptr &&
                l_oItem->TargetTable->Name() != nullptr)
                m_oByObjectName[FoldCase(l_oItem->TargetTable->Name()->ObjectNameAsWideString())].push_back(
                    l_oItem->TargetTable->Name());
    }
    // The key references one of them.
    bool Referenced(const TQVSQLConstraint* p_oKey) const {
        const TQVSQLObjectName* l_oReferenced = p_oKey->GetReferenceObjectName();
        if (l_oReferenced == nullptr)
            return false;
        const auto l_it = m_oByObjectName.find(FoldCase(l_oReferenced->ObjectNameAsWideString()));
        if (l_it == m_oByObjectName.end())
            return false;
        for (const TQVSQLObjectName* l_oName : l_it->second)
            if (CompareObjectNames(l_oName, l_oReferenced) != ncrNotEqual)
                return true;
        return false;
    }

private:
    std::unordered_map<WideString, std::vector<const TQVSQLObjectName*>> m_oByObjectName;
};

}  // namespace

void TSourceTargetNodeList::GetForeignKeysSQL(bool p_bDrop, const TSourceTargetName& p_oNames,
                                              TQVSQLStatements& p_oSQL) const {
    p_oSQL.Clear();
    // The keys to a rebuilt table are dropped and added inside its rebuild.
    TTableKeyList l_oKeys;
    CollectKeysReferencingDroppedTables(p_bDrop, l_oKeys, rtNotRebuilt);
    const TDroppedTableNames l_oDropped(m_oList);
    for (size_t i = 0; i < l_oKeys.m_oKeys.size(); ++i) {
        TQVSQLSimpleStatements l_oOne;
        if (p_bDrop) {
            transform_table::AddConstraintDropSQL(l_oKeys.m_oKeys[i], l_oKeys.m_oTables[i], TargetDB->SQLScripter(),
                                                  l_oOne);
        } else {
            if (l_oDropped.Referenced(l_oKeys.m_oKeys[i]))
                continue;
            // A foreign key has no file group, whatever the settings say.
            transform_table::AddConstraintCreateSQL(l_oKeys.m_oKeys[i], l_oKeys.m_oTables[i],
                                                    TargetDB->SQLScripter(), l_oOne, p_oNames);
        }
        p_oSQL.AddStatements(l_oOne);
    }
}

void TSourceTargetNodeList::GetDropConstraintsSQLWide(const TSourceTargetName& p_oNames,
                                                      TQVSQLStatements& p_oSQL) const {
    GetForeignKeysSQL(true, p_oNames, p_oSQL);
}

void TSourceTargetNodeList::GetCreateConstraintsSQLWide(const TSourceTargetName& p_oNames,
                                                        TQVSQLStatements& p_oSQL) const {
    GetForeignKeysSQL(false, p_oNames, p_oSQL);
}

std::vector<TReferencingKeys> TSourceTargetNodeList::ReferencingKeysOfRebuilds(
    const std::vector<const TSourceTargetNodeItem*>& p_aOrder, TTableKeyList& p_oSourceKeys,
    std::vector<TTableKeyList>& p_aLeftToRebuilds) const {
    std::vector<TReferencingKeys> l_aResult(p_aOrder.size());
    p_aLeftToRebuilds.assign(p_aOrder.size(), TTableKeyList());
    std::unordered_map<const TQVSQLTable*, size_t> l_oSourceAt, l_oTargetAt;
    bool l_bAnyRebuilt = false;
    for (size_t n = 0; n < p_aOrder.size(); ++n) {
        if (p_aOrder[n]->SourceTable != nullptr)
            l_oSourceAt.emplace(p_aOrder[n]->SourceTable, n);
        if (p_aOrder[n]->TargetTable != nullptr)
            l_oTargetAt.emplace(p_aOrder[n]->TargetTable, n);
        l_bAnyRebuilt = l_bAnyRebuilt || IsRebuilt(*p_aOrder[n]);
    }
    if (!l_bAnyRebuilt || SourceDB == nullptr || TargetDB == nullptr)
        return l_aResult;
    const TQVForeignKeyReferences l_oTargetRefs(*TargetDB), l_oSourceRefs(*SourceDB);
    for (size_t n = 0; n < p_aOrder.size(); ++n) {
        const TSourceTargetNodeItem& l_oItem = *p_aOrder[n];
        if (!IsRebuilt(l_oItem))
            continue;
        TReferencingKeys& l_oKeys = l_aResult[n];
        // The target's keys that still stand when the rebuild runs.
        std::vector<TQVSQLTable*> l_aTables;
        std::vector<TQVSQLConstraint*> l_aKeys;
        l_oTargetRefs.GetFKsThatRefTable(l_oItem.TargetTable, l_aTables, l_aKeys);
        for (size_t i = 0; i < l_aKeys.size() && i < l_aTables.size(); ++i) {
            TQVSQLTable* l_oHolder = l_aTables[i];
            if (l_oHolder == l_oItem.TargetTable)
                continue;  // its own keys belong to its rebuild
            const auto l_it = l_oTargetAt.find(l_oHolder);
            if (l_it == l_oTargetAt.end()) {
                // A table the script leaves as it is gets its key back as it was; one that
                // only the target has is dropped before the tables are changed.
                if (SourceDB->GetTableByName(l_oHolder->Name()) == nullptr)
                    continue;
                AddKeyOnce(l_oKeys.m_oDropped, l_oHolder, l_aKeys[i]);
                AddKeyOnce(l_oKeys.m_oAdded, l_oHolder, l_aKeys[i]);
                continue;
            }
            const TSourceTargetNodeItem& l_oHolderItem = *p_aOrder[l_it->second];
            // A holder rebuilt before took its old keys away with its old table.
            if (l_oHolderItem.SourceTable == nullptr || (CreatesOwnKeys(l_oHolderItem) && l_it->second < n))
                continue;
            AddKeyOnce(l_oKeys.m_oDropped, l_oHolder, l_aKeys[i]);
        }
        // The source's keys: a holder changed in place gets them from this rebuild; a holder
        // created or rebuilt later creates them itself; one created or rebuilt before leaves
        // them to this rebuild.
        l_aTables.clear();
        l_aKeys.clear();
        l_oSourceRefs.GetFKsThatRefTable(l_oItem.SourceTable, l_aTables, l_aKeys);
        for (size_t i = 0; i < l_aKeys.size() && i < l_aTables.size(); ++i) {
            TQVSQLTable* l_oHolder = l_aTables[i];
            const auto l_it = l_oSourceAt.find(l_oHolder);
            if (l_oHolder == l_oItem.SourceTable || l_it == l_oSourceAt.end())
                continue;
            const TSourceTargetNodeItem& l_oHolderItem = *p_aOrder[l_it->second];
            if (CreatesOwnKeys(l_oHolderItem)) {
                if (l_it->second < n) {
                    AddKeyOnce(l_oKeys.m_oAdded, l_oHolder, l_aKeys[i]);
                    AddKeyOnce(p_aLeftToRebuilds[l_it->second], l_oHolder, l_aKeys[i]);
                }
                continue;
            }
            // A key on a column that the holder's change in place adds comes with that change.
            if (!HasKeyColumns(*l_aKeys[i], *l_oHolderItem.TargetTable)) {
                RemoveKey(p_oSourceKeys, l_aKeys[i]);
                continue;
            }
            AddKeyOnce(l_oKeys.m_oAdded, l_oHolder, l_aKeys[i]);
        }
    }
    return l_aResult;
}

void TSourceTargetNodeList::GetAllChangeSQLWide(bool p_bReverseOrder, const TSourceTargetName& p_oNames,
                                                bool& p_bConvertWarning, TQVSQLStatements& p_oSQL,
                                                bool p_bDoNotPreserveData) const {
    DebugOut(u"getting all change sql for TSourceTargetNodeList");
    p_oSQL.Clear();
    p_bConvertWarning = false;
    // A change in place leaves every key to a dropped or rebuilt table alone; a new or rebuilt
    // table creates its own keys but those that are created after all tables.
    TTableKeyList l_oTargetKeys, l_oSourceKeys, l_oSourceKeysAfter;
    CollectKeysReferencingDroppedTables(true, l_oTargetKeys);
    CollectKeysReferencingDroppedTables(false, l_oSourceKeys);
    CollectKeysReferencingDroppedTables(false, l_oSourceKeysAfter, rtNotRebuilt);
    const int l_iCount = Count();
    std::vector<const TSourceTargetNodeItem*> l_aOrder;
    for (int n = 0; n < l_iCount; ++n)
        l_aOrder.push_back(m_oList[p_bReverseOrder ? l_iCount - 1 - n : n].get());
    std::vector<TTableKeyList> l_aLeftToRebuilds;
    const std::vector<TReferencingKeys> l_aRebuildKeys =
        ReferencingKeysOfRebuilds(l_aOrder, l_oSourceKeys, l_aLeftToRebuilds);
    // The lists no longer change: each table's script looks its keys up by table.
    const TTableKeyIndex l_oTargetKeysByTable(l_oTargetKeys), l_oSourceKeysByTable(l_oSourceKeys),
        l_oSourceKeysAfterByTable(l_oSourceKeysAfter);
    for (int n = 0; n < l_iCount; ++n) {
        const TSourceTargetNodeItem* l_oItem = l_aOrder[n];
        // A new or rebuilt table before a rebuilt table it references leaves its keys to that
        // rebuild, which adds them once the new table stands.
        TTableKeyIndex l_oOwnSkipped;
        const TTableKeyIndex* l_oSkipped =
            CreatesOwnKeys(*l_oItem) ? &l_oSourceKeysAfterByTable : &l_oSourceKeysByTable;
        if (!l_aLeftToRebuilds[n].m_oKeys.empty()) {
            TTableKeyList l_oOwnList = l_oSourceKeysAfter;
            for (size_t i = 0; i < l_aLeftToRebuilds[n].m_oKeys.size(); ++i)
                AddKeyOnce(l_oOwnList, l_aLeftToRebuilds[n].m_oTables[i], l_aLeftToRebuilds[n].m_oKeys[i]);
            l_oOwnSkipped = TTableKeyIndex(l_oOwnList);
            l_oSkipped = &l_oOwnSkipped;
        }
        bool l_bDropped = false, l_bConvert = false;
        // A rebuild creates the table's triggers again inside its own transaction.
        const TTableTriggerList l_aTriggers =
            SourceDB != nullptr ? RebuiltTableTriggers(*SourceDB, *TargetDB, l_oItem->SourceTable, l_oItem->TargetTable)
                                : TTableTriggerList();
        auto l_Transform = [&](TQVSQLStatements& p_oInto) {
            GetTableTransformSQL(l_oItem->SourceTable, l_oItem->TargetTable, TargetDB->SQLScripter(), l_bDropped,
                                 &l_oTargetKeysByTable, l_oSkipped, p_oNames, nullptr, l_bConvert, p_oInto,
                                 p_bDoNotPreserveData, &l_aRebuildKeys[n], &l_aTriggers);
        };
        if (l_oItem->SourceTable != nullptr && l_oItem->TargetTable == nullptr) {
            // A new table's script only adds statements, batches and groups: written straight
            // into the whole, its last group closed, it stands as its own list moved in would.
            l_Transform(p_oSQL);
            p_oSQL.NewBatchGroup();
        } else {
            TQVSQLStatements l_oSQL;
            l_Transform(l_oSQL);
            p_oSQL.AddStatements(std::move(l_oSQL));
        }
        if (l_bConvert)
            p_bConvertWarning = true;
    }
}

void TSourceTargetNodeList::GetDropTableList(std::vector<std::unique_ptr<TQVSQLTable>>& p_oDroppedTables) const {
    for (const auto& l_oItem : m_oList)
        if (l_oItem->Dropped && l_oItem->SourceTable != nullptr)
            p_oDroppedTables.push_back(l_oItem->SourceTable->CopyCreate());
}

// ---- TConsoleWorkingDefaults ----------------------------------------------------------------

void TConsoleWorkingDefaults::AddField(TQVSQLTable* p_oTable, TQVSQLField* p_oField, TSQLScripter* p_oScripter) {
    m_aoRows.push_back({p_oTable, p_oField, p_oField->GetFieldTypeTextWide(p_oScripter)});
}

Variant TConsoleWorkingDefaults::AutoDefaultFor(const TQVSQLField& p_oField) {
    switch (p_oField.FieldType()) {
        case dbftVarchar:
        case dbftChar:
        case dbftText:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
        case dbftUnicodeText:
        case dbftXml: return Variant::Wide(u"''");
        case dbftSmallMoney:
        case dbftMoney:
        case dbftReal:
        case dbftFloat:
        case dbftNumeric:
        case dbftDecimal:
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt:
        case dbftInteger:
        case dbftBigInt: return Variant::Integer(0);
        case dbftDateTime2:
        case dbftDateTime:
        case dbftSmallDateTime: return Variant::Wide(u"'19000101'");
        case dbftTime: return Variant::Wide(u"'00:00:00'");
        case dbftUniqueIdentifier: return Variant::Wide(u"'00000000-0000-0000-0000-000000000000'");
        case dbftBinary:
        case dbftVarBinary:
        case dbftImage: return Variant::Wide(u"0x");
        case dbftUnknownOrUDDT:
        case dbftCursorVarying:
        case dbftTimeStamp:
        case dbftTable:
        case dbftInlineTable: return Variant::OfKind(varNull);
    }
    return Variant::OfKind(varNull);
}

void TConsoleWorkingDefaults::SupplyAutoDefaults() {
    for (const TRow& l_oRow : m_aoRows) {
        Variant l_vValue = AutoDefaultFor(*l_oRow.m_oField);
        if (l_vValue.VarType() == varNull) {
            m_oErrors << "Type not handled by autodefaults option: " << WideToUtf8(l_oRow.m_wsType) << "\n";
            continue;
        }
        l_oRow.m_oField->SetWorkingDefaultValue(l_vValue);
    }
}

namespace {

bool IsNumberText(const WideString& p_wsText) {
    size_t i = (!p_wsText.empty() && (p_wsText[0] == u'-' || p_wsText[0] == u'+')) ? 1 : 0;
    bool l_bDigits = false, l_bPoint = false;
    for (; i < p_wsText.size(); ++i) {
        if (p_wsText[i] >= u'0' && p_wsText[i] <= u'9')
            l_bDigits = true;
        else if (p_wsText[i] == u'.' && !l_bPoint)
            l_bPoint = true;
        else
            return false;
    }
    return l_bDigits;
}

bool IsBinaryText(const WideString& p_wsText) {
    if (p_wsText.size() < 2 || p_wsText[0] != u'0' || (p_wsText[1] != u'x' && p_wsText[1] != u'X'))
        return false;
    for (size_t i = 2; i < p_wsText.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(p_wsText[i] < 128 ? p_wsText[i] : 0)))
            return false;
    return true;
}

// The typed text as a value of the column's type: a number or binary constant as written, any
// other value as a quoted literal, so what a person types never becomes SQL of its own.
bool TypedTextToValue(const TQVSQLField& p_oField, const WideString& p_wsText, Variant& p_vValue) {
    switch (GetSQLVarTypeCategory(p_oField.FieldType())) {
        case 1:
            if (!IsNumberText(p_wsText))
                return false;
            p_vValue = Variant::Wide(p_wsText);
            return true;
        case 3:
            if (!IsBinaryText(p_wsText))
                return false;
            p_vValue = Variant::Wide(p_wsText);
            return true;
        case 6:
            return false;
        default:
            p_vValue = Variant::Wide(u"'" + EscapeSQLQuotes(p_wsText) + u"'");
            return true;
    }
}

}  // namespace

TModalResult TConsoleWorkingDefaults::ShowModal() {
    std::vector<Variant> l_avValues;
    WideString l_wsInvalid;
    for (const TRow& l_oRow : m_aoRows) {
        m_oOutput << "Default for " << WideToUtf8(l_oRow.m_oTable->Name()->AsFullObjectNameWide()) << "."
                  << WideToUtf8(l_oRow.m_oField->NameAsWideString()) << " (" << WideToUtf8(l_oRow.m_wsType)
                  << "): " << std::flush;
        std::string l_sLine;
        if (!std::getline(m_oInput, l_sLine))
            return mrCancel;
        const WideString l_wsText = TrimWide(Utf8ToWide(l_sLine));
        if (l_wsText.empty())
            return mrCancel;
        Variant l_vValue;
        if (!TypedTextToValue(*l_oRow.m_oField, l_wsText, l_vValue))
            l_wsInvalid += u"\n" + l_oRow.m_oField->NameAsWideString() + u": " + l_wsText;
        l_avValues.push_back(l_vValue);
    }
    if (!l_wsInvalid.empty()) {
        m_oErrors << "Some defaults were invalid:" << WideToUtf8(l_wsInvalid) << "\n";
        return mrCancel;
    }
    // Stored only once every row has a valid value.
    for (size_t i = 0; i < m_aoRows.size(); ++i)
        m_aoRows[i].m_oField->SetWorkingDefaultValue(l_avValues[i]);
    return mrOk;
}

}  // namespace qv
