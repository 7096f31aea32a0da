// Asking the tax client's window to close, and the pause of the wait that follows.
#pragma once

#include <functional>

namespace host {

// The longest the close request waits for the tax client's window to handle it. A window whose
// thread does not take messages would otherwise hold the installer for good; after the bound the
// wait for the process's end goes on as usual.
inline constexpr unsigned kCloseRequestTimeoutMs = 10000;

// Sends the close request to the window whose handle is `handle` (a handle as the host records it:
// 32 significant bits). True when the window handled it within `timeoutMs`.
bool SendCloseRequest(int handle, unsigned timeoutMs = kCloseRequestTimeoutMs);

// A pause of the wait for the tax client; tests pass their own.
using Pause = std::function<void(unsigned milliseconds)>;
void SleepMilliseconds(unsigned milliseconds);

}  // namespace host
