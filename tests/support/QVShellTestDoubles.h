// Stand-ins of the application shell for tests: an executor that records the batches of a
// change script instead of running them, the target of a database reference given as text,
// and finding a result-tree node by its path of texts.
#pragma once
#include <vector>

#include "QVException.h"
#include "QVKRV_ApplyScript.h"
#include "QVKRV_ODBCExecutor.h"
#include "QVKRV_ScriptRef.h"
#include "QVKRV_TreeNodePaths.h"
#include "QVText.h"

namespace qv {

// Records the batches it is given and fails at a chosen one.
class TQVScriptExecutorDouble : public TQVScriptExecutor {
public:
    bool m_bHasServer = true;
    bool m_bLoginGiven = true;
    int m_iFailAtBatch = -1;  // 0-based index of the batch that raises; -1: none
    WideString m_wsFailureText = u"Batch failed";
    std::vector<WideString> m_aExecuted;

    bool HasServer() const override { return m_bHasServer; }
    bool ObtainLogin() override { return m_bLoginGiven; }
    void ExecuteBatch(const WideString& p_wsBatch) override {
        if (static_cast<int>(m_aExecuted.size()) == m_iFailAtBatch) throw Exception(m_wsFailureText);
        m_aExecuted.push_back(p_wsBatch);
    }
};

// The target database of a reference written as text.
inline TQVTargetDatabase TargetDatabaseFromRef(const WideString& p_wsRef) {
    return TargetDatabaseFromRef(TQVScriptRef(p_wsRef));
}

// Follows the path's node texts from the top level down; an element that is not found makes
// the next one be looked for among the top-level nodes again. Null when none is found for the
// last element.
inline TQVTreeNode* FindNodeByPath(TQVTreeView& p_oTree, const WideString& p_wsPath) {
    const WideString wsSep = c_wsNodePathSeparator;
    std::vector<WideString> aParts;
    std::size_t iStart = 0;
    for (;;) {
        const std::size_t iPos = p_wsPath.find(wsSep, iStart);
        aParts.push_back(p_wsPath.substr(iStart, iPos == WideString::npos ? WideString::npos : iPos - iStart));
        if (iPos == WideString::npos) break;
        iStart = iPos + wsSep.size();
    }
    TQVTreeNode* pCurrent = nullptr;
    for (const WideString& wsPart : aParts) {
        if (pCurrent == nullptr) {
            for (int i = 0; i < p_oTree.RootCount(); ++i)
                if (p_oTree.Root(i)->Text() == wsPart) {
                    pCurrent = p_oTree.Root(i);
                    break;
                }
        } else {
            pCurrent = FindChildNodeByText(pCurrent, wsPart);
        }
    }
    return pCurrent;
}

}  // namespace qv
