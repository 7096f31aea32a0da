// commark.dll: a COM server stand-in whose self-registration entry points leave a mark: each call
// appends one line, "register" or "unregister" with CR LF, to the file <this DLL's path>.log.
// With the environment variable COMMARK_HOLD naming a file, DllUnregisterServer also opens that file
// without sharing and leaves it open, its handle in COMMARK_HELD (decimal) for the test to close: a
// file that another program holds, from a known moment of a deployment on.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;

void Mark(const char* line) {
  wchar_t pathW[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(self, pathW, MAX_PATH);
  const std::wstring logW = std::wstring(pathW, length) + L".log";
  HANDLE file = ::CreateFileW(logW.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = std::string(line) + "\r\n";
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

void HoldNamedFile() {
  wchar_t pathW[MAX_PATH];
  if (!::GetEnvironmentVariableW(L"COMMARK_HOLD", pathW, MAX_PATH)) return;
  const HANDLE file = ::CreateFileW(pathW, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  ::SetEnvironmentVariableW(L"COMMARK_HELD", std::to_wstring(reinterpret_cast<UINT_PTR>(file)).c_str());
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  Mark("register");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  Mark("unregister");
  HoldNamedFile();
  return S_OK;
}
