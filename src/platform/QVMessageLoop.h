// Letting the message loop run in the middle of long work: a hook the program with windows
// installs; without one (batch mode, tests of the core) it does nothing.
#pragma once
#include <functional>

namespace qv {

// Installing an empty function removes the hook.
void SetProcessMessagesHook(std::function<void()> p_fHook);
// Runs the installed hook once, when there is one.
void ProcessMessages();

}  // namespace qv
