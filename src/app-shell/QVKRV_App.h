// The program's run from its arguments to its exit status: start-up (options, logging, the
// script parser), the command line, and the chosen road, on the console: the batch road, and
// the command line's messages when there is no display for the window.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace qv {

inline constexpr int c_iExitOk = 0;
inline constexpr int c_iExitFailed = 1;
inline constexpr int c_iExitCommandLineError = 2;
inline constexpr int c_iExitNoWindow = 3;

// p_aArgs[0] is the program path. The help text goes to p_oOut, every other command-line
// text to p_oErr (lines ended by LF).
int RunProgram(const std::vector<std::string>& p_aArgs, std::ostream& p_oOut, std::ostream& p_oErr);

}  // namespace qv
