// Starting programs without a shell: a command line is split into arguments by the quoting
// rules of Windows programs, and the program is started with posix_spawn and that argument
// vector, so no character of an argument is ever interpreted by a shell.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "QVText.h"

namespace qv {

// Splits a command line the way Windows programs split theirs: blanks and tabs separate
// arguments except inside double quotes; 2n backslashes before a quote give n backslashes
// and the quote opens or closes quoting, 2n + 1 give n backslashes and a literal quote;
// inside quotes "" gives a literal quote; other backslashes are literal.
std::vector<WideString> SplitCommandLine(WideStringView p_wsCommandLine);

// Starts p_aArgs[0] (looked up on PATH when it holds no "/") with the arguments, the
// caller's environment and current folder, in a new process group, with no descriptor but
// 0, 1 and 2 inherited. With p_iStdoutFd >= 0 the child's standard output goes there; a
// non-empty p_sWorkFolder becomes the child's current folder.
// Returns 0, or the system's error code (ENOENT for a missing program).
int SpawnProcess(const std::vector<std::string>& p_aArgs, pid_t& p_iPid, int p_iStdoutFd = -1,
                 const std::string& p_sWorkFolder = std::string());

// Reaps the process in the background once it ends, for processes nobody waits for, so
// that they leave no zombie behind.
void ReapInBackground(pid_t p_iPid);

// Waits for the process to end, at most p_iTimeoutMs milliseconds (0: no limit). True when
// it ended (its wait status in p_pStatus); false on time-out, the process keeps running.
bool WaitForProcess(pid_t p_iPid, long long p_iTimeoutMs, int* p_pStatus = nullptr);

// Runs the program to its end and collects its standard output. False when it could not
// be started or did not end within p_iTimeoutMs (then it is killed); p_iExitCode receives
// its exit code (-1 when it did not exit normally).
bool RunAndCapture(const std::vector<std::string>& p_aArgs, std::string& p_sOutput, int& p_iExitCode,
                   long long p_iTimeoutMs = 10000);

// The full path of a program found on PATH, or empty.
std::string FindProgramOnPath(const std::string& p_sName);

}  // namespace qv
