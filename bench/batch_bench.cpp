// Batch comparison of two generated schemas of about 20 MB each (a few thousand tables and
// procedures, 1% of the objects differing): time, throughput and peak memory of each phase
// (read both scripts, build the compared tree, write the report). Run it by hand; it
// asserts nothing. An optional argument sets the size of each script in MB.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch_road_phases.h"

namespace {

// One table and one procedure per step; every hundredth step differs on the target side.
std::uintmax_t GenerateScript(const std::string& p_sFile, std::uintmax_t p_iBytes, bool p_bTarget) {
    {
        std::ofstream oOut(p_sFile, std::ios::binary | std::ios::trunc);
        std::uintmax_t iWritten = 0;
        for (int i = 0; iWritten < p_iBytes; ++i) {
            const std::string n = std::to_string(i);
            const bool bDiffer = p_bTarget && i % 100 == 0;
            std::string s;
            s += "CREATE TABLE [dbo].[Table" + n + "] (\r\n";
            s += "    [ID] [int] IDENTITY (1, 1) NOT NULL,\r\n";
            s += std::string("    [Name] [nvarchar] (") + (bDiffer ? "80" : "50") + ") NOT NULL,\r\n";
            s += "    [Amount] [decimal] (18, 2) NULL CONSTRAINT [DF_Amount" + n + "] DEFAULT (0),\r\n";
            s += "    [Created] [datetime] NOT NULL,\r\n";
            s += "    [Comment] [varchar] (200) NULL,\r\n";
            s += "    CONSTRAINT [PK_Table" + n + "] PRIMARY KEY CLUSTERED ([ID])\r\n) ON [PRIMARY]\r\nGO\r\n\r\n";
            s += "CREATE PROCEDURE [dbo].[Proc" + n + "] @ID int, @Name nvarchar(50) = N'x' OUTPUT\r\nAS\r\n";
            s += "BEGIN\r\n    SET NOCOUNT ON;\r\n";
            s += "    SELECT [ID], [Name], [Amount], [Created] FROM [dbo].[Table" + n + "]\r\n";
            s += std::string("    WHERE [ID] = @ID AND [Name] <> '") + (bDiffer ? "changed" : "it''s") + "';\r\n";
            s += "    UPDATE [dbo].[Table" + n + "] SET [Comment] = 'read' WHERE [ID] = @ID;\r\n";
            s += "END\r\nGO\r\n\r\n";
            oOut << s;
            iWritten += s.size();
        }
    }
    return std::filesystem::file_size(p_sFile);
}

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
    const double dMb = static_cast<double>(GenerateScript(sSource, iBytes, false) + GenerateScript(sTarget, iBytes, true)) /
                       (1024.0 * 1024.0);
    std::printf("input    %8.1f MB in two scripts\n", dMb);

    const qv_bench::TBatchRoadCounts oCounts = qv_bench::RunBatchRoad(
        sSource, sTarget, sReport, [&](const char* p_sPhase, double p_dSeconds) { Print(p_sPhase, p_dSeconds, dMb); });
    std::printf("objects  %d source operations, %d tree nodes\n", oCounts.m_iSourceOperations, oCounts.m_iTreeNodes);
    std::filesystem::remove_all(oDir);
    return 0;
}
