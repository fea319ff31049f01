// Compares two text files with the line comparison engine and with GNU diff in the same run
// and prints one line: engine_ms=N diff_ms=N peak_kb=N moved_blocks=N. peak_kb is this
// process's peak resident size (the engine's run; diff runs as a child of its own);
// moved_blocks counts the moved runs on the source side of the result. A second line on
// standard error gives the size of the two files in UTF-16 for the memory target.
//   text_compare_bench A B
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "QVLineCompare.h"
#include "QVProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

long long Ms(Clock::duration p_kDuration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(p_kDuration).count();
}

// User and system time of this process or of its waited-for children, in ms.
long long CpuMs(int p_iWho) {
    rusage o{};
    getrusage(p_iWho, &o);
    return (o.ru_utime.tv_sec + o.ru_stime.tv_sec) * 1000LL + (o.ru_utime.tv_usec + o.ru_stime.tv_usec) / 1000;
}

long PeakKb() {
    rusage oUsage{};
    getrusage(RUSAGE_SELF, &oUsage);
    return oUsage.ru_maxrss;
}

bool IsMovedSource(qv::TQVCompareLineStatus k) {
    return k == qv::clsMovedOnlySource || k == qv::clsMovedDownOnlySource;
}

// Runs of moved source-side rows whose source and target lines both go on by one.
int CountMovedBlocks(const qv::TQVLineResultList& p_oRows) {
    int iBlocks = 0;
    const qv::TQVCompareLineResult* pPrevious = nullptr;
    for (int i = 0; i < p_oRows.Count(); ++i) {
        const qv::TQVCompareLineResult* p = p_oRows.Items(i);
        if (!IsMovedSource(p->Status())) {
            pPrevious = nullptr;
            continue;
        }
        const bool bContinues = pPrevious && pPrevious->Status() == p->Status() &&
                                p->SourceLine() == pPrevious->SourceLine() + 1 &&
                                p->TargetLine() == pPrevious->TargetLine() + 1;
        if (!bContinues) ++iBlocks;
        pPrevious = p;
    }
    return iBlocks;
}

long long RunDiff(const std::string& p_sA, const std::string& p_sB) {
    const int iNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t iPid = 0;
    const Clock::time_point t0 = Clock::now();
    const int iError = qv::SpawnProcess({"/usr/bin/diff", p_sA, p_sB}, iPid, iNull);
    if (iNull >= 0) close(iNull);
    if (iError != 0) return -1;
    qv::WaitForProcess(iPid, 0);
    return Ms(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_compare_bench A B\n");
        return 2;
    }
    const std::string sA = argv[1], sB = argv[2];
    long long iEngineMs = 0;
    int iMoved = 0;
    std::size_t iUnits = 0;
    long long iEngineCpu = CpuMs(RUSAGE_SELF);
    try {
        const Clock::time_point t0 = Clock::now();
        qv::TQVCompareFileLines oA = qv::ReadCompareFileLines(qv::Utf8ToWide(sA));
        qv::TQVCompareFileLines oB = qv::ReadCompareFileLines(qv::Utf8ToWide(sB));
        iUnits = oA.m_oText->size() + oB.m_oText->size();
        qv::TQVLineResultList oRows;
        qv::RunLineComparisonOnLines(std::move(oA), std::move(oB), oRows, false);
        iEngineMs = Ms(Clock::now() - t0);
        iEngineCpu = CpuMs(RUSAGE_SELF) - iEngineCpu;
        iMoved = CountMovedBlocks(oRows);
    } catch (const qv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const long iPeak = PeakKb();
    const long long iDiffMs = RunDiff(sA, sB);
    std::printf("engine_ms=%lld diff_ms=%lld peak_kb=%ld moved_blocks=%d\n", iEngineMs, iDiffMs, iPeak, iMoved);
    // On a busy machine the processor times compare the work better than the wall times.
    std::fprintf(stderr, "utf16_kb=%zu engine_cpu_ms=%lld diff_cpu_ms=%lld\n", iUnits * 2 / 1024, iEngineCpu,
                 CpuMs(RUSAGE_CHILDREN));
    return 0;
}
