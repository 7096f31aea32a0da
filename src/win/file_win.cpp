// File-system helpers over the W functions.
#include <windows.h>

#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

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

bool RenameFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != FALSE;
}

namespace {

bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const UniqueHfile file{::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  return file && ::GetFileInformationByHandle(file.get(), &info);
}

std::string FullPathName(const std::string& path) {
  const std::wstring pathW = Wide(path);
  std::wstring fullW(MAX_PATH, L'\0');
  DWORD length = ::GetFullPathNameW(pathW.c_str(), static_cast<DWORD>(fullW.size()), fullW.data(), nullptr);
  if (length >= fullW.size()) {
    fullW.resize(length);
    length = ::GetFullPathNameW(pathW.c_str(), static_cast<DWORD>(fullW.size()), fullW.data(), nullptr);
  }
  if (length == 0 || length >= fullW.size()) return path;
  fullW.resize(length);
  return Narrow(fullW);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION infoA, infoB;
  if (FileIdentity(a, infoA) && FileIdentity(b, infoB))
    return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
  return SameTextAscii(FullPathName(a), FullPathName(b));
}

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
