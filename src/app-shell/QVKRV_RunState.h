// The program-wide run state that the command line, the comparison road and the result tree
// share: the batch flag, the pending command-line error, the references, captions, files
// and switches from the command line, and the two script files of the last comparison.
// Everything starts empty, false or 0; ResetRunState brings it back there (tests).
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

class TSQLScripter;

struct TQVRunState {
    bool g_bBatchMode = false;
    bool g_bCommandLineError = false;
    WideString g_sCommandLineErrorText;
    int g_iCommandLineErrorId = 0;
    WideString g_sCmdSourceRef;
    WideString g_sCmdTargetRef;
    WideString g_sCmdSourceCaption;
    WideString g_sCmdTargetCaption;
    WideString g_sCmdOutputFile;
    WideString g_sCmdOutputFormat;
    WideString g_sCmdErrorsFile;
    WideString g_sCmdAlterSQLFile;
    WideString g_sCmdGenerateSQLFile;
    WideString g_wsCmdTransformPath;
    bool g_bForceSQL65 = false;
    bool g_bForceSQL70 = false;
    bool g_bAutoDefaults = false;
    bool g_bDisableWarnings = false;
    bool g_bDeleteFilesOnExit = false;
    bool g_bTestUpdate = false;
    WideString g_sTestUpdateFolder;
    bool g_bIncludeExtendedProps = false;
    bool g_bDiffLauncherMode = false;
    WideString g_sProgramFolder;
    WideString g_sSourceScriptFile;
    WideString g_sTargetScriptFile;
    // Script files this run made itself (scripted database sides). Only these are deleted
    // at exit with -delete; the user's own script files never are.
    std::vector<WideString> m_oFilesMadeByProgram;
};

TQVRunState& RunState();
void ResetRunState();

// The three shared scripters: 7.0 syntax (the default), 6.5 syntax and 2005 or newer.
TSQLScripter& Scripter70();
TSQLScripter& Scripter65();
TSQLScripter& Scripter2005();

}  // namespace qv
