// Small routines the shell and the update client share: where the updater program is, which
// update number of a product is installed (both from the local-machine keys the updater's
// installation writes, opened read-only here), where the help file lies, the temporary
// folder and new temporary file names.
#pragma once
#include "QVText.h"

namespace qv {

// The "QVUpdateEXEPath" value of "Software\Quorvane\QVUpdate", else "qvupdate" in the
// program's folder.
WideString GetUpdaterEXEPath();
// "%s_%d_%d_%d_%d_" of product and version, followed by the suffix.
WideString FormatAppVersionValueName(const WideString& p_wsProduct, int p_iMajor, int p_iMinor, int p_iRelease,
                                     int p_iBuild, const WideString& p_wsSuffix);
// The "<product>_<version>_UpdateID" value of "Software\Quorvane\QVUpdate\Apps", else 0.
int GetInstalledUpdateID(const WideString& p_wsProduct, int p_iMajor, int p_iMinor, int p_iRelease, int p_iBuild);
// "KSVAMAIN.CHM" in the program's data folder when that file exists, else empty (the help file
// stays as it was).
WideString SetupHelpFile();
// The system's temporary folder with the option UseWindowsTempFolder, else the option
// SpecifiedTempFolder as it is (it may be empty or missing).
WideString GetAppTempFolder();
// A new, uniquely named file "KSV....tmp" in the specified folder (when the option allows
// and the folder exists) or the system's temporary folder, created exclusively; unless
// kept it is removed again so that only the name is reserved.
WideString GetWin32TempFileName(bool p_bKeepFile);

}  // namespace qv
