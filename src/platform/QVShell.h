// Handing files and addresses to the desktop (xdg-open) and starting programs with
// administrative rights (pkexec where present). Everything goes out as an argument vector;
// nothing is given to a shell.
#pragma once
#include <string>
#include <vector>

namespace qv {

// True for an http, https or mailto address (the scheme compared ignoring case).
bool IsOpenableURL(const std::string& p_sText);

// Opens an existing file, or an http/https/mailto address, with the desktop's program for
// it. Anything else is refused (false). True when xdg-open accepted the request.
bool DesktopOpen(const std::string& p_sTarget);

// Starts the program with administrative rights through pkexec, or plainly when pkexec is
// not installed, in p_sWorkFolder, without waiting. True when it was started.
bool StartElevated(const std::string& p_sProgram, const std::string& p_sWorkFolder);
// Starts p_aArgs[0] with the other arguments in p_sWorkFolder, without waiting; with
// p_bElevate through pkexec when it is installed. True when it was started.
bool StartProgram(const std::vector<std::string>& p_aArgs, const std::string& p_sWorkFolder, bool p_bElevate);

}  // namespace qv
