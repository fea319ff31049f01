// The main program. The road is chosen from the command line before anything else starts:
// the batch road compares two scripts without any window or display; every other road opens
// the main window, which reads the command line again at its first showing. Without a
// display the program stays on the console road. The windows are a module loaded only for
// the window road (QVKSVA_WindowModule.h). Exit status: 0 when the run did its job, 2 for a
// command-line error (after its message), 1 when a side could not be read or compared, a
// transform failed or the window module cannot be used, 3 when the run needs a window and
// there is no display.
#include <csignal>
#include <iostream>
#include <vector>

#include "QVKRV_App.h"
#include "QVKRV_CommandLine.h"
#include "QVFileNames.h"
#if QV_HAVE_WINDOWS
#include "QVKSVA_WindowModule.h"
#endif

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) fails the write that goes past it (EFBIG), which is
    // reported as any write error, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> aArgs(argv, argv + argc);
    std::vector<qv::WideString> aArguments;
    for (const std::string& s : aArgs) aArguments.push_back(qv::FileNameToWide(s));
    if (aArguments.empty()) aArguments.emplace_back();
#if QV_HAVE_WINDOWS
    if (qv::IsBatchCommandLine(aArguments) || !qv::CanShowWindows()) return qv::RunProgram(aArgs, std::cout, std::cerr);
    return qv::RunWindowModule(argc, argv, std::cerr);
#else
    // Built without the windows: every road is the console road.
    return qv::RunProgram(aArgs, std::cout, std::cerr);
#endif
}
