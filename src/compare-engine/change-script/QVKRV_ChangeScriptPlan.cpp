#include "QVKRV_ChangeScriptPlan.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "QVException.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ErrorConstants.h"
#include "QVKRV_ExtendedProperties.h"
#include "QVKRV_KeptPermissions.h"
#include "QVKRV_KeptStatements.h"
#include "QVKRV_MatchByName.h"
#include "QVKRV_ObjectAs.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_ScriptOrder.h"
#include "QVKRV_SourceTargetNodeClasses.h"
#include "QVKRV_TransformFullTextCatalog.h"
#include "QVKRV_TransformObjects.h"
#include "QVKRV_TransformRoles.h"
#include "QVKRV_TransformTable.h"
#include "QVWideDependency.h"

namespace qv {

void TQVComparedEntry::ItemOutOfRange() { throw std::out_of_range("TQVComparedEntry::Item: index out of range"); }

namespace {

const TQVSQLBaseObject* ObjectOf(TScriptOperation* p_pOperation) {
    return p_pOperation ? p_pOperation->GetScriptedObjectRef() : nullptr;
}

// What the reader could not read of a table or table type: empty for every other object and
// for one read whole.
const WideString& UnreadClauseOf(const TQVSQLBaseObject* p_pObject) {
    static const WideString s_wsNone;
    if (!p_pObject) return s_wsNone;
    // The kinds asked most often are neither a table nor a type: known by their exact type,
    // without a search of the class tree.
    const std::type_info& oType = typeid(*p_pObject);
    if (oType == typeid(TQVSQLView) || oType == typeid(TQVSQLStoredProc) || oType == typeid(TQVSQLFunction))
        return s_wsNone;
    if (const auto* pTable = ObjectAs<TQVSQLTable>(p_pObject)) return pTable->UnreadClause();
    if (const auto* pType = ObjectAs<TQVSQLUDDT>(p_pObject))
        if (pType->Table()) return pType->Table()->UnreadClause();
    return s_wsNone;
}

// Why no change script can make the node's target like its source (a memory-optimised
// table's rebuild, a rebuild that would lose what the comparison does not hold); empty when
// one can.
WideString RefusalOf(const TTreeViewCompareResultData* p_pData) {
    if (!p_pData->Item1Operation() || !p_pData->Item2Operation() || p_pData->CompareStatus() == iesEqual ||
        p_pData->CompareStatus() == iesMadeEqual)
        return WideString();
    const auto* pSource = ObjectAs<TQVSQLTable>(ObjectOf(p_pData->Item1Operation()));
    const auto* pTarget = ObjectAs<TQVSQLTable>(ObjectOf(p_pData->Item2Operation()));
    if (!pSource || !pTarget || p_pData->CompareStatus() == iesEqual || p_pData->CompareStatus() == iesMadeEqual)
        return WideString();
    return TableChangeRefusal(pSource, pTarget, TSourceTargetName());
}

// An object either side could not read whole is left out of every change script: written
// from what was read, it would be shortened. So is one whose change the server does not take
// or that would lose what the comparison does not hold.
bool LeftOut(const TTreeViewCompareResultData* p_pData) {
    return p_pData && (!UnreadClauseOf(ObjectOf(p_pData->Item1Operation())).empty() ||
                       !UnreadClauseOf(ObjectOf(p_pData->Item2Operation())).empty() || !RefusalOf(p_pData).empty());
}

}  // namespace

bool PairTakesPart(const TTreeViewCompareResultData* p_pData) {
    return p_pData && p_pData->CompareStatus() != iesEqual && p_pData->CompareStatus() != iesMadeEqual &&
           !LeftOut(p_pData);
}

namespace {

bool TakesPart(const TQVComparedEntry* p_pNode) { return PairTakesPart(p_pNode->Data()); }

template <class T>
bool Is(const TQVSQLBaseObject* p_pSource, const TQVSQLBaseObject* p_pTarget) {
    return ObjectAs<T>(p_pSource) || ObjectAs<T>(p_pTarget);
}

// A change-script worker of one phase; rules, defaults and user types take their own class.
template <class T>
using TPhaseWorker = void (*)(const T*, const T*, TSQLScripter*, bool&, const TSourceTargetName&, TQVSQLStatements&,
                              TItemEqualStatus);

// Each worker with its output list.
template <class T>
void RunPhases(std::initializer_list<std::pair<TPhaseWorker<T>, TQVSQLStatements*>> p_aPhases,
               const TQVSQLBaseObject* p_pSource, const TQVSQLBaseObject* p_pTarget, TSQLScripter* p_pScripter,
               const TSourceTargetName& p_oNames, TItemEqualStatus p_kStatus) {
    for (const auto& [pWorker, pOutput] : p_aPhases) {
        bool bDrop = false;  // the phases' own view of a rebuild is not used
        pWorker(ObjectAs<T>(p_pSource), ObjectAs<T>(p_pTarget), p_pScripter, bDrop, p_oNames,
                *pOutput, p_kStatus);
    }
}

TCompareNodeChildren ChildData(const TQVComparedEntry* p_pCategory) {
    TCompareNodeChildren aData;
    for (int i = 0; i < p_pCategory->Count(); ++i)
        if (!LeftOut(p_pCategory->Item(i)->Data())) aData.push_back(p_pCategory->Item(i)->Data());
    return aData;
}

// One line per object below the node (or the node itself) that the change script leaves out.
void CollectLeftOut(const TQVComparedEntry* p_pNode, std::vector<WideString>& p_aLines) {
    const TTreeViewCompareResultData* pData = p_pNode->Data();
    if (pData && pData->NodeLevel() == nlObject) {
        if (!LeftOut(pData) || pData->CompareStatus() == iesEqual || pData->CompareStatus() == iesMadeEqual) return;
        if (const WideString wsRefusal = RefusalOf(pData); !wsRefusal.empty()) {
            const TQVSQLBaseObject* pObject = ObjectOf(pData->Item1Operation());
            p_aLines.push_back(u"Table " + pObject->Name()->AsFullObjectNameWide() +
                               u" is left out of this change script: " + wsRefusal);
            return;
        }
        const bool bSource = !UnreadClauseOf(ObjectOf(pData->Item1Operation())).empty();
        TScriptOperation* pOperation = bSource ? pData->Item1Operation() : pData->Item2Operation();
        const TQVSQLBaseObject* pObject = ObjectOf(pOperation);
        const WideString wsKind = ObjectAs<TQVSQLTable>(pObject) ? u"Table " : u"Type ";
        const WideString wsName = pObject->Name() ? pObject->Name()->AsFullObjectNameWide() : WideString(u"N/A");
        p_aLines.push_back(wsKind + wsName + u" is left out of this change script: the " +
                           (bSource ? u"source" : u"target") + u" script's definition of it was not read whole (" +
                           UnreadClauseOf(pObject) + u")");
        return;
    }
    for (int i = 0; i < p_pNode->Count(); ++i) CollectLeftOut(p_pNode->Item(i), p_aLines);
}

// A statement of the source the reader kept as written (UNKNOWN, UNSUPPORTED, a CREATE USER)
// that the target does not hold alike: the full script writes it as written when it is of a
// kind it carries and in a form the server takes as it stands; otherwise it is named.
struct TKeptStatement {
    WideString m_wsCaption;
    WideString m_wsText;
    std::optional<TQVKeptStatementKind> m_kKind;
    bool m_bCarried = false;
    WideString m_wsWhy;  // why it is not carried
    // A sequence or synonym the target holds otherwise: the statement that goes before
    // m_wsText (DROP SYNONYM); for a sequence m_wsText is its ALTER SEQUENCE. m_bRefused: no
    // statement makes the change (the object is named as left out).
    WideString m_wsBefore;
    // The synonym dropped and created again, its name as written: its permissions are kept.
    WideString m_wsReplaced;
    bool m_bRefused = false;
    // One the target alone holds: m_wsText is its DROP.
    bool m_bTargetOnly = false;
};

TKeptStatement KeptStatement(WideString p_wsCaption, WideString p_wsText) {
    TKeptStatement o;
    o.m_wsCaption = std::move(p_wsCaption);
    o.m_wsText = std::move(p_wsText);
    return o;
}

bool StartsWith(const WideString& p_wsText, std::u16string_view p_wsStart) {
    return p_wsText.size() >= p_wsStart.size() && SameText(WideStringView(p_wsText).substr(0, p_wsStart.size()), p_wsStart);
}

// Why no change script carries a kept statement of the caption.
WideString NotCarriedWhy(const WideString& p_wsCaption) {
    if (StartsWith(p_wsCaption, u"Database: "))
        return u"a change script works inside its target database and does not create one";
    if (StartsWith(p_wsCaption, u"USE ")) return u"a change script runs in the database it changes, never another";
    if (StartsWith(p_wsCaption, u":")) return u"a sqlcmd command is no T-SQL the server runs";
    return u"the change script carries no statement of this kind";
}

std::vector<TKeptStatement> SourceOnlyKeptStatements(const TQVComparedEntry& p_oComparison, const TDBStructure& p_oSource,
                                                     const TDBStructure* p_pTarget = nullptr) {
    std::vector<TKeptStatement> aKept;
    auto Add = [&](TKeptStatement p_o) {
        if (p_o.m_kKind)
            p_o.m_bCarried = KeptStatementCarried(*p_o.m_kKind, p_o.m_wsText, p_o.m_wsWhy);
        else
            p_o.m_wsWhy = NotCarriedWhy(p_o.m_wsCaption);
        aKept.push_back(std::move(p_o));
    };
    // The statements' nodes stand in the order of the source's list, after any object node,
    // the source's before the target's; a pair alike is marked on both.
    auto SourceNodes = [&](TQVKVNodeType p_kType, int p_iCount) {
        std::vector<const TQVComparedEntry*> aNodes;
        const TQVComparedEntry* pCategory = CategoryOf(&p_oComparison, p_kType);
        for (int i = 0; pCategory && i < pCategory->Count() && static_cast<int>(aNodes.size()) < p_iCount; ++i)
            if (!pCategory->Item(i)->Data()) aNodes.push_back(pCategory->Item(i));
        return aNodes;
    };
    auto KindOf = [](const WideString& p_wsCaption) -> std::optional<TQVKeptStatementKind> {
        if (StartsWith(p_wsCaption, u"Sequence: ")) return TQVKeptStatementKind::Sequence;
        if (StartsWith(p_wsCaption, u"Synonym: ")) return TQVKeptStatementKind::Synonym;
        return std::nullopt;
    };
    // The target's sequences and synonyms that the source does not hold alike, by caption;
    // their nodes follow the source's.
    std::vector<std::pair<WideString, WideString>> aTargetKept;  // caption, text
    std::vector<bool> aTargetPaired;
    if (p_pTarget) {
        const auto aNodes = SourceNodes(ntUnsupportedItems, p_oSource.GetUnsupportedCount() + p_pTarget->GetUnsupportedCount());
        for (int i = 0; i < p_pTarget->GetUnsupportedCount(); ++i) {
            const std::size_t iNode = static_cast<std::size_t>(p_oSource.GetUnsupportedCount() + i);
            const TDBUnsupportedObject* pObject = p_pTarget->GetUnsupported(i);
            if (iNode >= aNodes.size() || aNodes[iNode]->SameOnBothSides() || !KindOf(pObject->NameAsWideString())) continue;
            aTargetKept.emplace_back(pObject->NameAsWideString(), TrimWide(pObject->VerbatimTextAsWideString()));
        }
        aTargetPaired.assign(aTargetKept.size(), false);
    }
    const auto aUnsupported = SourceNodes(ntUnsupportedItems, p_oSource.GetUnsupportedCount());
    for (std::size_t i = 0; i < aUnsupported.size(); ++i) {
        if (aUnsupported[i]->SameOnBothSides()) continue;
        const TDBUnsupportedObject* pObject = p_oSource.GetUnsupported(static_cast<int>(i));
        TKeptStatement o = KeptStatement(pObject->NameAsWideString(), TrimWide(pObject->VerbatimTextAsWideString()));
        o.m_kKind = KindOf(o.m_wsCaption);
        std::size_t iTwin = aTargetKept.size();
        for (std::size_t j = 0; o.m_kKind && j < aTargetKept.size() && iTwin == aTargetKept.size(); ++j)
            if (!aTargetPaired[j] && SameText(aTargetKept[j].first, o.m_wsCaption)) iTwin = j;
        if (iTwin == aTargetKept.size()) {
            Add(std::move(o));
            continue;
        }
        // Both sides hold it, written otherwise: a bare CREATE would find it there.
        aTargetPaired[iTwin] = true;
        const WideString& wsTargetText = aTargetKept[iTwin].second;
        if (*o.m_kKind == TQVKeptStatementKind::Sequence) {
            WideString wsAlter;
            o.m_bCarried = SequenceAlterSQL(o.m_wsText, wsTargetText, wsAlter, o.m_wsWhy);
            o.m_bRefused = !o.m_bCarried;
            if (o.m_bCarried) o.m_wsText = wsAlter;
        } else {
            WideString wsName;
            o.m_bCarried = KeptStatementCarried(*o.m_kKind, o.m_wsText, o.m_wsWhy) &&
                           (KeptStatementName(*o.m_kKind, wsTargetText, wsName) ||
                            KeptStatementName(*o.m_kKind, o.m_wsText, wsName));
            if (o.m_bCarried) {
                o.m_wsBefore = u"DROP SYNONYM " + wsName;
                o.m_wsReplaced = wsName;
            }
        }
        aKept.push_back(std::move(o));
    }
    // What only the target holds is dropped.
    for (std::size_t j = 0; j < aTargetKept.size(); ++j) {
        if (aTargetPaired[j]) continue;
        TKeptStatement o = KeptStatement(aTargetKept[j].first, {});
        o.m_kKind = KindOf(o.m_wsCaption);
        o.m_bTargetOnly = true;
        WideString wsName;
        o.m_bCarried = KeptStatementName(*o.m_kKind, aTargetKept[j].second, wsName);
        if (o.m_bCarried)
            o.m_wsText = (*o.m_kKind == TQVKeptStatementKind::Sequence ? u"DROP SEQUENCE " : u"DROP SYNONYM ") + wsName;
        else
            KeptStatementCarried(*o.m_kKind, aTargetKept[j].second, o.m_wsWhy);
        aKept.push_back(std::move(o));
    }
    const TQVComparedEntry* pUnknown = CategoryOf(&p_oComparison, ntUnknownItems);
    for (int i = 0; pUnknown && i < pUnknown->Count(); ++i) {
        const TTreeViewCompareResultData* pData = pUnknown->Item(i)->Data();
        if (!pData || !pData->Item1Operation() || pData->Item2Operation()) continue;
        const TScriptOperation& oOperation = *pData->Item1Operation();
        TKeptStatement o =
            KeptStatement(TrimWide(pUnknown->Item(i)->Text()), TrimWide(oOperation.GetSQLText()->GetTextWide()));
        if (oOperation.OperationTargetType() == sotUser && oOperation.OperationType() == soCreate) {
            o.m_wsCaption = u"User: " + o.m_wsCaption;
            o.m_kKind = TQVKeptStatementKind::User;
        }
        Add(std::move(o));
    }
    const auto aUnknown = SourceNodes(ntUnknownItems, p_oSource.GetUnknownCount());
    for (std::size_t i = 0; i < aUnknown.size(); ++i)
        if (!aUnknown[i]->SameOnBothSides())
            Add(KeptStatement(p_oSource.GetUnknown(static_cast<int>(i))->GetMadeUpNameWide(), {}));
    return aKept;
}

// One line per source statement of the full script's comparison that the script does not
// carry.
// A sequence whose change no statement makes goes into p_pRefused (its run is not whole).
void CollectNotCarried(const TQVComparedEntry& p_oComparison, const TDBStructure& p_oSource,
                       std::vector<WideString>& p_aLines, const TDBStructure* p_pTarget = nullptr,
                       std::vector<WideString>* p_pRefused = nullptr) {
    for (const TKeptStatement& o : SourceOnlyKeptStatements(p_oComparison, p_oSource, p_pTarget)) {
        if (o.m_bCarried) continue;
        const WideString wsLine = u"Statement \"" + o.m_wsCaption + u"\" of the " +
                                  (o.m_bTargetOnly ? u"target" : u"source") +
                                  u" is left out of this change script: " + o.m_wsWhy;
        (o.m_bRefused && p_pRefused ? *p_pRefused : p_aLines).push_back(wsLine);
    }
}

// A rebuilt history table is dropped and replaced while the temporal table that keeps its
// rows goes on: the server refuses that while versioning is on. Versioning of each such
// temporal table that the script keeps (not dropped) is turned off before the rebuilds and
// on again after them, whether a rebuild committed or rolled back; both guarded, so that
// each does nothing where the table is already so. A temporal table rebuilt too turns it on
// itself, after its history table's rebuild.
void AddVersioningAroundHistoryRebuilds(const TDBStructure& p_oSource, const TDBStructure& p_oTarget,
                                        const std::vector<WideString>& p_aRebuilt, TSQLScripter* p_pScripter,
                                        TQVSQLStatements& p_oOff, TQVSQLStatements& p_oOn) {
    auto Rebuilt = [&](const WideString& p_wsFullName) {
        return std::any_of(p_aRebuilt.begin(), p_aRebuilt.end(),
                           [&](const WideString& ws) { return SameText(ws, p_wsFullName); });
    };
    for (const auto& oTable : p_oTarget.Tables()) {
        const WideString wsOption = oTable->SystemVersioningOption();
        const WideString wsHistory = oTable->HistoryTableObjectPart();
        if (wsOption.empty() || wsHistory.empty() || !p_oSource.GetTableByName(oTable->Name()))
            continue;
        const TQVSQLTable* pHistory = nullptr;
        for (const auto& oOther : p_oTarget.Tables())
            if (SameText(oOther->Name()->ObjectNameAsWideString(), wsHistory) &&
                Rebuilt(oOther->Name()->AsFullObjectNameWide()))
                pHistory = oOther.get();
        if (!pHistory) continue;
        const WideString wsName = ObjectNameToQuotedText(*oTable->Name(), p_pScripter);
        const WideString wsIs = u"IF EXISTS (SELECT * FROM sys.tables WHERE object_id = object_id(" +
                                p_pScripter->QuotedTextWide(wsName, true) + u") AND temporal_type = ";
        p_oOff.AddStatementAsBatch(wsIs + u"2) ALTER TABLE " + wsName + u" SET (SYSTEM_VERSIONING = OFF)", sstAlter);
        p_oOn.AddStatementAsBatch(wsIs + u"0) ALTER TABLE " + wsName + u" SET (" + wsOption + u")", sstAlter);
    }
}

WideString UpperName(const TQVSQLObjectName* p_pName) {
    return p_pName ? UpperCase(p_pName->ObjectNameAsWideString()) : WideString();
}

// A trigger both sides have: the source's and the target's version.
struct TTriggerPair {
    TQVSQLTrigger* m_pSource;
    TQVSQLTrigger* m_pTarget;
};

// The triggers of the rebuilt tables that both sides have (by name), over all tables, each
// once, in name order per table.
std::vector<TTriggerPair> TriggersOfRebuiltTables(const TQVNodeScriptContext& p_oContext,
                                                  const std::vector<const TQVSQLTable*>& p_aTables) {
    std::vector<TTriggerPair> aResult;
    for (const TQVSQLTable* pTable : p_aTables) {
        std::vector<TQVSQLTrigger*> aSource, aTarget, aMatched;
        p_oContext.m_oSourceDB.GetTriggersThatRefTable(pTable, aSource);
        p_oContext.m_oTargetDB.GetTriggersThatRefTable(pTable, aTarget);
        MatchByName(aSource, aTarget, aMatched, [](const TQVSQLTrigger* p) { return p->Name(); });
        for (TQVSQLTrigger* pTrigger : aMatched) {
            const WideString wsName = UpperName(pTrigger->Name());
            if (std::any_of(aResult.begin(), aResult.end(),
                            [&](const TTriggerPair& p) { return UpperName(p.m_pSource->Name()) == wsName; }))
                continue;
            const auto itTarget = std::find_if(aTarget.begin(), aTarget.end(),
                                               [&](const TQVSQLTrigger* p) { return UpperName(p->Name()) == wsName; });
            aResult.push_back({pTrigger, *itTarget});
        }
    }
    return aResult;
}

// Whether the trigger is the object of the tree node (by name, ignoring case).
bool TriggerOfNode(const TQVSQLTrigger* p_pTrigger, const TTreeViewCompareResultData& p_oData) {
    const WideString wsName = UpperName(p_pTrigger->Name());
    return wsName == UpperCase(TrimWide(p_oData.ItemNameAsWideString())) ||
           (p_oData.ItemObjectName() && wsName == UpperName(p_oData.ItemObjectName()));
}

// The first child of a category with each name, compared trimmed and upper-cased, without a
// walk per name: the children by the hash of that key, then by place, the keys not kept but
// made again for the children of the hash asked for.
class TFirstChildByName {
public:
    explicit TFirstChildByName(const TQVComparedEntry* p_pCategory) : m_pCategory(p_pCategory) {
        m_aChildren.reserve(static_cast<std::size_t>(p_pCategory->Count()));
        for (int i = 0; i < p_pCategory->Count(); ++i)
            if (KeyOf(i, m_wsKey)) m_aChildren.push_back({HashOf(m_wsKey), static_cast<std::uint32_t>(i)});
        std::sort(m_aChildren.begin(), m_aChildren.end());
    }
    const TQVComparedEntry* Find(WideStringView p_wsName) const {
        SetNodeNameKey(m_wsKey, p_wsName);
        const std::uint32_t uHash = HashOf(m_wsKey);
        for (auto it = std::lower_bound(m_aChildren.begin(), m_aChildren.end(), std::pair<std::uint32_t, std::uint32_t>{uHash, 0});
             it != m_aChildren.end() && it->first == uHash; ++it)
            if (KeyOf(static_cast<int>(it->second), m_wsChildKey) && m_wsChildKey == m_wsKey)
                return m_pCategory->Item(static_cast<int>(it->second));
        return nullptr;
    }

private:
    static std::uint32_t HashOf(WideStringView p_wsKey) {
        return static_cast<std::uint32_t>(std::hash<WideStringView>{}(p_wsKey));
    }
    // The key of child p_i, false for a child without a name.
    bool KeyOf(int p_i, WideString& p_wsKey) const {
        const TTreeViewCompareResultData* pData = m_pCategory->Item(p_i)->Data();
        if (!pData || !pData->ItemObjectName()) return false;
        m_wsName.clear();
        pData->ItemObjectName()->AppendFullObjectNameWide(m_wsName);
        SetNodeNameKey(p_wsKey, m_wsName);
        return true;
    }

    const TQVComparedEntry* m_pCategory;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_aChildren;  // hash of the key, place
    // Room for the name and the keys, kept from one look-up to the next.
    mutable WideString m_wsName, m_wsKey, m_wsChildKey;
};

class TNodeScripter {
public:
    TNodeScripter(const TQVComparedEntry& p_oComparison, const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter,
                  bool p_bDoNotPreserveData)
        : m_oComparison(p_oComparison), m_oContext(p_oContext), m_pScripter(p_pScripter), m_bDoNotPreserveData(p_bDoNotPreserveData) {}

    void ObjectNodeScript(const TQVComparedEntry* p_pNode, TQVSQLStatements& p_oSQL, bool& p_bWarning);
    void CategoryScript(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oSQL, bool& p_bWarning);
    // Target-only views (reverse dependency order) and views with a source (dependency order).
    void ViewsScripts(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oTargetOnly,
                      TQVSQLStatements& p_oWithSource, bool& p_bWarning);
    void TablesCategoryScript(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oSQL, bool& p_bWarning,
                              TQVStringList* p_pRequiredFunctions,
                              std::vector<std::unique_ptr<TQVSQLTable>>* p_pDroppedTables);
    void RolesScript(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oSQL, bool& p_bWarning);
    void Dispatch(const TQVComparedEntry* p_pNode, TQVSQLStatements& p_oSQL, bool& p_bWarning);
    void FullScript(TQVSQLStatements& p_oSQL, bool& p_bWarning);
    void FullTextScript(TQVSQLStatements& p_oSQL);
    // Users, then roles, then the new roles' members, in front of everything (schemas and
    // catalogs may be owned by them); drops of roles only the target has after everything.
    void PrincipalsScript(TQVSQLStatements& O, const std::vector<TKeptStatement>& p_aKept);

private:
    void TableObjectScript(const TQVSQLTable* p_pSource, const TQVSQLTable* p_pTarget, TQVSQLStatements& p_oSQL,
                           bool& p_bWarning);
    // What the source table needs that the target lacks, put in front of the table's script
    // in the order the full script creates it: the schemas, then the columns' user types.
    void AddWhatTheTableNeeds(const TQVSQLTable* p_pSource, TQVSQLStatements& p_oSQL) const;
    // The object's node was made equal already: the target has it now.
    bool AlreadyApplied(TQVKVNodeType p_kCategory, const TQVSQLBaseObject* p_pObject) const {
        if (!p_pObject->Name()) return false;
        const TQVComparedEntry* pNode = ObjectOfCategory(&m_oComparison, p_kCategory, *p_pObject->Name());
        return pNode && pNode->Data() && pNode->Data()->CompareStatus() == iesMadeEqual;
    }
    const TQVComparedEntry* Category(TQVKVNodeType p_kType) const { return CategoryOf(&m_oComparison, p_kType); }
    TSQLScripter* TargetScripter() const {
        TSQLScripter* p = m_oContext.m_oTargetDB.SQLScripter();
        return p ? p : m_pScripter;
    }

    // The dependents index of the target (p_bTarget) or the source database, made once for
    // the tables and the views.
    const TQVDependentsIndex* Dependents(bool p_bTarget) {
        std::optional<TQVDependentsIndex>& oIndex = p_bTarget ? m_oTargetDependents : m_oSourceDependents;
        if (!oIndex) oIndex.emplace(p_bTarget ? m_oContext.m_oTargetDB : m_oContext.m_oSourceDB);
        return &*oIndex;
    }

    const TQVComparedEntry& m_oComparison;
    const TQVNodeScriptContext& m_oContext;
    TSQLScripter* m_pScripter;
    bool m_bDoNotPreserveData;
    std::optional<TQVDependentsIndex> m_oSourceDependents, m_oTargetDependents;
};

void TNodeScripter::ObjectNodeScript(const TQVComparedEntry* p_pNode, TQVSQLStatements& p_oSQL, bool& p_bWarning) {
    p_oSQL.Clear();
    p_bWarning = false;
    const TTreeViewCompareResultData& oData = *p_pNode->Data();
    if (LeftOut(&oData)) return;  // named in front of the script by its caller
    const TQVSQLBaseObject* pSource = ObjectOf(oData.Item1Operation());
    const TQVSQLBaseObject* pTarget = ObjectOf(oData.Item2Operation());
    const TItemEqualStatus kStatus = oData.CompareStatus();
    const TSourceTargetName& oNames = m_oContext.m_oNames;
    TSQLScripter* pScripter = TargetScripter();
    bool bDrop = false;
    if (Is<TQVSQLStoredProc>(pSource, pTarget)) {
        GetStoredProcTransformSQL(pSource, pTarget, pScripter, bDrop, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLFunction>(pSource, pTarget)) {
        GetFunctionFullTransformSQL(pSource, pTarget, pScripter, bDrop, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLView>(pSource, pTarget)) {
        GetViewTransformSQL(pSource, pTarget, pScripter, bDrop, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLTrigger>(pSource, pTarget)) {
        GetTriggerFullTransformSQL(pSource, pTarget, pScripter, bDrop, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLRule>(pSource, pTarget)) {
        RunPhases<TQVSQLRule>({{GetRuleFullTransformSQL, &p_oSQL}}, pSource, pTarget, pScripter, oNames, kStatus);
    } else if (Is<TQVSQLUDDT>(pSource, pTarget)) {
        RunPhases<TQVSQLUDDT>({{GetUDTFullTransformSQL, &p_oSQL}}, pSource, pTarget, pScripter, oNames, kStatus);
    } else if (Is<TQVSQLDefault>(pSource, pTarget)) {
        RunPhases<TQVSQLDefault>({{GetDefaultFullTransformSQL, &p_oSQL}}, pSource, pTarget, pScripter, oNames,
                                 kStatus);
    } else if (Is<TQVSQLSchema>(pSource, pTarget)) {
        GetSchemaFullTransformSQL(pSource, pTarget, pScripter, bDrop, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLXmlSchemaCollection>(pSource, pTarget)) {
        GetXmlSchemaCollFullTransformSQL(pSource, pTarget, pScripter, bDrop, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLRole>(pSource, pTarget)) {
        TQVTransformRoleNodes oRoles;
        bool bRoleWarning = false;  // not passed on
        oRoles.GetTransformScriptForItem(dynamic_cast<const TQVSQLObjectWithProperties*>(pSource),
                                         dynamic_cast<const TQVSQLObjectWithProperties*>(pTarget), pScripter,
                                         m_bDoNotPreserveData, bDrop, bRoleWarning, oNames, p_oSQL, kStatus);
    } else if (Is<TQVSQLTable>(pSource, pTarget)) {
        TableObjectScript(ObjectAs<TQVSQLTable>(pSource), ObjectAs<TQVSQLTable>(pTarget), p_oSQL,
                          p_bWarning);
    }
}

// A schema of the structure by its name, ignoring case.
const TQVSQLSchema* SchemaNamed(const TDBStructure& p_oDB, const WideString& p_wsName) {
    for (const auto& oSchema : p_oDB.Schemas())
        if (oSchema->Name() && (SameText(oSchema->Name()->ObjectNameAsWideString(), p_wsName) ||
                                SameText(oSchema->Name()->SimpleNameAsWideString(), p_wsName)))
            return oSchema.get();
    return nullptr;
}

void TNodeScripter::AddWhatTheTableNeeds(const TQVSQLTable* p_pSource, TQVSQLStatements& p_oSQL) const {
    if (!p_pSource || !p_pSource->Name()) return;
    const TDBStructure& oSource = m_oContext.m_oSourceDB;
    const TDBStructure& oTarget = m_oContext.m_oTargetDB;
    std::vector<const TQVSQLSchema*> aSchemas;
    std::vector<const TQVSQLUDDT*> aTypes;
    auto NeedSchema = [&](const WideString& p_wsName) {
        const TQVSQLSchema* pSchema = SchemaNamed(oSource, p_wsName);
        if (pSchema && !SchemaNamed(oTarget, p_wsName) && !AlreadyApplied(ntSchemas, pSchema) &&
            std::find(aSchemas.begin(), aSchemas.end(), pSchema) == aSchemas.end())
            aSchemas.push_back(pSchema);
    };
    NeedSchema(p_pSource->Name()->OwnerNameAsWideString());
    for (const auto& oField : p_pSource->Fields()) {
        if (oField->Computed() || oField->FieldType() != dbftUnknownOrUDDT) continue;
        const TQVSQLUDDT* pType = oSource.GetUDDTByNameWide(oField->StoredFieldTypeWideString());
        if (!pType || oTarget.GetUDDTByNameWide(oField->StoredFieldTypeWideString()) || AlreadyApplied(ntUDTs, pType) ||
            std::find(aTypes.begin(), aTypes.end(), pType) != aTypes.end())
            continue;
        aTypes.push_back(pType);
        if (pType->Name()) NeedSchema(pType->Name()->OwnerNameAsWideString());
    }
    TQVSQLStatements oFront;
    for (const TQVSQLSchema* pSchema : aSchemas) {
        TQVSQLStatements oOne;
        RunPhases<TQVSQLBaseObject>({{GetSchemaCreateSQL, &oOne}}, pSchema, nullptr, TargetScripter(),
                                    m_oContext.m_oNames, iesDifferent);
        oFront.AddStatements(oOne);
    }
    for (const TQVSQLUDDT* pType : aTypes) {
        TQVSQLStatements oOne;
        RunPhases<TQVSQLUDDT>({{GetUDTCreateSQL, &oOne}}, pType, nullptr, TargetScripter(), m_oContext.m_oNames,
                              iesDifferent);
        oFront.AddStatements(oOne);
    }
    p_oSQL.AddStatementsFirst(oFront);
}

void TNodeScripter::TableObjectScript(const TQVSQLTable* p_pSource, const TQVSQLTable* p_pTarget,
                                      TQVSQLStatements& p_oSQL, bool& p_bWarning) {
    bool bDrop = false;
    if (!p_pTarget) {
        GetSingleTableTransformSQL(p_pSource, nullptr, TargetScripter(), bDrop, m_oContext.m_oNames, nullptr,
                                   p_bWarning, p_oSQL, m_bDoNotPreserveData);
        AddWhatTheTableNeeds(p_pSource, p_oSQL);
        return;
    }
    if (p_pSource) {
        // The working defaults of the new NOT NULL columns, asked the way the table list asks.
        TSourceTargetNodeList oOne;
        oOne.SourceDB = &m_oContext.m_oSourceDB;
        oOne.TargetDB = &m_oContext.m_oTargetDB;
        auto oItem = std::make_unique<TSourceTargetNodeItem>();
        oItem->SourceTable = const_cast<TQVSQLTable*>(p_pSource);
        oItem->TargetTable = const_cast<TQVSQLTable*>(p_pTarget);
        oOne.AddItem(std::move(oItem));
        oOne.GetWorkingDefaultValuesForTables(m_pScripter, m_oContext.m_oNames);
    }
    // Foreign keys of other tables that reference the table: a rebuild drops them and adds
    // them again inside its transaction; otherwise they are dropped before the table's script
    // and re-created after it. A table only the target has is gone afterwards: keys that
    // reference it cannot come back.
    std::vector<TQVSQLTable*> aTables;
    std::vector<TQVSQLConstraint*> aKeys;
    m_oContext.m_oTargetDB.GetFKsThatRefTable(p_pTarget, aTables, aKeys);
    TTableKeyList oReferencing;
    for (std::size_t i = 0; i < aKeys.size() && i < aTables.size(); ++i) {
        if (aTables[i] == p_pTarget) continue;  // its own keys belong to its script
        oReferencing.m_oTables.push_back(aTables[i]);
        oReferencing.m_oKeys.push_back(aKeys[i]);
    }
    // Only this table changes: the other tables get their keys back as they are.
    const TReferencingKeys oRebuildKeys{oReferencing, oReferencing};
    // A rebuild drops the old table with its triggers and creates them again before COMMIT.
    const TTableTriggerList aTriggers =
        RebuiltTableTriggers(m_oContext.m_oSourceDB, m_oContext.m_oTargetDB, p_pSource, p_pTarget);
    TDroppedKeyList oDroppedKeys;
    GetSingleTableTransformSQL(p_pSource, p_pTarget, TargetScripter(), bDrop, m_oContext.m_oNames, &oDroppedKeys,
                               p_bWarning, p_oSQL, m_bDoNotPreserveData, &oRebuildKeys, &aTriggers);
    if (bDrop && p_pSource) {
        TQVSQLStatements oOff, oOn;
        AddVersioningAroundHistoryRebuilds(m_oContext.m_oSourceDB, m_oContext.m_oTargetDB,
                                           {p_pTarget->Name()->AsFullObjectNameWide()}, TargetScripter(), oOff, oOn);
        p_oSQL.AddStatementsFirst(oOff);
        p_oSQL.AddStatements(oOn);
    }
    if ((!bDrop && oDroppedKeys.empty()) || (bDrop && p_pSource)) {
        AddWhatTheTableNeeds(p_pSource, p_oSQL);
        return;
    }
    // Each statement a batch of its own: the drop of a key the script left unnamed declares a
    // variable.
    TQVSQLStatements oDrops, oCreates;
    for (std::size_t i = 0; i < oReferencing.m_oKeys.size(); ++i) {
        TQVSQLSimpleStatements oDrop, oCreate;
        transform_table::AddConstraintDropSQL(oReferencing.m_oKeys[i], oReferencing.m_oTables[i], TargetScripter(),
                                              oDrop);
        oDrops.AddStatements(oDrop);
        if (p_pSource)
            transform_table::AddConstraintCreateSQL(oReferencing.m_oKeys[i], oReferencing.m_oTables[i],
                                                    TargetScripter(), oCreate, m_oContext.m_oNames);
        oCreates.AddStatements(oCreate);
    }
    p_oSQL.AddStatementsFirst(oDrops);
    p_oSQL.AddStatements(oCreates);
    AddWhatTheTableNeeds(p_pSource, p_oSQL);
}

void TNodeScripter::CategoryScript(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oSQL, bool& p_bWarning) {
    p_oSQL.Clear();
    p_bWarning = false;
    // One list for every object's script, cleared by ObjectNodeScript and emptied into the
    // whole: its room is made once, not for each object.
    TQVSQLStatements oOne;
    for (int i = 0; i < p_pCategory->Count(); ++i) {
        const TQVComparedEntry* pChild = p_pCategory->Item(i);
        if (!TakesPart(pChild)) continue;
        bool bWarning = false;
        ObjectNodeScript(pChild, oOne, bWarning);
        p_bWarning = p_bWarning || bWarning;
        p_oSQL.AddStatements(std::move(oOne));
    }
}

void TNodeScripter::ViewsScripts(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oTargetOnly,
                                 TQVSQLStatements& p_oWithSource, bool& p_bWarning) {
    p_bWarning = false;
    const TFirstChildByName oChildren(p_pCategory);
    // One list for every view's script, as in CategoryScript.
    TQVSQLStatements oOne;
    auto Script = [&](const WideString& p_wsName, TQVSQLStatements& p_oInto) {
        const TQVComparedEntry* pNode = oChildren.Find(p_wsName);
        if (!pNode || !TakesPart(pNode)) return;
        bool bWarning = false;
        ObjectNodeScript(pNode, oOne, bWarning);
        p_bWarning = p_bWarning || bWarning;
        p_oInto.AddStatements(std::move(oOne));
    };
    std::vector<WideString> aTargetOnly, aWithSource;
    GetViewsInDependencyOrder(p_pCategory, m_oContext, aTargetOnly, true, Dependents(true));
    for (auto it = aTargetOnly.rbegin(); it != aTargetOnly.rend(); ++it) Script(*it, p_oTargetOnly);
    GetViewsInDependencyOrder(p_pCategory, m_oContext, aWithSource, false, Dependents(false));
    for (const WideString& wsName : aWithSource) Script(wsName, p_oWithSource);
}

void TNodeScripter::TablesCategoryScript(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oSQL,
                                         bool& p_bWarning, TQVStringList* p_pRequiredFunctions,
                                         std::vector<std::unique_ptr<TQVSQLTable>>* p_pDroppedTables) {
    p_oSQL.Clear();
    p_bWarning = false;
    TQVSQLStatements D2, D3, D4, D5, D6;
    std::vector<std::unique_ptr<TQVSQLTable>> aOwnDropped;
    std::vector<std::unique_ptr<TQVSQLTable>>& aDropped = p_pDroppedTables ? *p_pDroppedTables : aOwnDropped;
    const TCompareNodeChildren aChildren = ChildData(p_pCategory);
    bool bWarning = false;

    // Tables with a source, referenced tables first.
    std::vector<WideString> aNames;
    GetTablesInDependencyOrder(p_pCategory, m_oContext, aNames, false, Dependents(false));
    TSourceTargetNodeList oList;
    oList.SourceDB = &m_oContext.m_oSourceDB;
    oList.TargetDB = &m_oContext.m_oTargetDB;
    oList.PopulateFromTableNameList(aChildren, aNames);
    if (!m_bDoNotPreserveData) oList.GetWorkingDefaultValuesForTables(m_pScripter, m_oContext.m_oNames);
    oList.GetChangeScriptsForTables(m_oContext.m_oNames, bWarning, m_bDoNotPreserveData, p_pRequiredFunctions);
    p_bWarning = p_bWarning || bWarning;
    oList.GetDropConstraintsSQLWide(m_oContext.m_oNames, D2);
    // The rebuilt tables' triggers are created again by their rebuilds.
    oList.GetDropTableList(aDropped);

    oList.GetAllChangeSQLWide(false, m_oContext.m_oNames, bWarning, D5, m_bDoNotPreserveData);
    p_bWarning = p_bWarning || bWarning;
    oList.GetCreateConstraintsSQLWide(m_oContext.m_oNames, D6);

    // Tables only in the target: referencing tables dropped first.
    std::vector<WideString> aTargetNames;
    GetTablesInDependencyOrder(p_pCategory, m_oContext, aTargetNames, true, Dependents(true));
    TSourceTargetNodeList oTargetList;
    oTargetList.SourceDB = &m_oContext.m_oSourceDB;
    oTargetList.TargetDB = &m_oContext.m_oTargetDB;
    oTargetList.PopulateFromTableNameList(aChildren, aTargetNames);
    oTargetList.GetChangeScriptsForTables(m_oContext.m_oNames, bWarning, m_bDoNotPreserveData, nullptr);
    oTargetList.GetDropConstraintsSQLWide(m_oContext.m_oNames, D3);
    TQVSQLStatements oScratch;
    oTargetList.GetAllChangeSQLWide(true, m_oContext.m_oNames, bWarning, oScratch, m_bDoNotPreserveData);
    D4.BuildDropSQL(oScratch);

    std::vector<WideString> aRebuilt;
    for (const auto& oTable : aDropped) aRebuilt.push_back(oTable->Name()->AsFullObjectNameWide());
    TQVSQLStatements oVersioningOff, oVersioningOn;
    AddVersioningAroundHistoryRebuilds(m_oContext.m_oSourceDB, m_oContext.m_oTargetDB, aRebuilt, TargetScripter(),
                                       oVersioningOff, oVersioningOn);
    for (TQVSQLStatements* pList : {&D2, &D3, &D4, &oVersioningOff, &D5, &oVersioningOn, &D6})
        p_oSQL.AddStatements(std::move(*pList));
}

void TNodeScripter::RolesScript(const TQVComparedEntry* p_pCategory, TQVSQLStatements& p_oSQL, bool& p_bWarning) {
    TQVCategoryItems aItems;
    for (int i = 0; i < p_pCategory->Count(); ++i)
        if (p_pCategory->Item(i)->Data()) aItems.push_back(p_pCategory->Item(i)->Data());
    TQVTransformRoleNodes oRoles;
    bool bDrop = false;
    oRoles.GetTransformScriptForCollection(aItems, p_bWarning, bDrop, p_oSQL, m_bDoNotPreserveData, TargetScripter(),
                                           m_oContext.m_oNames);
}

void TNodeScripter::Dispatch(const TQVComparedEntry* p_pNode, TQVSQLStatements& p_oSQL, bool& p_bWarning) {
    p_oSQL.Clear();
    p_bWarning = false;
    const TTreeViewCompareResultData* pData = p_pNode ? p_pNode->Data() : nullptr;
    if (!pData) return;
    switch (pData->NodeLevel()) {
        case nlObject:
            ObjectNodeScript(p_pNode, p_oSQL, p_bWarning);
            return;
        case nlScript:
        case nlCategory:
            switch (pData->NodeType()) {
                case ntFullScript:
                    FullScript(p_oSQL, p_bWarning);
                    return;
                case ntStoredProcs:
                case ntFunctions:
                case ntTriggers:
                case ntDefaults:
                case ntRules:
                case ntUDTs:
                case ntSchemas:
                case ntXmlSchemaCollections:
                    CategoryScript(p_pNode, p_oSQL, p_bWarning);
                    return;
                case ntTables:
                    TablesCategoryScript(p_pNode, p_oSQL, p_bWarning, nullptr, nullptr);
                    return;
                case ntViews: {
                    TQVSQLStatements oTargetOnly;
                    ViewsScripts(p_pNode, oTargetOnly, p_oSQL, p_bWarning);
                    p_oSQL.AddStatementsFirst(oTargetOnly);
                    return;
                }
                case ntRoles:
                    RolesScript(p_pNode, p_oSQL, p_bWarning);
                    return;
                default:
                    return;
            }
        default:
            throw QVKRV_ErrorConstants::EQVInternalError(
                u"GetChangeScriptForNode expects a node type of nlObject, the ordinate value of node type is " +
                IntToWide(pData->NodeLevel()));
    }
}

void AddAll(TQVSQLStatements& p_oInto, std::initializer_list<const TQVSQLStatements*> p_aLists) {
    for (const TQVSQLStatements* pList : p_aLists) p_oInto.AddStatements(*pList);
}

// In front of O, keeping the given order.
void AddAllFirst(TQVSQLStatements& p_oInto, std::initializer_list<const TQVSQLStatements*> p_aLists) {
    TQVSQLStatements oFront;
    AddAll(oFront, p_aLists);
    p_oInto.AddStatementsFirst(oFront);
}

void TNodeScripter::FullScript(TQVSQLStatements& O, bool& p_bWarning) {
    O.Clear();
    p_bWarning = false;
    TQVStringList oRequiredFunctions;
    std::vector<std::unique_ptr<TQVSQLTable>> aDropped;
    bool bTablesWarning = false, bViewsWarning = false, bProcsWarning = false;

    // Tables, with their foreign keys; a rebuilt table's triggers come back with its rebuild.
    if (const TQVComparedEntry* pTables = Category(ntTables); pTables && ChildNodesDiffer(pTables)) {
        TQVSQLStatements oTables;
        TablesCategoryScript(pTables, oTables, bTablesWarning, &oRequiredFunctions, &aDropped);
        O.AddStatements(std::move(oTables));
    }

    // Functions the tables need (computed columns, checks, defaults) exist before them.
    TQVCategoryPhases oNeeded;
    GetDropCreateScriptsForNode(Category(ntFunctions), m_oContext, nullptr, &oRequiredFunctions, oNeeded);
    AddAllFirst(O, {&oNeeded.A, &oNeeded.T, &oNeeded.R});

    if (const TQVComparedEntry* pViews = Category(ntViews)) {
        TQVSQLStatements oTargetOnly, oWithSource;
        ViewsScripts(pViews, oTargetOnly, oWithSource, bViewsWarning);
        O.AddStatementsFirst(oTargetOnly);
        O.AddStatements(std::move(oWithSource));
    }

    // Triggers by their phases, except those of rebuilt tables: each rebuild creates its
    // table's triggers again (the source's version) before its COMMIT.
    {
        std::vector<const TQVSQLTable*> aRebuilt;
        for (const auto& oTable : aDropped) aRebuilt.push_back(oTable.get());
        std::vector<TQVSQLTrigger*> aRebuiltTriggers;
        for (const TTriggerPair& oPair : TriggersOfRebuiltTables(m_oContext, aRebuilt))
            aRebuiltTriggers.push_back(oPair.m_pSource);
        TQVCategoryPhases oTriggers;
        GetDropCreateScriptsForNode(Category(ntTriggers), m_oContext, nullptr, nullptr, oTriggers, &aRebuiltTriggers);
        O.AddStatementsFirst(oTriggers.A);
        O.AddStatements(oTriggers.T);
    }

    if (const TQVComparedEntry* pProcs = Category(ntStoredProcs); pProcs && ChildNodesDiffer(pProcs)) {
        TQVSQLStatements oProcs;
        CategoryScript(pProcs, oProcs, bProcsWarning);
        O.AddStatements(std::move(oProcs));
    }

    TQVCategoryPhases oOther;
    GetDropCreateScriptsForNode(Category(ntFunctions), m_oContext, &oRequiredFunctions, nullptr, oOther);
    O.AddStatementsFirst(oOther.A);
    AddAll(O, {&oOther.T, &oOther.R});

    // Sequences and synonyms kept as written, in front of what uses them (a column default
    // of NEXT VALUE FOR, a view) and after the schemas and user types they stand on.
    const std::vector<TKeptStatement> aKept =
        SourceOnlyKeptStatements(m_oComparison, m_oContext.m_oSourceDB, &m_oContext.m_oTargetDB);
    {
        TQVSQLStatements oKept;
        for (const TKeptStatement& o : aKept) {
            if (!o.m_bCarried || o.m_kKind == TQVKeptStatementKind::User || o.m_bTargetOnly) continue;
            // DROP SYNONYM takes the synonym's permissions: noted first, given to the new one.
            const bool bPermissions = !o.m_wsReplaced.empty() && PermissionsKeptFor(TargetScripter());
            if (bPermissions) {
                oKept.AddStatementAsBatch(PermissionsNoteTableSQL(), sstInstructions);
                oKept.AddStatementAsBatch(NotePermissionsSQL(o.m_wsReplaced, TargetScripter()), sstDrop);
            }
            if (!o.m_wsBefore.empty()) oKept.AddStatementAsBatch(o.m_wsBefore, sstDrop);
            oKept.AddStatementAsBatch(o.m_wsText, o.m_wsText.rfind(u"ALTER ", 0) == 0 ? sstAlter : sstCreate);
            if (bPermissions)
                oKept.AddStatementAsBatch(GivePermissionsBackSQL(o.m_wsReplaced, TargetScripter()), sstCreate);
        }
        O.AddStatementsFirst(oKept);
    }

    // User types, XML schema collections and schemas: new ones are created before
    // everything, old ones dropped after everything. A changed one is dropped right before
    // its new version is created, never after it.
    TQVCategoryPhases oUDTs;
    GetDropCreateScriptsForNode(Category(ntUDTs), m_oContext, nullptr, nullptr, oUDTs);
    AddAllFirst(O, {&oUDTs.m_oDropsOfChanged, &oUDTs.T});
    AddAll(O, {&oUDTs.m_oDropsOfTargetOnly, &oUDTs.R});

    TQVCategoryPhases oRules;
    GetDropCreateScriptsForNode(Category(ntRules), m_oContext, nullptr, nullptr, oRules);
    AddAllFirst(O, {&oRules.Q, &oRules.A, &oRules.R});
    O.AddStatements(oRules.T);
    O.AddStatements(oRules.P);  // the rules' bindings, then (below) the defaults'.
    p_bWarning = bTablesWarning || bViewsWarning || bProcsWarning;

    TQVCategoryPhases oDefaults;
    GetDropCreateScriptsForNode(Category(ntDefaults), m_oContext, nullptr, nullptr, oDefaults);
    AddAllFirst(O, {&oDefaults.Q, &oDefaults.A, &oDefaults.T, &oDefaults.R});
    O.AddStatements(oDefaults.P);

    // Sequences and synonyms only the target holds go once nothing the script drops uses
    // them any more, and before the schemas they stand in.
    for (const TKeptStatement& o : aKept)
        if (o.m_bCarried && o.m_bTargetOnly) O.AddStatementAsBatch(o.m_wsText, sstDrop);

    for (TQVKVNodeType kType : {ntXmlSchemaCollections, ntSchemas}) {
        TQVCategoryPhases oPhases;
        GetDropCreateScriptsForNode(Category(kType), m_oContext, nullptr, nullptr, oPhases);
        AddAllFirst(O, {&oPhases.m_oDropsOfChanged, &oPhases.T});
        O.AddStatements(oPhases.m_oDropsOfTargetOnly);
    }

    FullTextScript(O);
    PrincipalsScript(O, aKept);
    // The database's own extended properties, last: they depend on nothing of the script.
    TQVSQLStatements oCreate, oAlter, oDrop;
    GetPropertyListChanges(m_oContext.m_oSourceDB.PropertyList(), m_oContext.m_oTargetDB.PropertyList(), oCreate,
                           oAlter, oDrop, TargetScripter());
    for (const TQVSQLStatements* pPart : {&oDrop, &oAlter, &oCreate}) O.AddStatements(*pPart);
}

void TNodeScripter::PrincipalsScript(TQVSQLStatements& O, const std::vector<TKeptStatement>& p_aKept) {
    TQVSQLStatements oFront, oMembers, oEnd;
    for (const TKeptStatement& o : p_aKept)
        if (o.m_bCarried && o.m_kKind == TQVKeptStatementKind::User) oFront.AddStatementAsBatch(o.m_wsText, sstCreate);
    const TQVComparedEntry* pRoles = Category(ntRoles);
    for (int i = 0; pRoles && i < pRoles->Count(); ++i) {
        if (!TakesPart(pRoles->Item(i))) continue;
        const TTreeViewCompareResultData& oData = *pRoles->Item(i)->Data();
        const auto* pSource = ObjectAs<TQVSQLRole>(ObjectOf(oData.Item1Operation()));
        const auto* pTarget = ObjectAs<TQVSQLRole>(ObjectOf(oData.Item2Operation()));
        if (!pSource && !pTarget) continue;
        TQVSQLStatements oDrop, oCreate, oAlter;
        RunPhases<TQVSQLRole>({{GetRoleDropSQL, &oDrop}, {GetRoleCreateSQL, &oCreate}, {GetRoleAlterSQL, &oAlter}},
                              pSource, pTarget, TargetScripter(), m_oContext.m_oNames, oData.CompareStatus());
        // A role both sides have is changed in place (its owner, its extended properties);
        // one only the target has goes after everything.
        (pSource ? oFront : oEnd).AddStatements(oDrop);
        oFront.AddStatements(oCreate);
        oFront.AddStatements(oAlter);
        if (pSource && !pTarget) GetRoleMembersSQL(pSource, TargetScripter(), oMembers);
    }
    oFront.AddStatements(oMembers);
    O.AddStatementsFirst(oFront);
    O.AddStatements(oEnd);
}

void TNodeScripter::FullTextScript(TQVSQLStatements& O) {
    TQVStringList oMissing, oExtra, oModified, oModifiedTarget;
    TTreeViewCompareResultData oRoot;
    TDBStructureCompare().CompareStructures(&m_oContext.m_oSourceDB, &m_oContext.m_oTargetDB, oMissing, oExtra,
                                            oModified, oModifiedTarget, oRoot);
    // The root also differs when only the database's extended properties do.
    const TQVFullTextOptions kSource = m_oContext.m_oSourceDB.FullTextDatabase();
    if (kSource != m_oContext.m_oTargetDB.FullTextDatabase() && (kSource == ftoEnabled || kSource == ftoDisabled))
        O.AddStatementFirst(
            u"IF fulltextserviceproperty(N'IsFulltextInstalled') = 1\r\nBEGIN\r\n"
            u"    EXECUTE sp_fulltext_database '" +
                WideString(kSource == ftoEnabled ? u"enable" : u"disable") + u"'\r\nEND\r\n",
            sstAlter);
    TSQLScripter* pScripter = TargetScripter();
    auto Catalog = [](const TQVStringList& p_oList, int i) {
        return static_cast<const TQVSQLFullTextCatalog*>(p_oList.Objects(i));
    };
    // The full-text indexes of the target's tables that live in the catalog: each one's drop
    // into p_oDrops and, when the source's table has one, its creation where the source puts
    // it into p_oCreates. Tables in p_pSkip are left alone, and those handled join them.
    // With p_bKeep, an index the source's table does not have is created again as the target
    // has it: the table's own script, later, drops it.
    auto IndexesIn = [&](const TQVSQLFullTextCatalog* p_pCatalog, std::unordered_set<WideString>* p_pSkip, bool p_bKeep,
                         TQVSQLStatements& p_oDrops, TQVSQLStatements& p_oCreates) {
        for (const auto& oTable : m_oContext.m_oTargetDB.Tables()) {
            const WideString wsKey =
                ObjectReferenceKey(oTable->Name()->OwnerNameAsWideString(), oTable->Name()->ObjectNameAsWideString());
            for (int j = 0; j < oTable->GetIndexCount(); ++j) {
                const auto* pIndex = dynamic_cast<const TQVSQLFullTextIndex*>(oTable->GetIndex(j));
                if (!pIndex || (p_pSkip && p_pSkip->count(wsKey))) continue;
                const WideString& wsIn = pIndex->CatalogFileGroupCatalog();
                if (!(wsIn.empty() ? p_pCatalog->IsDefault()
                                   : SameText(wsIn, p_pCatalog->Name()->ObjectNameAsWideString())))
                    continue;
                if (p_pSkip) p_pSkip->insert(wsKey);
                TQVSQLSimpleStatements oDrop;
                GetFullTextIndexDropSQL(pIndex, oTable.get(), pScripter, oDrop);
                p_oDrops.AddStatements(oDrop);
                const TQVSQLTable* pSource = m_oContext.m_oSourceDB.GetTableByName(oTable->Name());
                if (p_bKeep && !(pSource && transform_table::FullTextIndexOf(pSource))) pSource = oTable.get();
                for (int k = 0; pSource && k < pSource->GetIndexCount(); ++k) {
                    TQVSQLSimpleStatements oCreate;
                    GetFullTextIndexCreateSQL(pSource->GetIndex(k), pSource, pScripter, oCreate);
                    p_oCreates.AddStatements(oCreate);
                }
            }
        }
    };
    for (int i = 0; i < oModified.Count(); ++i) {
        const TQVSQLFullTextCatalog* pSource = Catalog(oModified, i);
        const TQVSQLFullTextCatalog* pTarget = Catalog(oModifiedTarget, i);
        WideString ws;
        if (!FullTextCatalogIsRecreated(pSource, pTarget)) {
            GetFullTextCatalogTransformSQL(pSource, pTarget, pScripter, ws);
            O.AddStatementFirst(ws, sstDrop);
            continue;
        }
        // A new file group, path or owner: the catalog is dropped and created again, which
        // the server refuses while indexes live in it. They go first and come back after it,
        // as the source defines them; the rest of the script then finds them as before.
        TQVSQLStatements oOne, oCreates;
        IndexesIn(pTarget, nullptr, true, oOne, oCreates);
        GetFullTextCatalogDropSQL(pTarget, pScripter, ws);
        oOne.AddStatementAsBatch(ws, sstDrop);
        GetFullTextCatalogCreateSQL(pSource, pScripter, ws);
        oOne.AddStatementAsBatch(ws, sstCreate);
        oOne.AddStatements(oCreates);
        oOne.MakeOneBatchGroup();
        O.AddStatementsFirst(oOne);
    }
    // A catalog that still holds full-text indexes cannot be dropped: each index that the
    // script leaves in it (its table neither dropped nor given a new index) is dropped first
    // and, when the source's table has one, created again where the source puts it.
    std::unordered_set<WideString> oTablesLeavingCatalogs;
    for (std::int32_t i = 0; oMissing.Count() > 0 && i < O.Count(); ++i) {
        TQVStatementEffects oEffects;
        GetStatementEffects(O.ItemText(i), oEffects);
        for (const auto* pList : {&oEffects.m_aDrops, &oEffects.m_aFullTextIndexDrops})
            oTablesLeavingCatalogs.insert(pList->begin(), pList->end());
    }
    for (int i = 0; i < oMissing.Count(); ++i) {
        const TQVSQLFullTextCatalog* pCatalog = Catalog(oMissing, i);
        TQVSQLStatements oOne, oCreates;
        IndexesIn(pCatalog, &oTablesLeavingCatalogs, false, oOne, oCreates);
        oOne.AddStatements(oCreates);
        WideString ws;
        GetFullTextCatalogDropSQL(pCatalog, pScripter, ws);
        oOne.AddStatementAsBatch(ws, sstDrop);
        O.AddStatements(oOne);
    }
    for (int i = 0; i < oExtra.Count(); ++i) {
        WideString ws;
        GetFullTextCatalogCreateSQL(Catalog(oExtra, i), pScripter, ws);
        O.AddStatementFirst(ws, sstCreate);
    }
}

}  // namespace

namespace {

// The objects of one side of a category in the order the dependency graph gives them
// (every one after those it depends on; those on a cycle, and what stands on one, after all
// others, each as soon as what it depends on is out, the earliest added first where only
// cycles remain), with each object's name made and looked up once: its node is found by
// the object after that, and nodes are numbers. Names that differ only in case are one node,
// under the spelling first added.
class TObjectDependencyOrder {
public:
    // Room for about this many objects.
    explicit TObjectDependencyOrder(std::size_t p_iObjects) {
        m_aNodes.reserve(p_iObjects);
        m_oByName.reserve(p_iObjects);
        m_oByObject.reserve(p_iObjects);
    }
    // p_pChild depends on p_pParent; without a child, the parent is only added.
    void AddPair(const TQVSQLBaseObject* p_pParent, const TQVSQLBaseObject* p_pChild) {
        std::int32_t iParent = NodeOf(p_pParent);
        if (iParent < 0) {
            // First seen as a parent: a root until it is given a parent.
            iParent = Add(p_pParent);
            m_aRoots.push_back(iParent);
        }
        if (!p_pChild) return;
        std::int32_t iChild = NodeOf(p_pChild);
        if (iChild == iParent) return;
        if (iChild < 0) {
            if (m_wsName.empty()) return;  // a child without a name only makes sure of the parent
            iChild = Add(p_pChild);
        } else if (m_aNodes[Ix(iChild)].m_wsName.empty()) {
            return;
        } else if (!m_aNodes[Ix(iChild)].m_bHadParent) {
            m_bRootsMoved = true;
        }
        TNode& oChild = m_aNodes[Ix(iChild)];
        oChild.m_bHadParent = true;
        oChild.m_aPrev.push_back(iParent);
        m_aNodes[Ix(iParent)].m_aNext.push_back(iChild);
    }

    // The names in order, after what p_aNames holds: the nodes give them up.
    void TakeSorted(std::vector<WideString>& p_aNames) {
        const std::vector<std::int32_t> aSorted = Sorted();
        p_aNames.reserve(p_aNames.size() + aSorted.size());
        for (std::int32_t i : aSorted) p_aNames.push_back(std::move(m_aNodes[Ix(i)].m_wsName));
    }

private:
    struct TNode {
        WideString m_wsName;
        std::vector<std::int32_t> m_aPrev, m_aNext;
        int m_iVisits = 0;
        bool m_bHadParent = false;
    };
    static std::size_t Ix(std::int32_t p_i) { return static_cast<std::size_t>(p_i); }

    // The node of an object, -1 while its name has none (its name and folded name are then
    // in m_wsName and m_wsFolded, for Add).
    std::int32_t NodeOf(const TQVSQLBaseObject* p_pObject) {
        const auto it = m_oByObject.find(p_pObject);
        if (it != m_oByObject.end()) return it->second;
        m_wsName = p_pObject->Name()->AsFullObjectNameWide();
        m_wsFolded = FoldCase(m_wsName);
        const auto itName = m_oByName.find(m_wsFolded);
        if (itName == m_oByName.end()) return -1;
        m_oByObject.emplace(p_pObject, itName->second);
        return itName->second;
    }
    // A node for the object NodeOf last found none for.
    std::int32_t Add(const TQVSQLBaseObject* p_pObject) {
        const auto iNode = static_cast<std::int32_t>(m_aNodes.size());
        m_oByName.emplace(std::move(m_wsFolded), iNode);
        m_oByObject.emplace(p_pObject, iNode);
        m_aNodes.push_back(TNode{std::move(m_wsName), {}, {}, 0, false});
        return iNode;
    }

    // A node comes out once each of its parents has visited it (a root at once), depth first.
    void Walk(std::int32_t p_iRoot, std::vector<std::int32_t>& p_aOut) {
        std::vector<std::pair<std::int32_t, std::size_t>> aStack;
        auto Arrive = [&](std::int32_t p_iAt) {
            TNode& oAt = m_aNodes[Ix(p_iAt)];
            ++oAt.m_iVisits;
            const int iNeeded = std::max(static_cast<int>(oAt.m_aPrev.size()), 1);
            if (oAt.m_iVisits > iNeeded) throw EAssertionFailed(u"VisitCount > Previous Nodes");
            if (oAt.m_iVisits < iNeeded) return;
            p_aOut.push_back(p_iAt);
            aStack.push_back({p_iAt, 0});
        };
        Arrive(p_iRoot);
        while (!aStack.empty()) {
            auto& [iAt, iNext] = aStack.back();
            const std::vector<std::int32_t>& aNext = m_aNodes[Ix(iAt)].m_aNext;
            if (iNext == aNext.size()) {
                aStack.pop_back();
                continue;
            }
            Arrive(aNext[iNext++]);
        }
    }

    std::vector<std::int32_t> Sorted() {
        if (m_bRootsMoved)
            std::erase_if(m_aRoots, [&](std::int32_t i) { return m_aNodes[Ix(i)].m_bHadParent; });
        m_bRootsMoved = false;
        std::vector<std::int32_t> aOut;
        aOut.reserve(m_aNodes.size());
        for (std::int32_t iRoot : m_aRoots) Walk(iRoot, aOut);
        for (TNode& oNode : m_aNodes) oNode.m_iVisits = 0;
        if (aOut.size() == m_aNodes.size()) return aOut;

        // What is left, in the order added: the first one ready (every parent out) goes
        // next, else the first one left.
        std::vector<bool> aDone(m_aNodes.size(), false);
        for (std::int32_t i : aOut) aDone[Ix(i)] = true;
        std::vector<std::int32_t> aLeft;
        std::vector<std::int64_t> aPosition(m_aNodes.size(), -1);
        for (std::size_t i = 0; i < m_aNodes.size(); ++i)
            if (!aDone[i]) {
                aPosition[i] = static_cast<std::int64_t>(aLeft.size());
                aLeft.push_back(static_cast<std::int32_t>(i));
            }
        std::vector<std::size_t> aWaits(aLeft.size(), 0);
        for (std::size_t i = 0; i < aLeft.size(); ++i)
            for (std::int32_t p : m_aNodes[Ix(aLeft[i])].m_aPrev)
                if (!aDone[Ix(p)]) ++aWaits[i];
        const auto EachNext = [&](std::size_t p_i, const auto& p_pChild) {
            for (std::int32_t iNext : m_aNodes[Ix(aLeft[p_i])].m_aNext)
                if (const std::int64_t iAt = aPosition[Ix(iNext)]; iAt >= 0) p_pChild(static_cast<std::size_t>(iAt));
        };
        for (std::size_t i : OrderOfNodesLeft(std::move(aWaits), EachNext)) aOut.push_back(aLeft[i]);
        return aOut;
    }

    std::vector<TNode> m_aNodes;
    std::vector<std::int32_t> m_aRoots;  // in the order added; those given a parent leave
    bool m_bRootsMoved = false;
    std::unordered_map<WideString, std::int32_t> m_oByName;  // case-folded name
    std::unordered_map<const TQVSQLBaseObject*, std::int32_t> m_oByObject;
    WideString m_wsName, m_wsFolded;
};

template <class T, class FDependents>
void InDependencyOrder(const TQVComparedEntry* p_pCategory, bool p_bTargetOnly, std::vector<WideString>& p_aNames,
                       FDependents p_pDependents) {
    // The objects of the side that take part; the order made with room for them alone (of a
    // changed copy only a few).
    const auto ObjectAt = [&](int i) -> const T* {
        const TQVComparedEntry* pChild = p_pCategory->Item(i);
        if (!TakesPart(pChild)) return nullptr;
        const TTreeViewCompareResultData& oData = *pChild->Data();
        if (p_bTargetOnly != (oData.Item1Operation() == nullptr)) return nullptr;
        return ObjectAs<T>(ObjectOf(p_bTargetOnly ? oData.Item2Operation() : oData.Item1Operation()));
    };
    const int iCount = p_pCategory ? p_pCategory->Count() : 0;
    std::size_t iObjects = 0;
    for (int i = 0; i < iCount; ++i)
        if (ObjectAt(i)) ++iObjects;
    TObjectDependencyOrder oOrder(iObjects);
    for (int i = 0; i < iCount; ++i)
        if (const T* pObject = ObjectAt(i)) p_pDependents(oOrder, pObject);
    oOrder.TakeSorted(p_aNames);
}

void AddNames(const std::vector<WideString>& p_aNames, TQVStringList& p_oNames) {
    for (const WideString& wsName : p_aNames) p_oNames.Add(wsName);
}

}  // namespace

void GetTablesInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                TQVStringList& p_oNames, bool p_bTargetOnly, const TQVDependentsIndex* p_pDependents) {
    std::vector<WideString> aNames;
    GetTablesInDependencyOrder(p_pCategory, p_oContext, aNames, p_bTargetOnly, p_pDependents);
    AddNames(aNames, p_oNames);
}

void GetViewsInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                               TQVStringList& p_oNames, bool p_bTargetOnly, const TQVDependentsIndex* p_pDependents) {
    std::vector<WideString> aNames;
    GetViewsInDependencyOrder(p_pCategory, p_oContext, aNames, p_bTargetOnly, p_pDependents);
    AddNames(aNames, p_oNames);
}

void GetTablesInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                std::vector<WideString>& p_aNames, bool p_bTargetOnly,
                                const TQVDependentsIndex* p_pDependents) {
    const TDBStructure* pDB = p_bTargetOnly ? &p_oContext.m_oTargetDB : &p_oContext.m_oSourceDB;
    std::optional<TQVDependentsIndex> oOwn;
    const TQVDependentsIndex& oDependents = p_pDependents ? *p_pDependents : oOwn.emplace(*pDB);
    std::vector<TQVSQLTable*> aDependents;
    InDependencyOrder<TQVSQLTable>(p_pCategory, p_bTargetOnly, p_aNames,
                                   [&](TObjectDependencyOrder& p_oOrder, const TQVSQLTable* p_pTable) {
                                       aDependents.clear();
                                       oDependents.GetDependentTables(p_pTable, aDependents);
                                       if (aDependents.empty()) p_oOrder.AddPair(p_pTable, nullptr);
                                       for (const TQVSQLTable* pDependent : aDependents)
                                           p_oOrder.AddPair(p_pTable, pDependent);
                                   });
}

void GetViewsInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                               std::vector<WideString>& p_aNames, bool p_bTargetOnly,
                               const TQVDependentsIndex* p_pDependents) {
    const TDBStructure* pDB = p_bTargetOnly ? &p_oContext.m_oTargetDB : &p_oContext.m_oSourceDB;
    std::optional<TQVDependentsIndex> oOwn;
    const TQVDependentsIndex& oDependents = p_pDependents ? *p_pDependents : oOwn.emplace(*pDB);
    std::vector<TQVSQLView*> aDependents;
    InDependencyOrder<TQVSQLView>(p_pCategory, p_bTargetOnly, p_aNames,
                                  [&](TObjectDependencyOrder& p_oOrder, const TQVSQLView* p_pView) {
                                      p_oOrder.AddPair(p_pView, nullptr);
                                      aDependents.clear();
                                      oDependents.GetDependentViews(p_pView, aDependents);
                                      for (const TQVSQLView* pDependent : aDependents)
                                          p_oOrder.AddPair(p_pView, pDependent);
                                  });
}

void GetDropCreateScriptsForNode(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                 const TQVStringList* p_pFunctionExclude, const TQVStringList* p_pFunctionInclude,
                                 TQVCategoryPhases& p_oPhases, const std::vector<TQVSQLTrigger*>* p_pSkippedTriggers) {
    for (TQVSQLStatements* pList : {&p_oPhases.A, &p_oPhases.P, &p_oPhases.Q, &p_oPhases.R, &p_oPhases.T,
                                    &p_oPhases.m_oDropsOfChanged, &p_oPhases.m_oDropsOfTargetOnly})
        pList->Clear();
    if (!p_pCategory || !p_pCategory->Data()) return;
    const TQVKVNodeType kType = p_pCategory->Data()->NodeType();
    TSQLScripter* pScripter = p_oContext.m_oTargetDB.SQLScripter();
    const TSourceTargetName& oNames = p_oContext.m_oNames;
    switch (kType) {
        case ntTriggers:
        case ntDefaults:
        case ntRules:
        case ntUDTs:
        case ntFunctions:
        case ntSchemas:
        case ntXmlSchemaCollections:
            break;
        case ntRoles: {
            TQVCategoryItems aItems;
            for (int i = 0; i < p_pCategory->Count(); ++i)
                if (p_pCategory->Item(i)->Data()) aItems.push_back(p_pCategory->Item(i)->Data());
            TQVTransformRoleNodes oRoles;
            oRoles.GetDropCreateScriptForCollection(aItems, p_oPhases.A, p_oPhases.T, p_oPhases.Q, p_oPhases.P,
                                                    p_oPhases.R, pScripter, oNames);
            return;
        }
        default:
            throw QVKRV_ErrorConstants::EQVInternalError(u"GetDropCreateScriptsForNode called for node of type ord(" +
                                                         IntToWide(kType) + u")");
    }

    std::vector<const TQVComparedEntry*> aNodes;
    for (int i = 0; i < p_pCategory->Count(); ++i)
        if (TakesPart(p_pCategory->Item(i))) aNodes.push_back(p_pCategory->Item(i));
    auto FullName = [](const TQVComparedEntry* p_pNode) {
        const TQVSQLObjectName* pName = p_pNode->Data()->ItemObjectName();
        return pName ? UpperCase(pName->AsFullObjectNameWide()) : WideString();
    };
    if (kType == ntFunctions) {
        // A listed name with its schema names that function; one without (as a bracketed
        // call is recorded) names the function of that name in any schema.
        struct TListed {
            std::unordered_set<WideString> m_oFull, m_oShort;
        };
        auto ListedOf = [](const TQVStringList* p_pList) {
            TListed o;
            for (int i = 0; p_pList && i < p_pList->Count(); ++i) {
                WideString wsListed = UpperCase(TrimWide(p_pList->WideStrings(i)));
                (wsListed.find(u'.') == WideString::npos ? o.m_oShort : o.m_oFull).insert(std::move(wsListed));
            }
            return o;
        };
        const TListed oInclude = ListedOf(p_pFunctionInclude), oExclude = ListedOf(p_pFunctionExclude);
        auto Listed = [](const TListed& p_oList, const TQVComparedEntry* p_pNode) {
            const TQVSQLObjectName* pName = p_pNode->Data()->ItemObjectName();
            if (!pName) return false;
            return (!p_oList.m_oFull.empty() && p_oList.m_oFull.count(UpperCase(pName->AsFullObjectNameWide()))) ||
                   (!p_oList.m_oShort.empty() && p_oList.m_oShort.count(UpperCase(pName->ObjectNameAsWideString())));
        };
        std::vector<std::pair<WideString, const TQVComparedEntry*>> aByName;
        for (const TQVComparedEntry* pNode : aNodes) aByName.emplace_back(FullName(pNode), pNode);
        std::stable_sort(aByName.begin(), aByName.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        aNodes.clear();
        for (const auto& [wsName, pNode] : aByName)
            if (!(p_pFunctionInclude && !Listed(oInclude, pNode)) && !(p_pFunctionExclude && Listed(oExclude, pNode)))
                aNodes.push_back(pNode);
    }

    for (const TQVComparedEntry* pNode : aNodes) {
        const TTreeViewCompareResultData& oData = *pNode->Data();
        const TQVSQLBaseObject* pS = ObjectOf(oData.Item1Operation());
        const TQVSQLBaseObject* pT = ObjectOf(oData.Item2Operation());
        // A node whose statements hold no object on either side (a DROP the script pairs with
        // no CREATE before it) has nothing to script; the workers expect at least one object.
        if (!pS && !pT) continue;
        const TItemEqualStatus kStatus = oData.CompareStatus();
        TQVSQLStatements oA, oP, oQ, oR, oT;
        switch (kType) {
            case ntTriggers:
                if (p_pSkippedTriggers && std::any_of(p_pSkippedTriggers->begin(), p_pSkippedTriggers->end(),
                                                      [&](const TQVSQLTrigger* p) { return TriggerOfNode(p, oData); }))
                    continue;
                // The node's status: a trigger that differs in its properties alone gets the
                // property calls alone.
                RunPhases<TQVSQLBaseObject>({{GetTriggerDropSQL, &oA}, {GetTriggerCreateSQL, &oT}}, pS, pT, pScripter,
                                            oNames, kStatus);
                break;
            case ntDefaults:
                RunPhases<TQVSQLDefault>({{GetDefaultDropSQL, &oA},
                                          {GetDefaultCreateBindingsPhaseSQL, &oP},
                                          {GetDefaultDropBindingsPhaseSQL, &oQ},
                                          {GetDefaultAlterSQL, &oR},
                                          {GetDefaultCreateSQL, &oT}},
                                         pS, pT, pScripter, oNames, kStatus);
                break;
            case ntRules:
                RunPhases<TQVSQLRule>({{GetRuleDropSQL, &oA},
                                       {GetRuleCreateBindingsPhaseSQL, &oP},
                                       {GetRuleDropBindingsPhaseSQL, &oQ},
                                       {GetRuleAlterSQL, &oR},
                                       {GetRuleCreateSQL, &oT}},
                                      pS, pT, pScripter, oNames, kStatus);
                break;
            case ntUDTs:
                RunPhases<TQVSQLUDDT>({{GetUDTDropSQL, &oA}, {GetUDTAlterSQL, &oR}, {GetUDTCreateSQL, &oT}}, pS, pT,
                                      pScripter, oNames, kStatus);
                break;
            case ntFunctions:
                RunPhases<TQVSQLBaseObject>(
                    {{GetFunctionDropSQL, &oA}, {GetFunctionAlterSQL, &oR}, {GetFunctionCreateSQL, &oT}}, pS, pT,
                    pScripter, oNames, kStatus);
                break;
            case ntSchemas:
                RunPhases<TQVSQLBaseObject>({{GetSchemaDropSQL, &oA}, {GetSchemaCreateSQL, &oT}}, pS, pT, pScripter,
                                            oNames, kStatus == iesOnlyExtPropDiffer ? kStatus : iesDifferent);
                break;
            default:  // ntXmlSchemaCollections; an equivalent one keeps its status (no drop, no create)
                RunPhases<TQVSQLBaseObject>({{GetXmlSchemaCollDropSQL, &oA}, {GetXmlSchemaCollCreateSQL, &oT}}, pS, pT,
                                            pScripter, oNames, kStatus == iesEquivalent ? iesEquivalent : iesDifferent);
                break;
        }
        // A drop of an object the source has too is followed by its re-creation; the full
        // script keeps the pair together.
        (pS && pT ? p_oPhases.m_oDropsOfChanged : p_oPhases.m_oDropsOfTargetOnly).AddStatements(oA);
        AddAll(p_oPhases.A, {&oA});
        AddAll(p_oPhases.P, {&oP});
        AddAll(p_oPhases.Q, {&oQ});
        AddAll(p_oPhases.R, {&oR});
        AddAll(p_oPhases.T, {&oT});
    }
}

namespace {

// A comparison with a side of case-sensitive names holds T and t as two objects (and Code and
// CODE as two columns of a table), but the change script finds objects and columns by their
// names ignoring case: written for such a pair, it would take the one for the other. The
// pairs below the node that would take part are named, one line each, and no script is made.
void CollectCaseOnlyPairs(const TQVComparedEntry* p_pNode, std::vector<WideString>& p_aLines) {
    // The first two columns of the node's table (source, else target) that differ only in case.
    auto ColumnPair = [](const TQVComparedEntry* p_pObjectNode) {
        WideString wsLine;
        for (TScriptOperation* pOperation : {p_pObjectNode->Data()->Item1Operation(), p_pObjectNode->Data()->Item2Operation()}) {
            const auto* pTable = ObjectAs<TQVSQLTable>(ObjectOf(pOperation));
            if (!pTable || !pTable->Name() || !wsLine.empty()) continue;
            std::unordered_map<WideString, const WideString*> oSeen;
            for (const auto& oField : pTable->Fields()) {
                const auto [it, bNew] = oSeen.emplace(UpperCase(oField->NameAsWideString()), &oField->NameAsWideString());
                if (!bNew && wsLine.empty())
                    wsLine = u"columns " + *it->second + u" and " + oField->NameAsWideString() + u" of table " +
                             pTable->Name()->AsFullObjectNameWide();
            }
        }
        if (!wsLine.empty() && TakesPart(p_pObjectNode)) return wsLine;
        return WideString();
    };
    std::unordered_map<WideString, std::vector<const TQVComparedEntry*>> oByName;
    std::vector<WideString> aOrder;
    for (int i = 0; i < p_pNode->Count(); ++i) {
        const TQVComparedEntry* pChild = p_pNode->Item(i);
        const TTreeViewCompareResultData* pData = pChild->Data();
        if (!pData || pData->NodeLevel() != nlObject) {
            CollectCaseOnlyPairs(pChild, p_aLines);
            continue;
        }
        if (const WideString wsLine = ColumnPair(pChild); !wsLine.empty()) p_aLines.push_back(wsLine);
        if (!pData->ItemObjectName()) continue;
        const WideString wsKey = UpperCase(TrimWide(pData->ItemObjectName()->AsFullObjectNameWide()));
        std::vector<const TQVComparedEntry*>& a = oByName[wsKey];
        if (a.empty()) aOrder.push_back(wsKey);
        a.push_back(pChild);
    }
    if (p_pNode->Data() && p_pNode->Data()->NodeLevel() == nlObject)
        if (const WideString wsLine = ColumnPair(p_pNode); !wsLine.empty()) p_aLines.push_back(wsLine);
    for (const WideString& wsKey : aOrder) {
        const std::vector<const TQVComparedEntry*>& a = oByName[wsKey];
        if (a.size() < 2 || std::none_of(a.begin(), a.end(), [](const TQVComparedEntry* p) { return TakesPart(p); })) continue;
        WideString wsLine = p_pNode->Text() + u" ";
        for (std::size_t i = 0; i < a.size(); ++i)
            wsLine += (i == 0 ? u"" : i + 1 == a.size() ? u" and "
                                                        : u", ") +
                      a[i]->Data()->ItemObjectName()->AsFullObjectNameWide();
        p_aLines.push_back(wsLine);
    }
}

}  // namespace

void GetChangeScript(const TQVComparedEntry& p_oComparison, const TQVComparedEntry* p_pNode,
                     const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter, bool p_bDoNotPreserveData,
                     TQVSQLStatements& p_oStatements, bool& p_bConvertWarning) {
    GetChangeScriptInPhaseOrder(p_oComparison, p_pNode, p_oContext, p_pScripter, p_bDoNotPreserveData, p_oStatements,
                                p_bConvertWarning);
    OrderChangeScript(p_oStatements, p_oContext, p_pScripter);
}

void GetChangeScriptInPhaseOrder(const TQVComparedEntry& p_oComparison, const TQVComparedEntry* p_pNode,
                                 const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter,
                                 bool p_bDoNotPreserveData, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning) {
    p_oStatements.Clear();
    p_bConvertWarning = false;
    if (!p_pNode || !p_pNode->Data()) return;
    if (p_oContext.m_oNames.CaseSensitiveNames()) {
        std::vector<WideString> aPairs;
        CollectCaseOnlyPairs(p_pNode, aPairs);
        WideString wsWhy;
        for (const WideString& ws : aPairs)
            wsWhy += (wsWhy.empty() ? u"" : u"\r\n") + (u"The change script was not made: " + ws +
                                                        u" differ only in letter case, and the change script finds "
                                                        u"objects and columns by their names ignoring case, so it would "
                                                        u"take one for the other");
        if (!wsWhy.empty()) throw Exception(wsWhy);
    }
    // The scripter's indexes of the two sides go with it: the order, at the script's
    // largest, does without them.
    TNodeScripter oScripter(p_oComparison, p_oContext, p_pScripter, p_bDoNotPreserveData);
    oScripter.Dispatch(p_pNode, p_oStatements, p_bConvertWarning);
}

void OrderChangeScript(TQVSQLStatements& p_oStatements, const TQVNodeScriptContext& p_oContext,
                       TSQLScripter* p_pScripter) {
    // The lists the script was put together from grew it by appends: the room left over is
    // given back before the order adds what it needs.
    p_oStatements.ShrinkToFit();
    // On top of the order of kinds and phases: what each object references.
    TSQLScripter* pScripter = p_oContext.m_oTargetDB.SQLScripter();
    OrderScriptByReferences(p_oStatements, p_oContext.m_oSourceDB, p_oContext.m_oTargetDB,
                            pScripter ? pScripter : p_pScripter, p_oContext.m_oNames);
}

WideString TQVScriptLeftOut::Head() const {
    WideString wsHead;
    for (const auto* pLines : {&m_aObjects, &m_aStatements})
        for (WideString wsComment : *pLines) {
            std::replace(wsComment.begin(), wsComment.end(), u'\r', u' ');
            std::replace(wsComment.begin(), wsComment.end(), u'\n', u' ');
            wsHead += u"-- " + wsComment + u"\r\n";
        }
    return wsHead.empty() ? wsHead : wsHead + u"\r\n";
}

TQVScriptLeftOut ScriptLeftOut(const TQVComparedEntry& p_oComparison, const TQVComparedEntry* p_pNode,
                               const TDBStructure& p_oSource, const TDBStructure* p_pTarget) {
    TQVScriptLeftOut oLeftOut;
    if (!p_pNode) return oLeftOut;
    CollectLeftOut(p_pNode, oLeftOut.m_aObjects);
    if (p_pNode->Data() && p_pNode->Data()->NodeType() == ntFullScript)
        CollectNotCarried(p_oComparison, p_oSource, oLeftOut.m_aStatements, p_pTarget, &oLeftOut.m_aObjects);
    return oLeftOut;
}

}  // namespace qv
