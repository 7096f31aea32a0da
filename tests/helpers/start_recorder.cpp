// Records its start and end in "starts.txt" beside its own file: "start <exe name> <arguments>" and
// "end <exe name>". A program named like the host's manager (RVSManager_HY.exe) or main client
// (MVWin.exe) stays until a file "stop.txt" appears beside it (at most 20 s); one named like the
// carried archiver (*.MV) ends at once; any other waits 300 ms.
#include <windows.h>

#include <string>

namespace {

std::wstring Folder(const std::wstring& exe) { return exe.substr(0, exe.find_last_of(L'\\') + 1); }

void Append(const std::wstring& file, const std::wstring& line) {
  HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const std::wstring text = line + L"\r\n";
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size() - 1), &written, nullptr);
  ::CloseHandle(h);
}

bool StaysUntilStopped(std::wstring name) {
  for (auto& c : name) c = static_cast<wchar_t>(::towlower(c));
  return name == L"rvsmanager_hy.exe" || name == L"mvwin.exe" || name == L"lortmain.exe";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  const std::wstring exe(buffer, length);
  const std::wstring folder = Folder(exe);
  const std::wstring name = exe.substr(folder.size());
  const std::wstring log = folder + L"starts.txt";
  Append(log, L"start " + name + L" " + arguments);
  if (StaysUntilStopped(name)) {
    for (int i = 0; i < 400 && ::GetFileAttributesW((folder + L"stop.txt").c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
      ::Sleep(50);
  } else if (name.size() < 3 || name.compare(name.size() - 3, 3, L".MV") != 0) {
    ::Sleep(300);
  }
  Append(log, L"end " + name);
  return 0;
}
