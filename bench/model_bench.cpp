// Memory the schema model holds after reading one generated batch script (the script of
// qv_batch_bench): heap bytes in use after the read against before it, per byte of script,
// with the counts of the main objects and the sizes of their classes, to see where the bytes
// go. Run it by hand; it asserts nothing. Arguments: the script size in MB (default 20), or
// the path of a script to read instead, and "--keep" to end the program without freeing the
// model, so that a heap profiler lists what the model holds as never freed.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "QVKRV_Classes.h"
#include "QVKRV_DBParserFactory.h"
#include "batch_scripts.h"

namespace {

// Heap bytes in use: jemalloc's count when the program runs on it, else glibc's.
std::size_t HeapInUse() {
    using TMallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    if (auto pMallctl = reinterpret_cast<TMallctl>(dlsym(RTLD_DEFAULT, "mallctl"))) {
        std::uint64_t iEpoch = 1;
        std::size_t iSize = sizeof(iEpoch);
        pMallctl("epoch", &iEpoch, &iSize, &iEpoch, iSize);
        std::size_t iAllocated = 0;
        iSize = sizeof(iAllocated);
        if (pMallctl("stats.allocated", &iAllocated, &iSize, nullptr, 0) == 0)
            return iAllocated;
    }
    const struct mallinfo2 oInfo = mallinfo2();
    return oInfo.uordblks + oInfo.hblkhd;
}

// Blocks allocated so far (jemalloc's count of small and large allocations over all its
// arenas), 0 when the program runs on another heap.
std::uint64_t AllocationCount() {
    using TMallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    auto pMallctl = reinterpret_cast<TMallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    if (pMallctl == nullptr)
        return 0;
    std::uint64_t iEpoch = 1;
    std::size_t iSize = sizeof(iEpoch);
    pMallctl("epoch", &iEpoch, &iSize, &iEpoch, iSize);
    std::uint64_t iTotal = 0;
    for (const char* sName : {"stats.arenas.4096.small.nmalloc", "stats.arenas.4096.large.nmalloc"}) {
        std::uint64_t iCount = 0;
        iSize = sizeof(iCount);
        if (pMallctl(sName, &iCount, &iSize, nullptr, 0) == 0)
            iTotal += iCount;
    }
    return iTotal;
}

void PrintSize(const char* p_sClass, std::size_t p_iSize) { std::printf("  sizeof %-28s %5zu\n", p_sClass, p_iSize); }

}  // namespace

int main(int argc, char** argv) {
    double dMb = 20.0;
    bool bKeep = false;
    std::filesystem::path oGiven;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            bKeep = true;
        else if (std::filesystem::is_regular_file(argv[i]))
            oGiven = argv[i];
        else
            dMb = std::atof(argv[i]);
    }
    const std::filesystem::path oFile =
        !oGiven.empty() ? oGiven
                        : std::filesystem::temp_directory_path() / ("qv_model_bench_" + std::to_string(getpid()) + ".sql");
    const auto iBytes = !oGiven.empty() ? std::filesystem::file_size(oGiven)
                                        : qv_bench::GenerateBatchScript(
                                              oFile.string(), static_cast<std::uintmax_t>(dMb * 1024 * 1024), true);

    qv::InstallDBSQLParserFactory();
    auto* pDB = new qv::TDBStructure;
    const std::size_t iBefore = HeapInUse();
    const std::uint64_t iAllocationsBefore = AllocationCount();
    pDB->LoadSQL(qv::Utf8ToWide(oFile.string()), {}, {}, {}, false);
    const std::size_t iAfter = HeapInUse();
    const std::uint64_t iAllocations = AllocationCount() - iAllocationsBefore;
    if (oGiven.empty())
        std::filesystem::remove(oFile);

    std::size_t iColumns = 0, iConstraints = 0, iParams = 0;
    for (const auto& oTable : pDB->Tables()) {
        iColumns += oTable->Fields().size();
        iConstraints += oTable->Constraints().size();
    }
    for (const auto& oProc : pDB->StoredProcs())
        iParams += oProc->Params().size();
    const double dHeld = static_cast<double>(iAfter - iBefore);
    std::printf("script   %10ju bytes\n", iBytes);
    std::printf("model    %10.0f bytes held after reading, %.2f per script byte\n", dHeld,
                dHeld / static_cast<double>(iBytes));
    std::printf("blocks   %10ju allocated while reading\n", static_cast<std::uintmax_t>(iAllocations));
    std::printf("objects  %d operations, %zu tables, %zu columns, %zu constraints, %zu procedures, %zu parameters\n",
                pDB->GetOperationCount(), pDB->Tables().size(), iColumns, iConstraints, pDB->StoredProcs().size(),
                iParams);
    PrintSize("TScriptOperation", sizeof(qv::TScriptOperation));
    PrintSize("TQVSQLObjectName", sizeof(qv::TQVSQLObjectName));
    PrintSize("TQVSQLTable", sizeof(qv::TQVSQLTable));
    PrintSize("TQVSQLField", sizeof(qv::TQVSQLField));
    PrintSize("TQVSQLConstraint", sizeof(qv::TQVSQLConstraint));
    PrintSize("TQVSQLStoredProc", sizeof(qv::TQVSQLStoredProc));
    PrintSize("TQVSQLParam", sizeof(qv::TQVSQLParam));
    PrintSize("WideString", sizeof(qv::WideString));
    if (bKeep)
        _exit(0);
    delete pDB;
    return 0;
}
