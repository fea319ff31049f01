/*
 * Keeps the run state and the shared scripters as function-local statics, each built at its first
 * call and returned by reference.
 */
#include "QVKRV_RunState.h"

#include "MSSQLVersions.h"
#include "QVKRV_SQLScripter.h"

namespace qv {

namespace {
TQVRunState& State() {
    static TQVRunState s_oState;
    return s_oState;
}
}  // namespace

TQVRunState& RunState() { return State(); }
// Assigns into the same object, so references taken earlier stay valid; the scripters are not
// reset.
void ResetRunState() { State() = TQVRunState(); }

TSQLScripter& Scripter70() {
    static TSQLScripter s_oScripter{TMSSQLVersion(sv70)};
    return s_oScripter;
}
TSQLScripter& Scripter65() {
    static TSQLScripter s_oScripter{TMSSQLVersion(sv65)};
    return s_oScripter;
}
TSQLScripter& Scripter2005() {
    static TSQLScripter s_oScripter{TMSSQLVersion(sv2005OrNewer)};
    return s_oScripter;
}

}  // namespace qv
