#include "QVKSVA_WindowModule.h"

#include <dlfcn.h>

#include <cstdlib>

#include "QVKRV_App.h"

namespace qv {

bool CanShowWindows() {
    for (const char* s : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* sValue = std::getenv(s);
        if (sValue != nullptr && *sValue != '\0') return true;
    }
    return false;
}

std::vector<std::string> WindowModuleCandidates(const std::string& p_sProgramFolder) {
    return {p_sProgramFolder + c_sWindowModuleName, p_sProgramFolder + "../" + c_sWindowModuleDir + "/" + c_sWindowModuleName};
}

namespace {

using TWindowEntry = int (*)(int, char**);

void ReportUnusable(std::ostream& p_oErr, const std::string& p_sWhat) {
    p_oErr << "qvksva: error: The window module cannot be used: " << p_sWhat
           << ". Reinstall the program to open its window; -batch runs without the window module.\n";
}

}  // namespace

int RunWindowModule(int p_iArgc, char** p_pArgv, std::ostream& p_oErr) {
    const std::vector<std::string> aCandidates =
        WindowModuleCandidates(WideToUtf8(ProgramFolderOf(p_iArgc > 0 ? p_pArgv[0] : "")));
    const std::string sModule = FirstExistingPath(aCandidates);
    if (sModule.empty()) {
        ReportUnusable(p_oErr, "\"" + aCandidates[0] + "\" and \"" + aCandidates[1] + "\" do not exist");
        return c_iExitFailed;
    }
    // Every symbol is bound now: a module from another build fails here, not halfway through
    // the window's start.
    void* pModule = dlopen(sModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pModule == nullptr) {
        ReportUnusable(p_oErr, dlerror());
        return c_iExitFailed;
    }
    auto fEntry = reinterpret_cast<TWindowEntry>(dlsym(pModule, c_sWindowModuleEntry));
    if (fEntry == nullptr) {
        ReportUnusable(p_oErr, "\"" + sModule + "\" has no entry " + c_sWindowModuleEntry);
        return c_iExitFailed;
    }
    // The module stays loaded to the end: objects it made may be destroyed at exit.
    return fEntry(p_iArgc, p_pArgv);
}

}  // namespace qv
