// The program's command line: the option table, the help text, the checks of the arguments
// and the choice of the road (batch, interactive, immediate, project file, reset, none).
// Its result is a value: the road, the comparison request the command line asks for, the
// selectors' texts, and an error or the help text, which the program shows before it ends.
#pragma once
#include <vector>

#include "QVKRV_ComparisonRequest.h"
#include "QVText.h"
#include "QVCommandLineParser.h"

namespace qv {

// Message ids of the command-line texts.
inline constexpr int c_iHelpTextId = 2005;
inline constexpr int c_iUnrecognisedOptionId = 2006;
inline constexpr int c_iBatchNeedsTwoRefsId = 2008;
inline constexpr int c_iBatchOnlyOptionsId = 2009;
inline constexpr int c_iTransformParamId = 2013;
inline constexpr int c_iTooManyRefsId = 2018;
inline constexpr int c_iInteractiveNeedsRefId = 2019;
inline constexpr int c_iSQL65AndSQL70Id = 2027;
inline constexpr int c_iProjectFileProblemId = 2028;
inline constexpr int c_iGenerateNeedsTransformId = 2031;
inline constexpr int c_iTooManyParamsId = 2037;
// A file the batch run writes names a file it reads or another one it writes.
inline constexpr int c_iFileNamesClashId = 2038;

enum TQVCommandLineRoad {
    clrNone,         // no arguments: the window opens normally
    clrProjectFile,  // one argument, a project file, was loaded
    clrReset,        // saved settings removed; the program ends
    clrBatch,        // compare without a window
    clrInteractive,  // references put into the selectors
    clrImmediate,    // compare the given references in the window at once
    clrError,        // a command-line error (or the help text)
};

// What the command line asks for.
struct TQVCommandLineResult {
    TQVCommandLineRoad m_kRoad = clrNone;
    // The selectors' texts of the project-file, interactive and immediate roads.
    WideString m_wsSourceText;
    WideString m_wsTargetText;
    // The comparison: its references, captions, files and switches. On the batch road also
    // its settings: the options as they are and the object kinds and rules of the batch
    // run's own project.
    TQVComparisonRequest m_oRequest;
    // clrError: the text to show and its message id (c_iHelpTextId for the help text). Of
    // several errors the last one found.
    WideString m_wsErrorText;
    int m_iErrorId = 0;

    bool IsHelpText() const { return m_kRoad == clrError && m_iErrorId == c_iHelpTextId; }
};

extern const char16_t* const c_wsCommandLineHelpText;

// Registers the option table, in its order, with the parser.
void RegisterCommandLineOptions(TQVCommandLineParser& p_oParser);

// Parses the arguments (argument 0 is the program path). The window's current project becomes
// a new one with the project options the road calls for (the batch road's request is given
// the same ones); a project file argument is loaded into it with the project reader. The
// switches that hold for the whole run (batch mode, -delete, -testupdate, -extendedprops) go
// to the run state.
TQVCommandLineResult ProcessCommandLine(const std::vector<WideString>& p_oArguments);

// True when the arguments ask for the batch road (-batch without -interactive), which runs
// without any window; read before anything else of the program starts.
bool IsBatchCommandLine(const std::vector<WideString>& p_oArguments);

}  // namespace qv
