// The program's command line: the option table, the help text, the checks of the arguments
// and the choice of the road (batch, interactive, immediate, project file, reset, none).
// It gives the comparison request the command line asks for; an error or the help text is
// kept as the pending command-line error, which the program shows before it ends.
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
    clrError,        // a command-line error (or the help text) is pending
};

extern const char16_t* const c_wsCommandLineHelpText;

// Registers the option table, in its order, with the parser.
void RegisterCommandLineOptions(TQVCommandLineParser& p_oParser);

// Stores the pending error (later calls overwrite earlier ones).
void SetCommandLineError(const WideString& p_wsText, int p_iMessageId);

// Parses the arguments (argument 0 is the program path); the current project becomes a new
// one with the options the road calls for. Project files are loaded with the project reader;
// the selectors' texts of the interactive and immediate roads are returned in p_wsSourceText
// and p_wsTargetText. p_oRequest becomes the comparison the command line asks for: the
// references, captions, files and switches (its settings are taken when it starts). The
// pending error and the program-wide switches go to the run state.
TQVCommandLineRoad ProcessCommandLine(const std::vector<WideString>& p_oArguments, WideString& p_wsSourceText,
                                      WideString& p_wsTargetText, TQVComparisonRequest& p_oRequest);

// True when the arguments ask for the batch road (-batch without -interactive), which runs
// without any window; read before anything else of the program starts.
bool IsBatchCommandLine(const std::vector<WideString>& p_oArguments);

}  // namespace qv
