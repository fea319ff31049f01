// The window module's entry point (QVKSVA_WindowModule.h): the window road of the program.
#include "QVKRV_WindowProgram.h"

extern "C" __attribute__((visibility("default"))) int QVKSVA_RunWindowProgram(int p_iArgc, char** p_pArgv) {
    return qv::RunWindowProgram(p_iArgc, p_pArgv);
}
