// What the whole-process benchmarks share: the environment every run gets, and the median
// of the figures. Header-only, for the bench programs.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace qv_bench {

// The arguments of a bench that runs whole programs in turns: "-runs N" and NAME=PROGRAM
// pairs, each program's path made absolute and added to p_aPrograms (any list that takes a
// name and a path). False, after the usage line on standard error, for any other argument.
template <typename TPrograms>
bool ReadRunsAndPrograms(int argc, char** argv, const char* p_sBench, int& p_iRuns, TPrograms& p_aPrograms) {
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "-runs" && i + 1 < argc) {
            p_iRuns = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        const std::size_t iEq = s.find('=');
        if (iEq == std::string::npos) {
            std::fprintf(stderr, "usage: %s [-runs N] [NAME=PROGRAM ...]\n", p_sBench);
            return false;
        }
        p_aPrograms.emplace_back(s.substr(0, iEq), std::filesystem::absolute(s.substr(iEq + 1)).string());
    }
    return true;
}

// This process's environment without a display and without the loader's trace, with the key
// store and the per-user settings and data in the bench's folder.
inline std::vector<std::string> RunEnvironment(const std::string& p_sDir) {
    std::vector<std::string> a;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string s = *p;
        if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0 || s.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
            s.rfind("QV_REGISTRY_DIR=", 0) == 0 || s.rfind("XDG_DATA_HOME=", 0) == 0 ||
            s.rfind("XDG_CONFIG_HOME=", 0) == 0 || s.rfind("LD_DEBUG=", 0) == 0)
            continue;
        a.push_back(s);
    }
    a.push_back("QV_REGISTRY_DIR=" + p_sDir + "/registry");
    a.push_back("XDG_DATA_HOME=" + p_sDir + "/data");
    a.push_back("XDG_CONFIG_HOME=" + p_sDir + "/config");
    return a;
}

template <typename T>
T Median(std::vector<T> a) {
    std::sort(a.begin(), a.end());
    return a.empty() ? T{} : a[a.size() / 2];
}

}  // namespace qv_bench
