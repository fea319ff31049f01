// What a batch run costs as a whole process: processor time (user and system, as the kernel
// counts them at the process's end), peak resident size and the shared libraries it has
// mapped when it ends. Measured side by side, run after run taking turns:
//   - a plain C program that opens, reads and writes two small files (the anchor);
//   - `qvksva -batch` of two empty scripts;
//   - `qvksva -batch` of the two example scripts;
//   - `qvksva -batch` of the largest script of the corpus against itself.
// Each qvksva given on the command line (NAME=PROGRAM, e.g. an older build) runs both batch
// runs beside the built one.
//   qv_batch_cost_bench [-runs N] [NAME=PROGRAM ...]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run_environment.h"

namespace {

namespace fs = std::filesystem;
using qv_bench::Median;
using qv_bench::RunEnvironment;

struct TCase {
    std::string m_sName;
    std::vector<std::string> m_aArgs;
    std::vector<double> m_aCpuMs{};
    std::vector<long> m_aPeakKb{};
    int m_iLibraries = -1;
    bool m_bFailed = false;
};

// The distinct shared objects in a process's map (its own program file left out).
int CountMappedLibraries(pid_t p_iPid) {
    std::ifstream oIn("/proc/" + std::to_string(p_iPid) + "/maps");
    std::set<std::string> aFiles;
    for (std::string s; std::getline(oIn, s);) {
        const std::size_t iPath = s.find('/');
        if (iPath == std::string::npos) continue;
        const std::string sPath = s.substr(iPath);
        const std::string sName = fs::path(sPath).filename().string();
        if (sName.find(".so") != std::string::npos) aFiles.insert(sPath);
    }
    return static_cast<int>(aFiles.size());
}

// One run; false when the program did not end with status 0. With p_pLibraries the child is
// traced and stopped at its exit, while its map is still whole, to count what it mapped
// (that run's times are not used).
bool RunOnce(std::vector<std::string> p_aArgs, std::vector<std::string> p_aEnv, double& p_dCpuMs, long& p_iPeakKb,
             int* p_pLibraries) {
    std::vector<char*> aArgv, aEnvp;
    for (std::string& s : p_aArgs) aArgv.push_back(s.data());
    aArgv.push_back(nullptr);
    for (std::string& s : p_aEnv) aEnvp.push_back(s.data());
    aEnvp.push_back(nullptr);
    pid_t iPid = 0;
    if (p_pLibraries == nullptr) {
        posix_spawn_file_actions_t oActions;
        posix_spawn_file_actions_init(&oActions);
        posix_spawn_file_actions_addopen(&oActions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&oActions, 2, "/dev/null", O_WRONLY, 0);
        const int iError = posix_spawn(&iPid, aArgv[0], &oActions, nullptr, aArgv.data(), aEnvp.data());
        posix_spawn_file_actions_destroy(&oActions);
        if (iError != 0) return false;
    } else {
        iPid = fork();
        if (iPid < 0) return false;
        if (iPid == 0) {
            const int iNull = open("/dev/null", O_WRONLY);
            dup2(iNull, 1);
            dup2(iNull, 2);
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            raise(SIGSTOP);
            execve(aArgv[0], aArgv.data(), aEnvp.data());
            _exit(127);
        }
        int iStop = 0;
        waitpid(iPid, &iStop, 0);
        ptrace(PTRACE_SETOPTIONS, iPid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        ptrace(PTRACE_CONT, iPid, nullptr, nullptr);
        for (;;) {
            if (waitpid(iPid, &iStop, 0) < 0 || !WIFSTOPPED(iStop)) break;
            if ((iStop >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                *p_pLibraries = CountMappedLibraries(iPid);
                ptrace(PTRACE_DETACH, iPid, nullptr, nullptr);
                break;
            }
            // Hand every other signal on to the program (the exec's trap excepted).
            const int iSignal = WSTOPSIG(iStop) == SIGTRAP ? 0 : WSTOPSIG(iStop);
            ptrace(PTRACE_CONT, iPid, nullptr, reinterpret_cast<void*>(static_cast<long>(iSignal)));
        }
    }
    int iStatus = 0;
    rusage oUsage{};
    if (wait4(iPid, &iStatus, 0, &oUsage) < 0) return false;
    p_dCpuMs = (oUsage.ru_utime.tv_sec + oUsage.ru_stime.tv_sec) * 1000.0 +
               (oUsage.ru_utime.tv_usec + oUsage.ru_stime.tv_usec) / 1000.0;
    p_iPeakKb = oUsage.ru_maxrss;
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

std::string LargestCorpusScript() {
    std::string sBest;
    std::uintmax_t iBest = 0;
    std::error_code ec;
    for (const fs::directory_entry& o : fs::directory_iterator(QV_CORPUS_DIR, ec))
        if (o.path().extension() == ".sql" && o.is_regular_file(ec) && o.file_size(ec) > iBest) {
            iBest = o.file_size(ec);
            sBest = o.path().string();
        }
    return sBest;
}

}  // namespace

int main(int argc, char** argv) {
    int iRuns = 21;
    std::vector<std::pair<std::string, std::string>> aPrograms = {
        {"qvksva", std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva"}};
    if (!qv_bench::ReadRunsAndPrograms(argc, argv, "qv_batch_cost_bench", iRuns, aPrograms)) return 2;
    char sTemplate[] = "/tmp/qv_batch_cost_bench.XXXXXX";
    if (mkdtemp(sTemplate) == nullptr) return 1;
    const std::string sDir = sTemplate;
    const std::string sSource = std::string(QV_SOURCE_DIR) + "/examples/source.sql";
    const std::string sTarget = std::string(QV_SOURCE_DIR) + "/examples/target.sql";
    const std::string sLargest = LargestCorpusScript();

    std::vector<TCase> aCases;
    aCases.push_back({"C program copying two small files (anchor)",
                      {std::string(QV_BINARY_DIR) + "/bench/copy_two_files", sSource, sTarget, sDir + "/copy1.sql",
                       sDir + "/copy2.sql"}});
    const std::string sEmpty1 = sDir + "/empty1.sql", sEmpty2 = sDir + "/empty2.sql";
    std::ofstream(sEmpty1).flush();
    std::ofstream(sEmpty2).flush();
    for (const auto& [sName, sPath] : aPrograms) {
        aCases.push_back({sName + " -batch of two empty scripts",
                          {sPath, "-batch", sEmpty1, sEmpty2, "-o", sDir + "/report.txt", "-e", sDir + "/errors.txt"}});
        aCases.push_back({sName + " -batch of the two examples",
                          {sPath, "-batch", sSource, sTarget, "-o", sDir + "/report.txt", "-e", sDir + "/errors.txt"}});
        if (!sLargest.empty())
            aCases.push_back({sName + " -batch " + fs::path(sLargest).filename().string() + " with itself",
                              {sPath, "-batch", sLargest, sLargest, "-o", sDir + "/report.txt", "-e",
                               sDir + "/errors.txt"}});
    }
    const std::vector<std::string> aEnv = RunEnvironment(sDir);
    // Each round starts with the next case in turn, so that a busy machine slows them alike.
    for (int r = 0; r < iRuns; ++r)
        for (std::size_t k = 0; k < aCases.size(); ++k) {
            TCase& o = aCases[(static_cast<std::size_t>(r) + k) % aCases.size()];
            double dMs = 0;
            long iKb = 0;
            if (!RunOnce(o.m_aArgs, aEnv, dMs, iKb, nullptr)) o.m_bFailed = true;
            o.m_aCpuMs.push_back(dMs);
            o.m_aPeakKb.push_back(iKb);
        }
    for (TCase& o : aCases) {
        double dMs = 0;
        long iKb = 0;
        RunOnce(o.m_aArgs, aEnv, dMs, iKb, &o.m_iLibraries);
    }
    if (sLargest.empty()) std::printf("no corpus script in %s: its self-comparison is left out\n", QV_CORPUS_DIR);
    std::printf("whole processes, %d runs each, taking turns\n", iRuns);
    std::printf("%-58s %11s %11s %10s %10s\n", "run", "cpu_med_ms", "cpu_min_ms", "peak_kb", "libraries");
    for (const TCase& o : aCases)
        std::printf("%-58s %11.1f %11.1f %10ld %10d%s\n", o.m_sName.c_str(), Median(o.m_aCpuMs),
                    *std::min_element(o.m_aCpuMs.begin(), o.m_aCpuMs.end()), Median(o.m_aPeakKb), o.m_iLibraries,
                    o.m_bFailed ? "  (a run failed)" : "");
    fs::remove_all(sDir);
    return 0;
}
