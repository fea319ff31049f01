// One compared side: operations, pending extended properties, verbatim statements, full-text
// parts, copying, and the comparison of the database-level parts. Loading is in
// QVKRV_LoadSQL.cpp.
#include "QVKRV_Classes.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "QVCommonExceptions.h"
#include "QVKRV_DBUtils.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// An index is valid from 0 to size - 1; anything else throws before the caller touches the vector.
// The size is cast to a signed type before 1 is subtracted, so an empty list reports -1 as its
// highest index instead of a wrapped-around unsigned number. With three entries, index 3 throws
// and the text names 2 as the limit.
template <class TList>
void CheckListIndex(const TList& p_oList, int p_iIndex) {
    if (p_iIndex < 0 || static_cast<std::size_t>(p_iIndex) >= p_oList.size())
        throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIndex, static_cast<long long>(p_oList.size()) - 1));
}

// Deep copy of an owning list. A null entry stays null at its place rather than being skipped,
// because MapCopies later pairs source and copy purely by position; dropping one entry would shift
// every pair after it.
template <class T>
std::vector<std::unique_ptr<T>> CopyList(const std::vector<std::unique_ptr<T>>& p_oSource) {
    std::vector<std::unique_ptr<T>> oResult;
    oResult.reserve(p_oSource.size());
    for (const auto& oItem : p_oSource)
        oResult.push_back(oItem ? oItem->CopyCreate() : nullptr);
    return oResult;
}

// The object part of an operation's name equals the object's, ignoring case (exactly with
// p_bExactCase).
bool OperationNamesObject(const TScriptOperation& p_oOperation, const TQVSQLObjectName& p_oName, bool p_bExactCase = false) {
    // An operation without a name matches nothing, so callers need no null check of their own.
    // Schema and object kind play no part here; a caller that cares about them has to test them
    // separately.
    const TQVSQLObjectName* oOpName = p_oOperation.SQLObjectName();
    if (oOpName == nullptr)
        return false;
    return p_bExactCase ? oOpName->ObjectNameAsWideString() == p_oName.ObjectNameAsWideString()
                        : SameText(oOpName->ObjectNameAsWideString(), p_oName.ObjectNameAsWideString());
}

// The results that count as one object when a DROP is paired with a CREATE. Differing case is
// accepted; every result not listed here is refused, so a new TNameCompareResult value does not
// pair until it is added.
bool NamesSameObject(TNameCompareResult p_kResult) {
    return p_kResult == ncrEquivalent || p_kResult == ncrCaseDiffers || p_kResult == ncrExact;
}

// A level whose unquoted type is p_wsType (ignoring case) is present.
bool HasLevelType(const TQVSQLExtendedProperty& p_oProp, const WideString& p_wsType) {
    return SameText(p_oProp.Level0TypeAsString(), p_wsType) || SameText(p_oProp.Level1TypeAsString(), p_wsType) ||
           SameText(p_oProp.Level2TypeAsString(), p_wsType);
}

// Key under which CompareStructures matches catalogs of the two sides. A catalog without a name
// gets the empty key, so unnamed catalogs are matched with each other.
WideString CatalogKey(const TQVSQLFullTextCatalog& p_oCatalog) {
    return p_oCatalog.Name() != nullptr ? p_oCatalog.Name()->AsFullObjectNameWide() : WideString();
}

// Pairs each object of a source list with its copy at the same position.
template <class T>
void MapCopies(const std::vector<std::unique_ptr<T>>& p_oSource, const std::vector<std::unique_ptr<T>>& p_oCopy,
               std::unordered_map<const void*, TQVSQLBaseObject*>& p_oMap) {
    for (std::size_t i = 0; i < p_oSource.size() && i < p_oCopy.size(); ++i)
        p_oMap[p_oSource[i].get()] = p_oCopy[i].get();
}

}  // namespace

// ---- verbatim statements ----------------------------------------------------------------

WideString TDBUnknownObject::GetMadeUpNameWide() const {
    // Line breaks are handled before the cut, so the limit of 30 applies to text that has already
    // been trimmed.
    return TruncateWithEllipsis(TrimLineBreaksWide(m_wsVerbatimText), 30);
}

// ---- life -----------------------------------------------------------------------------

TDBStructure::TDBStructure() = default;

TDBStructure::~TDBStructure() = default;

// Every owned list is copied in depth, so the two structures share none of these list entries. The
// lookup cache used by GetCreateOperationOf is left out on purpose: its entries point at the
// source's operations, and the copy builds its own on first use. A member added to the class has
// to be added here too, or copies silently get its default.
TDBStructure::TDBStructure(const TDBStructure& p_oSource)
    : TQVSQLDatabase(p_oSource),
      m_oPropertyList(CopyList(p_oSource.m_oPropertyList)),
      m_bUnicode(p_oSource.m_bUnicode),
      m_oOperations(CopyList(p_oSource.m_oOperations)),
      m_oFullTextCatalogs(CopyList(p_oSource.m_oFullTextCatalogs)),
      m_oExtendedProps(CopyList(p_oSource.m_oExtendedProps)),
      m_oUnknownObjects(CopyList(p_oSource.m_oUnknownObjects)),
      m_oUnsupportedObjects(CopyList(p_oSource.m_oUnsupportedObjects)),
      m_bOperationAdded(p_oSource.m_bOperationAdded),
      m_oSQLScripter(p_oSource.m_oSQLScripter),
      m_bContainsUnicodeChars(p_oSource.m_bContainsUnicodeChars),
      m_bDisabledConstraintsFound(p_oSource.m_bDisabledConstraintsFound),
      m_kFullTextDatabase(p_oSource.m_kFullTextDatabase) {
    m_oExtendedPropsIndex.AddStrings(p_oSource.m_oExtendedPropsIndex);
    // The map holds positions in m_oExtendedPropsIndex, not the keys themselves. It is valid in
    // the copy only because the strings were put into the copy's index just before.
    m_oExtendedPropKeys = p_oSource.m_oExtendedPropKeys;
    // Comes last because it needs the copied operations and all copied object lists in place; it
    // reads both sides to pair them.
    RepointCopiedOperations(p_oSource);
}

// Lets code that holds only a TQVSQLDatabase get a full TDBStructure back. Copying through the
// base type would lose the operations, extended properties and verbatim statements.
std::unique_ptr<TQVSQLDatabase> TDBStructure::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLDatabase>(new TDBStructure(*this));
}

// A copied operation would still point at the source's schema object; it is pointed at the
// copy's counterpart instead (same list, same position), so freeing the source leaves the
// copy intact. An object this structure does not hold is not referred to by the copy.
void TDBStructure::RepointCopiedOperations(const TDBStructure& p_oSource) {
    // Lists of different types share one map, keyed by plain address. An operation's reference is
    // looked up as a TQVSQLBaseObject address, so each listed type must have that base at its own
    // start. A new kind of scripted object needs its own MapCopies line below; without it the
    // copied operations of that kind end up with a null reference.
    std::unordered_map<const void*, TQVSQLBaseObject*> oMap;
    MapCopies(p_oSource.m_oTables, m_oTables, oMap);
    MapCopies(p_oSource.m_oStoredProcs, m_oStoredProcs, oMap);
    MapCopies(p_oSource.m_oFunctions, m_oFunctions, oMap);
    MapCopies(p_oSource.m_oViews, m_oViews, oMap);
    MapCopies(p_oSource.m_oDefaults, m_oDefaults, oMap);
    MapCopies(p_oSource.m_oRules, m_oRules, oMap);
    MapCopies(p_oSource.m_oTriggers, m_oTriggers, oMap);
    MapCopies(p_oSource.m_oUDDTs, m_oUDDTs, oMap);
    MapCopies(p_oSource.m_oSchemas, m_oSchemas, oMap);
    MapCopies(p_oSource.m_oRoles, m_oRoles, oMap);
    MapCopies(p_oSource.m_oXmlSchemaCollections, m_oXmlSchemaCollections, oMap);
    MapCopies(p_oSource.m_oFullTextCatalogs, m_oFullTextCatalogs, oMap);
    MapCopies(p_oSource.m_oUnknownObjects, m_oUnknownObjects, oMap);
    MapCopies(p_oSource.m_oUnsupportedObjects, m_oUnsupportedObjects, oMap);
    for (auto& oOperation : m_oOperations) {
        const TQVSQLBaseObject* oOld = oOperation->ScriptedObjectRef();
        if (oOld == nullptr)
            continue;
        // The reference is overwritten in both cases. Leaving it alone when nothing is found would
        // keep a pointer into the source, which dangles once the source is freed.
        auto it = oMap.find(oOld);
        oOperation->SetScriptedObjectRef(it != oMap.end() ? it->second : nullptr);
    }
}

WideString TDBStructure::FullTextDatabaseAsString() const {
    switch (m_kFullTextDatabase) {
        case ftoNone: return u"None";
        case ftoEnabled: return u"Enabled";
        case ftoDisabled: return u"Disabled";
        case ftoUnknown: return u"(unknown)";
    }
    // Reached only by a value outside the enumerators, which reads the same as ftoUnknown.
    return u"(unknown)";
}

// ---- operations -------------------------------------------------------------------------

TScriptOperation* TDBStructure::AddOperation(std::unique_ptr<TScriptOperation> p_oOperation) {
    // Appending needs no change to m_iOperationRemovals: GetCreateOperationOf continues from the
    // entry where it last stopped and so picks up new operations by itself.
    m_oOperations.push_back(std::move(p_oOperation));
    m_bOperationAdded = true;
    // The list keeps ownership. The pointer stays good while the list grows, since only the
    // unique_ptr entries move, and ends when the operation is removed.
    return m_oOperations.back().get();
}

TScriptOperation* TDBStructure::GetOperation(int p_iIndex) const {
    CheckListIndex(m_oOperations, p_iIndex);
    return m_oOperations[static_cast<std::size_t>(p_iIndex)].get();
}

TScriptOperation* TDBStructure::GetLastOperation() const {
    if (m_oOperations.empty())
        throw EQVInvalidForEmptyList(u"GetLastOperation: the operation list is empty");
    return m_oOperations.back().get();
}

void TDBStructure::RemoveLastOperation() {
    if (m_oOperations.empty())
        throw EQVInvalidForEmptyList(u"RemoveLastOperation: the operation list is empty");
    m_oOperations.pop_back();
    // Every removal has to be counted, because the size alone does not reveal it: going from 5
    // operations to 4 and back to 5 looks unchanged, while the cache in GetCreateOperationOf would
    // still hold a pointer to the destroyed one.
    ++m_iOperationRemovals;
}

// Finds the create operation of exactly this object, by address and not by name. A map from object
// to operation is filled as needed, so repeated calls during a long load don't scan the list each
// time. Although const, the method writes to that cache, so two threads must not call it on the
// same structure at once.
TScriptOperation* TDBStructure::GetCreateOperationOf(const TQVSQLBaseObject* p_oObject) const {
    if (p_oObject == nullptr)
        return nullptr;
    // Any removal since the last call throws the whole cache away, since its entries may point at
    // freed operations and the indexed count no longer fits the list.
    if (m_iCreatesRemovals != m_iOperationRemovals || m_iCreatesIndexed > m_oOperations.size()) {
        m_oCreateByObject.clear();
        m_iCreatesIndexed = 0;
        m_iCreatesRemovals = m_iOperationRemovals;
    }
    // Only operations added since the last call are read: with 100 indexed and 3 appended, the
    // loop runs three times. When two creates refer to one object, emplace keeps the earlier one,
    // which is also what the scan at the end would return.
    for (; m_iCreatesIndexed < m_oOperations.size(); ++m_iCreatesIndexed) {
        TScriptOperation* oOperation = m_oOperations[m_iCreatesIndexed].get();
        if (oOperation->OperationType() == soCreate && oOperation->GetScriptedObjectRef() != nullptr)
            m_oCreateByObject.emplace(oOperation->GetScriptedObjectRef(), oOperation);
    }
    auto it = m_oCreateByObject.find(p_oObject);
    if (it == m_oCreateByObject.end())
        return nullptr;
    // An operation's type or reference can be changed after it was indexed, so a hit is checked
    // again before it is trusted.
    if (it->second->OperationType() == soCreate && it->second->GetScriptedObjectRef() == p_oObject)
        return it->second;
    // The operation changed after it was indexed: look the slow way.
    for (const auto& oOperation : m_oOperations)
        if (oOperation->OperationType() == soCreate && oOperation->GetScriptedObjectRef() == p_oObject)
            return oOperation.get();
    return nullptr;
}

// Looks an operation up by its type and the object part of the name, in contrast to
// GetCreateOperationOf, which goes by address. The direction matters when a script treats one name
// several times: forward gives the first such operation, backward the last. Null stands for no
// match as well as for an object without a name.
TScriptOperation* TDBStructure::GetOperationForObject(const TQVSQLBaseObject* p_oScriptObject,
                                                      TScriptOperationType p_kOpType, bool p_bSearchForward) const {
    if (p_oScriptObject == nullptr || p_oScriptObject->Name() == nullptr)
        return nullptr;
    const TQVSQLObjectName& oName = *p_oScriptObject->Name();
    auto bMatches = [&](const std::unique_ptr<TScriptOperation>& p_oOperation) {
        return p_oOperation->OperationType() == p_kOpType && OperationNamesObject(*p_oOperation, oName, CaseSensitiveNames());
    };
    if (p_bSearchForward) {
        auto it = std::find_if(m_oOperations.begin(), m_oOperations.end(), bMatches);
        return it != m_oOperations.end() ? it->get() : nullptr;
    }
    auto it = std::find_if(m_oOperations.rbegin(), m_oOperations.rend(), bMatches);
    return it != m_oOperations.rend() ? it->get() : nullptr;
}

// Drops the earlier definition of a module in favour of p_oLater, which is itself left untouched.
// False means there was no earlier one and nothing changed.
bool TDBStructure::ReplaceEarlierModule(const TQVSQLBaseObject* p_oLater) {
    const TQVSQLBaseObject* oEarlier = FindEarlierModule(p_oLater);
    if (oEarlier == nullptr)
        return false;
    // The operation goes before the object, since it is found through the object's address and
    // refers to it. An earlier module without a create operation is still removed below.
    if (const TScriptOperation* oCreate = GetCreateOperationOf(oEarlier)) {
        auto it = std::find_if(m_oOperations.begin(), m_oOperations.end(),
                               [&](const auto& o) { return o.get() == oCreate; });
        // No check against end() is needed: the pointer came from this same list a moment ago.
        m_oOperations.erase(it);
        ++m_iOperationRemovals;
    }
    RemoveObject(oEarlier);
    return true;
}

// Searches from the newest operation back and, unlike GetOperationForObject, demands the same
// target type and compares with the whole name. Operations without an object are passed over, so a
// result always has one to hand to RemoveCreateAndObject.
TScriptOperation* TDBStructure::GetLastCreateOf(TScriptOperationTargetType p_kTargetType,
                                                const TQVSQLObjectName* p_oName) const {
    if (p_oName == nullptr)
        return nullptr;
    for (auto it = m_oOperations.rbegin(); it != m_oOperations.rend(); ++it) {
        const TScriptOperation& oOperation = **it;
        if (oOperation.OperationType() == soCreate && oOperation.OperationTargetType() == p_kTargetType &&
            oOperation.GetScriptedObjectRef() != nullptr && oOperation.GetObjectName() != nullptr &&
            oOperation.GetObjectName()->Equals(p_oName))
            return it->get();
    }
    return nullptr;
}

void TDBStructure::RemoveCreateAndObject(TScriptOperation* p_oCreate) {
    if (p_oCreate == nullptr)
        return;
    // Everything needed from p_oCreate is collected before the loop, because the first pass
    // destroys that operation. The caller's pointer is dead afterwards as well.
    std::vector<const TQVSQLBaseObject*> aObjects = {p_oCreate->GetScriptedObjectRef()};
    // The server drops a table's triggers with it.
    if (const auto* pTable = dynamic_cast<const TQVSQLTable*>(p_oCreate->GetScriptedObjectRef())) {
        // The triggers are found while the table still exists, since the search compares against
        // the table's name.
        std::vector<TQVSQLTrigger*> aTriggers;
        GetTriggersThatRefTable(pTable, aTriggers);
        aObjects.insert(aObjects.end(), aTriggers.begin(), aTriggers.end());
    }
    for (const TQVSQLBaseObject* pObject : aObjects) {
        // Operations are erased before their object is removed, so none of these creates is left
        // referring to a removed object.
        std::erase_if(m_oOperations, [&](const std::unique_ptr<TScriptOperation>& p_oOperation) {
            return p_oOperation->OperationType() == soCreate && p_oOperation->GetScriptedObjectRef() == pObject;
        });
        ++m_iOperationRemovals;
        RemoveObject(pObject);
    }
}

// Removes at most one operation, the earliest matching drop; further drops of the same name stay.
// Nothing happens when the object is null or unnamed, or when no drop matches.
void TDBStructure::RemoveDropForObject(const TQVSQLBaseObject* p_oScriptObject) {
    if (p_oScriptObject == nullptr || p_oScriptObject->Name() == nullptr)
        return;
    const TQVSQLObjectName& oName = *p_oScriptObject->Name();
    auto it = std::find_if(m_oOperations.begin(), m_oOperations.end(), [&](const auto& p_oOperation) {
        return p_oOperation->OperationType() == soDrop && OperationNamesObject(*p_oOperation, oName);
    });
    if (it != m_oOperations.end()) {
        m_oOperations.erase(it);
        ++m_iOperationRemovals;
    }
}

// A DROP pairs only with a CREATE of the same object kind: "DROP VIEW X" followed by
// "CREATE PROCEDURE X" keeps both, since the procedure does not replace the view. Operations
// that can pair share their kind and their object part ignoring case, so each is looked for
// only among those with the same PairingKey.
void TDBStructure::AssociateDropsAndCreates() {
    // The first character of the key is the target type and the rest is the case-folded object
    // name, so a view X and a procedure X fall into different buckets. The schema is not in the
    // key: dbo.X and sales.X share a bucket and are left for Pairs to judge.
    auto PairingKey = [](const TScriptOperation& p_oOperation, WideString& p_wsKey) {
        p_wsKey.assign(1, static_cast<char16_t>(p_oOperation.OperationTargetType()));
        if (p_oOperation.SQLObjectName() != nullptr)
            p_wsKey += FoldCase(p_oOperation.SQLObjectName()->ObjectNameAsWideString());
    };
    // The final test within a bucket. The key only narrows the candidates; this compares the full
    // names.
    auto Pairs = [](const TScriptOperation& p_oDrop, const TScriptOperation& p_oCreate) {
        return p_oDrop.OperationTargetType() == p_oCreate.OperationTargetType() &&
               NamesSameObject(CompareObjectNames(p_oDrop.SQLObjectName(), p_oCreate.SQLObjectName()));
    };
    // Unpaired drops by key, oldest first.
    std::unordered_map<WideString, std::vector<std::size_t>> oPendingDrops;
    // Creates by key, in ascending position, kept for the second pass over leftover drops.
    std::unordered_map<WideString, std::vector<std::size_t>> oCreates;
    // Without drops every create stands alone (the common case of a generated script).
    const bool bAnyDrop = std::any_of(m_oOperations.begin(), m_oOperations.end(),
                                      [](const auto& p_oOperation) { return p_oOperation->OperationType() == soDrop; });
    if (!bAnyDrop) {
        for (const auto& oOperation : m_oOperations)
            if (oOperation->OperationType() == soCreate)
                oOperation->SetDroppedStatus(dstNotDropped);
        return;
    }
    // Paired drops are only marked here and removed at the end. Both maps store positions in
    // m_oOperations, and erasing during the loops would shift them.
    std::vector<bool> abPairedDrop(m_oOperations.size(), false);
    WideString wsKey;
    for (std::size_t i = 0; i < m_oOperations.size(); ++i) {
        TScriptOperation& oOperation = *m_oOperations[i];
        if (oOperation.OperationType() == soDrop) {
            PairingKey(oOperation, wsKey);
            oPendingDrops[wsKey].push_back(i);
            // A drop waits in its bucket until a later create takes it. A drop that comes after
            // the create is therefore not paired with it: in CREATE X, DROP X, both stay.
            continue;
        }
        if (oOperation.OperationType() != soCreate)
            continue;
        PairingKey(oOperation, wsKey);
        auto itBucket = oPendingDrops.find(wsKey);
        if (itBucket == oPendingDrops.end()) {
            oOperation.SetDroppedStatus(dstNotDropped);
            continue;
        }
        // Only a create after a drop of its key can take up a drop left over below.
        oCreates[wsKey].push_back(i);
        std::vector<std::size_t>& aiDrops = itBucket->second;
        // Buckets fill in script order, so the oldest matching drop is taken first.
        auto it = std::find_if(aiDrops.begin(), aiDrops.end(),
                               [&](std::size_t p_iDrop) { return Pairs(*m_oOperations[p_iDrop], oOperation); });
        if (it == aiDrops.end()) {
            oOperation.SetDroppedStatus(dstNotDropped);
            continue;
        }
        // The create now carries the information that its object is dropped beforehand, so the
        // separate drop can go. The drop leaves the bucket as well, so one drop never serves two
        // creates.
        oOperation.SetDroppedStatus(dstDropped);
        abPairedDrop[*it] = true;
        aiDrops.erase(it);
    }
    // A script may drop one object twice before creating it (a drop list at the top and a guarded
    // drop next to the CREATE). A drop left over with a CREATE of the same object after it belongs
    // to that re-creation and is no statement of its own.
    for (const auto& [wsDropKey, aiDrops] : oPendingDrops) {
        // What remains in the buckets are drops no create has taken. For DROP X, DROP X, CREATE X
        // at 0, 1 and 2, the create took drop 0; drop 1 is still here and finds create 2 after it,
        // so both drops disappear and only the create is left.
        auto itCreates = oCreates.find(wsDropKey);
        if (itCreates == oCreates.end())
            continue;
        for (std::size_t iDrop : aiDrops) {
            const auto& aiCreates = itCreates->second;
            // The create positions are ascending, so upper_bound jumps to the first create after
            // this drop; earlier creates cannot absorb it.
            for (auto it = std::upper_bound(aiCreates.begin(), aiCreates.end(), iDrop); it != aiCreates.end(); ++it) {
                if (Pairs(*m_oOperations[iDrop], *m_oOperations[*it])) {
                    abPairedDrop[iDrop] = true;
                    break;
                }
            }
        }
    }
    std::size_t iKept = 0;
    // Closes the gaps in one pass and keeps the order of the remaining operations. Before the
    // first gap an entry is moved onto itself, which is harmless because unique_ptr releases its
    // pointer before resetting to it.
    for (std::size_t i = 0; i < m_oOperations.size(); ++i)
        if (!abPairedDrop[i])
            m_oOperations[iKept++] = std::move(m_oOperations[i]);
    // The removal count changes only if something went, so the cache of GetCreateOperationOf
    // survives a run without pairs.
    if (iKept != m_oOperations.size()) {
        m_oOperations.resize(iKept);
        ++m_iOperationRemovals;
    }
}

// Fills the list with sort keys, each carrying the operation's position in m_oOperations in place
// of an object pointer. The reader must cast it back to a number and never dereference it;
// position 0 shows up as a null pointer. The positions hold only until an operation is removed.
// The list is not cleared first.
void TDBStructure::GetSortedScriptObjectList(TQVStringList& p_oScriptObjectList) const {
    p_oScriptObjectList.SetSorted(true);
    for (std::size_t i = 0; i < m_oOperations.size(); ++i) {
        const WideString wsKey = GetScriptOperationSortKey(*m_oOperations[i]);
        p_oScriptObjectList.AddObject(wsKey, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    }
}

// ---- extended properties --------------------------------------------------------------

bool TDBStructure::AddExtendedProperty(std::unique_ptr<TQVSQLExtendedProperty> p_oProp) {
    // False means the property was not taken: it was null, or its key is already present. As
    // ownership was passed in, a refused property is destroyed on return.
    if (!p_oProp)
        return false;
    const WideString wsKey = p_oProp->ToKeyString();
    // The hash is taken from the folded key so that keys differing only in case meet in the same
    // range. Different keys can share a hash too, which is why SameText decides in the loop.
    const std::size_t iHash = std::hash<WideString>()(FoldCase(wsKey));
    for (auto [it, itEnd] = m_oExtendedPropKeys.equal_range(iHash); it != itEnd; ++it)
        if (SameText(m_oExtendedPropsIndex.WideStrings(it->second), wsKey))
            return false;
    // Two kinds of position are in play: the key map leads to an entry of the index list, and that
    // entry carries the place in m_oExtendedProps. The latter is the size before the push, that
    // is, where the new property is about to land.
    const auto iPosition = static_cast<std::intptr_t>(m_oExtendedProps.size());
    m_oExtendedPropKeys.emplace(iHash, m_oExtendedPropsIndex.AddObject(wsKey, reinterpret_cast<void*>(iPosition)));
    m_oExtendedProps.push_back(std::move(p_oProp));
    return true;
}

TQVSQLExtendedProperty* TDBStructure::GetExtendedProperty(int p_iIdx) const {
    CheckListIndex(m_oExtendedProps, p_iIdx);
    return m_oExtendedProps[static_cast<std::size_t>(p_iIdx)].get();
}

std::unique_ptr<TQVSQLExtendedProperty> TDBStructure::SetExtendedProperty(
    int p_iIdx, std::unique_ptr<TQVSQLExtendedProperty> p_oValue) {
    CheckListIndex(m_oExtendedProps, p_iIdx);
    std::swap(m_oExtendedProps[static_cast<std::size_t>(p_iIdx)], p_oValue);
    return p_oValue;
}

std::unique_ptr<TQVSQLExtendedProperty> TDBStructure::RemoveExtendedPropertyByIndex(int p_iIndex) {
    CheckListIndex(m_oExtendedProps, p_iIndex);
    auto it = m_oExtendedProps.begin() + p_iIndex;
    std::unique_ptr<TQVSQLExtendedProperty> oRemoved = std::move(*it);
    m_oExtendedProps.erase(it);
    return oRemoved;
}

// True only if all six level parts are empty, so the property belongs to the database itself. A
// single type or name at any level is enough to make it false.
bool TDBStructure::IsDatabaseProperty(const TQVSQLExtendedProperty& p_oProp) {
    return p_oProp.Level0TypeAsString().empty() && p_oProp.Level0NameAsString().empty() &&
           p_oProp.Level1TypeAsString().empty() && p_oProp.Level1NameAsString().empty() &&
           p_oProp.Level2TypeAsString().empty() && p_oProp.Level2NameAsString().empty();
}

namespace {

// Where the owner part of the looked-up name comes from: the user level or else the schema level,
// the schema level alone, or no owner at all.
enum TTargetOwner { toUserOrSchema,
                    toSchemaLevel,
                    toNone };

// One kind of property target, in the order the kinds are tried: the first level type that
// is present decides. A sub-level (a table's column, a procedure's parameter) narrows the
// target; a missing sub-object gives none without a message.
struct TPropertyTargetKind {
    // Serves both to recognise the kind and to fetch the object's name from the level of that
    // type.
    const char16_t* m_wsType;
    TTargetOwner m_kOwner;
    TQVSQLBaseObject* (*m_pFind)(const TDBStructure&, const TQVSQLObjectName*);
    const char16_t* m_wsSubType;
    // Called only when m_wsSubType is set and present, so both are null together for kinds without
    // a sub-level. It receives the object that m_pFind returned.
    TQVSQLObjectWithProperties* (*m_pFindSub)(TQVSQLBaseObject*, const WideString&);
};

// A lookup by name of the database, as a target finder.
template <auto p_pLookup>
TQVSQLBaseObject* Find(const TDBStructure& p_oDB, const TQVSQLObjectName* p_oName) {
    // Turns the differently typed lookup methods into one plain function signature, so that they
    // fit in the table below.
    return (p_oDB.*p_pLookup)(p_oName);
}

// The cast is unchecked. It holds because the table below pairs this function only with
// GetTableByName; FindParameter depends on GetStoredProcByName in the same way.
TQVSQLObjectWithProperties* FindColumn(TQVSQLBaseObject* p_oTable, const WideString& p_wsName) {
    return static_cast<TQVSQLTable*>(p_oTable)->GetFieldByNameWide(p_wsName);
}
TQVSQLObjectWithProperties* FindParameter(TQVSQLBaseObject* p_oProc, const WideString& p_wsName) {
    return static_cast<TQVSQLStoredProc*>(p_oProc)->GetParamByNameWide(p_wsName);
}

// Order matters, as one property can name several of these types. A trigger's property also names
// its table, so trigger stands before table; schema comes last because it is usually just the
// outer level of something else, and placed earlier it would claim those properties for the
// schema.
const TPropertyTargetKind c_aPropertyTargetKinds[] = {
    {u"trigger", toUserOrSchema, Find<&TQVSQLDatabase::GetTriggerByName>, nullptr, nullptr},
    {u"table", toUserOrSchema, Find<&TQVSQLDatabase::GetTableByName>, u"column", FindColumn},
    {u"rule", toUserOrSchema, Find<&TQVSQLDatabase::GetRuleByName>, nullptr, nullptr},
    {u"default", toUserOrSchema, Find<&TQVSQLDatabase::GetDefaultByName>, nullptr, nullptr},
    {u"view", toUserOrSchema, Find<&TQVSQLDatabase::GetViewByName>, nullptr, nullptr},
    {u"procedure", toUserOrSchema, Find<&TQVSQLDatabase::GetStoredProcByName>, u"parameter", FindParameter},
    // A function's parameter level is not looked at: the function is the target.
    {u"function", toUserOrSchema, Find<&TQVSQLDatabase::GetFunctionByName>, nullptr, nullptr},
    {u"xml schema collection", toSchemaLevel, Find<&TQVSQLDatabase::GetXmlSchemaCollectionByName>, nullptr, nullptr},
    {u"schema", toNone, Find<&TQVSQLDatabase::GetSchemaByName>, nullptr, nullptr},
};

}  // namespace

// Finds the object an extended property stands on. The result belongs to this structure. Null
// means there is no target; a message is added to p_aComplaints when no known type is present or
// the named object is not found, but not for a missing type, column or parameter.
TQVSQLObjectWithProperties* TDBStructure::FetchPropertyTarget(const TQVSQLExtendedProperty& p_oProp,
                                                              std::vector<TQVParseMessage>& p_aComplaints) const {
    if (HasLevelType(p_oProp, u"type"))
        return GetUDDTByNameWide(p_oProp.GetNameForType(u"type"));

    // The outer level may be given as a user or as a schema; the user wins if both are there.
    WideString wsOwner = p_oProp.GetNameForType(u"user");
    if (wsOwner.empty())
        wsOwner = p_oProp.GetNameForType(u"schema");
    for (const TPropertyTargetKind& k : c_aPropertyTargetKinds) {
        if (!HasLevelType(p_oProp, k.m_wsType))
            continue;
        TQVSQLObjectName oName(p_oProp.GetNameForType(k.m_wsType));
        switch (k.m_kOwner) {
            case toUserOrSchema: oName.SetOwnerNameAsWideString(wsOwner); break;
            case toSchemaLevel: oName.SetOwnerNameAsWideString(p_oProp.GetNameForType(u"schema")); break;
            case toNone: break;
        }
        // Only the first kind present is tried. If its object is missing the search stops with a
        // message instead of falling through to a wider kind, so a property of a lost table never
        // ends up on the schema.
        TQVSQLBaseObject* oTarget = k.m_pFind(*this, &oName);
        if (oTarget == nullptr) {
            p_aComplaints.push_back(CataloguedMessage(pmExtendedPropertyTargetOfKindNotFound,
                                                      {MessageArg(k.m_wsType), MessageArg(p_oProp.ToDisplayString())}));
            return nullptr;
        }
        // For schema dbo, table Orders, column Id, the table is found first and the column is then
        // looked up in it. Without a column level the table itself is returned.
        if (k.m_wsSubType != nullptr && HasLevelType(p_oProp, k.m_wsSubType))
            return k.m_pFindSub(oTarget, p_oProp.GetNameForType(k.m_wsSubType));
        return oTarget;
    }
    p_aComplaints.push_back(CataloguedMessage(pmExtendedPropertyTargetNotFound, {MessageArg(p_oProp.ToDisplayString())}));
    return nullptr;
}

// ---- verbatim statements and full text ----------------------------------------------------

TDBUnknownObject* TDBStructure::AddUnknown(std::unique_ptr<TDBUnknownObject> p_oObject) {
    m_oUnknownObjects.push_back(std::move(p_oObject));
    return m_oUnknownObjects.back().get();
}

TDBUnsupportedObject* TDBStructure::AddUnsupported(std::unique_ptr<TDBUnsupportedObject> p_oObject) {
    m_oUnsupportedObjects.push_back(std::move(p_oObject));
    return m_oUnsupportedObjects.back().get();
}

TQVSQLFullTextCatalog* TDBStructure::AddFullTextCatalog(std::unique_ptr<TQVSQLFullTextCatalog> p_oFullTextCatalog) {
    m_oFullTextCatalogs.push_back(std::move(p_oFullTextCatalog));
    return m_oFullTextCatalogs.back().get();
}

TDBUnknownObject* TDBStructure::GetUnknown(int p_iIndex) const {
    CheckListIndex(m_oUnknownObjects, p_iIndex);
    return m_oUnknownObjects[static_cast<std::size_t>(p_iIndex)].get();
}

TDBUnsupportedObject* TDBStructure::GetUnsupported(int p_iIndex) const {
    CheckListIndex(m_oUnsupportedObjects, p_iIndex);
    return m_oUnsupportedObjects[static_cast<std::size_t>(p_iIndex)].get();
}

// ---- dependencies ---------------------------------------------------------------------------

void TDBStructure::GetTriggersThatRefTable(const TQVSQLTable* p_oTable,
                                           std::vector<TQVSQLTrigger*>& p_oTriggerRefList) const {
    // The result replaces whatever was in the list, unlike GetFKsThatRefTable, which appends to
    // its lists.
    p_oTriggerRefList.clear();
    if (p_oTable == nullptr)
        return;
    for (const auto& oTrigger : m_oTriggers)
        if (oTrigger->TableName() != nullptr && oTrigger->TableName()->Equals(p_oTable->Name()))
            p_oTriggerRefList.push_back(oTrigger.get());
}

namespace {

// The foreign keys of the dependent tables that name p_oTable, each with its table.
void AddKeysNamingTable(const std::vector<TQVSQLTable*>& p_oDependents, const TQVSQLTable& p_oTable,
                        std::vector<TQVSQLTable*>& p_oTableList, std::vector<TQVSQLConstraint*>& p_oConstraintList) {
    for (TQVSQLTable* oTable : p_oDependents) {
        for (const auto& oConstraint : oTable->Constraints()) {
            if (oConstraint->ConstraintType() != dbctForeignKey)
                continue;
            // Anything but ncrNotEqual counts as a reference here, which is wider than the test
            // NamesSameObject applies to drops and creates.
            if (CompareObjectNames(oConstraint->GetReferenceObjectName(), p_oTable.Name()) == ncrNotEqual)
                continue;
            // The two lists grow in step: entry i of one is the table that holds constraint i of
            // the other. A table with two matching keys therefore appears twice.
            p_oTableList.push_back(oTable);
            p_oConstraintList.push_back(oConstraint.get());
        }
    }
}

WideString ObjectPartOf(const TQVSQLBaseObject& p_oObject) {
    return p_oObject.Name() ? p_oObject.Name()->ObjectNameAsWideString() : WideString();
}

}  // namespace

void TDBStructure::GetFKsThatRefTable(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTableList,
                                      std::vector<TQVSQLConstraint*>& p_oConstraintList) const {
    // A null table leaves both lists as they were. Otherwise results are added behind existing
    // entries, so a caller wanting only this table's keys passes empty lists.
    if (p_oTable == nullptr)
        return;
    std::vector<TQVSQLTable*> oDependents;
    GetDependentTables(p_oTable, oDependents);
    AddKeysNamingTable(oDependents, *p_oTable, p_oTableList, p_oConstraintList);
}

// Reads all tables once and groups the referring tables by the folded name they refer to, so that
// asking for many tables does not scan the whole database each time. It stores plain pointers and
// does not follow later changes: it must not be used after tables are removed, and keys added
// later are not seen.
TQVForeignKeyReferences::TQVForeignKeyReferences(const TDBStructure& p_oDB) {
    for (const auto& oTable : p_oDB.Tables())
        for (const auto& oConstraint : oTable->Constraints())
            if (oConstraint->ConstraintType() == dbctForeignKey && oConstraint->GetReferenceObjectName() != nullptr)
                m_oReferrers[FoldCase(oConstraint->GetReferenceObjectName()->ObjectNameAsWideString())].push_back(
                    oTable.get());
}

// As GetDependentTables on a fresh list, then the keys as TDBStructure::GetFKsThatRefTable.
void TQVForeignKeyReferences::GetFKsThatRefTable(const TQVSQLTable* p_oTable, std::vector<TQVSQLTable*>& p_oTableList,
                                                 std::vector<TQVSQLConstraint*>& p_oConstraintList) const {
    if (p_oTable == nullptr)
        return;
    // The key holds only the object part, so this gives candidates; AddKeysNamingTable then
    // compares the full names.
    auto it = m_oReferrers.find(FoldCase(ObjectPartOf(*p_oTable)));
    if (it == m_oReferrers.end())
        return;
    // Each table once, by its object part (a table referenced by many keys lists them in
    // linear time).
    std::vector<TQVSQLTable*> oDependents;
    std::unordered_set<WideString> oListed;
    // A table enters the bucket once per key. With two keys to the same table it would be visited
    // twice, and each visit lists both keys, giving four entries instead of two.
    for (TQVSQLTable* oReferrer : it->second)
        if (oListed.insert(ObjectPartOf(*oReferrer)).second)
            oDependents.push_back(oReferrer);
    AddKeysNamingTable(oDependents, *p_oTable, p_oTableList, p_oConstraintList);
}

// ---- comparison of the database-level parts ---------------------------------------------------

void TDBStructureCompare::CompareStructures(const TDBStructure* p_oSrcDBStructure,
                                            const TDBStructure* p_oDestDBStructure, TQVStringList& p_oMissingList,
                                            TQVStringList& p_oExtraList, TQVStringList& p_oModifiedList,
                                            TQVStringList& p_oModifiedTargetList,
                                            TTreeViewCompareResultData& p_oRootNodeResultData) const {
    // Set before the null check, so with either side missing the root reads as equal and the four
    // lists stay untouched.
    p_oRootNodeResultData.SetCompareStatus(iesEqual);
    if (p_oSrcDBStructure == nullptr || p_oDestDBStructure == nullptr)
        return;
    if (p_oSrcDBStructure->FullTextDatabase() != p_oDestDBStructure->FullTextDatabase()) {
        p_oRootNodeResultData.SetItemNameAsWideString(u"");
        p_oRootNodeResultData.SetItem1(const_cast<TDBStructure*>(p_oSrcDBStructure));
        p_oRootNodeResultData.SetItem2(const_cast<TDBStructure*>(p_oDestDBStructure));
        p_oRootNodeResultData.SetOperationType(soUnknown);
        p_oRootNodeResultData.SetCompareStatus(iesDifferent);
        p_oRootNodeResultData.SetCompareResultTextAsWideString(
            u"Full-Text Indexing property value is \"" + p_oSrcDBStructure->FullTextDatabaseAsString() +
            u"\" in source and \"" + p_oDestDBStructure->FullTextDatabaseAsString() + u"\" in target");
    }
    // The database's own extended properties stand on no object of the tree: the root says
    // they differ, and the full script changes them.
    if (!PropertyListsEqual(p_oSrcDBStructure->PropertyList(), p_oDestDBStructure->PropertyList())) {
        // The text is read before it is replaced, so a full-text difference found above is kept.
        // If both differ, the root shows the full-text sentence, a line break, then the property
        // sentence.
        const WideString wsText = p_oRootNodeResultData.CompareResultTextAsWideString();
        p_oRootNodeResultData.SetItem1(const_cast<TDBStructure*>(p_oSrcDBStructure));
        p_oRootNodeResultData.SetItem2(const_cast<TDBStructure*>(p_oDestDBStructure));
        p_oRootNodeResultData.SetCompareStatus(iesDifferent);
        p_oRootNodeResultData.SetCompareResultTextAsWideString(
            (wsText.empty() ? WideString() : wsText + u"\r\n") + u"Extended property list of the database differs");
    }

    // Catalogs are matched by key, and the results go into the lists without touching the root's
    // status. With A and B in the source and B and C in the target, B is compared, C is reported
    // as missing and A as extra: missing means present only in the target.
    TQVStringList oSourceIndex;
    for (const auto& oCatalog : p_oSrcDBStructure->FullTextCatalogs())
        oSourceIndex.AddObject(CatalogKey(*oCatalog), oCatalog.get());
    TQVStringList oTargetKeys;
    for (const auto& oTarget : p_oDestDBStructure->FullTextCatalogs()) {
        const WideString wsKey = CatalogKey(*oTarget);
        oTargetKeys.Add(wsKey);
        const int iSource = oSourceIndex.IndexOf(wsKey);
        if (iSource < 0) {
            p_oMissingList.AddObject(wsKey, oTarget.get());
            continue;
        }
        auto* oSource = static_cast<TQVSQLFullTextCatalog*>(oSourceIndex.Objects(iSource));
        if (!oTarget->Equals(oSource)) {
            // Both lists get the same key, one with the source object and one with the target's,
            // so the two versions can be brought together again.
            p_oModifiedList.AddObject(wsKey, oSource);
            p_oModifiedTargetList.AddObject(wsKey, oTarget.get());
        }
    }
    // The reverse direction, run after the loop above because it needs the complete set of target
    // keys. The lists receive borrowed pointers, so both structures must outlive them.
    for (int i = 0; i < oSourceIndex.Count(); ++i)
        if (oTargetKeys.IndexOf(oSourceIndex.WideStrings(i)) < 0)
            p_oExtraList.AddObject(oSourceIndex.WideStrings(i), oSourceIndex.Objects(i));
}

}  // namespace qv
