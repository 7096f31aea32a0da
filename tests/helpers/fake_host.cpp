// Stands in for a host program in tests, copied under the host program's file name.
//   fake_host.exe answer <title>   a window that ends the process (exit code 6030) on the close request
//   fake_host.exe ignore <title>   a window that lets the close request pass
//   fake_host.exe hang <title>     a window whose thread never takes a message again
//   fake_host.exe nowindow         no window at all
#include <windows.h>

#include <string>

namespace {

constexpr UINT kCloseRequest = WM_USER + 6030;
constexpr int kEndedOnRequest = 6030;
constexpr wchar_t kClassName[] = L"SetupTestsFakeHost";

bool answers = false;

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) noexcept {
  if (message == kCloseRequest && answers) {
    ::PostQuitMessage(kEndedOnRequest);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  const std::wstring arguments = commandLine;  // "<mode> <title>"
  const std::size_t blank = arguments.find(L' ');
  const std::wstring mode = arguments.substr(0, blank);
  const std::wstring title = blank == std::wstring::npos ? L"" : arguments.substr(blank + 1);
  if (mode == L"nowindow") {
    ::Sleep(INFINITE);
    return 0;
  }
  answers = mode == L"answer";
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  ::RegisterClassW(&windowClass);
  ::CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, instance,
                    nullptr);
  if (mode == L"hang") {
    ::Sleep(INFINITE);
    return 0;
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
