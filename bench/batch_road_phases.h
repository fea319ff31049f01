// The batch road in its phases, as the batch benchmarks time it: both scripts read side by
// side, the compared tree built, the report written. Header-only, for the bench programs.
#pragma once
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>

#include "QVKRV_AppOptions.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_NodeTransform.h"
#include "QVKRV_ResultTree.h"
#include "QVKRV_RunState.h"

namespace qv_bench {

inline long PeakRssMb() {
    rusage oUsage{};
    getrusage(RUSAGE_SELF, &oUsage);
    return oUsage.ru_maxrss / 1024;
}

// Processor time of the whole process (all threads) so far, in seconds: less disturbed than
// wall time by other work on the machine.
inline double CpuSeconds() {
    rusage oUsage{};
    getrusage(RUSAGE_SELF, &oUsage);
    return static_cast<double>(oUsage.ru_utime.tv_sec + oUsage.ru_stime.tv_sec) +
           static_cast<double>(oUsage.ru_utime.tv_usec + oUsage.ru_stime.tv_usec) / 1e6;
}

inline double Seconds(std::chrono::steady_clock::time_point p_oStart) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_oStart).count();
}

struct TBatchRoadCounts {
    int m_iSourceOperations = 0;
    int m_iTreeNodes = 0;
    int m_iScriptStatements = 0;
};

// p_fPhase is called after each phase ("read", "compare", "report", with p_bChangeScript
// "script": the full change script of the tree) and at the end ("total") with the phase's
// seconds.
inline TBatchRoadCounts RunBatchRoad(const std::string& p_sSource, const std::string& p_sTarget,
                                     const std::string& p_sReport,
                                     const std::function<void(const char*, double)>& p_fPhase,
                                     bool p_bChangeScript = false) {
    qv::InstallDBSQLParserFactory();
    const auto oStart = std::chrono::steady_clock::now();
    qv::TDBStructure oSourceDB, oTargetDB;
    oSourceDB.SetSQLScripter(&qv::Scripter70());
    oTargetDB.SetSQLScripter(&qv::Scripter70());
    auto oPhase = std::chrono::steady_clock::now();
    // The two sides at once, as the batch road reads them.
    qv::TDBLoadOutcome oSourceOutcome, oTargetOutcome;
    qv::LoadSQLSideBySide(oSourceDB, qv::Utf8ToWide(p_sSource), oSourceOutcome, oTargetDB, qv::Utf8ToWide(p_sTarget),
                          oTargetOutcome, false);
    p_fPhase("read", Seconds(oPhase));

    oPhase = std::chrono::steady_clock::now();
    qv::TQVTreeView oTree;
    qv::TSourceTargetName oNames;
    qv::TQVResultTreeBuilder(oTree, oSourceDB, oTargetDB)
        .BuildComparisonTree(qv::CurrentProject().Options().EffectiveScriptGenObjects(), {}, oNames);
    p_fPhase("compare", Seconds(oPhase));

    oPhase = std::chrono::steady_clock::now();
    qv::WriteBatchReport(oTree, qv::Utf8ToWide(p_sReport), u"", qv::TQVDateTime::Now());
    p_fPhase("report", Seconds(oPhase));

    int iStatements = 0;
    if (p_bChangeScript) {
        oPhase = std::chrono::steady_clock::now();
        qv::TQVSQLStatements oScript;
        bool bWarning = false;
        qv::GetChangeScriptForNode(oTree, oTree.GetFirstNode(), {oSourceDB, oTargetDB, oNames}, &qv::Scripter70(),
                                   true, oScript, bWarning);
        iStatements = oScript.Count();
        p_fPhase("script", Seconds(oPhase));
    }
    p_fPhase("total", Seconds(oStart));
    return {oSourceDB.GetOperationCount(), oTree.Count(), iStatements};
}

}  // namespace qv_bench
