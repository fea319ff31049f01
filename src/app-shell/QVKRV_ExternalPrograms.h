// The external programs the main window starts: the SQL editor, the session's text editor
// and the comparison program of the options, with their command templates filled argument
// by argument.
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

// The command-line template split into its arguments first (blanks separate them, double
// quotes group), then each placeholder filled inside its argument, so a file name or
// caption with blanks or quotes stays one argument and is never read by a shell.
struct TQVPlaceholder {
    WideString m_wsName;  // "[file]", "[caption]", ...
    WideString m_wsValue;
};
std::vector<WideString> FillCommandTemplate(const WideString& p_wsTemplate, const std::vector<TQVPlaceholder>& p_aValues,
                                            bool p_bIgnoreCase);
// The external SQL editor of the options for the file, without waiting: the program, then
// the template EditorCommandLine with "[file]", "[caption]" (the file name without folder,
// and " (caption)" when one is given) and "[line]" filled, ignoring case. False when it
// could not be started.
bool LaunchExternalEditor(const WideString& p_wsFileName, const WideString& p_wsCaption, int p_iLine);
// A script opened for viewing: the external SQL editor of the options when it is on (file,
// caption and line as above), else the desktop's program for the file. False when nothing
// could be started.
bool OpenScriptInEditor(const WideString& p_wsFileName, const WideString& p_wsCaption, int p_iLine);
// The session's text editor for the file, without waiting: $VISUAL, else $EDITOR (either may
// carry arguments of its own), with the file as one more argument; with neither set, the
// desktop's program for the file. False when nothing could be started.
bool LaunchTextEditor(const WideString& p_wsFileName);
// The external comparison program of the options for two files, without waiting: the
// template CompareUtilCommandLine with "[file1]", "[file2]", "[caption1]", "[caption2]"
// filled (case counts). False when the option is off; a configured program that does not
// exist gives false with the message text of id 2023 in p_wsError.
bool LaunchCompareUtility(const WideString& p_wsFile1, const WideString& p_wsFile2, const WideString& p_wsCaption1,
                          const WideString& p_wsCaption2, WideString& p_wsError);

}  // namespace qv
