// File types and the programs that open them, in the desktop's terms: a MIME type per file
// name pattern, a desktop entry per program, and the default entry per MIME type, all kept
// by xdg-mime. Registrations are written to the user's own data folder
// ($XDG_DATA_HOME, default ~/.local/share); nothing system-wide is touched.
#pragma once
#include <string>

#include "QVException.h"

namespace qv {

// The MIME type the desktop gives the file, or empty when xdg-mime is missing or says none.
std::string QueryFileMimeType(const std::string& p_sFileName);
// The desktop entry that opens the MIME type by default, as the full path of its
// ".desktop" file, or empty when there is none.
std::string QueryDefaultDesktopEntry(const std::string& p_sMimeType);

// Makes p_sProgram the default program for files named "*.<p_sExtension>": a MIME type
// p_sMimeType described by p_sDescription, a desktop entry p_sEntryName (".desktop" is
// appended) that starts the program with the file as its one argument, and xdg-mime's
// default for the type. p_sExtension holds letters, digits, "_", "-" and "+" only (checked
// by the caller). Raises EInOutError naming what failed; earlier steps stay done.
void RegisterDesktopFileType(const std::string& p_sExtension, const std::string& p_sMimeType,
                             const std::string& p_sEntryName, const std::string& p_sProgram,
                             const std::string& p_sDescription);

// The Exec value of a desktop entry that starts p_sProgram with one file: the program in
// double quotes with the characters the entry format reserves escaped, then " %f".
std::string DesktopExecValue(const std::string& p_sProgram);

}  // namespace qv
