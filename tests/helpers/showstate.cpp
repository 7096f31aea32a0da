// showstate.exe <file> [exit code] [milliseconds]
// Waits the milliseconds (default 0), then writes its start-up information as one line
// "flags=<dwFlags hex> show=<wShowWindow>" to <file> and ends with the exit code (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 2) return 2;
  const unsigned exitCode = __argc > 2 ? static_cast<unsigned>(std::wcstoul(__wargv[2], nullptr, 10)) : 0;
  if (__argc > 3) ::Sleep(static_cast<DWORD>(std::wcstoul(__wargv[3], nullptr, 10)));
  STARTUPINFOW startup{};
  ::GetStartupInfoW(&startup);
  char line[64];
  const int length = std::snprintf(line, sizeof(line), "flags=%lx show=%u", static_cast<unsigned long>(startup.dwFlags),
                                   static_cast<unsigned>(startup.wShowWindow));
  HANDLE file = ::CreateFileW(__wargv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  ::WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  ::CloseHandle(file);
  return static_cast<int>(exitCode);
}
