// The program's console road alone, linked without any window library: the program a
// `qvksva -batch` start-up is measured against (qv_start_bench).
#include <iostream>
#include <string>
#include <vector>

#include "QVKRV_App.h"

int main(int argc, char** argv) {
    return qv::RunProgram(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
