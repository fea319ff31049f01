// The full change script (-transform "\FULL SCRIPT") of generated scripts of 10, 20 and 40 MB:
// tables with a foreign key to the table before, a view over each table and one over the view
// before it, a function, a computed column calling it, and a procedure. Two shapes: against a
// copy in which every hundredth table and view differs ("changed"), and against an empty
// script ("new": everything is created). Each case runs in a child process of its own; the
// time per MB of the script phase should stay flat from one size to the next. Run it by
// hand; it asserts nothing. Arguments: optional sizes in MB, and optionally "new" or "changed"
// for that shape alone. Two builds in turn:
//   bench/alternate_runs.py -n 4 old=OLD/bench/qv_fullscript_bench new=NEW/bench/qv_fullscript_bench -- 10 20 40
// and, the figures read alike from the phase lines of builds old and new (an old one takes no
// shape argument):
//   bench/alternate_runs.py -n 4 "old=bench/fullscript_phases.py OLD/bench/qv_fullscript_bench"
//       "new=bench/fullscript_phases.py NEW/bench/qv_fullscript_bench" -- 10 20   (one command)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_road_phases.h"

namespace {

std::uintmax_t Generate(const std::string& p_sFile, std::uintmax_t p_iBytes, bool p_bChanged) {
    {
        std::ofstream oOut(p_sFile, std::ios::binary | std::ios::trunc);
        std::uintmax_t iWritten = 0;
        for (int i = 0; iWritten < p_iBytes; ++i) {
            const std::string n = std::to_string(i), p = std::to_string(i - 1);
            const bool bDiffer = p_bChanged && i % 100 == 0;
            std::string s;
            if (i % 50 == 0)
                s += "CREATE FUNCTION [dbo].[fnTwice" + n + "] (@a int) RETURNS int AS BEGIN RETURN @a * 2 END\r\nGO\r\n";
            const std::string sFunction = "fnTwice" + std::to_string(i - i % 50);
            s += "CREATE TABLE [dbo].[Table" + n + "] (\r\n    [ID] [int] NOT NULL,\r\n";
            s += std::string("    [Name] [nvarchar] (") + (bDiffer ? "80" : "50") + ") NOT NULL,\r\n";
            s += "    [Parent] [int] NULL,\r\n    [Twice] AS ([dbo].[" + sFunction + "]([ID])),\r\n";
            s += "    CONSTRAINT [PK_Table" + n + "] PRIMARY KEY CLUSTERED ([ID])";
            if (i > 0)
                s += ",\r\n    CONSTRAINT [FK_Table" + n + "] FOREIGN KEY ([Parent]) REFERENCES [dbo].[Table" + p + "] ([ID])";
            s += "\r\n)\r\nGO\r\n";
            s += "CREATE VIEW [dbo].[View" + n + "] AS SELECT t.[ID], t.[Name]" + (bDiffer ? ", t.[Parent]" : "") +
                 " FROM [dbo].[Table" + n + "] t\r\nGO\r\n";
            if (i > 0)
                s += "CREATE VIEW [dbo].[ViewOn" + n + "] AS SELECT v.[ID] FROM [dbo].[View" + n + "] v JOIN [dbo].[View" +
                     p + "] w ON v.[ID] = w.[ID]\r\nGO\r\n";
            s += "CREATE PROCEDURE [dbo].[Proc" + n + "] @ID int AS SELECT [Name] FROM [dbo].[View" + n +
                 "] WHERE [ID] = @ID\r\nGO\r\n";
            oOut << s;
            iWritten += s.size();
        }
    }
    return std::filesystem::file_size(p_sFile);
}

void RunCase(const std::filesystem::path& p_oDir, const char* p_sShape, int p_iMb) {
    const std::string sSource = (p_oDir / "source.sql").string();
    const std::string sTarget = (p_oDir / "target.sql").string();
    const std::string sReport = (p_oDir / "report.txt").string();
    const auto iBytes = static_cast<std::uintmax_t>(p_iMb) * 1024 * 1024;
    const double dMb = static_cast<double>(Generate(sSource, iBytes, false)) / (1024.0 * 1024.0);
    if (std::string(p_sShape) == "new")
        std::ofstream(sTarget, std::ios::binary | std::ios::trunc);
    else
        Generate(sTarget, iBytes, true);
    const double dInputMb = static_cast<double>(std::filesystem::file_size(sSource) + std::filesystem::file_size(sTarget)) /
                            (1024.0 * 1024.0);
    double dCpu = qv_bench::CpuSeconds();
    double dComparison = 0, dScript = 0;
    long iComparisonPeak = 0;
    const qv_bench::TBatchRoadCounts oCounts =
        qv_bench::RunBatchRoad(
            sSource, sTarget, sReport, [&](const char* p_sPhase, double p_dSeconds) {
                const double dNow = qv_bench::CpuSeconds();
                std::printf("%-7s %3d MB  %-8s %8.3f s %8.3f s/MB  cpu %8.3f s  peak %5ld MB\n", p_sShape, p_iMb, p_sPhase,
                            p_dSeconds, p_dSeconds / dMb, dNow - dCpu, qv_bench::PeakRssMb());
                const std::string sPhase = p_sPhase;
                if (sPhase == "read" || sPhase == "compare" || sPhase == "report") {
                    dComparison += dNow - dCpu;
                    iComparisonPeak = qv_bench::PeakRssMb();
                }
                if (sPhase == "script") dScript = dNow - dCpu;
                dCpu = dNow;
                std::fflush(stdout);
            },
            true);
    std::printf("%-7s %3d MB  %d source operations, %d tree nodes, %d change statements\n", p_sShape, p_iMb,
                oCounts.m_iSourceOperations, oCounts.m_iTreeNodes, oCounts.m_iScriptStatements);
    // The figures the script is held to: processor time of the whole against the comparison
    // alone (read, compare, report), and peak memory per byte of the two scripts read.
    const double dRatio = dComparison > 0 ? (dComparison + dScript) / dComparison : 0.0;
    const double dComparisonPeak = static_cast<double>(iComparisonPeak) / dInputMb;
    const double dPeakPerByte = static_cast<double>(qv_bench::PeakRssMb()) / dInputMb;
    std::printf("%-7s %3d MB  whole/comparison %.2f  peak per input byte: comparison %.1f, with the script %.1f\n",
                p_sShape, p_iMb, dRatio, dComparisonPeak, dPeakPerByte);
    // The same figures as key=value words, so that alternate_runs.py sets two builds side by side.
    std::printf(
        "%s_%dMB_comparison_cpu_s=%.3f %s_%dMB_script_cpu_s=%.3f %s_%dMB_whole_per_comparison=%.3f "
        "%s_%dMB_comparison_peak_B_per_byte=%.2f %s_%dMB_peak_B_per_byte=%.2f\n\n",
        p_sShape, p_iMb, dComparison, p_sShape, p_iMb, dScript, p_sShape, p_iMb, dRatio, p_sShape, p_iMb,
        dComparisonPeak, p_sShape, p_iMb, dPeakPerByte);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> aiSizes;
    std::vector<const char*> asShapes;
    for (int i = 1; i < argc; ++i) {
        const std::string sArg = argv[i];
        if (sArg == "new" || sArg == "changed")
            asShapes.push_back(sArg == "new" ? "new" : "changed");
        else
            aiSizes.push_back(std::atoi(argv[i]));
    }
    if (asShapes.empty()) asShapes = {"changed", "new"};
    if (aiSizes.empty()) aiSizes = {10, 20, 40};
    const std::filesystem::path oDir =
        std::filesystem::temp_directory_path() / ("qv_fullscript_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(oDir);
    for (const char* sShape : asShapes) {
        for (int iMb : aiSizes) {
            const pid_t iChild = fork();
            if (iChild == 0) {
                RunCase(oDir, sShape, iMb);
                std::_Exit(0);
            }
            int iStatus = 0;
            waitpid(iChild, &iStatus, 0);
            if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) std::printf("%-7s %3d MB  failed\n", sShape, iMb);
        }
    }
    std::filesystem::remove_all(oDir);
    return 0;
}
