// File-system helpers over the W functions.
#include <windows.h>

#include "win/file.h"
#include "win/text.h"

namespace win {

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
  std::string folder(path);
  while (folder.size() > 1 && LastDelimiter(folder, "\\") == folder.size() - 1) folder.pop_back();
  if (folder.empty()) return false;
  if (DirectoryExists(folder)) return true;
  const std::string parent = ExtractFilePath(folder);
  // stop at a drive ("C:") or a share root; the parent of "C:\x" is "C:\"
  if (!parent.empty() && parent != folder && parent.size() > 3) ForceDirectories(parent);
  ::CreateDirectoryW(Wide(folder).c_str(), nullptr);
  return DirectoryExists(folder);
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != FALSE; }

std::string SysErrorMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? buffer : L"", length);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return Narrow(text);
}

}  // namespace win
