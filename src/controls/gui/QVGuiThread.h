// The one road from any thread to the windows: whatever the core asks of a window (a message
// box, the login prompt, the working defaults, the unsupported-version question) runs on the
// GUI thread through RunOnGuiThread, and the asking thread waits for it there.
#pragma once
#include <functional>

namespace qv {

// Runs the call on the GUI thread and returns when it is done: directly when the caller is
// that thread (or no application exists), else as a blocking queued call. An exception the
// call raises reaches the caller. No widget is ever made or shown on another thread.
void RunOnGuiThread(const std::function<void()>& p_pCall);

// Whether the caller is the GUI thread (true also when no application exists).
bool IsGuiThread();

}  // namespace qv
