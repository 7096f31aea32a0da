// Stand-in for the carried archiver until the real one is built: a GUI program that shows nothing
// and extracts nothing, so every extraction through it fails (exit code 1).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 1; }
