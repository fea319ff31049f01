// Batch comparison of two generated schemas of about 20 MB each (a few thousand tables and
// procedures, 1% of the objects differing): time, throughput and peak memory of each phase
// (read both scripts, build the compared tree, write the report). Run it by hand; it
// asserts nothing. An optional argument sets the size of each script in MB.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "batch_road_phases.h"
#include "batch_scripts.h"

namespace {

void Print(const char* p_sPhase, double p_dSeconds, double p_dMb) {
    std::printf("%-8s %8.2f s  %8.1f MB/s  peak %5ld MB\n", p_sPhase, p_dSeconds, p_dMb / p_dSeconds, qv_bench::PeakRssMb());
}

}  // namespace

int main(int argc, char** argv) {
    const double dTargetMb = argc > 1 ? std::atof(argv[1]) : 20.0;
    const std::filesystem::path oDir = std::filesystem::temp_directory_path() / "qv_batch_bench";
    std::filesystem::create_directories(oDir);
    const std::string sSource = (oDir / "source.sql").string();
    const std::string sTarget = (oDir / "target.sql").string();
    const std::string sReport = (oDir / "report.txt").string();
    const auto iBytes = static_cast<std::uintmax_t>(dTargetMb * 1024 * 1024);
    const double dMb = static_cast<double>(qv_bench::GenerateBatchScript(sSource, iBytes, false) +
                                           qv_bench::GenerateBatchScript(sTarget, iBytes, true)) /
                       (1024.0 * 1024.0);
    std::printf("input    %8.1f MB in two scripts\n", dMb);

    const qv_bench::TBatchRoadCounts oCounts = qv_bench::RunBatchRoad(
        sSource, sTarget, sReport, [&](const char* p_sPhase, double p_dSeconds) { Print(p_sPhase, p_dSeconds, dMb); });
    std::printf("objects  %d source operations, %d tree nodes\n", oCounts.m_iSourceOperations, oCounts.m_iTreeNodes);
    std::filesystem::remove_all(oDir);
    return 0;
}
