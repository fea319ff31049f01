// Change scripts of comparison-tree nodes: one object, one category, or the full script,
// and the transform of the node a path names (command line -transform, -generatesql).
#pragma once
#include "QVKRV_ApplyScript.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_SQLScripter.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"

namespace qv {

// Follows the path (elements separated by ":$KB$:") from the top level down. An element
// that is not found ends the search: the result is null and p_wsMissing names the element.
// The node found becomes the tree's selection.
TQVTreeNode* FindNodeByPathStrict(TQVTreeView& p_oTree, const WideString& p_wsPath, WideString& p_wsMissing);

// The statements that make the target like the source for the node (cleared first).
// Table change scripts are not part of this build: a node that needs one raises Exception.
void GetChangeScriptForNode(TQVTreeView& p_oTree, TQVTreeNode* p_pNode, TSQLScripter* p_pScripter,
                            bool p_bDoNotPreserveData, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning);

struct TQVTransformRequest {
    WideString m_wsPath;               // as given on the command line, "\" separated
    WideString m_wsGenerateFile;       // -generatesql; empty: apply
    bool m_bDisableWarnings = false;   // -disablewarnings
    TQVApplySettings m_oApply;
};

// Transforms the node the path names. Errors (path element not found, a failing change
// script or change) give false and the error lines for the error file; with
// -disablewarnings a convert warning is a line too and the run goes on.
bool TransformNodeByPath(TQVTreeView& p_oTree, const TQVTransformRequest& p_oRequest, TSQLScripter* p_pScripter,
                         TQVChangeScriptFiles& p_oFiles, std::vector<WideString>& p_aErrors);

}  // namespace qv
