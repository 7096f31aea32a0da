// The application object over Win32.
#include <objbase.h>
#include <windows.h>

#include <utility>

#include "vcl/application.h"
#include "win/text.h"

namespace vcl {

TApplication Application;

namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

std::exception_ptr& Parked() {
  static std::exception_ptr parked;
  return parked;
}

LRESULT CALLBACK AppWndProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) noexcept {
  return ::DefWindowProcW(hwnd, message, wp, lp);
}

}  // namespace

void TApplication::Initialize() {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (handle_) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = AppWndProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TApplication";
  wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  ::RegisterClassW(&wc);
  const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = ::GetSystemMetrics(SM_CYSCREEN) / 2;
  handle_ = ::CreateWindowExW(0, L"TApplication", win::Wide(title_).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                              nullptr, nullptr, wc.hInstance, nullptr);
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (handle_) ::SetWindowTextW(handle_, win::Wide(title_).c_str());
}

std::string TApplication::ExeName() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return win::Narrow(path);
}

void TApplication::ProcessMessages() {
  for (MSG m; ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  RethrowParkedException();
}

int TApplication::MsgBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (Hook()) return Hook()(text, caption, flags);
  return ::MessageBoxW(handle_, win::Wide(text).c_str(), win::Wide(caption).c_str(), flags);
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void ParkException(std::exception_ptr exception) noexcept {
  if (!Parked()) Parked() = exception;
}

void RethrowParkedException() {
  if (auto e = std::exchange(Parked(), nullptr)) std::rethrow_exception(e);
}

}  // namespace vcl
