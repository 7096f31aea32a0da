// A COM server stand-in: DllRegisterServer and DllUnregisterServer append "register" or "unregister"
// to "com_calls.txt" beside the library's own file.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;

void Record(const char* line) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(self, buffer, MAX_PATH);
  std::wstring path(buffer, length);
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"com_calls.txt";
  HANDLE h = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const std::string text = std::string(line) + "\r\n";
  DWORD written = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(h);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  Record("register");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  Record("unregister");
  return S_OK;
}
