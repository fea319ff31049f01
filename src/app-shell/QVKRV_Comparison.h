// One comparison as the one who asked for it keeps it: the request it was made from, the two
// structures read, the result tree built from them, the names the engine compared and wrote
// change scripts with, and the outcome. The window keeps the last one it ran and its node
// commands act on that one; the batch road's transform acts on its own. The driver that ran
// it keeps nothing of it.
#pragma once
#include <memory>

#include "QVKRV_Classes.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_ComparisonRequest.h"
#include "QVKRV_NodeTransform.h"
#include "QVKRV_TreeModel.h"

namespace qv {

// Always holds: both structures and the tree exist from construction to destruction and stay
// where they are when the comparison is moved, so that the tree's nodes (and a window's model
// of them) may refer into the structures and the tree.
class TQVComparison {
public:
    explicit TQVComparison(TQVComparisonRequest p_oRequest);

    const TQVComparisonRequest& Request() const { return m_oRequest; }
    TDBStructure& SourceDB() { return *m_oSourceDB; }
    const TDBStructure& SourceDB() const { return *m_oSourceDB; }
    TDBStructure& TargetDB() { return *m_oTargetDB; }
    const TDBStructure& TargetDB() const { return *m_oTargetDB; }
    TQVTreeView& Tree() { return *m_oTree; }
    const TQVTreeView& Tree() const { return *m_oTree; }
    // The names with the settings the comparison was made with, and the rule for letter case
    // it found in the two sides.
    TSourceTargetName& Names() { return m_oNames; }
    const TSourceTargetName& Names() const { return m_oNames; }
    TQVComparisonOutcome& Outcome() { return m_oOutcome; }
    const TQVComparisonOutcome& Outcome() const { return m_oOutcome; }

    // The names with other settings: a node's change script, asked for after the comparison,
    // follows the options of that moment.
    TSourceTargetName NamesWithOptions(const TQVCompareOptions& p_oOptions) const;
    // The change scripts of the tree's nodes with these names (the comparison's own, or the
    // same with the settings of a later moment).
    TQVNodeScriptContext ScriptContext(const TSourceTargetName& p_oNames) {
        return {*m_oSourceDB, *m_oTargetDB, p_oNames};
    }
    // The context refers to the names: they must outlive it.
    TQVNodeScriptContext ScriptContext(TSourceTargetName&&) = delete;

private:
    TQVComparisonRequest m_oRequest;
    std::unique_ptr<TDBStructure> m_oSourceDB;
    std::unique_ptr<TDBStructure> m_oTargetDB;
    std::unique_ptr<TQVTreeView> m_oTree;
    TSourceTargetName m_oNames;
    TQVComparisonOutcome m_oOutcome;
};

}  // namespace qv
