// Reading a hive file that holds one key of 5,000, 20,000 and 40,000 values, as a start
// does: time per value (which stays flat when the values are found by name, not by a walk
// over the ones before), and the reads that follow while the file is unchanged.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QVKeyStore.h"
#include "QVKeyStoreFile.h"

namespace {

std::string HiveText(int p_iValues) {
    std::string s = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Many]\n";
    for (int i = 0; i < p_iValues; ++i) s += "\"Value" + std::to_string(i) + "\"=\"text of value " + std::to_string(i) + "\"\n";
    return s;
}

void BM_ParseOneKeyOfManyValues(benchmark::State& p_oState) {
    const int iValues = static_cast<int>(p_oState.range(0));
    const std::string sText = HiveText(iValues);
    for (auto _ : p_oState) benchmark::DoNotOptimize(qv::ParseHiveText(sText, u"HKEY_CURRENT_USER", "bench.reg"));
    p_oState.counters["per_value"] = benchmark::Counter(static_cast<double>(iValues), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseOneKeyOfManyValues)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// One value read through the accessor while the file is unchanged: no opening, no parse.
void BM_ReadValueOfUnchangedFile(benchmark::State& p_oState) {
    const std::filesystem::path oDir = std::filesystem::temp_directory_path() / ("qv-keystore-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(oDir);
    ::setenv("QV_REGISTRY_DIR", oDir.c_str(), 1);
    std::ofstream(oDir / "HKEY_CURRENT_USER.reg", std::ios::binary) << HiveText(static_cast<int>(p_oState.range(0)));
    qv::TKeyStore oStore;
    oStore.OpenKey(u"Software\\Quorvane\\Many", false);
    for (auto _ : p_oState) benchmark::DoNotOptimize(oStore.ReadString(u"Value17"));
    std::filesystem::remove_all(oDir);
}
BENCHMARK(BM_ReadValueOfUnchangedFile)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
