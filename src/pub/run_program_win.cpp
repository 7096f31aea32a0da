// RunProgram: starts a program with the installer's own start-up information, optionally hidden,
// and optionally waits for its end while the application's messages are handled.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "vcl/application.h"
#include "win/text.h"

namespace pub {

void AwaitProcess(void* process, const std::function<void()>& pump) {
  // The exit code alone cannot tell a process that ended with 259 from a running one; its handle,
  // tested without waiting, can.
  while (IsProcessActive(process) && ::WaitForSingleObject(static_cast<HANDLE>(process), 0) == WAIT_TIMEOUT) pump();
}

}  // namespace pub

void* RunProgram(std::string commandLine, bool wait, bool hidden) {
  if (commandLine.empty()) return nullptr;
  STARTUPINFOW startup{};
  ::GetStartupInfoW(&startup);
  startup.dwFlags |= STARTF_FORCEONFEEDBACK;
  if (hidden) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  std::wstring commandLineW = win::Wide(commandLine);  // CreateProcessW may write into it
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, commandLineW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return nullptr;
  ::CloseHandle(info.hThread);
  if (wait) pub::AwaitProcess(info.hProcess, [] { vcl::Application.ProcessMessages(); });
  return info.hProcess;
}
