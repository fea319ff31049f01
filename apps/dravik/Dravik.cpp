// The console program for SQL Server: one operation per run (see QVDravikProgram.h).
#include <string>
#include <vector>

#include "QVDravikProgram.h"

int main(int argc, char** argv) {
    std::vector<std::string> aArgs(argv, argv + argc);
    return qv::DravikMain(aArgs);
}
