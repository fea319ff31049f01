/*
 * Keeps one process-wide hook, built on first use and empty until set.
 */
#include "QVMessageLoop.h"

#include <utility>

namespace qv {

namespace {
std::function<void()>& Hook() {
    static std::function<void()> fHook;
    return fHook;
}
}  // namespace

void SetProcessMessagesHook(std::function<void()> p_fHook) { Hook() = std::move(p_fHook); }

void ProcessMessages() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (Hook()) Hook()();
}

}  // namespace qv
