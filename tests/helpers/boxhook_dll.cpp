// boxhook.dll: loaded by boxwatch.exe's message hook into the process that shows a message box. On
// boxwatch's query message it compares the box's icon with the system icons of that process and
// leaves the answer as the window property "boxwatch icon" of the box: 1 information, 2 warning,
// 3 question, 4 error, 5 none or another icon.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK BoxHookProc(int code, WPARAM wp, LPARAM lp) {
  const MSG* message = reinterpret_cast<const MSG*>(lp);
  if (code == HC_ACTION && message && message->message == ::RegisterWindowMessageW(L"boxwatch icon query")) {
    HICON shown = nullptr;
    for (HWND child = ::GetWindow(message->hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[16] = {};
      ::GetClassNameW(child, name, 16);
      if (::lstrcmpiW(name, L"Static") == 0 && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        shown = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    }
    const LPCWSTR kIcons[] = {IDI_INFORMATION, IDI_WARNING, IDI_QUESTION, IDI_ERROR};
    INT_PTR kind = 5;
    for (int i = 0; i < 4 && shown; ++i)
      if (::LoadIconW(nullptr, kIcons[i]) == shown) kind = i + 1;  // shared icons: one handle per process
    ::SetPropW(message->hwnd, L"boxwatch icon", reinterpret_cast<HANDLE>(kind));
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}
