// The single-instance guard: OpenMutex, then CreateMutex and its already-exists case.
#include <windows.h>

#include "installer/messages.h"
#include "installer/single_instance.h"
#include "vcl/application.h"
#include "win/text.h"

namespace {
constexpr unsigned kWarningFlags = MB_OK | MB_ICONWARNING | MB_TOPMOST;  // 0x40030
}

bool ClaimSingleInstance(const std::string& programFileName) {
  const std::wstring mutexNameW = win::Wide(programFileName);
  HANDLE existing = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, mutexNameW.c_str());
  if (!existing) {
    // owned and kept for the life of the process: never released or closed
    ::CreateMutexW(nullptr, TRUE, mutexNameW.c_str());
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return true;
  } else {
    ::CloseHandle(existing);
  }
  vcl::Application.MsgBox(msg::kAlreadyRunning, msg::kWarningCaption, kWarningFlags);
  return false;
}
