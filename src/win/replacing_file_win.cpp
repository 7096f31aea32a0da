// ReplacingFile over the W functions: CREATE_NEW beside the target, FlushFileBuffers, MoveFileExW.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "win/replacing_file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace win {

namespace {

unsigned tempCounter = 0;

std::wstring FolderOf(const std::wstring& pathW) {
  const std::size_t slash = pathW.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : pathW.substr(0, slash + 1);
}

bool Fail(DWORD code) {
  ::SetLastError(code);
  return false;
}

bool RenameOverW(const std::wstring& fromW, const std::wstring& toW) {
  const DWORD attributes = ::GetFileAttributesW(toW.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED);
  return ::MoveFileExW(fromW.c_str(), toW.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : targetW_(Wide(target)) {}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create() {
  Discard();
  const std::wstring folderW = FolderOf(targetW_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    tempW_ = folderW + L"~mv" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(tempCounter++) +
             L".tmp";
    const HANDLE file =
        ::CreateFileW(tempW_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  const bool flushed = ::FlushFileBuffers(handle_) != FALSE;
  const DWORD flushError = ::GetLastError();
  const bool closed = ::CloseHandle(std::exchange(handle_, nullptr)) != FALSE;
  if (!flushed || !closed) {
    const DWORD error = flushed ? ::GetLastError() : flushError;
    Discard();
    return Fail(error);
  }
  if (!RenameOverW(tempW_, targetW_)) {
    const DWORD error = ::GetLastError();
    Discard();
    return Fail(error);
  }
  tempW_.clear();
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
