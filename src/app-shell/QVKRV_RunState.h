// The program-wide run state: the batch flag, the switches of the command line that hold for
// the whole run, the program's folder and the files the run made. A comparison's own inputs
// and results travel in its request and outcome, and the command line's error in its result,
// never here. Everything starts empty, false or 0; ResetRunState brings it back there (tests).
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

class TSQLScripter;

struct TQVRunState {
    bool g_bBatchMode = false;
    bool g_bDeleteFilesOnExit = false;
    bool g_bTestUpdate = false;
    WideString g_sTestUpdateFolder;
    bool g_bIncludeExtendedProps = false;
    bool g_bDiffLauncherMode = false;
    WideString g_sProgramFolder;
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
