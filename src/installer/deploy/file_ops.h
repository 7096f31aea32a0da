// The few file and process operations of deployment beyond win/file.h (file_ops_win.cpp).
#pragma once

#include <string>
#include <string_view>

namespace deploy {

// Writes `bytes` as `path` through a temporary file in its folder that is flushed and renamed in when
// complete; an existing file is replaced, a failure leaves it as it was. Raises vcl::EFCreateError when
// the temporary file cannot be created and vcl::EWriteError when it cannot be written or put in
// place; both name `path`.
void WriteFileInPlace(const std::string& path, std::string_view bytes);
// Copies `from` over `to` the same way. 0, or the Win32 error; `to` is then as it was.
unsigned long CopyFileInPlace(const std::string& from, const std::string& to);
// Renames the complete file `from` over `to` in one step; a read-only `to` is not replaced. 0, or the
// Win32 error; both files are then as they were.
unsigned long RenameInPlace(const std::string& from, const std::string& to);
// The Win32 error of the last call that failed on this thread.
unsigned long LastError();
constexpr unsigned long kErrorAlreadyExists = 183;  // ERROR_ALREADY_EXISTS
// The file is read-only.
bool IsReadOnly(const std::string& path);
// Clears read-only, hidden and system.
void SetNormalAttributes(const std::string& path);
// Has the file deleted when Windows next starts; a failure is ignored.
void DeleteAtRestart(const std::string& path);
// Closes a process handle that RunProgram returned (nullptr is ignored).
void CloseProcessHandle(void* process);

}  // namespace deploy
