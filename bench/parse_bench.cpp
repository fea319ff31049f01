// Parse throughput and peak memory of the statement parser over one script file: the
// shared sample instnwnd.sql and all shared samples joined into one script (when the samples
// are beside the checkout), and generated scripts of CREATE TABLE and CREATE PROCEDURE
// batches of 5, 10 and 20 MB, so that the three sizes show whether time and memory grow with
// the size alone.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QVKRV_Classes.h"
#include "QVKRV_DBParser.h"
#include "QVText.h"

namespace {

// The process's peak resident memory in KB since the last ResetPeakRss (VmHWM).
long PeakRssKb() {
    std::ifstream oStatus("/proc/self/status");
    std::string sLine;
    while (std::getline(oStatus, sLine))
        if (sLine.rfind("VmHWM:", 0) == 0)
            return std::stol(sLine.substr(6));
    rusage oUsage{};
    getrusage(RUSAGE_SELF, &oUsage);
    return oUsage.ru_maxrss;
}
long CurrentRssKb() {
    std::ifstream oStatus("/proc/self/status");
    std::string sLine;
    while (std::getline(oStatus, sLine))
        if (sLine.rfind("VmRSS:", 0) == 0)
            return std::stol(sLine.substr(6));
    return 0;
}
// Gives the memory freed so far back to the system, with whichever allocator the program
// runs on (jemalloc keeps freed pages for a while unless told).
void ReleaseFreedMemory() {
    malloc_trim(0);
    using TMallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    if (auto pMallctl = reinterpret_cast<TMallctl>(dlsym(RTLD_DEFAULT, "mallctl")))
        pMallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
}
// Lets the peak start again from the current resident size.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A file of this run beside the build: its name holds the process id, so that two runs of one
// build at the same time (engineers and scripts share the build folders) never write, read and
// remove each other's script.
std::string RunFile(const std::string& p_sName) {
    return std::string(QV_BINARY_DIR) + "/" + p_sName + "_" + std::to_string(getpid()) + ".sql";
}

// Writes batches until the file holds at least p_iBytes bytes; returns its size.
std::uintmax_t GenerateScript(const std::string& p_sFile, std::uintmax_t p_iBytes) {
    {
        std::ofstream oOut(p_sFile, std::ios::binary | std::ios::trunc);
        std::uintmax_t iWritten = 0;
        for (int i = 0; iWritten < p_iBytes; ++i) {
            const std::string n = std::to_string(i);
            std::string s;
            s += "SET QUOTED_IDENTIFIER ON\r\nGO\r\n";
            s += "/* table " + n + " */\r\nCREATE TABLE [dbo].[Table" + n + "] (\r\n";
            s += "    [ID] [int] IDENTITY (1, 1) NOT NULL,\r\n";
            s += "    [Name] [nvarchar] (50) COLLATE Latin1_General_CI_AS NOT NULL,\r\n";
            s += "    [Amount] [decimal] (18, 2) NULL CONSTRAINT [DF_Amount" + n + "] DEFAULT (0),\r\n";
            s += "    [Created] [datetime] NOT NULL,\r\n";
            s += "    CONSTRAINT [PK_Table" + n + "] PRIMARY KEY CLUSTERED ([ID])\r\n) ON [PRIMARY]\r\nGO\r\n\r\n";
            s += "CREATE PROCEDURE [dbo].[Proc" + n + "] @ID int, @Name nvarchar(50) = N'x' OUTPUT\r\nAS\r\n";
            s += "BEGIN\r\n    -- read one row\r\n    SET NOCOUNT ON;\r\n";
            s += "    SELECT [ID], [Name], [Amount] FROM [dbo].[Table" + n + "] WHERE [ID] = @ID AND [Name] <> 'it''s';\r\n";
            s += "END\r\nGO\r\n\r\n";
            oOut << s;
            iWritten += s.size();
        }
    }
    return std::filesystem::file_size(p_sFile);
}

void ParseFile(benchmark::State& p_oState, const std::string& p_sFile) {
    const auto iBytes = std::filesystem::file_size(p_sFile);
    int iOperations = 0;
    long iPeakGrowthKb = 0;
    for (auto _ : p_oState) {
        p_oState.PauseTiming();
        ReleaseFreedMemory();  // memory freed by the last iteration does not count
        ResetPeakRss();
        const long iRssBefore = CurrentRssKb();
        p_oState.ResumeTiming();
        qv::TDBStructure oStructure;
        qv::TDBSQLParser oParser;
        bool bUnicode = false;
        oParser.BeginParse(qv::Utf8ToWide(p_sFile), {}, {}, bUnicode);
        oParser.SetDBStructure(&oStructure);
        oParser.ParseWholeScript({}, {}, false);
        oParser.EndParse();
        iOperations = oStructure.OperationCount();
        benchmark::DoNotOptimize(iOperations);
        iPeakGrowthKb = std::max(iPeakGrowthKb, PeakRssKb() - iRssBefore);
    }
    const double dPeakGrowthMB = static_cast<double>(iPeakGrowthKb) / 1024.0;
    p_oState.SetBytesProcessed(static_cast<int64_t>(iBytes) * p_oState.iterations());
    p_oState.counters["file_MB"] = static_cast<double>(iBytes) / (1024.0 * 1024.0);
    p_oState.counters["peak_growth_MB"] = dPeakGrowthMB;
    p_oState.counters["peak_per_file_size"] = dPeakGrowthMB * 1024.0 * 1024.0 / static_cast<double>(iBytes);
    p_oState.counters["operations"] = iOperations;
}

void BM_ParseGeneratedScript(benchmark::State& p_oState) {
    const std::string sFile = RunFile("bench_generated_" + std::to_string(p_oState.range(0)) + "MB");
    GenerateScript(sFile, static_cast<std::uintmax_t>(p_oState.range(0)) * 1024 * 1024);
    ParseFile(p_oState, sFile);
    std::filesystem::remove(sFile);
}
BENCHMARK(BM_ParseGeneratedScript)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

// One string literal of 100,000 lines (a PRINT), then a table: a token that the reader looks
// ahead over and then reads again from its buffered lines.
void BM_ParseLongLiteral(benchmark::State& p_oState) {
    const std::string sFile = RunFile("bench_long_literal");
    {
        std::ofstream oOut(sFile, std::ios::binary | std::ios::trunc);
        oOut << "PRINT '";
        for (int i = 0; i < 100000; ++i)
            oOut << (i == 0 ? "" : "\r\n") << "SELECT " << i << " AS x -- a line of the literal";
        oOut << "'\r\nGO\r\nCREATE TABLE dbo.T (a int)\r\nGO\r\n";
    }
    ParseFile(p_oState, sFile);
    std::filesystem::remove(sFile);
}
BENCHMARK(BM_ParseLongLiteral)->Unit(benchmark::kMillisecond);

void BM_ParseSampleNorthwind(benchmark::State& p_oState) {
    const std::string sFile = std::string(QV_CORPUS_DIR) + "/instnwnd.sql";
    if (!std::filesystem::exists(sFile)) {
        p_oState.SkipWithError("instnwnd.sql not found beside the checkout");
        return;
    }
    ParseFile(p_oState, sFile);
}
BENCHMARK(BM_ParseSampleNorthwind)->Unit(benchmark::kMillisecond);

// Every .sql sample beside the checkout as one UTF-8 script (byte order mark first), each
// sample decoded from its own encoding and ended by a batch separator.
void BM_ParseSamplesJoined(benchmark::State& p_oState) {
    std::vector<std::filesystem::path> aFiles;
    if (std::filesystem::is_directory(QV_CORPUS_DIR))
        for (const auto& oEntry : std::filesystem::directory_iterator(QV_CORPUS_DIR))
            if (oEntry.path().extension() == ".sql")
                aFiles.push_back(oEntry.path());
    if (aFiles.empty()) {
        p_oState.SkipWithError("no samples found beside the checkout");
        return;
    }
    std::sort(aFiles.begin(), aFiles.end());
    const std::string sFile = RunFile("bench_samples_joined");
    {
        std::ofstream oOut(sFile, std::ios::binary | std::ios::trunc);
        oOut << "\xEF\xBB\xBF";
        for (const auto& oPath : aFiles) {
            std::ifstream oIn(oPath, std::ios::binary);
            std::string sBytes((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());
            if (sBytes.size() >= 2 && static_cast<unsigned char>(sBytes[0]) == 0xFF &&
                static_cast<unsigned char>(sBytes[1]) == 0xFE) {
                qv::WideString wsText;
                for (size_t i = 2; i + 1 < sBytes.size(); i += 2)
                    wsText += static_cast<char16_t>(static_cast<unsigned char>(sBytes[i]) |
                                                    static_cast<unsigned char>(sBytes[i + 1]) << 8);
                sBytes = qv::WideToUtf8(wsText);
            } else if (sBytes.rfind("\xEF\xBB\xBF", 0) == 0) {
                sBytes.erase(0, 3);
            }
            oOut << sBytes << "\r\nGO\r\n";
        }
    }
    ParseFile(p_oState, sFile);
    std::filesystem::remove(sFile);
}
BENCHMARK(BM_ParseSamplesJoined)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
