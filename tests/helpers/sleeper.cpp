// sleeper.exe [milliseconds]
// Stays running until it is killed (or, with an argument, until the milliseconds have passed); shows
// nothing. Tests copy it under the file names of the programs they stand in for.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::Sleep(__argc > 1 ? static_cast<DWORD>(std::wcstoul(__wargv[1], nullptr, 10)) : INFINITE);
  return 0;
}
