// ReplacingFile over the W functions: CREATE_NEW beside the target, FlushFileBuffers, then a rename
// through the still open handle, so that no other process can take the file before it is in place.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "win/replacing_file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace win {

namespace {

unsigned tempCounter = 0;

constexpr wchar_t kTempPrefix[] = L"~mv";
constexpr wchar_t kTempSuffix[] = L".tmp";

// A name of this process's that no file in `folderW` has now (the counter never repeats in one run).
std::wstring NextTemporaryName(const std::wstring& folderW) {
  return folderW + kTempPrefix + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(tempCounter++) +
         kTempSuffix;
}

// "~mv<digits>_<digits>.tmp", the names of NextTemporaryName in every version that used them.
bool IsTemporaryName(std::wstring_view nameW) {
  const std::wstring_view prefix(kTempPrefix), suffix(kTempSuffix);
  if (nameW.size() <= prefix.size() + suffix.size() || ::CompareStringOrdinal(nameW.data(), static_cast<int>(prefix.size()), prefix.data(), static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL)
    return false;
  const std::wstring_view tail = nameW.substr(nameW.size() - suffix.size());
  if (::CompareStringOrdinal(tail.data(), static_cast<int>(tail.size()), suffix.data(), static_cast<int>(suffix.size()), TRUE) != CSTR_EQUAL)
    return false;
  const std::wstring_view middle = nameW.substr(prefix.size(), nameW.size() - prefix.size() - suffix.size());
  const std::size_t underscore = middle.find(L'_');
  if (underscore == 0 || underscore == std::wstring_view::npos || underscore + 1 == middle.size()) return false;
  for (std::size_t i = 0; i < middle.size(); ++i)
    if (i != underscore && (middle[i] < L'0' || middle[i] > L'9')) return false;
  return true;
}

std::wstring FolderOf(const std::wstring& pathW) {
  const std::size_t slash = pathW.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : pathW.substr(0, slash + 1);
}

bool Fail(DWORD code) {
  ::SetLastError(code);
  return false;
}

bool ReadOnly(const std::wstring& pathW) {
  const DWORD attributes = ::GetFileAttributesW(pathW.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool RenameOverW(const std::wstring& fromW, const std::wstring& toW) {
  if (ReadOnly(toW)) return Fail(ERROR_ACCESS_DENIED);
  return ::MoveFileExW(fromW.c_str(), toW.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Renames the file open as `file` (with DELETE access) over `toW`.
bool RenameOpenFileOver(HANDLE file, const std::wstring& toW) {
  if (ReadOnly(toW)) return Fail(ERROR_ACCESS_DENIED);
  const std::size_t nameBytes = toW.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, toW.c_str(), nameBytes + sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : targetW_(Wide(target)) {}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create() {
  Discard();
  const std::wstring folderW = FolderOf(targetW_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    tempW_ = NextTemporaryName(folderW);
    // no sharing: while this run goes on, no other run can delete or rename the file
    const HANDLE file = ::CreateFileW(tempW_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  const DWORD error = ::GetLastError();
  tempW_.clear();
  return Fail(error);
}

bool ReplacingFile::Write(const void* data, std::size_t size) {
  if (!handle_) return Fail(ERROR_INVALID_HANDLE);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 24));
    DWORD wrote = 0;
    if (!::WriteFile(handle_, bytes, chunk, &wrote, nullptr)) return false;
    if (wrote != chunk) return Fail(ERROR_DISK_FULL);  // a short write without an error
    bytes += wrote;
    size -= wrote;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (!handle_) return Fail(ERROR_INVALID_HANDLE);
  if (!::FlushFileBuffers(handle_) || !RenameOpenFileOver(handle_, targetW_)) {
    const DWORD error = ::GetLastError();
    Discard();
    return Fail(error);
  }
  tempW_.clear();  // the name is the target's now
  ::CloseHandle(std::exchange(handle_, nullptr));
  return true;
}

void ReplacingFile::Discard() {
  if (handle_) ::CloseHandle(std::exchange(handle_, nullptr));
  if (tempW_.empty()) return;
  const DWORD error = ::GetLastError();  // removing must not hide the caller's error
  ::DeleteFileW(tempW_.c_str());
  ::SetLastError(error);
  tempW_.clear();
}

bool RenameOver(const std::string& from, const std::string& to) { return RenameOverW(Wide(from), Wide(to)); }

bool RenameToTemporaryName(const std::string& path, std::string& renamed) {
  const std::wstring pathW = Wide(path), folderW = FolderOf(pathW);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring nameW = NextTemporaryName(folderW);
    if (::MoveFileExW(pathW.c_str(), nameW.c_str(), 0)) {
      renamed = Narrow(nameW);
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

void RemoveLeftTemporaryFiles(const std::string& folder) {
  const std::wstring folderW = Wide(IncludeTrailingBackslash(folder));
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folderW + kTempPrefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // a file that a running process holds (a run's open temporary file, a program that still runs)
    // cannot be deleted and stays
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(found.cFileName))
      ::DeleteFileW((folderW + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

bool CopyFileInPlace(const std::string& from, const std::string& to) {
  const UniqueHfile source{::CreateFileW(Wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (!source) return false;
  ReplacingFile copy(to);
  if (!copy.Create()) return false;
  std::vector<char> buffer(1u << 20);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) break;
    if (!copy.Write(buffer.data(), got)) return false;
  }
  FILETIME created, accessed, written;  // as CopyFileW, the copy keeps the source's times
  if (::GetFileTime(source.get(), &created, &accessed, &written))
    ::SetFileTime(static_cast<HANDLE>(copy.NativeHandle()), &created, &accessed, &written);
  return copy.Commit();
}

}  // namespace win
