// Change scripts of comparison-tree nodes: one object, one category, or the full script,
// and the transform of the node a path names (command line -transform, -generatesql).
//
// Objects depend on each other (tables on user types, schemas and functions; rules and
// defaults are bound to columns; views and triggers on tables; foreign keys of one table on
// the keys of another), so a category's script and the full script are not the plain
// concatenation of object scripts: tables and views go in dependency order, foreign keys
// and triggers around rebuilt tables are dropped and re-created, and the full script places
// the phases of each kind (drops, creates, alters, unbinding, binding) around the tables.
#pragma once
#include <memory>
#include <vector>

#include "QVKRV_ApplyScript.h"
#include "QVKRV_Classes.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_SQLScripter.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// What the change scripts of a comparison need besides the tree: the two compared
// structures and the names with the settings the engine writes by (none owned).
struct TQVNodeScriptContext {
    TDBStructure& m_oSourceDB;
    TDBStructure& m_oTargetDB;
    const TSourceTargetName& m_oNames;
};

// Any child with data whose status is neither equal nor made equal, or a child without data
// that has such a child itself.
bool ChildNodesDiffer(const TQVTreeNode* p_pNode);

// Any child with data whose status is made equal or failed, or a child without data that
// has such a child itself.
bool ChildNodesFailed(const TQVTreeNode* p_pNode);

// What the node commands may do for a node (null: none of them).
struct TQVNodeActionState {
    bool m_bTransform = false;              // Make Target Like Source, Preview Change First
    bool m_bClearWorkingDefaults = false;
    bool m_bCompareSQLText = false;         // both sides have an operation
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

// Full names of the TABLES (or VIEWS) children that take part, each before the tables (views)
// that depend on it. Without p_bTargetOnly: the nodes with a source, by the source database;
// with it: the nodes without one, by the target database. A dependent that does not take
// part is listed too.
void GetTablesInDependencyOrder(const TQVTreeNode* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                TQVStringList& p_oNames, bool p_bTargetOnly);
void GetViewsInDependencyOrder(const TQVTreeNode* p_pCategory, const TQVNodeScriptContext& p_oContext,
                               TQVStringList& p_oNames, bool p_bTargetOnly);

// The five phases of one category's objects, each list cleared first: A drops, P
// create-bindings, Q drop-bindings, R alters, T creates. FUNCTIONS takes its objects by
// upper-cased full name and only those in the include list and not in the exclude list (each
// when given). For TRIGGERS, the node of a trigger in p_pSkippedTriggers is left out (the
// rebuild of its table creates it). Other node types raise the internal error.
struct TQVCategoryPhases {
    TQVSQLStatements A, P, Q, R, T;
    // A in two parts: the drops of objects the source has too (T re-creates them), and the
    // drops of objects only the target has.
    TQVSQLStatements m_oDropsOfChanged, m_oDropsOfTargetOnly;
};
void GetDropCreateScriptsForNode(const TQVTreeNode* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                 const TQVStringList* p_pFunctionExclude, const TQVStringList* p_pFunctionInclude,
                                 TQVCategoryPhases& p_oPhases,
                                 const std::vector<TQVSQLTrigger*>* p_pSkippedTriggers = nullptr);

// The statements that make the target like the source for the node (cleared first). Object
// nodes are scripted whatever their status; category nodes script their children that take
// part; the FULL SCRIPT node gives the full script. Nodes without data, UNSUPPORTED and
// UNKNOWN give nothing. Cancelling the working defaults raises EAbort.
void GetChangeScriptForNode(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode,
                            const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter,
                            bool p_bDoNotPreserveData, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning);

// What the change script of a node leaves out, each as one line for the script's head and
// the run's messages: objects either side did not read whole (the change is then not whole),
// and for the full script the source's statements it does not carry (CREATE DATABASE, USE,
// sqlcmd lines, a kind no change script writes), which are never run.
struct TQVScriptLeftOut {
    std::vector<WideString> m_aObjects;
    std::vector<WideString> m_aStatements;
    // Each line as a "-- " comment, then an empty line; empty when nothing is left out.
    WideString Head() const;
};
TQVScriptLeftOut ChangeScriptLeftOut(const TQVTreeView& p_oTree, const TQVTreeNode* p_pNode,
                                     const TDBStructure& p_oSource, const TDBStructure* p_pTarget = nullptr);

// Follows the path (elements separated by ":$KB$:") from the top level down. An element
// that is not found ends the search: the result is null and p_wsMissing names the element.
// The node found becomes the tree's selection.
TQVTreeNode* FindNodeByPathStrict(TQVTreeView& p_oTree, const WideString& p_wsPath, WideString& p_wsMissing);

struct TQVTransformRequest {
    WideString m_wsPath;               // as given on the command line, "\" separated
    WideString m_wsGenerateFile;       // -generatesql; empty: apply
    bool m_bDisableWarnings = false;   // -disablewarnings
    bool m_bDoNotPreserveData = false; // the project's DoNotPreserveDataOnTransform
    TQVApplySettings m_oApply;
};

// Transforms the node the path names. Errors (path element not found, a failing change
// script or change) give false and the error lines for the error file; with
// -disablewarnings a convert warning is a line too and the run goes on.
bool TransformNodeByPath(TQVTreeView& p_oTree, const TQVNodeScriptContext& p_oContext,
                         const TQVTransformRequest& p_oRequest, TSQLScripter* p_pScripter,
                         TQVChangeScriptFiles& p_oFiles, std::vector<WideString>& p_aErrors);

}  // namespace qv
