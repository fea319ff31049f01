/*
 * Turns nodes of the comparison tree into SQL change scripts and, for a node named by a path,
 * writes the script to a file or applies it. A path is rewritten, resolved to a node and selected,
 * then the node's level and type decide whether one object, one category or the whole tree is
 * scripted. Object scripts come from transform routines chosen by the runtime class of the source
 * and target objects, where a null side stands for an object that side lacks. Category and full
 * scripts collect the results of the children that still differ, in an order that respects
 * dependencies. Errors met while scripting or applying a path's node end up as text lines for the
 * caller.
 */
#include "QVKRV_NodeTransform.h"

#include "QVException.h"
#include "QVKRV_ErrorConstants.h"
#include "QVKRV_MainFormUtils.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_TransformObjects.h"
#include "QVKRV_TransformRoles.h"
#include "QVKRV_TransformTable.h"

namespace qv {

namespace {

// Decides whether a child adds to a script. A child without data, one found equal and one already
// made equal are left out, so running a category again does not script finished objects twice.
// Every other status takes part, so the scripting functions may use Data() of such a child without
// a null check.
bool TakesPart(const TQVTreeNode* p_pNode) {
    const TTreeViewCompareResultData* pData = p_pNode->Data();
    return pData && pData->CompareStatus() != iesEqual && pData->CompareStatus() != iesMadeEqual;
}

// A null operation means the object is absent on that side. The null is passed on as it is, and
// the transform routines receive it in place of the source or target.
const TQVSQLBaseObject* ObjectOf(TScriptOperation* p_pOperation) {
    return p_pOperation ? p_pOperation->GetScriptedObjectRef() : nullptr;
}

// One matching side is enough, because the other is null when the object exists only in the source
// or only in the target. dynamic_cast of a null pointer gives null, so no separate check is
// needed.
template <class T>
bool Is(const TQVSQLBaseObject* p_pSource, const TQVSQLBaseObject* p_pTarget) {
    return dynamic_cast<const T*>(p_pSource) || dynamic_cast<const T*>(p_pTarget);
}

// Adapter for workers that take the concrete type T instead of the base object. A side that is
// null or of another class reaches the worker as null. The drop flag lives only for this call, so
// its value does not come back to the caller.
template <class T, class F>
void CallTyped(F p_pWorker, const TQVSQLBaseObject* p_pSource, const TQVSQLBaseObject* p_pTarget,
               TSQLScripter* p_pScripter, TQVSQLStatements& p_oSQL, TItemEqualStatus p_kStatus) {
    bool bDrop = false;
    p_pWorker(dynamic_cast<const T*>(p_pSource), dynamic_cast<const T*>(p_pTarget), p_pScripter, bDrop, nullptr,
              p_oSQL, p_kStatus);
}

[[noreturn]] void NoTableScripts() {
    throw Exception(u"Table change scripts are not available in this build");
}

// The first class test that fits picks the routine, and a pair that fits none leaves the
// statements empty. The node must have data, since it is dereferenced at once; GetCategoryScript
// makes sure through TakesPart and GetChangeScriptForNode through its own check.
void GetObjectNodeScript(const TQVTreeNode* p_pNode, TSQLScripter* p_pScripter, TQVSQLStatements& p_oSQL) {
    p_oSQL.Clear();
    const TTreeViewCompareResultData& oData = *p_pNode->Data();
    const TQVSQLBaseObject* pSource = ObjectOf(oData.Item1Operation());
    const TQVSQLBaseObject* pTarget = ObjectOf(oData.Item2Operation());
    TItemEqualStatus kStatus = oData.CompareStatus();
    bool bDrop = false;
    if (Is<TQVSQLStoredProc>(pSource, pTarget)) {
        GetStoredProcTransformSQL(pSource, pTarget, p_pScripter, bDrop, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLFunction>(pSource, pTarget)) {
        GetFunctionFullTransformSQL(pSource, pTarget, p_pScripter, bDrop, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLView>(pSource, pTarget)) {
        GetViewTransformSQL(pSource, pTarget, p_pScripter, bDrop, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLTrigger>(pSource, pTarget)) {
        GetTriggerFullTransformSQL(pSource, pTarget, p_pScripter, bDrop, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLRule>(pSource, pTarget)) {
        CallTyped<TQVSQLRule>(GetRuleFullTransformSQL, pSource, pTarget, p_pScripter, p_oSQL, kStatus);
    } else if (Is<TQVSQLUDDT>(pSource, pTarget)) {
        CallTyped<TQVSQLUDDT>(GetUDTFullTransformSQL, pSource, pTarget, p_pScripter, p_oSQL, kStatus);
    } else if (Is<TQVSQLDefault>(pSource, pTarget)) {
        CallTyped<TQVSQLDefault>(GetDefaultFullTransformSQL, pSource, pTarget, p_pScripter, p_oSQL, kStatus);
    } else if (Is<TQVSQLSchema>(pSource, pTarget)) {
        GetSchemaFullTransformSQL(pSource, pTarget, p_pScripter, bDrop, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLXmlSchemaCollection>(pSource, pTarget)) {
        GetXmlSchemaCollFullTransformSQL(pSource, pTarget, p_pScripter, bDrop, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLRole>(pSource, pTarget)) {
        TQVTransformRoleNodes oRoles;
        bool bWarning = false;
        oRoles.GetTransformScriptForItem(dynamic_cast<const TQVSQLObjectWithProperties*>(pSource),
                                         dynamic_cast<const TQVSQLObjectWithProperties*>(pTarget), p_pScripter, false,
                                         bDrop, bWarning, nullptr, p_oSQL, kStatus);
    } else if (Is<TQVSQLTable>(pSource, pTarget)) {
        // One table alone: foreign keys of other tables and triggers are not handled here.
        bool bWarning = false;
        GetSingleTableTransformSQL(dynamic_cast<const TQVSQLTable*>(pSource), dynamic_cast<const TQVSQLTable*>(pTarget),
                                   p_pScripter, bDrop, nullptr, nullptr, bWarning, p_oSQL, false);
    }
}

// Every child that takes part, in tree order; target-only views first, last one first, so
// that no view is dropped after one it depends on was re-created.
void GetCategoryScript(const TQVTreeNode* p_pCategory, TSQLScripter* p_pScripter, TQVSQLStatements& p_oSQL) {
    p_oSQL.Clear();
    bool bViews = p_pCategory->Data()->NodeType() == ntViews;
    for (int i = 0; i < p_pCategory->Count(); ++i) {
        const TQVTreeNode* pChild = p_pCategory->Item(i);
        if (!TakesPart(pChild)) continue;
        // A fresh list for each child is needed because GetObjectNodeScript clears the list it is
        // given; passing p_oSQL itself would lose the children before it.
        TQVSQLStatements oOne;
        GetObjectNodeScript(pChild, p_pScripter, oOne);
        // A view without a source operation exists only in the target, so its script goes to the
        // front. With children A (target only), B (different) and C (target only) the list grows
        // as A, then A B, then C A B.
        if (bViews && !pChild->Data()->Item1Operation())
            p_oSQL.AddStatementsFirst(oOne);
        else
            p_oSQL.AddStatements(oOne);
    }
}

// Looks only at the direct children of the first root and returns the first of the wanted type. An
// empty tree or an absent category gives null, which the callers have to accept.
const TQVTreeNode* FindCategory(const TQVTreeView& p_oTree, TQVKVNodeType p_kType) {
    const TQVTreeNode* pRoot = p_oTree.GetFirstNode();
    for (int i = 0; pRoot && i < pRoot->Count(); ++i)
        if (pRoot->Item(i)->Data() && pRoot->Item(i)->Data()->NodeType() == p_kType) return pRoot->Item(i);
    return nullptr;
}

// Lets the full script skip a category that is absent or has nothing to change; one child that
// takes part settles it.
bool CategoryDiffers(const TQVTreeNode* p_pCategory) {
    if (!p_pCategory) return false;
    for (int i = 0; i < p_pCategory->Count(); ++i)
        if (TakesPart(p_pCategory->Item(i))) return true;
    return false;
}

// The drop and the create phase of one category, object by object in tree order.
void GetDropCreatePhases(const TQVTreeNode* p_pCategory, TSQLScripter* p_pScripter, TQVSQLStatements& p_oDrops,
                         TQVSQLStatements& p_oCreates) {
    // FindCategory may have found nothing for this kind; both lists then stay as they are.
    if (!p_pCategory) return;
    for (int i = 0; i < p_pCategory->Count(); ++i) {
        const TQVTreeNode* pChild = p_pCategory->Item(i);
        if (!TakesPart(pChild)) continue;
        const TTreeViewCompareResultData& oData = *pChild->Data();
        const TQVSQLBaseObject* pS = ObjectOf(oData.Item1Operation());
        const TQVSQLBaseObject* pT = ObjectOf(oData.Item2Operation());
        TQVSQLStatements oDrop, oCreate;
        bool bDrop = false;
        switch (p_pCategory->Data()->NodeType()) {
            case ntFunctions:
                // Functions and user types pass the node's own status to both phases, while
                // triggers, schemas and XML schema collections pass iesDifferent whatever the node
                // says. For those, an absent side shows only in the null pS or pT.
                GetFunctionDropSQL(pS, pT, p_pScripter, bDrop, nullptr, oDrop, oData.CompareStatus());
                GetFunctionCreateSQL(pS, pT, p_pScripter, bDrop, nullptr, oCreate, oData.CompareStatus());
                break;
            case ntTriggers:
                GetTriggerDropSQL(pS, pT, p_pScripter, bDrop, nullptr, oDrop, iesDifferent);
                GetTriggerCreateSQL(pS, pT, p_pScripter, bDrop, nullptr, oCreate, iesDifferent);
                break;
            case ntUDTs:
                CallTyped<TQVSQLUDDT>(GetUDTDropSQL, pS, pT, p_pScripter, oDrop, oData.CompareStatus());
                CallTyped<TQVSQLUDDT>(GetUDTCreateSQL, pS, pT, p_pScripter, oCreate, oData.CompareStatus());
                break;
            case ntSchemas:
                GetSchemaDropSQL(pS, pT, p_pScripter, bDrop, nullptr, oDrop, iesDifferent);
                GetSchemaCreateSQL(pS, pT, p_pScripter, bDrop, nullptr, oCreate, iesDifferent);
                break;
            case ntXmlSchemaCollections:
                GetXmlSchemaCollDropSQL(pS, pT, p_pScripter, bDrop, nullptr, oDrop, iesDifferent);
                GetXmlSchemaCollCreateSQL(pS, pT, p_pScripter, bDrop, nullptr, oCreate, iesDifferent);
                break;
            default:
                // Reached only when a child takes part in a category of a kind without separate
                // phases. A kind that GetFullScript sends here therefore needs a case of its own
                // above.
                RaiseInternalError(0, u"GetDropCreateScriptsForNode",
                                   u"GetDropCreateScriptsForNode called for node of type ord(" +
                                       IntToWide(p_pCategory->Data()->NodeType()) + u")");
        }
        p_oDrops.AddStatements(oDrop);
        p_oCreates.AddStatements(oCreate);
    }
}

// The full script. Every object that the target has in an old version is dropped before
// its new version is created: the drops of all kinds come first, kinds that others depend
// on (schemas, XML schema collections, user types) are dropped last and created first.
void GetFullScript(const TQVTreeView& p_oTree, TSQLScripter* p_pScripter, TQVSQLStatements& p_oSQL) {
    p_oSQL.Clear();
    // Tables go one by one through the table road of one object: foreign keys of other
    // tables and triggers around rebuilt tables are not dropped and re-created here.
    TQVSQLStatements oDrops, oCreates;
    // Drop order: dependants first.
    const TQVKVNodeType aDropOrder[] = {ntTriggers, ntViews,  ntStoredProcs, ntDefaults, ntRules, ntTables,
                                        ntFunctions, ntUDTs, ntXmlSchemaCollections, ntSchemas};
    // Both arrays must name the same kinds. One missing from the drop order gets no script at all,
    // and one missing here would lose its creates while its drops stay. The order is not an exact
    // mirror: views come before stored procedures in both.
    const TQVKVNodeType aCreateOrder[] = {ntSchemas, ntXmlSchemaCollections, ntUDTs, ntFunctions, ntTables,
                                          ntRules,   ntDefaults, ntViews, ntStoredProcs, ntTriggers};
    // The loop below runs in drop order, but creates are written in the other order, so each
    // kind's statements wait here under their kind.
    std::vector<std::pair<TQVKVNodeType, std::unique_ptr<TQVSQLStatements>>> aCreates;
    for (TQVKVNodeType kType : aDropOrder) {
        const TQVTreeNode* pCategory = FindCategory(p_oTree, kType);
        auto oCreate = std::make_unique<TQVSQLStatements>();
        // For these kinds the place in the drop order has no effect on the result, since their
        // drops stay inside the whole script; only the create order places them.
        if (kType == ntViews || kType == ntStoredProcs || kType == ntTables || kType == ntRules ||
            kType == ntDefaults) {
            // Whole scripts of these kinds: each drops before it creates, in its own place.
            if (pCategory && CategoryDiffers(pCategory)) GetCategoryScript(pCategory, p_pScripter, *oCreate);
        } else {
            TQVSQLStatements oDrop;
            // The category may be null here; the phases then stay empty and an empty entry is kept
            // for the kind.
            GetDropCreatePhases(pCategory, p_pScripter, oDrop, *oCreate);
            oDrops.AddStatements(oDrop);
        }
        aCreates.emplace_back(kType, std::move(oCreate));
    }
    // The collected drops must precede every create. With a trigger T, a view V and a function F
    // changed, the result is drop T, drop F, create F, the whole script of V, create T.
    p_oSQL.AddStatements(oDrops);
    for (TQVKVNodeType kType : aCreateOrder)
        for (auto& [k, o] : aCreates)
            if (k == kType) p_oSQL.AddStatements(*o);
}

}  // namespace

// Walks one level per path element and takes the first node whose trimmed caption matches.
// p_wsMissing is written only on failure, and the tree's selection changes only when the whole
// path was found.
TQVTreeNode* FindNodeByPathStrict(TQVTreeView& p_oTree, const WideString& p_wsPath, WideString& p_wsMissing) {
    const WideString wsSep = c_wsNodePathSeparator;
    TQVTreeNode* pNode = nullptr;
    std::size_t iStart = 0;
    while (true) {
        std::size_t iEnd = p_wsPath.find(wsSep, iStart);
        // For "A:$KB$:B" the separator is found at 1, giving "A"; the next start is 1 + 6 = 7, no
        // further separator is found, and the rest, "B", is the last element. A separator at the
        // end of the path adds an empty last element, which must match a node as well.
        WideString wsElement = p_wsPath.substr(iStart, iEnd == WideString::npos ? WideString::npos : iEnd - iStart);
        TQVTreeNode* pFound = nullptr;
        // No node yet means the first element, which is looked for among the roots; later ones are
        // looked for only below the node just found.
        if (!pNode) {
            for (int i = 0; i < p_oTree.RootCount() && !pFound; ++i)
                if (SameText(TrimWide(p_oTree.Root(i)->Text()), TrimWide(wsElement))) pFound = p_oTree.Root(i);
        } else {
            for (int i = 0; i < pNode->Count() && !pFound; ++i)
                if (SameText(TrimWide(pNode->Item(i)->Text()), TrimWide(wsElement))) pFound = pNode->Item(i);
        }
        if (!pFound) {
            p_wsMissing = wsElement;
            return nullptr;
        }
        pNode = pFound;
        if (iEnd == WideString::npos) break;
        iStart = iEnd + wsSep.size();
    }
    p_oTree.SetSelected(pNode);
    return pNode;
}

void GetChangeScriptForNode(TQVTreeView& p_oTree, TQVTreeNode* p_pNode, TSQLScripter* p_pScripter,
                            bool /*p_bDoNotPreserveData*/, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning) {
    // Both results are reset before any return, so a null node or one without data gives an empty
    // script and no warning rather than values from an earlier call.
    p_oStatements.Clear();
    p_bConvertWarning = false;
    const TTreeViewCompareResultData* pData = p_pNode ? p_pNode->Data() : nullptr;
    if (!pData) return;
    switch (pData->NodeLevel()) {
        case nlObject:
            GetObjectNodeScript(p_pNode, p_pScripter, p_oStatements);
            return;
        case nlScript:
        case nlCategory:
            // Script and category levels share this switch because the type alone tells them
            // apart. A type not listed ends with empty statements and no error, whereas an
            // unexpected level throws.
            switch (pData->NodeType()) {
                case ntFullScript:
                    GetFullScript(p_oTree, p_pScripter, p_oStatements);
                    return;
                case ntStoredProcs:
                case ntFunctions:
                case ntTriggers:
                case ntDefaults:
                case ntRules:
                case ntUDTs:
                case ntSchemas:
                case ntXmlSchemaCollections:
                case ntViews:
                case ntRoles:
                    GetCategoryScript(p_pNode, p_pScripter, p_oStatements);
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

bool TransformNodeByPath(TQVTreeView& p_oTree, const TQVTransformRequest& p_oRequest, TSQLScripter* p_pScripter,
                         TQVChangeScriptFiles& p_oFiles, std::vector<WideString>& p_aErrors) {
    WideString wsPath = p_oRequest.m_wsPath;
    // Without this a leading backslash would produce an empty first element, and the search would
    // look for a root with an empty caption. Only one is removed.
    if (!wsPath.empty() && wsPath.front() == u'\\') wsPath.erase(0, 1);
    WideString wsRewritten;
    // "\Root\Views" has become "Root\Views" by now and turns into "Root:$KB$:Views", the form the
    // path search splits.
    for (char16_t c : wsPath) c == u'\\' ? wsRewritten += c_wsNodePathSeparator : wsRewritten += c;
    WideString wsMissing;
    TQVTreeNode* pNode = FindNodeByPathStrict(p_oTree, wsRewritten, wsMissing);
    if (!pNode) {
        p_aErrors.push_back(u"Unable to find node from path " + wsRewritten + u" (no node \"" + wsMissing + u"\")");
        return false;
    }
    // An Exception or std::exception thrown while scripting, writing or applying becomes an error
    // line and a false result, so the caller has one way to learn of failure.
    try {
        TQVSQLStatements oStatements;
        bool bConvertWarning = false;
        GetChangeScriptForNode(p_oTree, pNode, p_pScripter, false, oStatements, bConvertWarning);
        if (bConvertWarning) {
            // Batch mode asks nobody: without -disablewarnings the transform stops here.
            p_aErrors.push_back(c_wsConvertWarning);
            if (!p_oRequest.m_bDisableWarnings) return false;
        }
        WideString wsScript = oStatements.AsWideString(c_wsBatchDelimiter, c_wsStatementDelimiter);
        // With a file name the script is only written and the database change is not attempted.
        // The text is built before this choice, so both ways use the same script.
        if (!p_oRequest.m_wsGenerateFile.empty()) {
            WriteGenerateSQLFile(p_oRequest.m_wsGenerateFile, wsScript, bConvertWarning);
            return true;
        }
        WideString wsMessage;
        if (!ApplyChange(p_oTree, wsScript, wsMessage, p_oRequest.m_oApply, p_oFiles)) {
            p_aErrors.push_back(wsMessage);
            return false;
        }
        return true;
    } catch (const Exception& e) {
        p_aErrors.push_back(e.Message());
    } catch (const std::exception& e) {
        p_aErrors.push_back(Utf8ToWide(e.what()));
    }
    return false;
}

}  // namespace qv
