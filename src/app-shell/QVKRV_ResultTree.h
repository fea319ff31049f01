// Building the comparison result tree from the two parsed sides, the batch text report
// written from it, and the batch error file with its handlers for parse messages and
// comparison errors.
#pragma once
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "QVKRV_ReportFunctions.h"
#include "QVKRV_ScriptParserIntf.h"
#include "QVKRV_TreeModel.h"
#include "QVSQLUtil_Common.h"
#include "QVText.h"
#include "QVTextFile.h"
#include "QVKRV_ComparisonMessage.h"
#include "QVWideStringList.h"

namespace qv {

class TDBStructure;
class TSourceTargetName;

// Message id of a comparison error.
inline constexpr int c_iComparisonErrorMessageId = 2017;

// What the building of a tree shows while it runs (the window's status line and progress bar)
// and whether it is to stop; unset members are not called.
struct TQVTreeBuildWatch {
    std::function<void(const WideString&)> m_pStatus;
    TSetIntProc m_pSetMax;
    TSetIntProc m_pSetPos;
    // Asked at every step and object: true ends the building with ECompareCancelled.
    std::function<bool()> m_pCancelled;
};

// Builds the tree on the work tree. Its nodes keep the records of the root, category and
// object nodes and the leaf records the comparers hand back; the nodes refer to the
// operations of the two structures, and the leaves to their sub-objects and the names they
// keep: the structures must outlive the tree's contents and keep those names unchanged.
class TQVResultTreeBuilder {
public:
    TQVResultTreeBuilder(TQVTreeView& p_oWorkTree, TDBStructure& p_oSourceDB, TDBStructure& p_oTargetDB)
        : m_oTree(p_oWorkTree), m_oSourceDB(p_oSourceDB), m_oTargetDB(p_oTargetDB) {}

    // Clears the tree, then adds root, categories, object and leaf nodes for the kinds, the
    // unsupported and unrecognised statements and the root's state. Comparison errors and
    // operations that repeat an earlier one of their side (same kind and name; only the first
    // is compared) go to the error handler; building always goes on. The names compare by
    // their settings and take the rule for letter case the two sides call for.
    // The watch hears of each step ("Associating DROPs and CREATEs", "Sorting script
    // objects", "Finding matching script objects", "Dealing with missing script objects",
    // "Sorting tree view") and of its progress.
    void BuildComparisonTree(const TScriptGenObjectSet& p_kKinds, const TQVComparisonErrorHandler& p_pErrorHandler,
                             TSourceTargetName& p_oNames, const TQVTreeBuildWatch& p_oWatch = {});

private:
    // An operation under its key (kind, owner, name), upper case and then case-folded, so
    // that plain code-unit order and equality are the order and equality ignoring case.
    struct TKeyedOperation {
        WideString m_wsFoldedKey;
        int m_iIndex;
        // The key has a character outside ASCII: equal folded keys may then come from
        // upper-case keys that differ.
        bool m_bNonAscii;
    };
    // The operations' keys in key order, each key once (its first operation in script
    // order); the repeats go to the error handler. A side of case-sensitive names keeps the
    // object part of its keys as written, so that T and t are two keys; with
    // p_bExactObjectParts the keys of any side end so, after its repeats were found by its
    // own rule.
    static std::vector<TKeyedOperation> SortedOperations(const TDBStructure& p_oDB, TQVMessageSide p_kSide,
                                                         const TQVComparisonErrorHandler& p_pErrorHandler,
                                                         bool p_bExactObjectParts = false);
    TQVTreeNode* AddObjectNode(TQVTreeNode* p_pCategory, TScriptOperation* p_pSource, TScriptOperation* p_pTarget,
                               TScriptOperationType p_kOpType, int p_iImage,
                               const TQVComparisonErrorHandler& p_pErrorHandler, const TSourceTargetName& p_oNames);

    // The one copy of a leaf name made for the leaf (not one the structures keep) for every
    // leaf of that name.
    const TQVTextHandle& SharedLeafName(const TQVTextHandle& p_oName);

    TQVTreeView& m_oTree;
    TDBStructure& m_oSourceDB;
    TDBStructure& m_oTargetDB;
    std::vector<TQVTreeNode*> m_aCategories;
    // While the tree is built: the leaf names met so far, each under its own text.
    std::unordered_map<WideStringView, TQVTextHandle> m_oLeafNames;
};

class TQVSQLIndex;

// The index a leaf's result stands for (its source item, else its target item); nullptr for
// every other node.
TQVSQLIndex* LeafIndexOf(const TTreeViewCompareResultData& p_oData);
// What the window calls the kind of a node's item: the node type's caption, and "Index" for
// an index (an index of a view or a table, an XML index), which shares its node type with
// the constraints.
WideString NodeItemKindCaption(const TTreeViewCompareResultData& p_oData);

// Writes the batch text report of the tree: a new file, UTF-16LE with FF FE when a caption
// below the root has a character above 255, else ANSI; lines end with CR LF.
void WriteBatchReport(const TQVTreeView& p_oTree, const WideString& p_wsFileName,
                      const WideString& p_wsFormatVersion, const TQVDateTime& p_oNow);

// The batch error file (ANSI, CR LF), kept open for the whole run as a new file that takes
// its name when the run closes it, so that a run that ends half-way never leaves a
// truncated or an earlier run's error file. Writes to a file that is not open do nothing
// (an empty file name, or a file that failed).
class TQVErrorFile {
public:
    explicit TQVErrorFile(WideString p_wsFileName = WideString()) : m_wsFileName(std::move(p_wsFileName)) {}
    const WideString& FileName() const { return m_wsFileName; }
    bool IsOpen() const { return m_oFile != nullptr; }

    // Opens the file new with its header line and an empty line. EInOutError when it cannot
    // be created; it then stays closed.
    void Create(const TQVDateTime& p_oNow);
    // Appends each line as it is. A write error closes the file for good and raises.
    void AppendLines(const std::vector<WideString>& p_aLines);
    // The text of every parse message of the side, then an empty line.
    void WriteParseMessagesToErrorFile(const std::vector<TQVComparisonMessage>& p_aMessages, TQVMessageSide p_kSide);
    // What the side's database script left out, line by line, then an empty line; nothing
    // when it left out nothing.
    void WriteLeftOutToErrorFile(const std::vector<TQVComparisonMessage>& p_aMessages, TQVMessageSide p_kSide);
    // Each line as "Error During Comparison: " and the line, then an empty line.
    void WriteComparisonErrorsToFile(const std::vector<WideString>& p_aLines, int p_iMessageId);
    // The file takes its name; a write error raises. Nothing when not open.
    void Close();

private:
    WideString m_wsFileName;
    std::unique_ptr<TQVTextFile> m_oFile;
};

}  // namespace qv
