// Start-up of the batch road: `PROGRAM -batch EMPTY EMPTY -o report -e errors` on two empty
// scripts, whole processes, the programs taking turns run after run so that a busy machine
// slows them alike, each round starting with the next program. Prints per program the median
// and the least wall time and the median peak resident size (of the process, as the kernel
// counts it at its end), and the shared libraries it maps when its batch run ends.
//   qv_start_bench [-runs N] [NAME=PROGRAM ...]
// Without programs it measures copies of the built qvksva with its window module beside it,
// of the same program without the module, and of qv_console_program (the anchor: qvksva built without the
// windows, so every road is the console road and no window library is linked).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "run_environment.h"

namespace {

namespace fs = std::filesystem;
using qv_bench::Median;
using qv_bench::RunEnvironment;

struct TProgram {
    TProgram(std::string p_sName, std::string p_sPath) : m_sName(std::move(p_sName)), m_sPath(std::move(p_sPath)) {}
    std::string m_sName;
    std::string m_sPath;
    std::vector<double> m_aMs;
    std::vector<long> m_aPeakKb;
    int m_iLibraries = -1;
    bool m_bFailed = false;
};

// One batch run; false when the program did not end with status 0. p_sErr receives its
// standard error.
bool RunOnce(const std::string& p_sProgram, const std::string& p_sDir, std::vector<std::string> p_aEnv, double& p_dMs,
             long& p_iPeakKb, const std::string& p_sErr) {
    std::vector<std::string> aArgs = {p_sProgram, "-batch", p_sDir + "/empty1.sql", p_sDir + "/empty2.sql",
                                      "-o", p_sDir + "/report.txt", "-e", p_sDir + "/errors.txt"};
    std::vector<char*> aArgv, aEnvp;
    for (std::string& s : aArgs) aArgv.push_back(s.data());
    aArgv.push_back(nullptr);
    for (std::string& s : p_aEnv) aEnvp.push_back(s.data());
    aEnvp.push_back(nullptr);
    posix_spawn_file_actions_t oActions;
    posix_spawn_file_actions_init(&oActions);
    posix_spawn_file_actions_addopen(&oActions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&oActions, 2, p_sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t iPid = 0;
    const int iError = posix_spawn(&iPid, aArgv[0], &oActions, nullptr, aArgv.data(), aEnvp.data());
    posix_spawn_file_actions_destroy(&oActions);
    if (iError != 0) return false;
    int iStatus = 0;
    rusage oUsage{};
    wait4(iPid, &iStatus, 0, &oUsage);
    p_dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    p_iPeakKb = oUsage.ru_maxrss;
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

// The shared objects the dynamic linker loaded in one batch run (its "calling init" lines).
int CountLibraries(const std::string& p_sProgram, const std::string& p_sDir) {
    std::vector<std::string> aEnv = RunEnvironment(p_sDir);
    aEnv.push_back("LD_DEBUG=libs");
    double dMs = 0;
    long iKb = 0;
    const std::string sErr = p_sDir + "/ld-debug.txt";
    RunOnce(p_sProgram, p_sDir, aEnv, dMs, iKb, sErr);
    std::ifstream oIn(sErr);
    int n = 0;
    for (std::string s; std::getline(oIn, s);)
        if (s.find("calling init: ") != std::string::npos) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int iRuns = 21;
    std::vector<TProgram> aPrograms;
    if (!qv_bench::ReadRunsAndPrograms(argc, argv, "qv_start_bench", iRuns, aPrograms)) return 2;
    char sTemplate[] = "/tmp/qv_start_bench.XXXXXX";
    if (mkdtemp(sTemplate) == nullptr) return 1;
    const std::string sDir = sTemplate;
    std::ofstream(sDir + "/empty1.sql");
    std::ofstream(sDir + "/empty2.sql");
    if (aPrograms.empty()) {
        // Each program in a folder of its own with the same surroundings (no shipped files
        // beside it), so that only the programs differ.
        const std::string sBuilt = std::string(QV_BINARY_DIR) + "/apps/qvksva/";
        const struct {
            const char* m_sName;
            const char* m_sFolder;
            std::string m_sFrom;
            bool m_bModule;
        } aCopies[] = {{"qvksva", "with", sBuilt + "qvksva", true},
                       {"qvksva without window module", "alone", sBuilt + "qvksva", false},
                       {"qvksva built without windows (anchor)", "anchor",
                        std::string(QV_BINARY_DIR) + "/bench/qv_console_program", false}};
        for (const auto& o : aCopies) {
            const std::string sFolder = sDir + "/" + o.m_sFolder + "/";
            fs::create_directories(sFolder);
            fs::copy_file(o.m_sFrom, sFolder + "qvksva");
            if (o.m_bModule) fs::copy_file(sBuilt + "qvksva-windows.so", sFolder + "qvksva-windows.so");
            aPrograms.emplace_back(o.m_sName, sFolder + "qvksva");
        }
    }
    const std::vector<std::string> aEnv = RunEnvironment(sDir);
    // Each round starts with the next program in turn: a process started right after another
    // gets the memory that one has just given back, which the machine hands out faster.
    for (int r = 0; r < iRuns; ++r)
        for (std::size_t k = 0; k < aPrograms.size(); ++k) {
            TProgram& o = aPrograms[(static_cast<std::size_t>(r) + k) % aPrograms.size()];
            double dMs = 0;
            long iKb = 0;
            if (!RunOnce(o.m_sPath, sDir, aEnv, dMs, iKb, sDir + "/stderr.txt")) o.m_bFailed = true;
            o.m_aMs.push_back(dMs);
            o.m_aPeakKb.push_back(iKb);
        }
    for (TProgram& o : aPrograms) o.m_iLibraries = CountLibraries(o.m_sPath, sDir);
    std::printf("batch start-up on two empty scripts, %d runs each, taking turns\n", iRuns);
    std::printf("%-40s %10s %10s %12s %10s\n", "program", "median_ms", "least_ms", "peak_kb", "libraries");
    for (const TProgram& o : aPrograms)
        std::printf("%-40s %10.1f %10.1f %12ld %10d%s\n", o.m_sName.c_str(), Median(o.m_aMs),
                    *std::min_element(o.m_aMs.begin(), o.m_aMs.end()), Median(o.m_aPeakKb), o.m_iLibraries,
                    o.m_bFailed ? "  (a run failed)" : "");
    fs::remove_all(sDir);
    return 0;
}
