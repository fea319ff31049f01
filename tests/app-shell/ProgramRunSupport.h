// Starting the built programs from the tests: a clean environment without a display and
// with private settings, standard output and error captured.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QVTestSupport.h"

extern char** environ;

namespace qv::test {

struct TRun {
    int m_iExit = -1;
    std::string m_sOut, m_sErr;
};

inline std::string ProgramPath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva"; }

#define QV_REQUIRE_PROGRAM()                                                                     \
    do {                                                                                         \
        if (!std::filesystem::exists(ProgramPath()))                                             \
            GTEST_SKIP() << "build the qvksva target first: " << ProgramPath() << " is missing"; \
    } while (0)

// Starts p_aArgv[0] (absolute) in p_sDir; the exit status, or -1 when it did not end normally.
inline int Spawn(const std::string& p_sDir, std::vector<std::string> p_aArgv, std::vector<std::string> p_aEnv,
                 const std::string& p_sOut, const std::string& p_sErr) {
    std::vector<char*> aEnvP, aArgv;
    for (std::string& s : p_aEnv) aEnvP.push_back(s.data());
    aEnvP.push_back(nullptr);
    for (std::string& s : p_aArgv) aArgv.push_back(s.data());
    aArgv.push_back(nullptr);
    posix_spawn_file_actions_t oActions;
    posix_spawn_file_actions_init(&oActions);
    posix_spawn_file_actions_addopen(&oActions, 1, p_sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&oActions, 2, p_sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&oActions, p_sDir.c_str());
    pid_t iPid = 0;
    int iExit = -1;
    if (posix_spawn(&iPid, aArgv[0], &oActions, nullptr, aArgv.data(), aEnvP.data()) == 0) {
        int iStatus = 0;
        waitpid(iPid, &iStatus, 0);
        iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    posix_spawn_file_actions_destroy(&oActions);
    return iExit;
}

// Spawn with standard output and error read back (their files in p_sDir are removed).
inline TRun RunIn(const std::string& p_sDir, const std::vector<std::string>& p_aArgv,
                  const std::vector<std::string>& p_aEnv) {
    const std::string sOut = p_sDir + "/stdout", sErr = p_sDir + "/stderr";
    TRun oRun;
    oRun.m_iExit = Spawn(p_sDir, p_aArgv, p_aEnv, sOut, sErr);
    oRun.m_sOut = ReadBytes(sOut);
    oRun.m_sErr = ReadBytes(sErr);
    std::filesystem::remove(sOut);
    std::filesystem::remove(sErr);
    return oRun;
}

// A report without its first line, which holds the minute it was written.
inline std::string ReportBody(const std::string& p_sFile) {
    const std::string s = ReadBytes(p_sFile);
    const std::size_t i = s.find("\r\n");
    return i == std::string::npos ? std::string() : s.substr(i);
}

// This process's environment without a display, with the key store and the per-user data
// folder in p_sDir.
inline std::vector<std::string> ProgramEnvironment(const std::string& p_sDir) {
    std::vector<std::string> aEnv;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string s = *p;
        if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0 || s.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
            s.rfind("QV_REGISTRY_DIR=", 0) == 0 ||
            s.rfind("XDG_DATA_HOME=", 0) == 0)
            continue;
        aEnv.push_back(s);
    }
    aEnv.push_back("QV_REGISTRY_DIR=" + p_sDir + "/registry");
    aEnv.push_back("XDG_DATA_HOME=" + p_sDir + "/data");
    return aEnv;
}

}  // namespace qv::test
