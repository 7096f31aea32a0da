// Program entry: the single-instance guard named after the program file, then the patch procedure.
#include <windows.h>

#include <exception>

#include "installer/Unt_Main.h"
#include "installer/messages.h"
#include "vcl/application.h"
#include "win/text.h"

namespace {

constexpr unsigned kWarningFlags = MB_OK | MB_ICONWARNING | MB_TOPMOST;  // 0x40030

void WarnAlreadyRunning() { vcl::Application.MsgBox(msg::kAlreadyRunning, msg::kWarningCaption, kWarningFlags); }

// An exception that no step turned into an error text: its message is shown and the program ends.
void ShowException(const char* message) noexcept {
  try {
    vcl::Application.MsgBox(message, vcl::Application.Title(), MB_OK | MB_ICONSTOP);
  } catch (...) {
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    vcl::Application.Initialize();
    const std::wstring mutexNameW = win::Wide(win::ExtractFileName(vcl::Application.ExeName()));
    if (HANDLE existing = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, mutexNameW.c_str())) {
      ::CloseHandle(existing);
      WarnAlreadyRunning();
      return 0;
    }
    // Owned and kept for the life of the process: never released or closed.
    ::CreateMutexW(nullptr, TRUE, mutexNameW.c_str());
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
      WarnAlreadyRunning();
      return 0;
    }
    RunPatch();
  } catch (const std::exception& e) {
    ShowException(e.what());
    return 1;
  } catch (...) {
    ShowException("Unknown exception");
    return 1;
  }
  return 0;
}
