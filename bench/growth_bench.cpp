// Growth of the batch road with the number of objects: generated scripts of 2,000, 4,000 and
// 8,000 tables, each table with an extended property on itself and one on a column; the
// "full" shape adds per table an index, a check constraint and a procedure, and drops every
// procedure first. Source and target differ in every hundredth table. Each case runs in a
// child process of its own, so the peak memory printed is that case's. Time per table should
// stay flat from one size to the next. Besides reading, comparing and the report, the full
// change script of the compared tree is timed. Run it by hand; it asserts nothing. Arguments:
// optional table counts. With "definitions" it times instead the reading of one table whose
// single computed column, default or check (or one view) has a definition of 10 KB to 1 MB:
// time per byte should stay flat from one size to the next.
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

void WriteTable(std::string& s, const std::string& n, bool p_bDiffer, bool p_bFull) {
    s += "CREATE TABLE [dbo].[Table" + n + "] (\r\n";
    s += "    [ID] [int] IDENTITY (1, 1) NOT NULL,\r\n";
    s += std::string("    [Name] [nvarchar] (") + (p_bDiffer ? "80" : "50") + ") NOT NULL,\r\n";
    s += "    [Amount] [decimal] (18, 2) NULL,\r\n";
    s += "    CONSTRAINT [PK_Table" + n + "] PRIMARY KEY CLUSTERED ([ID])";
    if (p_bFull)
        s += ",\r\n    CONSTRAINT [CK_Table" + n + "] CHECK ([Amount] >= " + (p_bDiffer ? "1" : "0") + ")";
    s += "\r\n) ON [PRIMARY]\r\nGO\r\n\r\n";
    if (p_bFull) {
        s += "CREATE NONCLUSTERED INDEX [IX_Table" + n + "_Name] ON [dbo].[Table" + n + "] ([Name])\r\nGO\r\n\r\n";
        s += "CREATE PROCEDURE [dbo].[Proc" + n + "] @ID int\r\nAS\r\nBEGIN\r\n";
        s += "    SELECT [ID], [Name], [Amount] FROM [dbo].[Table" + n + "] WHERE [ID] = @ID;\r\n";
        s += "END\r\nGO\r\n\r\n";
    }
}

void WriteProperties(std::string& s, const std::string& n, bool p_bDiffer) {
    s += "EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Table " + n +
         (p_bDiffer ? " (changed)" : "") +
         "', @level0type=N'SCHEMA', @level0name=N'dbo', @level1type=N'TABLE', @level1name=N'Table" + n +
         "'\r\nGO\r\n";
    s += "EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Name of " + n +
         "', @level0type=N'SCHEMA', @level0name=N'dbo', @level1type=N'TABLE', @level1name=N'Table" + n +
         "', @level2type=N'COLUMN', @level2name=N'Name'\r\nGO\r\n\r\n";
}

// The properties come after all objects, as scripting tools write them; the full shape
// starts with a list of drops of its procedures, each paired with its CREATE later on.
std::uintmax_t GenerateScript(const std::string& p_sFile, int p_iTables, bool p_bFull, bool p_bTarget) {
    {
        std::ofstream oOut(p_sFile, std::ios::binary | std::ios::trunc);
        std::string s;
        for (int i = 0; p_bFull && i < p_iTables; ++i)
            s += "DROP PROCEDURE [dbo].[Proc" + std::to_string(i) + "]\r\nGO\r\n";
        for (int i = 0; i < p_iTables; ++i)
            WriteTable(s, std::to_string(i), p_bTarget && i % 100 == 0, p_bFull);
        for (int i = 0; i < p_iTables; ++i)
            WriteProperties(s, std::to_string(i), p_bTarget && i % 100 == 0);
        oOut << s;
    }
    return std::filesystem::file_size(p_sFile);
}

void Print(const char* p_sShape, int p_iTables, const char* p_sPhase, double p_dSeconds, double p_dCpuSeconds) {
    std::printf("%-6s %5d tables  %-8s %7.3f s %7.2f us/table  cpu %7.3f s %7.2f us/table  peak %4ld MB\n", p_sShape,
                p_iTables, p_sPhase, p_dSeconds, p_dSeconds * 1e6 / p_iTables, p_dCpuSeconds,
                p_dCpuSeconds * 1e6 / p_iTables, qv_bench::PeakRssMb());
    std::fflush(stdout);
}

void RunCase(const std::filesystem::path& p_oDir, const char* p_sShape, int p_iTables, bool p_bFull) {
    const std::string sSource = (p_oDir / "source.sql").string();
    const std::string sTarget = (p_oDir / "target.sql").string();
    const std::string sReport = (p_oDir / "report.txt").string();
    const double dMb =
        static_cast<double>(GenerateScript(sSource, p_iTables, p_bFull, false) +
                            GenerateScript(sTarget, p_iTables, p_bFull, true)) /
        (1024.0 * 1024.0);
    std::printf("%-6s %5d tables  input %.1f MB in two scripts\n", p_sShape, p_iTables, dMb);

    const double dCpuStart = qv_bench::CpuSeconds();
    double dCpuPhase = dCpuStart;
    const qv_bench::TBatchRoadCounts oCounts =
        qv_bench::RunBatchRoad(
            sSource, sTarget, sReport, [&](const char* p_sPhase, double p_dSeconds) {
                const double dNow = qv_bench::CpuSeconds();
                const bool bTotal = std::string(p_sPhase) == "total";
                Print(p_sShape, p_iTables, p_sPhase, p_dSeconds, dNow - (bTotal ? dCpuStart : dCpuPhase));
                dCpuPhase = dNow;
            },
            true);
    std::printf("%-6s %5d tables  %d source operations, %d tree nodes, %d change statements\n\n", p_sShape,
                p_iTables, oCounts.m_iSourceOperations, oCounts.m_iTreeNodes, oCounts.m_iScriptStatements);
    std::fflush(stdout);
}

// One long definition of about p_iBytes bytes: terms joined by "+" (or by AND for a
// check), with groups of parentheses of the shapes scripts hold.
std::string LongExpression(std::size_t p_iBytes, bool p_bCondition) {
    std::string s;
    for (int i = 0; s.size() < p_iBytes; ++i) {
        if (!s.empty()) s += p_bCondition ? " AND " : " + ";
        s += p_bCondition ? "([Qty] <> (" + std::to_string(i) + "))" : "(([Qty]) * (" + std::to_string(i % 97) + "))";
    }
    return s;
}

std::string DefinitionScript(const std::string& p_sKind, std::size_t p_iBytes) {
    const std::string sTable = "CREATE TABLE [dbo].[T] (\r\n    [Qty] [int] NULL";
    if (p_sKind == "computed") return sTable + ",\r\n    [Total] AS (" + LongExpression(p_iBytes, false) + ")\r\n)\r\nGO\r\n";
    if (p_sKind == "default")
        return sTable + " CONSTRAINT [DF_T] DEFAULT (" + LongExpression(p_iBytes, false) + ")\r\n)\r\nGO\r\n";
    if (p_sKind == "check")
        return sTable + ",\r\n    CONSTRAINT [CK_T] CHECK (" + LongExpression(p_iBytes, true) + ")\r\n)\r\nGO\r\n";
    return sTable + "\r\n)\r\nGO\r\nCREATE VIEW [dbo].[V] AS SELECT " + LongExpression(p_iBytes, false) +
           " AS [Total] FROM [dbo].[T]\r\nGO\r\n";
}

void RunDefinitionCases(const std::filesystem::path& p_oDir) {
    const std::string sFile = (p_oDir / "definition.sql").string();
    qv::InstallDBSQLParserFactory();
    {
        // The first reading of the program pays for what it sets up once.
        std::ofstream(sFile, std::ios::binary | std::ios::trunc) << DefinitionScript("check", 1024);
        qv::TDBStructure oDB;
        oDB.SetSQLScripter(&qv::Scripter70());
        oDB.LoadSQL(qv::Utf8ToWide(sFile), {}, {}, {}, false);
    }
    for (const char* sKind : {"computed", "default", "check", "view"}) {
        for (std::size_t iBytes : {std::size_t(10) << 10, std::size_t(100) << 10, std::size_t(1) << 20}) {
            const std::string sScript = DefinitionScript(sKind, iBytes);
            std::ofstream(sFile, std::ios::binary | std::ios::trunc) << sScript;
            qv::TDBStructure oDB;
            oDB.SetSQLScripter(&qv::Scripter70());
            const double dCpu = qv_bench::CpuSeconds();
            const auto oStart = std::chrono::steady_clock::now();
            oDB.LoadSQL(qv::Utf8ToWide(sFile), {}, {}, {}, false);
            const double dSeconds = qv_bench::Seconds(oStart), dCpuSeconds = qv_bench::CpuSeconds() - dCpu;
            std::printf("%-8s definition %8zu bytes  read %8.4f s %8.3f us/KB  cpu %8.3f us/KB\n", sKind,
                        sScript.size(), dSeconds, dSeconds * 1e6 * 1024 / static_cast<double>(sScript.size()),
                        dCpuSeconds * 1e6 * 1024 / static_cast<double>(sScript.size()));
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "definitions") {
        const std::filesystem::path oDir =
            std::filesystem::temp_directory_path() / ("qv_growth_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(oDir);
        RunDefinitionCases(oDir);
        std::filesystem::remove_all(oDir);
        return 0;
    }
    std::vector<int> aiSizes;
    for (int i = 1; i < argc; ++i)
        aiSizes.push_back(std::atoi(argv[i]));
    if (aiSizes.empty())
        aiSizes = {2000, 4000, 8000};
    const std::filesystem::path oDir = std::filesystem::temp_directory_path() / ("qv_growth_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(oDir);
    const struct {
        const char* m_sShape;
        bool m_bFull;
    } aShapes[] = {{"props", false}, {"full", true}};
    for (const auto& oShape : aShapes) {
        for (int iTables : aiSizes) {
            const pid_t iChild = fork();
            if (iChild == 0) {
                RunCase(oDir, oShape.m_sShape, iTables, oShape.m_bFull);
                std::_Exit(0);
            }
            int iStatus = 0;
            waitpid(iChild, &iStatus, 0);
            if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0)
                std::printf("%-6s %5d tables  failed\n", oShape.m_sShape, iTables);
        }
    }
    std::filesystem::remove_all(oDir);
    return 0;
}
