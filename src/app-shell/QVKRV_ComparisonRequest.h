// What one comparison is asked to do and what it gave back, as values: the window and the
// batch road each build a request where their inputs enter and read the outcome; nothing of
// either travels through program-wide state.
#pragma once
#include <optional>
#include <vector>

#include "MSSQLVersions.h"
#include "QVDMO_Dravik.h"
#include "QVKRV_ComparisonMessage.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_CompareOptions.h"
#include "QVKRV_ScriptRef.h"
#include "QVSQLUtil_Common.h"
#include "QVText.h"

namespace qv {

enum TQVComparisonResult {
    crSuccess,
    crSideNotRead,      // a side could not be scripted, read or compared
    crTransformFailed,  // the comparison ran but the requested transform did not
    // Compared, and the transform (if any) ran, but a database side's script left objects
    // out (its "Not scripted" lines): the report and change script do not cover them.
    crSideIncomplete,
};

struct TQVComparisonRequest {
    TQVScriptRef m_oSource;
    TQVScriptRef m_oTarget;
    // Batch mode: no window; the error file, the report and the change-script files are
    // written.
    bool m_bBatch = false;
    WideString m_wsOutputFile;  // the report (batch mode; empty: none)
    WideString m_wsOutputFormat;
    WideString m_wsErrorsFile;  // batch mode
    // The report and the error file take their names from the program, not the command
    // line ("output.txt" and "errors.txt" in the current folder): the run says where it
    // wrote them.
    bool m_bDefaultOutputFile = false;
    bool m_bDefaultErrorsFile = false;
    // The texts the window shows for each side while it is read (empty: the file's name).
    WideString m_wsSourceCaption;
    WideString m_wsTargetCaption;
    // Both sides are read with the 6.5 scripter.
    bool m_bForceSQL65 = false;
    // The transform run when the comparison succeeded: a node path (empty: none) and its
    // files and switches.
    bool m_bRunTransform = false;
    WideString m_wsTransformPath;
    WideString m_wsGenerateFile;
    WideString m_wsAlterSQLFile;
    bool m_bDisableWarnings = false;
    bool m_bAutoDefaults = false;
    // Taken by TakeSettings before the comparison starts: the kinds of object scripted from a
    // database and compared, the settings of reading and comparing (with the project's include
    // and exclude patterns), and those of writing and applying the change script.
    TScriptGenObjectSet m_kObjectKinds;
    TQVCompareOptions m_oOptions;
    TQVChangeScriptSettings m_oChangeSettings;
    // Watches the scripting of a database side: the console program's steps as they come,
    // and whether the user asked to end it (unset parts: not called). Batch mode's steps go
    // to standard error whatever this says.
    TQVConsoleWatch m_oDatabaseWatch;
    // Whether the user asked to stop the comparison (unset: never asked): the reading of the
    // scripts ends at the next statement of either side and the building of the tree at its
    // next step, with ECompareCancelled; nothing of the comparison is kept. Asked from the
    // comparison's own threads.
    std::function<bool()> m_pCancelled;

    // Fills the object kinds, the patterns and the data switch from the project options and the
    // rest of the settings from the program's options, as they are now.
    void TakeSettings(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject);
};

struct TQVComparisonOutcome {
    TQVComparisonResult m_kResult = crSideNotRead;
    // The script file each side was read from (empty: that side was not reached); a
    // database side's is the file it was scripted into.
    WideString m_wsSourceScriptFile;
    WideString m_wsTargetScriptFile;
    // What was said of the two scripts, in the order it was said: what scripting a database
    // left out, the parse messages of each side (the target's only when the source was read)
    // and what the comparison itself reported.
    std::vector<TQVComparisonMessage> m_aMessages;
    // The objects the project's rules kept out of the last side whose statements began to be
    // read (each script starts a list of its own): the target's when it was read, else the
    // source's; unset when neither was.
    std::optional<std::vector<WideString>> m_oExcludedObjects;
    // The version of each database side's server (unknown for a script file).
    TMSSQLVersion m_kSourceVersion = svUnknown;
    TMSSQLVersion m_kTargetVersion = svUnknown;
};

}  // namespace qv
