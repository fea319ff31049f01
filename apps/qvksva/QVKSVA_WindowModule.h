// The windows of qvksva live in a module of their own, loaded only when the program is about
// to open a window: the batch road and every console road start without a window library.
// The module holds its own copy of the core and runs the whole window road; the program
// hands it the command line and nothing else.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace qv {

// File name of the window module, and its folder below the install prefix (from the build).
inline constexpr const char* c_sWindowModuleName = QV_WINDOW_MODULE_NAME;
inline constexpr const char* c_sWindowModuleDir = QV_WINDOW_MODULE_DIR;
// Name of the module's entry point: int (int argc, char** argv), the whole window road.
inline constexpr const char* c_sWindowModuleEntry = "QVKSVA_RunWindowProgram";

// True when a window can be shown: a display is named, or a Qt platform is chosen.
bool CanShowWindows();

// Where the program looks for the module, in this order: beside the program (the build tree),
// then in the module folder below the prefix (installed: <prefix>/bin/qvksva). p_sProgramFolder ends with
// a separator.
std::vector<std::string> WindowModuleCandidates(const std::string& p_sProgramFolder);

// Loads the module from the first candidate that exists and runs the window road; the exit
// status. A missing or broken module gives one message on p_oErr and exit status 1.
int RunWindowModule(int p_iArgc, char** p_pArgv, std::ostream& p_oErr);

}  // namespace qv
