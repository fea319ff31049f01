// xdg-open and pkexec through argument vectors.
#include "QVShell.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "QVProcess.h"

namespace qv {

namespace {

// How long xdg-open may take to hand the request over before it counts as accepted: some
// desktops keep it running for as long as the opened program runs.
constexpr long long kHandOverMs = 5000;

bool StartsWithNoCase(const std::string& p_sText, const char* p_sPrefix) {
    size_t i = 0;
    for (; p_sPrefix[i] != 0; ++i) {
        if (i >= p_sText.size()) return false;
        char c = p_sText[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != p_sPrefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsOpenableURL(const std::string& p_sText) {
    return StartsWithNoCase(p_sText, "http://") || StartsWithNoCase(p_sText, "https://") ||
           StartsWithNoCase(p_sText, "mailto:");
}

bool DesktopOpen(const std::string& p_sTarget) {
    std::string sArgument;
    if (IsOpenableURL(p_sTarget)) {
        sArgument = p_sTarget;
    } else {
        std::error_code oError;
        if (p_sTarget.empty() || !std::filesystem::is_regular_file(p_sTarget, oError)) return false;
        // An absolute path can never be taken for an option of xdg-open.
        sArgument = std::filesystem::absolute(p_sTarget, oError).string();
        if (oError) return false;
    }
    pid_t iPid = -1;
    if (SpawnProcess({"xdg-open", sArgument}, iPid) != 0) return false;
    int iStatus = 0;
    if (!WaitForProcess(iPid, kHandOverMs, &iStatus)) {
        ReapInBackground(iPid);
        return true;
    }
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

bool StartProgram(const std::vector<std::string>& p_aArgs, const std::string& p_sWorkFolder, bool p_bElevate) {
    if (p_aArgs.empty()) return false;
    std::vector<std::string> aArgs;
    if (p_bElevate) {
        const std::string sElevator = FindProgramOnPath("pkexec");
        if (!sElevator.empty()) aArgs.push_back(sElevator);
    }
    aArgs.insert(aArgs.end(), p_aArgs.begin(), p_aArgs.end());
    pid_t iPid = -1;
    if (SpawnProcess(aArgs, iPid, -1, p_sWorkFolder) != 0) return false;
    ReapInBackground(iPid);
    return true;
}

bool StartElevated(const std::string& p_sProgram, const std::string& p_sWorkFolder) {
    return StartProgram({p_sProgram}, p_sWorkFolder, true);
}

}  // namespace qv
