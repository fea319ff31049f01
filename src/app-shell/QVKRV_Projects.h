// Project files (".kvx": the two references, the object kinds, the include and exclude
// patterns and the transform option, as XML), the recent-projects list and the compare
// history kept in the current user's key store.
#pragma once
#include "QVKRV_AppOptions.h"
#include "QVText.h"

namespace qv {

class TQVMRUList;

// Reads a project file into the current project (references and options) and records it
// as saved. A missing file raises EQVInvalidFileName "Unable to open file "%s" (file
// doesn't exist)"; a file the program cannot use gives false with the problem text.
bool LoadProjectFile(const WideString& p_wsFileName, WideString& p_wsProblem);
// Reads a project file into a project without touching the current one; the file's
// AppSaveVersion comes back in the three numbers.
bool ReadProjectFile(const WideString& p_wsFileName, TKVProject& p_oProject, WideString& p_wsProblem,
                     int& p_iMajor, int& p_iMinor, int& p_iFormat);
// Writes the current project to the file (through a temporary file renamed over it, so a
// failed write never leaves half a project) and records it as saved.
void SaveProjectFile(const WideString& p_wsFileName);
// Writes one project the same way.
void WriteProjectFile(const WideString& p_wsFileName, const TKVProject& p_oProject);
// The project file's text as written.
std::string ProjectFileText(const TKVProject& p_oProject);

// The file name without folder and extension.
WideString ProjectNameFromFileName(const WideString& p_wsFileName);
// "<project name or untitled> - <base caption>".
WideString ProjectTitle(const WideString& p_wsProjectName, const WideString& p_wsBaseCaption);
// For a file saved by version 2.1 in a format below 2: turns extended properties on or off
// by the run's extended-properties switch and tells the user.
void ShowProjectConversionNotice(TProjectOptions& p_oOptions, int p_iMajor, int p_iMinor, int p_iFormat);

// ---- recent projects ---------------------------------------------------------------------
inline constexpr int c_iMaxRecentProjects = 10;
void LoadProjectMRU(TQVMRUList& p_oList);
void SaveProjectMRU(TQVMRUList& p_oList);
void AddProjectToMRU(const WideString& p_wsFileName);
void RemoveProjectFromMRU(const WideString& p_wsFileName);

// ---- compare history ---------------------------------------------------------------------
inline constexpr int c_iMaxCompareHistory = 10;
// Puts the pair first; a pair already listed moves to the top, a new one pushes the oldest of
// ten out. Logins and passwords are stored as "(removed)".
void SaveCompareHistory(const WideString& p_wsSource, const WideString& p_wsTarget);
// Entry n (1 is the most recent); missing values read as empty.
void ReadCompareHistoryEntry(int p_iEntry, WideString& p_wsSource, WideString& p_wsTarget);

}  // namespace qv
