// The main program. The command line is read first; the batch road compares two scripts
// without any window or display. Exit status: 0 when the run did its job, 2 for a
// command-line error (after its message), 1 when a side could not be read or compared or a
// transform failed, 3 when the run needs the window, which this build does not have.
#include <iostream>
#include <vector>

#include "QVKRV_App.h"

int main(int argc, char** argv) {
    std::vector<std::string> aArgs(argv, argv + argc);
    return qv::RunProgram(aArgs, std::cout, std::cerr);
}
