// Reading one table of 5,000, 20,000 and 40,000 columns, indexes (CREATE INDEX statements)
// and foreign keys (ALTER TABLE ... ADD CONSTRAINT statements): time per item, which stays
// flat when each item costs the same however many came before it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "QVKRV_Classes.h"
#include "QVKRV_DBParser.h"
#include "QVText.h"

namespace {

enum TShape { tsColumns,
              tsIndexes,
              tsForeignKeys };

std::string Script(TShape p_kShape, int p_iItems) {
    std::string s;
    auto Columns = [&](int p_iCount) {
        s += "CREATE TABLE dbo.T (\r\n";
        for (int i = 1; i <= p_iCount; ++i) s += "  c" + std::to_string(i) + " int NULL" + (i < p_iCount ? ",\r\n" : "\r\n");
        s += ")\r\nGO\r\n";
    };
    switch (p_kShape) {
        case tsColumns:
            Columns(p_iItems);
            break;
        case tsIndexes:
            Columns(100);
            for (int i = 0; i < p_iItems; ++i)
                s += "CREATE INDEX IX_" + std::to_string(i) + " ON dbo.T (c" + std::to_string(i % 100 + 1) + ")\r\nGO\r\n";
            break;
        case tsForeignKeys:
            s += "CREATE TABLE dbo.P (id int NOT NULL CONSTRAINT PK_P PRIMARY KEY)\r\nGO\r\n";
            Columns(1);
            for (int i = 0; i < p_iItems; ++i)
                s += "ALTER TABLE dbo.T ADD CONSTRAINT FK_" + std::to_string(i) +
                     " FOREIGN KEY (c1) REFERENCES dbo.P (id)\r\nGO\r\n";
            break;
    }
    return s;
}

void BM_ReadOneTable(benchmark::State& p_oState) {
    const auto kShape = static_cast<TShape>(p_oState.range(0));
    const int iItems = static_cast<int>(p_oState.range(1));
    const std::string sFile = (std::filesystem::temp_directory_path() /
                               ("qv-table-bench-" + std::to_string(::getpid()) + ".sql"))
                                  .string();
    std::ofstream(sFile, std::ios::binary | std::ios::trunc) << Script(kShape, iItems);
    for (auto _ : p_oState) {
        qv::TDBStructure oStructure;
        qv::TDBSQLParser oParser;
        bool bUnicode = false;
        oParser.BeginParse(qv::Utf8ToWide(sFile), {}, {}, bUnicode);
        oParser.SetDBStructure(&oStructure);
        oParser.ParseWholeScript({}, {}, false);
        oParser.EndParse();
        benchmark::DoNotOptimize(oStructure.OperationCount());
    }
    std::filesystem::remove(sFile);
    p_oState.counters["per_item"] = benchmark::Counter(
        static_cast<double>(iItems), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadOneTable)
    ->ArgNames({"shape", "items"})
    ->ArgsProduct({{tsColumns, tsIndexes, tsForeignKeys}, {5000, 20000, 40000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
