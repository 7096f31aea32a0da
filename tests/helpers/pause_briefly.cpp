// pause_briefly.exe: a program that a package starts at the end of its run; it shows nothing, waits
// three seconds and ends, so that the installer's progress window can be seen meanwhile.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::Sleep(3000);
  return 0;
}
