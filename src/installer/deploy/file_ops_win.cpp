// Files put in place, attributes, deletion at restart and process handles over the W functions.
#include <windows.h>

#include "installer/deploy/file_ops.h"
#include "vcl/exceptions.h"
#include "win/file.h"
#include "win/replacing_file.h"
#include "win/text.h"

namespace deploy {

void WriteFileInPlace(const std::string& path, std::string_view bytes) {
  win::ReplacingFile file(path);
  // The Win32 error is read as the exception's argument, so its message describes the failed
  // create.
  if (!file.Create()) throw vcl::EFCreateError(path, win::SysErrorMessage(::GetLastError()));
  // A failed write and a failed commit are both reported as EWriteError.
  if (!file.Write(bytes.data(), bytes.size()) || !file.Commit())
    throw vcl::EWriteError(path, win::SysErrorMessage(::GetLastError()));
}

unsigned long CopyFileInPlace(const std::string& from, const std::string& to) {
  // ERROR_SUCCESS is 0, the success value that file_ops.h promises.
  return win::CopyFileInPlace(from, to) ? ERROR_SUCCESS : ::GetLastError();
}

unsigned long RenameInPlace(const std::string& from, const std::string& to) {
  return win::RenameOver(from, to) ? ERROR_SUCCESS : ::GetLastError();
}

unsigned long LastError() { return ::GetLastError(); }

// Keeps the header's constant, declared without windows.h, equal to the Win32 value.
static_assert(kErrorAlreadyExists == ERROR_ALREADY_EXISTS);

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win::Wide(path).c_str());
  // A file whose attributes cannot be read counts as not read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// FILE_ATTRIBUTE_NORMAL replaces every attribute, and a failure is ignored.
void SetNormalAttributes(const std::string& path) { ::SetFileAttributesW(win::Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL); }

void DeleteAtRestart(const std::string& path) {
  ::MoveFileExW(win::Wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void CloseProcessHandle(void* process) {
  if (process) ::CloseHandle(process);
}

}  // namespace deploy
