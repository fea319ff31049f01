// A pause the tests of files changed under a running program use: with the environment
// variable QV_TEST_PAUSE_<POINT> naming a pipe, the program stops the first time it reaches
// that point (with QV_TEST_PAUSE_<POINT>_FILE set, the first time for a file of that last
// name part) until a test has opened the pipe, written to it and closed it again (at most 60
// seconds), so that the test can act on the program's files meanwhile. Without the variable
// nothing happens.
#pragma once
#include <string_view>

namespace qv {

void PauseForTest(const char* p_sPoint, std::string_view p_sFileName = {});

}  // namespace qv
