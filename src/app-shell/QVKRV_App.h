// The program's run from its arguments to its exit status: start-up (options, logging, the
// script parser), the command line, and the chosen road, on the console: the batch road, and
// the command line's messages when there is no display for the window.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "QVText.h"

namespace qv {

inline constexpr int c_iExitOk = 0;
inline constexpr int c_iExitFailed = 1;
inline constexpr int c_iExitCommandLineError = 2;
inline constexpr int c_iExitNoWindow = 3;

// The folder of the running program (with a trailing separator), from /proc/self/exe, else
// from the program path p_sArg0.
WideString ProgramFolderOf(const std::string& p_sArg0);
// The first of the paths that exists (a module looked for beside the program, then where it
// is installed); empty when none does.
std::string FirstExistingPath(const std::vector<std::string>& p_aCandidates);
// A module of the program that holds libraries only some runs need (the database access,
// the XML libraries): looked for beside the program, then in lib/kestrova below the prefix,
// opened with every symbol bound at once, and its entry p_sEntry. nullptr, with the reason in
// p_sWhy, when it is missing or cannot be used. It stays loaded to the end of the run.
void* OpenProgramModuleEntry(const std::string& p_sName, const char* p_sEntry, std::string& p_sWhy);
// The folder of the files the program ships with (report templates, the logging
// configuration): "../share/kestrova/" beside the program's folder when it exists (installed,
// and in the build tree), else the program's folder.
WideString DataFolderOf(const WideString& p_wsProgramFolder);
// Sets the run's program folder and data folder for the program path.
void SetProgramFolders(const std::string& p_sArg0);

// p_aArgs[0] is the program path. The help text goes to p_oOut, every other command-line
// text to p_oErr (lines ended by LF).
int RunProgram(const std::vector<std::string>& p_aArgs, std::ostream& p_oOut, std::ostream& p_oErr);

}  // namespace qv
