// The road of one comparison from two references to the result tree: checks of the
// references, loading both scripts into their structures through the T-SQL parser, parse
// messages into the error file (batch) or a handler (interactive), the tree, and in batch
// mode the text report. Database references need SQL Server access, which this build does
// not have: such a side cannot be scripted and the run fails.
#pragma once
#include <functional>
#include <memory>

#include "QVKRV_Classes.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_ResultTree.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"

namespace qv {

enum TQVComparisonResult {
    crSuccess,
    crSideNotRead,      // a side could not be scripted, read or compared
    crTransformFailed,  // the comparison ran but the requested transform did not
};

class TQVCompareDriver {
public:
    TQVCompareDriver();

    // Problem lines (CR LF separated) for references whose script file (or, for a database
    // reference, its script folder) does not exist; true when there is none.
    static bool ValidateScriptRefs(const WideString& p_wsSourceRef, const WideString& p_wsTargetRef,
                                   WideString& p_wsProblems);

    // The driver. In batch mode an earlier run's report, error file and change-script files
    // are removed first, so that a failed run never leaves them looking current; the error
    // file is opened and the report's folder checked before anything is read, and the report
    // is written from the work tree when both sides were read. Every output file takes its
    // name only when complete. The error file is closed (and takes its name) on return; an
    // exception (a file that cannot be created or written) leaves it open for the caller to
    // add the message and close it.
    TQVComparisonResult RunComparison(const WideString& p_wsSourceRef, const WideString& p_wsTargetRef, bool p_bBatch,
                                      const WideString& p_wsOutputFile, const WideString& p_wsErrorsFile,
                                      const WideString& p_wsOutputFormat, bool p_bRunTransform);

    // Interactive handlers; unset ones are not called.
    std::function<void(const TQVStringList&, const WideString&)> m_pOnParseMessages;
    std::function<void(const std::vector<WideString>&, int)> m_pOnComparisonErrors;
    // The moment the report and error file headers show (the present unless set; tests).
    std::function<TQVDateTime()> m_pClock;

    TQVTreeView& WorkTree() { return m_oWorkTree; }
    TQVErrorFile& ErrorFile() { return m_oErrorFile; }
    TDBStructure* SourceDB() const { return m_oSourceDB.get(); }
    TDBStructure* TargetDB() const { return m_oTargetDB.get(); }

private:
    // The script file of a side; empty when the side cannot be scripted.
    WideString GenerateScriptForRef(const WideString& p_wsRef);
    TQVComparisonResult CompareAndTransform(const WideString& p_wsSourceRef, const WideString& p_wsTargetRef,
                                            bool p_bBatch, const WideString& p_wsOutputFile,
                                            const WideString& p_wsOutputFormat, bool p_bRunTransform);
    void ParseAndCompareScripts(bool p_bBatch, const WideString& p_wsSourceFile, const WideString& p_wsTargetFile,
                                const WideString& p_wsOutputFile, const WideString& p_wsOutputFormat);
    void LoadSide(bool p_bBatch, TDBStructure& p_oDB, const WideString& p_wsFile, const WideString& p_wsSide);
    TQVDateTime Now() const { return m_pClock ? m_pClock() : TQVDateTime::Now(); }

    std::unique_ptr<TDBStructure> m_oSourceDB;
    std::unique_ptr<TDBStructure> m_oTargetDB;
    TQVTreeView m_oWorkTree;
    TSourceTargetName m_oNames;
    TQVErrorFile m_oErrorFile;  // batch mode only
};

}  // namespace qv
