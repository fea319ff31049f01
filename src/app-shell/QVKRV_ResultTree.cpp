#include "QVKRV_ResultTree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <typeinfo>
#include <unordered_map>

#include "QVKRV_Classes.h"
#include "QVKRV_CompareTables.h"
#include "QVKRV_DBObjects_Constraints.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_DisplayTexts.h"
#include "QVKRV_TreeNodeStates.h"
#include "QVKRV_ScriptOperation.h"
#include "QVTextFile.h"

namespace qv {

namespace {

struct TCategoryDef {
    const char16_t* m_wsCaption;
    TQVKVNodeType m_kNodeType;
    int m_iImage;
};

// Creation order of the categories; the indexes below refer to it.
constexpr TCategoryDef c_aCategories[] = {
    {u"STORED PROCS", ntStoredProcs, 14},
    {u"FUNCTIONS", ntFunctions, 15},
    {u"TABLES", ntTables, 12},
    {u"VIEWS", ntViews, 13},
    {u"TRIGGERS", ntTriggers, 16},
    {u"DEFAULTS", ntDefaults, 17},
    {u"RULES", ntRules, 18},
    {u"UDTS", ntUDTs, 19},
    {u"SCHEMAS", ntSchemas, 20},
    {u"XML SCHEMA COLLS", ntXmlSchemaCollections, 21},
    {u"ROLES", ntRoles, 22},
    {u"UNSUPPORTED", ntUnsupportedItems, 24},
    {u"UNKNOWN", ntUnknownItems, 23},
};
enum TCategoryIndex {
    ciStoredProcs,
    ciFunctions,
    ciTables,
    ciViews,
    ciTriggers,
    ciDefaults,
    ciRules,
    ciUDTs,
    ciSchemas,
    ciXmlSchemaColls,
    ciRoles,
    ciUnsupported,
    ciUnknown,
};

struct TClassification {
    int m_iCategory;
    int m_iImage;
    TScriptOperationType m_kOpType;
    bool m_bFiltered;
};

TClassification Classify(const TScriptOperation& p_oOp, const TScriptGenObjectSet& p_kKinds) {
    int iCategory = ciUnknown;
    int iBase = 0;  // 0: no image of its own
    TScriptGenObject kKind = sgoNone;
    switch (p_oOp.OperationTargetType()) {
        case sotProcedure:
            iCategory = ciStoredProcs;
            iBase = 3;
            kKind = sgoProcs;
            break;
        case sotFunction:
            iCategory = ciFunctions;
            iBase = 4;
            kKind = sgoFunctions;
            break;
        case sotTable:
            iCategory = ciTables;
            iBase = 1;
            kKind = sgoTables;
            break;
        case sotView:
            iCategory = ciViews;
            iBase = 2;
            kKind = sgoViews;
            break;
        case sotTrigger:
            iCategory = ciTriggers;
            iBase = 5;
            kKind = sgoTriggers;
            break;
        case sotDefault:
            iCategory = ciDefaults;
            iBase = 6;
            kKind = sgoDefaults;
            break;
        case sotRule:
            iCategory = ciRules;
            iBase = 7;
            kKind = sgoRules;
            break;
        case sotUDT:
            iCategory = ciUDTs;
            iBase = 8;
            kKind = sgoUDTs;
            break;
        case sotSchema:
            iCategory = ciSchemas;
            iBase = 9;
            break;
        case sotXmlSchemaCollection:
            iCategory = ciXmlSchemaColls;
            iBase = 10;
            break;
        case sotRole:
            iCategory = ciRoles;
            iBase = 11;
            break;
        default: break;
    }
    TScriptOperationType kOpType = soCreate;
    if (p_oOp.OperationType() == soDrop)
        kOpType = soDrop;
    else if (p_oOp.DroppedStatus() == dstDropped)
        kOpType = soDropAndCreate;
    int iImage = 1;
    if (iBase != 0) iImage = kOpType == soDrop ? iBase + 27 : kOpType == soCreate ? iBase + 38
                                                                                  : iBase;
    const bool bFiltered = kKind != sgoNone && !p_kKinds.Contains(kKind);
    return {iCategory, iImage, kOpType, bFiltered};
}

// Category roll-up: the category's state follows the worst state of its objects.
void RollUpCategory(TQVTreeNode& p_oCategory, int p_iObjectState) {
    const int c = p_oCategory.StateIndex();
    const bool bDiff = p_iObjectState >= 2 && p_iObjectState <= 4;
    const bool bEquiv = p_iObjectState == 5 || p_iObjectState == 6 || p_iObjectState == 11;
    int iNew = c;
    if (c == 1) {
        if (bDiff)
            iNew = 2;
        else if (bEquiv)
            iNew = 5;
        else if (p_iObjectState == 9)
            iNew = 9;
    } else if (c == 5 || c == 6 || c == 11) {
        if (p_iObjectState == 9)
            iNew = 9;
        else if (bDiff)
            iNew = 2;
    } else if (c == 9) {
        if (bDiff) iNew = 2;
    }
    if (iNew == c) return;
    p_oCategory.SetStateIndex(iNew);
    p_oCategory.Data()->SetCompareStatus(iNew == 2 ? iesDifferent : iNew == 5 ? iesEquivalent
                                                                              : iesUnicodeDiffers);
}

// The key under which the structure lists an operation (kind, owner, name), upper case.
WideString OperationKey(const TScriptOperation& p_oOp) {
    const TQVSQLObjectName* pName = p_oOp.SQLObjectName();
    WideString wsOwner = pName != nullptr ? pName->OwnerNameAsWideString() : WideString();
    if (wsOwner.empty()) wsOwner = u"dbo";
    const WideString wsObject = pName != nullptr ? TrimWide(pName->ObjectNameAsWideString()) : WideString();
    return UpperCase(ModelClassName(p_oOp.ScriptedObjectRef()) + u"_|_" + wsOwner + u"." + wsObject);
}

// Appends the text upper-cased and then case-folded; notes a character outside ASCII.
void AppendFolded(WideString& p_wsKey, WideStringView p_wsText, bool& p_bNonAscii) {
    for (char16_t c : p_wsText) {
        if (c >= 0x80) {
            p_bNonAscii = true;
            p_wsKey += FoldCaseChar(UpperCaseChar(c));
        } else {
            p_wsKey += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        }
    }
}

WideStringView TrimmedView(WideStringView p_ws) {
    while (!p_ws.empty() && IsWhiteChar(p_ws.front())) p_ws.remove_prefix(1);
    while (!p_ws.empty() && IsWhiteChar(p_ws.back())) p_ws.remove_suffix(1);
    return p_ws;
}

// The model class names of the kinds met so far: the name depends only on the object's class.
class TClassNameCache {
public:
    const WideString& Get(const TQVSQLBaseObject* p_pObject) {
        const std::type_info* pType = p_pObject != nullptr ? &typeid(*p_pObject) : nullptr;
        for (const auto& [pKnown, wsName] : m_aNames)
            if (pKnown == pType) return wsName;
        return m_aNames.emplace_back(pType, ModelClassName(p_pObject)).second;
    }

private:
    std::deque<std::pair<const std::type_info*, WideString>> m_aNames;
};

// The operation's key as OperationKey makes it, case-folded after upper-casing: CompareText
// of two keys is the plain order of their folded forms.
// With p_bExactObject the object part is kept as written (a case-sensitive comparison).
void FoldOperationKey(const TScriptOperation& p_oOp, TClassNameCache& p_oClassNames, WideString& p_wsKey,
                      bool& p_bNonAscii, bool p_bExactObject) {
    const TQVSQLObjectName* pName = p_oOp.SQLObjectName();
    WideStringView wsOwner = pName != nullptr ? WideStringView(pName->OwnerNameAsWideString()) : WideStringView();
    if (wsOwner.empty()) wsOwner = u"dbo";
    const WideStringView wsObject = pName != nullptr ? TrimmedView(pName->ObjectNameAsWideString()) : WideStringView();
    const WideString& wsClass = p_oClassNames.Get(p_oOp.ScriptedObjectRef());
    p_bNonAscii = false;
    p_wsKey.clear();
    p_wsKey.reserve(wsClass.size() + 4 + wsOwner.size() + wsObject.size());
    AppendFolded(p_wsKey, wsClass, p_bNonAscii);
    p_wsKey += u"_|_";
    AppendFolded(p_wsKey, wsOwner, p_bNonAscii);
    p_wsKey += u'.';
    if (p_bExactObject)
        p_wsKey += wsObject;
    else
        AppendFolded(p_wsKey, wsObject, p_bNonAscii);
}

// Code-unit order of two texts, four units at a time over their common start.
bool CodeUnitLess(const WideString& p_wsA, const WideString& p_wsB) {
    const std::size_t n = std::min(p_wsA.size(), p_wsB.size());
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t a, b;
        std::memcpy(&a, p_wsA.data() + i, sizeof a);
        std::memcpy(&b, p_wsB.data() + i, sizeof b);
        if (a != b) break;
    }
    for (; i < n; ++i)
        if (p_wsA[i] != p_wsB[i]) return p_wsA[i] < p_wsB[i];
    return p_wsA.size() < p_wsB.size();
}

}  // namespace

std::vector<TQVResultTreeBuilder::TKeyedOperation> TQVResultTreeBuilder::SortedOperations(
    const TDBStructure& p_oDB, TQVMessageSide p_kSide, const TQVComparisonErrorHandler& p_pErrorHandler,
    bool p_bExactObjectParts) {
    const WideString wsSide = p_kSide == msdTarget ? u"Target" : u"Source";
    const bool bExact = p_oDB.CaseSensitiveNames();
    // The structure's own sorted key list inserts one key at a time, which costs quadratic
    // time on large scripts; the same order (keys compared ignoring case, the first of equal
    // keys in script order kept) comes from one stable sort of the folded keys.
    std::vector<TKeyedOperation> aAll(static_cast<std::size_t>(p_oDB.GetOperationCount()));
    TClassNameCache oClassNames;
    for (int i = 0; i < p_oDB.GetOperationCount(); ++i) {
        TKeyedOperation& oEntry = aAll[static_cast<std::size_t>(i)];
        oEntry.m_iIndex = i;
        FoldOperationKey(*p_oDB.GetOperation(i), oClassNames, oEntry.m_wsFoldedKey, oEntry.m_bNonAscii, bExact);
    }
    auto KeyLess = [](const TKeyedOperation& a, const TKeyedOperation& b) {
        return CodeUnitLess(a.m_wsFoldedKey, b.m_wsFoldedKey);
    };
    std::stable_sort(aAll.begin(), aAll.end(), KeyLess);
    std::vector<TKeyedOperation> aKept;
    aKept.reserve(aAll.size());
    for (TKeyedOperation& oEntry : aAll) {
        if (!aKept.empty() && aKept.back().m_wsFoldedKey == oEntry.m_wsFoldedKey) {
            const TScriptOperation& oOp = *p_oDB.GetOperation(oEntry.m_iIndex);
            const TScriptOperation& oKept = *p_oDB.GetOperation(aKept.back().m_iIndex);
            const WideString wsName = oOp.SQLObjectName() != nullptr ? oOp.SQLObjectName()->AsFullObjectNameWide() : u"";
            if (p_pErrorHandler) {
                TQVComparisonMessage oMessage;
                oMessage.m_kSide = p_kSide;
                oMessage.m_iLine = oOp.StartLine();
                oMessage.m_iColumn = oOp.StartColumn();
                oMessage.m_wsText = wsSide + u" script: " + ScriptOperationTypeToString(oOp.OperationType()) + u" " +
                                    ScriptOperationTargetTypeToString(oOp.OperationTargetType()) + u" \"" + wsName +
                                    u"\" (line: " + IntToWide(oOp.StartLine()) + u") repeats the one at line " +
                                    IntToWide(oKept.StartLine()) + u" and is not compared";
                p_pErrorHandler(oMessage);
            }
            continue;
        }
        aKept.push_back(std::move(oEntry));
    }
    if (p_bExactObjectParts && !bExact) {
        // Paired with a side of case-sensitive names: the keys left keep their object parts as
        // written (this side holds each of them once, by its own rule).
        for (TKeyedOperation& oEntry : aKept)
            FoldOperationKey(*p_oDB.GetOperation(oEntry.m_iIndex), oClassNames, oEntry.m_wsFoldedKey,
                             oEntry.m_bNonAscii, true);
        std::stable_sort(aKept.begin(), aKept.end(), KeyLess);
    }
    return aKept;
}

namespace {

// The watch of one build: a step's status text and progress, each step a place to stop.
class TBuildSteps {
public:
    explicit TBuildSteps(const TQVTreeBuildWatch& p_oWatch) : m_oWatch(p_oWatch) {}
    void Step(const WideString& p_wsText, std::size_t p_iTotal) const {
        Check();
        if (m_oWatch.m_pStatus) m_oWatch.m_pStatus(p_wsText);
        if (m_oWatch.m_pSetMax) m_oWatch.m_pSetMax(static_cast<std::int32_t>(p_iTotal));
        if (m_oWatch.m_pSetPos) m_oWatch.m_pSetPos(0);
    }
    void Position(std::size_t p_iPos) const {
        Check();
        if (m_oWatch.m_pSetPos) m_oWatch.m_pSetPos(static_cast<std::int32_t>(p_iPos));
    }

private:
    void Check() const {
        if (m_oWatch.m_pCancelled && m_oWatch.m_pCancelled()) throw ECompareCancelled();
    }
    const TQVTreeBuildWatch& m_oWatch;
};

}  // namespace

void TQVResultTreeBuilder::BuildComparisonTree(const TScriptGenObjectSet& p_kKinds,
                                               const TQVComparisonErrorHandler& p_pErrorHandler,
                                               TSourceTargetName& p_oNames, const TQVTreeBuildWatch& p_oWatch) {
    const TBuildSteps oSteps(p_oWatch);
    m_oTree.Clear();
    m_aCategories.clear();
    m_oLeafNames.clear();
    auto MakeGroupData = [](TQVKVNodeLevel p_kLevel, TQVKVNodeType p_kType) {
        TTreeViewCompareResultData oData;
        oData.SetNodeLevel(p_kLevel);
        oData.SetNodeType(p_kType);
        oData.SetCompareStatus(iesEqual);
        return oData;
    };
    TQVTreeNode* pRoot = m_oTree.AddRoot(u"FULL SCRIPT");
    pRoot->SetImageIndex(0);
    pRoot->SetSelectedIndex(0);
    pRoot->SetStateIndex(siEqual);
    pRoot->SetData(MakeGroupData(nlScript, ntFullScript));
    for (const TCategoryDef& oDef : c_aCategories) {
        TQVTreeNode* pCat = pRoot->AddChild(oDef.m_wsCaption);
        pCat->SetImageIndex(oDef.m_iImage);
        pCat->SetSelectedIndex(oDef.m_iImage);
        pCat->SetStateIndex(siEqual);
        pCat->SetData(MakeGroupData(nlCategory, oDef.m_kNodeType));
        m_aCategories.push_back(pCat);
    }

    oSteps.Step(u"Associating DROPs and CREATEs", 100);
    m_oSourceDB.AssociateDropsAndCreates();
    oSteps.Position(50);
    m_oTargetDB.AssociateDropsAndCreates();
    oSteps.Position(100);

    // A side read from a case-sensitive database may hold T and t: the comparison then
    // matches names exactly, on both sides.
    const bool bExact = m_oSourceDB.CaseSensitiveNames() || m_oTargetDB.CaseSensitiveNames();
    p_oNames.SetCaseSensitiveNames(bExact);
    oSteps.Step(u"Sorting script objects", 100);
    std::vector<TKeyedOperation> aS = SortedOperations(m_oSourceDB, msdSource, p_pErrorHandler, bExact);
    oSteps.Position(50);
    std::vector<TKeyedOperation> aT = SortedOperations(m_oTargetDB, msdTarget, p_pErrorHandler, bExact);
    oSteps.Position(100);

    // Both lists are in folded-key order with each folded key once, so one pass pairs each
    // source entry with the only target entry that can share its key. A pair is compared
    // when the upper-case keys are equal; a matched entry is marked taken so that what is
    // left is exactly the target-only set, in key order. A key is not looked at again once
    // the pass has gone by it: its text is freed there, while the tree grows.
    std::vector<bool> aTaken(aT.size(), false);
    std::size_t iT = 0;
    oSteps.Step(u"Finding matching script objects", aS.size());
    std::size_t iPosition = 0;
    for (TKeyedOperation& oEntry : aS) {
        oSteps.Position(++iPosition);
        TScriptOperation* pSource = m_oSourceDB.GetOperation(oEntry.m_iIndex);
        const TClassification oClass = Classify(*pSource, p_kKinds);
        while (iT < aT.size() && CodeUnitLess(aT[iT].m_wsFoldedKey, oEntry.m_wsFoldedKey)) {
            WideString().swap(aT[iT].m_wsFoldedKey);
            ++iT;
        }
        TScriptOperation* pTarget = nullptr;
        if (iT < aT.size() && aT[iT].m_wsFoldedKey == oEntry.m_wsFoldedKey) {
            TScriptOperation* pCandidate = m_oTargetDB.GetOperation(aT[iT].m_iIndex);
            if ((!oEntry.m_bNonAscii && !aT[iT].m_bNonAscii) || OperationKey(*pSource) == OperationKey(*pCandidate)) {
                aTaken[iT] = true;
                pTarget = pCandidate;
            }
        }
        WideString().swap(oEntry.m_wsFoldedKey);
        if (!oClass.m_bFiltered)
            AddObjectNode(m_aCategories[static_cast<std::size_t>(oClass.m_iCategory)], pSource, pTarget,
                          oClass.m_kOpType, oClass.m_iImage, p_pErrorHandler, p_oNames);
    }
    oSteps.Step(u"Dealing with missing script objects",
                static_cast<std::size_t>(std::count(aTaken.begin(), aTaken.end(), false)));
    iPosition = 0;
    for (std::size_t i = 0; i < aT.size(); ++i) {
        if (aTaken[i]) continue;
        oSteps.Position(++iPosition);
        TScriptOperation* pTarget = m_oTargetDB.GetOperation(aT[i].m_iIndex);
        const TClassification oClass = Classify(*pTarget, p_kKinds);
        if (!oClass.m_bFiltered)
            AddObjectNode(m_aCategories[static_cast<std::size_t>(oClass.m_iCategory)], nullptr, pTarget,
                          oClass.m_kOpType, oClass.m_iImage, p_pErrorHandler, p_oNames);
    }

    auto AddPlain = [](TQVTreeNode* p_pCategory, const WideString& p_wsText) {
        TQVTreeNode* pNode = p_pCategory->AddChild(p_wsText);
        pNode->SetImageIndex(27);
        pNode->SetSelectedIndex(27);
        return pNode;
    };
    // A statement the model does not hold, or whose kind the reader does not know, is
    // compared by its text alone: one the other side holds in the same text (under the same
    // caption, where the caption is not made from the text) is no difference (each pairs once).
    auto AddVerbatimNodes = [&](TQVTreeNode* p_pCategory, int p_iSourceCount, int p_iTargetCount, auto p_fCaption,
                                auto p_fText, bool p_bSameCaption) {
        // Texts alike have the same characters outside whitespace: the candidates of a target
        // statement are looked up by them, so that many statements pair in linear time.
        auto Key = [](const WideString& p_wsText) {
            WideString wsKey;
            for (const char16_t c : p_wsText)
                if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') wsKey += c;
            return wsKey;
        };
        std::vector<TQVTreeNode*> aSourceNodes;
        std::vector<WideString> aSourceCaptions;
        std::unordered_map<WideString, std::vector<std::size_t>> oSourceByKey;
        for (int i = 0; i < p_iSourceCount; ++i) {
            aSourceCaptions.push_back(p_fCaption(m_oSourceDB, i));
            aSourceNodes.push_back(AddPlain(p_pCategory, u"SOURCE: " + aSourceCaptions.back()));
            oSourceByKey[Key(p_fText(m_oSourceDB, i))].push_back(static_cast<std::size_t>(i));
        }
        std::vector<bool> aPaired(aSourceNodes.size(), false);
        for (int i = 0; i < p_iTargetCount; ++i) {
            const WideString wsCaption = p_fCaption(m_oTargetDB, i);
            TQVTreeNode* pNode = AddPlain(p_pCategory, u"TARGET: " + wsCaption);
            const WideString wsText = p_fText(m_oTargetDB, i);
            const auto itCandidates = oSourceByKey.find(Key(wsText));
            if (itCandidates == oSourceByKey.end()) continue;
            for (const std::size_t j : itCandidates->second) {
                if (aPaired[j] || (p_bSameCaption && aSourceCaptions[j] != wsCaption) ||
                    !SameStatementText(p_fText(m_oSourceDB, static_cast<int>(j)), wsText))
                    continue;
                aPaired[j] = true;
                aSourceNodes[j]->SetSameOnBothSides(true);
                pNode->SetSameOnBothSides(true);
                break;
            }
        }
    };
    AddVerbatimNodes(
        m_aCategories[ciUnsupported], m_oSourceDB.GetUnsupportedCount(), m_oTargetDB.GetUnsupportedCount(),
        [](const TDBStructure& p_oDB, int p_i) { return p_oDB.GetUnsupported(p_i)->NameAsWideString(); },
        [](const TDBStructure& p_oDB, int p_i) { return p_oDB.GetUnsupported(p_i)->VerbatimTextAsWideString(); }, true);
    AddVerbatimNodes(
        m_aCategories[ciUnknown], m_oSourceDB.GetUnknownCount(), m_oTargetDB.GetUnknownCount(),
        [](const TDBStructure& p_oDB, int p_i) { return p_oDB.GetUnknown(p_i)->GetMadeUpNameWide(); },
        [](const TDBStructure& p_oDB, int p_i) { return p_oDB.GetUnknown(p_i)->VerbatimTextAsWideString(); }, false);

    m_oLeafNames.clear();

    oSteps.Step(u"Sorting tree view", 100);
    m_aCategories[ciTables]->AlphaSort();
    oSteps.Position(25);
    m_aCategories[ciStoredProcs]->AlphaSort();
    oSteps.Position(50);
    m_aCategories[ciViews]->AlphaSort();
    oSteps.Position(75);
    m_aCategories[ciTriggers]->AlphaSort();
    oSteps.Position(100);

    // Database-level properties: full-text option and catalogs.
    TQVStringList oMissing, oExtra, oModified, oModifiedTarget;
    TDBStructureCompare().CompareStructures(&m_oSourceDB, &m_oTargetDB, oMissing, oExtra, oModified, oModifiedTarget,
                                            *pRoot->Data());
    int iDBState = 1;
    if (pRoot->Data()->CompareStatus() != iesEqual)
        iDBState = 2;
    else if (oModified.Count() > 0 || oModifiedTarget.Count() > 0)
        iDBState = 2;
    else if (oExtra.Count() > 0 && oMissing.Count() == 0)
        iDBState = 4;
    else if (oExtra.Count() > 0)
        iDBState = 2;
    else if (oMissing.Count() > 0)
        iDBState = 3;
    std::vector<int> aStates = {iDBState};
    for (int iCat : {ciStoredProcs, ciViews, ciTables, ciFunctions, ciTriggers, ciDefaults, ciRules, ciUDTs, ciSchemas,
                     ciXmlSchemaColls, ciRoles})
        aStates.push_back(m_aCategories[static_cast<std::size_t>(iCat)]->StateIndex());
    pRoot->SetStateIndex(CombinedStateIndex(aStates));
}

const TQVTextHandle& TQVResultTreeBuilder::SharedLeafName(const TQVTextHandle& p_oName) {
    // The key views the text of the handle the map keeps.
    return m_oLeafNames.try_emplace(WideStringView(p_oName.Get()), p_oName).first->second;
}

TQVTreeNode* TQVResultTreeBuilder::AddObjectNode(TQVTreeNode* p_pCategory, TScriptOperation* p_pSource,
                                                 TScriptOperation* p_pTarget, TScriptOperationType p_kOpType,
                                                 int p_iImage, const TQVComparisonErrorHandler& p_pErrorHandler,
                                                 const TSourceTargetName& p_oNames) {
    // Filled by the comparer, then kept by the node made for it.
    TTreeViewCompareResultData oData;
    TTreeViewCompareResultData* pData = &oData;
    pData->SetItem1(p_pSource);
    pData->SetItem2(p_pTarget);
    pData->SetNodeLevel(nlObject);
    pData->SetOperationType(p_kOpType);

    TCompareResultList oChildren;
    bool bError = false;
    WideString wsError;
    if (p_pSource != nullptr)
        p_pSource->CompareWide(p_pTarget, false, oChildren, *pData, p_oNames, bError, wsError);
    else if (p_pTarget != nullptr)
        p_pTarget->CompareWide(nullptr, true, oChildren, *pData, p_oNames, bError, wsError);
    else
        pData->SetCompareStatus(iesDifferent);
    // The comparer may have changed the node level; the tree's level is fixed here.
    pData->SetNodeLevel(nlObject);
    pData->SetOperationType(p_kOpType);
    if (bError && p_pErrorHandler) {
        // About the pair, not one script: listed with the source; it names no line.
        TQVComparisonMessage oMessage;
        oMessage.m_wsText = wsError;
        p_pErrorHandler(oMessage);
    }
    if (pData->CompareStatus() == iesDifferent) {
        if (p_pTarget == nullptr)
            pData->SetCompareStatus(iesExtra);
        else if (p_pSource == nullptr)
            pData->SetCompareStatus(iesMissing);
    }

    const TScriptOperation* pNamed = p_pSource != nullptr ? p_pSource : p_pTarget;
    WideString wsCaption =
        pNamed != nullptr && pNamed->GetObjectName() != nullptr ? GetObjectDisplayName(*pNamed->GetObjectName()) : u"";
    // The caption is most often the item name: then the two share one copy.
    TQVTreeNode* pNode = p_pCategory->AddChild(wsCaption == pData->ItemNameAsWideString()
                                                   ? pData->ItemNameText()
                                                   : TQVTextHandle(std::move(wsCaption)));
    pNode->SetImageIndex(p_iImage);
    pNode->SetSelectedIndex(p_iImage);
    pData = pNode->SetData(std::move(oData));
    const int iState = p_pTarget == nullptr ? 4 : p_pSource == nullptr ? 3
                                                                       : StatusToStateIndex(pData->CompareStatus());
    pNode->SetStateIndex(iState);

    pNode->ReserveChildren(static_cast<int>(oChildren.size()));
    for (auto& oChild : oChildren) {
        TTreeViewCompareResultData* pLeafData = oChild.get();
        // A name the structures keep is no copy; a name made for the leaf is shared by all of
        // that name.
        if (!pLeafData->ItemNameText().IsEmpty() && !pLeafData->ItemNameText().IsKept())
            pLeafData->SetItemNameText(SharedLeafName(pLeafData->ItemNameText()));
        // The leaf's caption is its item name, one copy for both.
        TQVTextHandle oLeafCaption = pLeafData->ItemNameText();
        if (oLeafCaption.IsEmpty())
            if (const TQVSQLIndex* pIndex = LeafIndexOf(*pLeafData))
                oLeafCaption = TQVTextHandle(pIndex->GetUnnamedSummaryTextWide());
        TQVTreeNode* pLeaf = pNode->AddChild(std::move(oLeafCaption));
        const int iLeafImage = pLeafData->Tag() == 1 ? 26 : 25;
        pLeaf->SetImageIndex(iLeafImage);
        pLeaf->SetSelectedIndex(iLeafImage);
        pLeaf->SetStateIndex(LeafStatusToStateIndex(pLeafData->CompareStatus()));
        pLeaf->SetData(std::move(*pLeafData));
    }

    RollUpCategory(*p_pCategory, iState);
    return pNode;
}

namespace {

// The two-character status codes of a report, each made once: a status without a code raises
// where it is met.
class TReportCodes {
public:
    const WideString& Of(const TQVTreeNode* p_pNode) {
        if (p_pNode->Data() == nullptr) return m_wsNoData;
        const TItemEqualStatus kStatus = p_pNode->Data()->CompareStatus();
        WideString& wsCode = m_awsCodes[kStatus];
        if (wsCode.empty()) wsCode = ItemEqualStatusToCode(kStatus);
        return wsCode;
    }

private:
    const WideString m_wsNoData = u"  ";
    std::array<WideString, 256> m_awsCodes;  // by status; every code has two characters
};

// The nodes below p_pNode in tree order, each handed to p_fNode with its level (the
// categories below the root 1).
template <class TNodeFn>
void ForEachReportNode(const TQVTreeNode* p_pNode, int p_iLevel, TNodeFn& p_fNode) {
    for (int i = 0; i < p_pNode->Count(); ++i) {
        const TQVTreeNode* pChild = p_pNode->Item(i);
        p_fNode(pChild, p_iLevel);
        ForEachReportNode(pChild, p_iLevel + 1, p_fNode);
    }
}

// A category the report has no lines for (its objects still have theirs).
bool HiddenReportCategory(const TQVTreeNode* p_pNode, const WideString& p_wsFormatVersion) {
    const WideString& ws = p_pNode->Text();
    return ((ws == u"SCHEMAS" || ws == u"XML SCHEMA COLLS") && !p_pNode->HasChildren()) ||
           (ws == u"ROLES" && p_wsFormatVersion == c_wsReportFormat221);
}

bool HasCharAbove255OrNul(const WideString& p_ws) {
    return std::any_of(p_ws.begin(), p_ws.end(), [](char16_t c) { return c > 255 || c == u'\0'; });
}

}  // namespace

void WriteBatchReport(const TQVTreeView& p_oTree, const WideString& p_wsFileName,
                      const WideString& p_wsFormatVersion, const TQVDateTime& p_oNow) {
    const TQVTreeNode* pRoot = p_oTree.GetFirstNode();
    std::vector<WideString> aHeader;
    aHeader.push_back(u"Comparison Report - " + p_oNow.ToReportText());
    aHeader.emplace_back();
    const int iTotal = GetReportTotalNodeCount(p_oTree, p_wsFormatVersion) - CountEmptySchemaCategoryNodes(p_oTree);
    aHeader.push_back(u"Total Nodes = " + IntToWide(iTotal));
    aHeader.push_back(u"Differences =  " + IntToWide(CountReportDifferences(pRoot, p_wsFormatVersion)));
    // A first pass meets every status (one without a code raises before the file exists) and
    // decides the file's encoding: UTF-16 when a caption below the root has a character above
    // 255 or a NUL, else UTF-8 when a line has a character outside ASCII. Every caption below
    // the root is on a line of its own but those of the categories left out, which are ASCII.
    bool bAscii = std::all_of(aHeader.begin(), aHeader.end(), [](const WideString& p_ws) { return IsAsciiText(p_ws); });
    bool bWide = false;
    TReportCodes oCodes;
    const int iFirstLevel = pRoot != nullptr ? pRoot->Level() + 1 : 1;
    if (p_oTree.RootCount() == 1) {
        // The tree has counted the captions below its root.
        auto MeetStatus = [&oCodes](const TQVTreeNode* p_pNode, int p_iLevel) {
            if (p_iLevel >= 2) oCodes.Of(p_pNode);
        };
        ForEachReportNode(pRoot, iFirstLevel, MeetStatus);
        bWide = p_oTree.CaptionsAbove255OrNul() > 0;
        bAscii = bAscii && p_oTree.CaptionsOutsideAscii() == 0;
    } else if (pRoot != nullptr) {
        auto MeetNode = [&](const TQVTreeNode* p_pNode, int p_iLevel) {
            if (p_iLevel >= 2) oCodes.Of(p_pNode);
            const WideString& ws = p_pNode->Text();
            bWide = bWide || HasCharAbove255OrNul(ws);
            if (p_iLevel >= 2 || !HiddenReportCategory(p_pNode, p_wsFormatVersion)) bAscii = bAscii && IsAsciiText(ws);
        };
        ForEachReportNode(pRoot, iFirstLevel, MeetNode);
    }

    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Rewrite();
    // A report all in ASCII is written as it goes: the file would hold it whole otherwise,
    // in case a later line made it UTF-8.
    if (bWide)
        oFile.SetUnicode(true);
    else if (!bAscii)
        oFile.SetUtf8UnlessAscii(true);
    for (const WideString& wsLine : aHeader) oFile.WriteLn(wsLine);
    // A NUL in a name is shown as the symbol for it, never written as it is.
    constexpr char16_t c_cShownNul = u'\u2400';
    const WideString wsEmpty;
    WideString wsLine;
    auto WriteNode = [&](const TQVTreeNode* p_pNode, int p_iLevel) {
        if (p_iLevel == 1) {
            if (HiddenReportCategory(p_pNode, p_wsFormatVersion)) return;
            oFile.WriteLn(wsEmpty);
            oFile.WriteLn(p_pNode->Text());
            oFile.WriteLn(wsEmpty);
            return;
        }
        wsLine.assign(p_iLevel == 2 ? u"  " : u"    ");
        wsLine += oCodes.Of(p_pNode);
        wsLine += u"  ";
        wsLine += p_pNode->Text();
        std::replace(wsLine.begin(), wsLine.end(), u'\0', c_cShownNul);
        oFile.WriteLn(wsLine);
    };
    if (pRoot != nullptr) ForEachReportNode(pRoot, iFirstLevel, WriteNode);
    oFile.Close();
}

void TQVErrorFile::Create(const TQVDateTime& p_oNow) {
    m_oFile.reset();
    if (m_wsFileName.empty()) return;
    auto oFile = std::make_unique<TQVTextFile>();
    oFile->AssignFile(m_wsFileName);
    oFile->Rewrite();
    // Messages quote script text: outside ASCII the file is UTF-8 with its mark.
    oFile->SetUtf8UnlessAscii(true);
    m_oFile = std::move(oFile);
    AppendLines({u"Error Output File - " + p_oNow.ToReportText(), u""});
}

void TQVErrorFile::AppendLines(const std::vector<WideString>& p_aLines) {
    if (!m_oFile) return;
    try {
        for (const WideString& wsLine : p_aLines) m_oFile->WriteLn(wsLine);
    } catch (const EInOutError&) {
        m_oFile.reset();
        throw;
    }
}

void TQVErrorFile::WriteParseMessagesToErrorFile(const std::vector<TQVComparisonMessage>& p_aMessages,
                                                 TQVMessageSide p_kSide) {
    std::vector<WideString> aLines;
    for (const TQVComparisonMessage& oMessage : p_aMessages)
        if (oMessage.m_kSide == p_kSide && (oMessage.m_kKind == cmkParseError || oMessage.m_kKind == cmkParseWarning))
            aLines.push_back(MessageLine(oMessage));
    aLines.emplace_back();
    AppendLines(aLines);
}

void TQVErrorFile::WriteLeftOutToErrorFile(const std::vector<TQVComparisonMessage>& p_aMessages,
                                           TQVMessageSide p_kSide) {
    std::vector<WideString> aLines;
    for (const TQVComparisonMessage& oMessage : p_aMessages)
        if (oMessage.m_kSide == p_kSide && oMessage.m_kKind == cmkLeftOut) aLines.push_back(oMessage.m_wsText);
    if (aLines.empty()) return;
    aLines.emplace_back();
    AppendLines(aLines);
}

void TQVErrorFile::WriteComparisonErrorsToFile(const std::vector<WideString>& p_aLines, int /*p_iMessageId*/) {
    std::vector<WideString> aLines;
    for (const WideString& wsLine : p_aLines) aLines.push_back(u"Error During Comparison: " + wsLine);
    aLines.emplace_back();
    AppendLines(aLines);
}

void TQVErrorFile::Close() {
    if (!m_oFile) return;
    std::unique_ptr<TQVTextFile> oFile = std::move(m_oFile);
    oFile->Close();
}

namespace {

// The schema object a leaf's result stands for (its source item, else its target item).
TQVSQLObjectWithProperties* LeafItemOf(const TTreeViewCompareResultData& p_oData) {
    if (p_oData.NodeLevel() != nlLeaf) return nullptr;
    return p_oData.HasItem1() ? p_oData.Item1Object() : p_oData.Item2Object();
}

}  // namespace

TQVSQLIndex* LeafIndexOf(const TTreeViewCompareResultData& p_oData) {
    return dynamic_cast<TQVSQLIndex*>(LeafItemOf(p_oData));
}

WideString NodeItemKindCaption(const TTreeViewCompareResultData& p_oData) {
    // An index created by CREATE INDEX is read as a constraint of the index kinds.
    const auto* pConstraint = dynamic_cast<const TQVSQLConstraint*>(LeafItemOf(p_oData));
    const bool bIndex = LeafIndexOf(p_oData) != nullptr ||
                        (pConstraint != nullptr && (pConstraint->ConstraintType() == dbctIndex ||
                                                    pConstraint->ConstraintType() == dbctXmlIndex));
    return bIndex ? WideString(u"Index") : NodeTypeToCaption(p_oData.NodeType());
}

}  // namespace qv
