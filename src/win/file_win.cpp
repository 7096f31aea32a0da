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

bool GetFileId(const std::string& path, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!FileIdentity(path, info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

long long ChangeTime(const std::string& path) {
  const UniqueHfile file{::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  FILE_BASIC_INFO info{};
  if (!file || !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof(info))) return 0;
  return info.ChangeTime.QuadPart;
}

bool NamedByPendingRename(const std::string& path) {
  // pairs of NT paths ("\??\C:\...") in REG_MULTI_SZ values: source, then target (empty: deletion)
  const std::wstring nameW = L"\\??\\" + Wide(FullPathName(path));
  UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      key.put()) != ERROR_SUCCESS)
    return false;
  for (const wchar_t* valueName : {L"PendingFileRenameOperations", L"PendingFileRenameOperations2"}) {
    DWORD type = 0, bytes = 0;
    if (::RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
      continue;
    std::wstring dataW(bytes / sizeof(wchar_t) + 2, L'\0');
    if (::RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(dataW.data()), &bytes) !=
        ERROR_SUCCESS)
      continue;
    dataW.resize(bytes / sizeof(wchar_t));
    for (std::size_t at = 0; at < dataW.size();) {
      std::size_t end = dataW.find(L'\0', at);
      if (end == std::wstring::npos) end = dataW.size();
      std::wstring_view entryW(dataW.data() + at, end - at);
      if (!entryW.empty() && entryW.front() == L'!') entryW.remove_prefix(1);  // a target that may be replaced
      if (entryW.size() == nameW.size() &&
          ::CompareStringOrdinal(entryW.data(), static_cast<int>(entryW.size()), nameW.data(),
                                 static_cast<int>(nameW.size()), TRUE) == CSTR_EQUAL)
        return true;
      at = end + 1;
    }
  }
  return false;
}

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
