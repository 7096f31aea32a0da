// showbox.exe <flags> <caption> <text>
// Shows one message box with the flags (decimal or 0x hex) and ends with the button's id as its
// exit code.
#include <windows.h>

#include <cwchar>
#include <stdlib.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 4) return 0;
  const UINT flags = static_cast<UINT>(std::wcstoul(__wargv[1], nullptr, 0));
  return ::MessageBoxW(nullptr, __wargv[3], __wargv[2], flags);
}
