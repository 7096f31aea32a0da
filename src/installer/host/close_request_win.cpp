// The close request to the tax client's window, bounded in time.
#include <windows.h>

#include "installer/host/close_request.h"
#include "installer/host/host_facts.h"

namespace host {

bool SendCloseRequest(int handle, unsigned timeoutMs) {
  // a window handle has 32 significant bits and is sign-extended in a 64-bit process
  const HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, kCloseRequest, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

void SleepMilliseconds(unsigned milliseconds) { ::Sleep(milliseconds); }

}  // namespace host
