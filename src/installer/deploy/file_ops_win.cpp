// File copy, attributes, deletion at restart and process handles over the W functions.
#include <windows.h>

#include "installer/deploy/file_ops.h"
#include "win/text.h"

namespace deploy {

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  return ::CopyFileW(win::Wide(from).c_str(), win::Wide(to).c_str(), FALSE) != FALSE;
}

void SetNormalAttributes(const std::string& path) { ::SetFileAttributesW(win::Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL); }

void DeleteAtRestart(const std::string& path) {
  ::MoveFileExW(win::Wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void CloseProcessHandle(void* process) {
  if (process) ::CloseHandle(process);
}

}  // namespace deploy
