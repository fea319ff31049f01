// Change scripts of comparison-tree nodes: one object, one category, or the full script, as
// the engine's change-script planning makes them from the pairs below the node
// (QVKRV_ChangeScriptPlan.h); the commands a node allows, and the transform of the node a
// path names (command line -transform, -generatesql).
#pragma once
#include <memory>
#include <vector>

#include "QVKRV_ApplyScript.h"
#include "QVKRV_ChangeScriptPlan.h"
#include "QVKRV_Classes.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_SQLScripter.h"
#include "QVKRV_TransformTable.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// Any child with data whose status is made equal or failed, or a child without data that
// has such a child itself.
bool ChildNodesFailed(const TQVTreeNode* p_pNode);

// What the node commands may do for a node (null: none of them).
struct TQVNodeActionState {
    bool m_bTransform = false;  // Make Target Like Source, Preview Change First
    bool m_bClearWorkingDefaults = false;
    bool m_bCompareSQLText = false;  // both sides have an operation
    bool m_bExecuteProcedureVisible = false;
    bool m_bExecuteProcedureEnabled = false;
};
// Transforms: a FULL SCRIPT or category node of a transformable kind whose children differ
// and none failed (the FULL SCRIPT node also whenever it is not all equal); an object node
// unless it is equal, made equal, failed or differs only in its indexes; never a leaf.
// Clearing working defaults: the FULL SCRIPT node, the TABLES node, and a table node whose
// two sides both exist. Execute Procedure shows on stored procedure nodes and is enabled
// when the target's procedure (else the source's) takes no parameters.
TQVNodeActionState NodeActionState(const TQVTreeNode* p_pNode);

// Forgets the working defaults of the node's tables: every table under TABLES for the FULL
// SCRIPT node, the category's tables for TABLES, the source and target table of a table
// node; other nodes keep theirs.
void ClearWorkingDefaultsOfNode(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode);

// The child of the tree's first root whose data has the node type; null when none.
TQVTreeNode* FindCategoryNode(const TQVTreeView& p_oTree, TQVKVNodeType p_kType);
// Within that category the last child whose caption (trimmed, ignoring case) is the object's
// name without owner or its full name; null when none.
TQVTreeNode* FindObjectNode(const TQVTreeView& p_oTree, TQVKVNodeType p_kType, const TQVSQLObjectName& p_oName);

// The statements that make the target like the source for the node (cleared first), by
// GetChangeScript over the pairs of the tree's first root and of the node.
void GetChangeScriptForNode(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode,
                            const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter,
                            bool p_bDoNotPreserveData, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning);

// What the change script of a node leaves out (TQVScriptLeftOut).
TQVScriptLeftOut ChangeScriptLeftOut(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode,
                                     const TDBStructure& p_oSource, const TDBStructure* p_pTarget = nullptr);

// Follows the path (elements separated by ":$KB$:") from the top level down. An element
// that is not found ends the search: the result is null and p_wsMissing names the element.
TQVTreeNode* FindNodeByPathStrict(TQVTreeView& p_oTree, const WideString& p_wsPath, WideString& p_wsMissing);

// The question the window asks before it applies a change that drops tables or columns that
// may hold rows: how many tables and how many columns, then each by name.
WideString DroppedWithRowsQuestion(const std::vector<TQVDroppedWithRows>& p_aDropped);

struct TQVTransformRequest {
    WideString m_wsPath;                // as given on the command line, "\" separated
    WideString m_wsGenerateFile;        // -generatesql; empty: apply
    bool m_bDisableWarnings = false;    // -disablewarnings
    bool m_bDoNotPreserveData = false;  // the project's DoNotPreserveDataOnTransform
    TQVApplySettings m_oApply;
};

// Transforms the node the path names. Errors (path element not found, a failing change
// script or change) give false and the error lines for the error file; with
// -disablewarnings a convert warning is a line too and the run goes on, and so are the
// tables and columns dropped with their rows (named at the script's head as well).
bool TransformNodeByPath(TQVTreeView& p_oTree, const TQVNodeScriptContext& p_oContext,
                         const TQVTransformRequest& p_oRequest, TSQLScripter* p_pScripter,
                         TQVChangeScriptFiles& p_oFiles, std::vector<WideString>& p_aErrors);

}  // namespace qv
