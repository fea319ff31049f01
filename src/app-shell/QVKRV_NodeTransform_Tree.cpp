// The tree's side of the change scripts (QVKRV_NodeTransform.h): a node's pairs handed to
// the engine's change-script planning, the commands a node allows, and the transform of the
// node a path names.
#include "QVKRV_NodeTransform.h"

#include <algorithm>

#include "QVException.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ErrorConstants.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_TransformTable.h"
#include "QVKRV_TreeNodePaths.h"
#include "QVKRV_TreeNodeStates.h"

namespace qv {

bool ChildNodesFailed(const TQVTreeNode* p_pNode) {
    auto Failed = [](const TQVTreeNode* p) { return p->Data() && p->Data()->CompareStatus() == iesMadeEqualOrFailed; };
    for (int i = 0; p_pNode && i < p_pNode->Count(); ++i) {
        const TQVTreeNode* pChild = p_pNode->Item(i);
        if (pChild->Data()) {
            if (Failed(pChild)) return true;
            continue;
        }
        for (int j = 0; j < pChild->Count(); ++j)
            if (Failed(pChild->Item(j))) return true;
    }
    return false;
}

namespace {

const TQVSQLBaseObject* ObjectOf(TScriptOperation* p_pOperation) {
    return p_pOperation ? p_pOperation->GetScriptedObjectRef() : nullptr;
}

bool IsTransformableCategory(TQVKVNodeType p_kType) { return p_kType >= ntFullScript && p_kType <= ntRoles; }

bool TransformEnabled(const TQVTreeNode* p_pNode, const TTreeViewCompareResultData& p_oData) {
    switch (p_oData.NodeLevel()) {
        case nlScript:
        case nlCategory:
            if (!IsTransformableCategory(p_oData.NodeType())) return false;
            if (ChildNodesDiffer(p_pNode) && !ChildNodesFailed(p_pNode)) return true;
            return p_oData.NodeLevel() == nlScript && p_pNode->StateIndex() != siEqual;
        case nlObject: {
            const TItemEqualStatus k = p_oData.CompareStatus();
            return k != iesIndexDiffers && k != iesEqual && k != iesMadeEqual && k != iesMadeEqualOrFailed;
        }
        case nlNone:
        case nlLeaf: return false;
    }
    return false;
}

bool ProcedureTakesNoParameters(const TTreeViewCompareResultData& p_oData) {
    const TQVSQLBaseObject* pObject = ObjectOf(p_oData.Item2Operation());
    if (pObject == nullptr) pObject = ObjectOf(p_oData.Item1Operation());
    const auto* pProc = dynamic_cast<const TQVSQLStoredProc*>(pObject);
    return pProc != nullptr && pProc->GetParamCount() == 0;
}

TQVSQLTable* TableOf(TScriptOperation* p_pOperation) {
    return p_pOperation ? dynamic_cast<TQVSQLTable*>(p_pOperation->GetScriptedObjectRef()) : nullptr;
}

void ClearWorkingDefaultsOfTableNode(const TQVTreeNode* p_pNode) {
    const TTreeViewCompareResultData* pData = p_pNode->Data();
    if (pData == nullptr) return;
    std::vector<TQVSQLField*> aFields;
    GetFieldsWithWorkingDefaults(TableOf(pData->Item1Operation()), TableOf(pData->Item2Operation()), aFields);
    for (TQVSQLField* pField : aFields) pField->SetWorkingDefaultValue(Variant::OfKind(varNull));
}

void ClearWorkingDefaultsOfCategory(const TQVTreeNode* p_pCategory) {
    for (int i = 0; p_pCategory && i < p_pCategory->Count(); ++i) ClearWorkingDefaultsOfTableNode(p_pCategory->Item(i));
}

}  // namespace

TQVNodeActionState NodeActionState(const TQVTreeNode* p_pNode) {
    TQVNodeActionState oState;
    const TTreeViewCompareResultData* pData = p_pNode ? p_pNode->Data() : nullptr;
    if (pData == nullptr) return oState;
    oState.m_bCompareSQLText = pData->Item1Operation() != nullptr && pData->Item2Operation() != nullptr;
    oState.m_bExecuteProcedureVisible = pData->NodeLevel() == nlObject && pData->NodeType() == ntStoredProc;
    oState.m_bExecuteProcedureEnabled = oState.m_bExecuteProcedureVisible && ProcedureTakesNoParameters(*pData);
    oState.m_bClearWorkingDefaults = pData->NodeLevel() == nlScript || pData->NodeType() == ntTables ||
                                     (pData->NodeLevel() == nlObject && pData->NodeType() == ntTable &&
                                      oState.m_bCompareSQLText);
    oState.m_bTransform = TransformEnabled(p_pNode, *pData);
    return oState;
}

void ClearWorkingDefaultsOfNode(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode) {
    const TTreeViewCompareResultData* pData = p_pNode ? p_pNode->Data() : nullptr;
    if (pData == nullptr) return;
    if (pData->NodeLevel() == nlScript)
        ClearWorkingDefaultsOfCategory(FindCategoryNode(p_oTree, ntTables));
    else if (pData->NodeType() == ntTables)
        ClearWorkingDefaultsOfCategory(p_pNode);
    else if (pData->NodeLevel() == nlObject && pData->NodeType() == ntTable)
        ClearWorkingDefaultsOfTableNode(p_pNode);
}

TQVTreeNode* FindCategoryNode(const TQVTreeView& p_oTree, TQVKVNodeType p_kType) {
    return CategoryOf(static_cast<const TQVTreeNode*>(p_oTree.GetFirstNode()), p_kType);
}

TQVTreeNode* FindObjectNode(const TQVTreeView& p_oTree, TQVKVNodeType p_kType, const TQVSQLObjectName& p_oName) {
    return ObjectOfCategory(static_cast<const TQVTreeNode*>(p_oTree.GetFirstNode()), p_kType, p_oName);
}

namespace {

// The tree's first root as the comparison, and the node's entry (the comparison itself for
// the root), as the change-script planning reads them: their pairs, captions and entries,
// borrowed from the tree.
class TNodeEntries {
public:
    TNodeEntries(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode)
        : m_bRoot(p_pNode && p_pNode == p_oTree.GetFirstNode()),
          m_oComparison(p_oTree.GetFirstNode()),
          m_oNode(m_bRoot ? nullptr : p_pNode) {}
    const TQVComparedEntry& Comparison() const { return m_oComparison.Top(); }
    const TQVComparedEntry* Node() const { return m_bRoot ? &m_oComparison.Top() : &m_oNode.Top(); }

private:
    bool m_bRoot;
    TQVComparedEntries m_oComparison;
    TQVComparedEntries m_oNode;
};

}  // namespace

void GetChangeScriptForNode(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode,
                            const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter,
                            bool p_bDoNotPreserveData, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning) {
    {
        // The comparison's entries are given back before the order, where the script is at
        // its largest.
        const TNodeEntries oEntries(p_oTree, p_pNode);
        GetChangeScriptInPhaseOrder(oEntries.Comparison(), oEntries.Node(), p_oContext, p_pScripter,
                                    p_bDoNotPreserveData, p_oStatements, p_bConvertWarning);
    }
    OrderChangeScript(p_oStatements, p_oContext, p_pScripter);
}

TQVScriptLeftOut ChangeScriptLeftOut(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode,
                                     const TDBStructure& p_oSource, const TDBStructure* p_pTarget) {
    if (!p_pNode) return {};
    const TNodeEntries oEntries(p_oTree, p_pNode);
    return ScriptLeftOut(oEntries.Comparison(), oEntries.Node(), p_oSource, p_pTarget);
}

WideString DroppedWithRowsQuestion(const std::vector<TQVDroppedWithRows>& p_aDropped) {
    int iTables = 0;
    for (const TQVDroppedWithRows& oDropped : p_aDropped) iTables += oDropped.m_bTable ? 1 : 0;
    const int iColumns = static_cast<int>(p_aDropped.size()) - iTables;
    auto Count = [](int p_iCount, const char16_t* p_wsOne, const char16_t* p_wsMany) {
        return IntToWide(p_iCount) + u" " + (p_iCount == 1 ? p_wsOne : p_wsMany);
    };
    WideString wsWhat;
    if (iTables > 0) wsWhat = Count(iTables, u"table", u"tables");
    if (iColumns > 0) wsWhat += (wsWhat.empty() ? u"" : u" and ") + Count(iColumns, u"column", u"columns");
    WideString wsText = u"This change drops " + wsWhat + u" that may hold rows, and their rows go with them:\r\n";
    // A box holds a few thousand characters: past them the rest is counted, and the change
    // script names every one at its head.
    constexpr std::size_t c_iNamesAtMost = 20, c_iTextAtMost = 3000;
    std::size_t iNamed = 0;
    for (; iNamed < p_aDropped.size() && iNamed < c_iNamesAtMost &&
           wsText.size() + p_aDropped[iNamed].m_wsNote.size() < c_iTextAtMost;
         ++iNamed)
        wsText += u"\r\n" + p_aDropped[iNamed].m_wsNote;
    if (iNamed < p_aDropped.size())
        wsText += u"\r\n... and " + IntToWide(static_cast<long long>(p_aDropped.size() - iNamed)) +
                  u" more, each named at the head of the change script";
    return wsText + u"\r\n\r\nApply the change?";
}

TQVTreeNode* FindNodeByPathStrict(TQVTreeView& p_oTree, const WideString& p_wsPath, WideString& p_wsMissing) {
    const WideString wsSep = c_wsNodePathSeparator;
    TQVTreeNode* pNode = nullptr;
    std::size_t iStart = 0;
    while (true) {
        std::size_t iEnd = p_wsPath.find(wsSep, iStart);
        WideString wsElement = p_wsPath.substr(iStart, iEnd == WideString::npos ? WideString::npos : iEnd - iStart);
        TQVTreeNode* pFound = nullptr;
        const int iCount = pNode ? pNode->Count() : p_oTree.RootCount();
        for (int i = 0; i < iCount && !pFound; ++i) {
            TQVTreeNode* pCandidate = pNode ? pNode->Item(i) : p_oTree.Root(i);
            if (SameText(TrimWide(pCandidate->Text()), TrimWide(wsElement))) pFound = pCandidate;
        }
        if (!pFound) {
            p_wsMissing = wsElement;
            return nullptr;
        }
        pNode = pFound;
        if (iEnd == WideString::npos) break;
        iStart = iEnd + wsSep.size();
    }
    return pNode;
}

bool TransformNodeByPath(TQVTreeView& p_oTree, const TQVNodeScriptContext& p_oContext,
                         const TQVTransformRequest& p_oRequest, TSQLScripter* p_pScripter,
                         TQVChangeScriptFiles& p_oFiles, std::vector<WideString>& p_aErrors) {
    WideString wsPath = p_oRequest.m_wsPath;
    if (!wsPath.empty() && wsPath.front() == u'\\') wsPath.erase(0, 1);
    WideString wsRewritten;
    for (char16_t c : wsPath) c == u'\\' ? wsRewritten += c_wsNodePathSeparator : wsRewritten += c;
    WideString wsMissing;
    TQVTreeNode* pNode = FindNodeByPathStrict(p_oTree, wsRewritten, wsMissing);
    if (!pNode) {
        // The path as the user wrote it: the separator the search uses is not theirs.
        p_aErrors.push_back(u"Unable to find node from path " + p_oRequest.m_wsPath + u" (no node \"" + wsMissing +
                            u"\")");
        return false;
    }
    try {
        TQVSQLStatements oStatements;
        bool bConvertWarning = false;
        GetChangeScriptForNode(p_oTree, pNode, p_oContext, p_pScripter, p_oRequest.m_bDoNotPreserveData, oStatements,
                               bConvertWarning);
        if (bConvertWarning) {
            // Batch mode asks nobody: without -disablewarnings the transform stops here.
            p_aErrors.push_back(c_wsConvertWarning);
            if (!p_oRequest.m_bDisableWarnings) return false;
        }
        // Tables and columns that go with their rows stop the run as well, unless warnings are
        // disabled; each is named with the run's messages and at the script's head.
        const std::vector<TQVDroppedWithRows> aDropped = DroppedWithRows(oStatements);
        if (!aDropped.empty()) {
            p_aErrors.push_back(c_wsDropWarning);
            for (const TQVDroppedWithRows& oDropped : aDropped) p_aErrors.push_back(oDropped.m_wsNote);
            if (!p_oRequest.m_bDisableWarnings) return false;
        }
        // The script's text as pieces (the head, each statement and delimiter), joined only
        // where it is applied: a script written to its file is encoded from the statements.
        std::vector<TQVTextSpan> aScript;
        aScript.push_back(TQVTextSpan());
        oStatements.AppendTextPieces(aScript, c_wsBatchDelimiter, c_wsStatementDelimiter);
        // A NUL ends the text for the tools that run scripts: what stands after it in its
        // batch would be cut off. Such a script is neither written nor run.
        if (std::any_of(aScript.begin(), aScript.end(),
                        [](const TQVTextSpan& o) { return o.Contains(u'\0'); })) {
            p_aErrors.push_back(
                u"The change script was not made: a name in it holds a NUL character, which a script "
                u"cannot carry");
            return false;
        }
        // What the script leaves out is named at its head and in the errors; an object left
        // out means the run is not whole.
        const TQVScriptLeftOut oLeftOut =
            ChangeScriptLeftOut(p_oTree, pNode, p_oContext.m_oSourceDB, &p_oContext.m_oTargetDB);
        const WideString wsHead = DroppedWithRowsHead(aDropped) + oLeftOut.Head();
        aScript.front() = wsHead;
        p_aErrors.insert(p_aErrors.end(), oLeftOut.m_aObjects.begin(), oLeftOut.m_aObjects.end());
        p_aErrors.insert(p_aErrors.end(), oLeftOut.m_aStatements.begin(), oLeftOut.m_aStatements.end());
        const bool bWhole = oLeftOut.m_aObjects.empty();
        if (!p_oRequest.m_wsGenerateFile.empty()) {
            WriteGenerateSQLFile(p_oRequest.m_wsGenerateFile, aScript, bConvertWarning);
            return bWhole;
        }
        WideString wsScript;
        for (const TQVTextSpan& o : aScript) o.AppendTo(wsScript);
        WideString wsMessage;
        if (!ApplyChange(pNode, wsScript, wsMessage, p_oRequest.m_oApply, p_oFiles)) {
            p_aErrors.push_back(wsMessage);
            return false;
        }
        return bWhole;
    } catch (const Exception& e) {
        p_aErrors.push_back(e.Message());
    } catch (const std::exception& e) {
        p_aErrors.push_back(Utf8ToWide(e.what()));
    }
    return false;
}

}  // namespace qv
