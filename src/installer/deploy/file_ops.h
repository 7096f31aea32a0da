// The few file and process operations of deployment beyond win/file.h (file_ops_win.cpp).
#pragma once

#include <string>

namespace deploy {

// Copies `from` over `to`, replacing an existing file; false when the copy failed.
bool CopyFileReplacing(const std::string& from, const std::string& to);
// Clears read-only, hidden and system.
void SetNormalAttributes(const std::string& path);
// Has the file deleted when Windows next starts; a failure is ignored.
void DeleteAtRestart(const std::string& path);
// Closes a process handle that RunProgram returned (nullptr is ignored).
void CloseProcessHandle(void* process);

}  // namespace deploy
