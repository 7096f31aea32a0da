// Process lookup and termination over a toolhelp snapshot of all processes.
#include <windows.h>
#include <tlhelp32.h>

#include "pub/Unt_Pub.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

// Calls `visit` with the executable text and id of every process of a fresh snapshot (none when no
// snapshot or no first entry can be had); `visit` returns false to end the walk.
template <class Visit>
void WalkProcesses(Visit&& visit) {
  win::UniqueHfile snapshot{::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  if (!snapshot) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = ::Process32FirstW(snapshot.get(), &entry); ok; ok = ::Process32NextW(snapshot.get(), &entry)) {
    const std::wstring_view exeW(entry.szExeFile, ::wcsnlen(entry.szExeFile, MAX_PATH));
    if (!visit(win::Narrow(exeW), entry.th32ProcessID)) return;
  }
}

}  // namespace

bool IsProcessRunning(std::string name) {
  bool found = false;
  WalkProcesses([&](const std::string& exe, DWORD) {
    found = pub::MatchesProcessName(exe, name);
    return !found;
  });
  return found;
}

int KillProcess(std::string name) {
  int result = 0;
  WalkProcesses([&](const std::string& exe, DWORD processId) {
    if (pub::MatchesProcessName(exe, name)) {
      const win::UniqueHandle process{::OpenProcess(PROCESS_TERMINATE, FALSE, processId)};
      result = process ? ::TerminateProcess(process.get(), 0) : 0;
    }
    return true;
  });
  return result;
}

bool IsProcessActive(void* process) {
  DWORD code = 0;
  return ::GetExitCodeProcess(static_cast<HANDLE>(process), &code) && code == STILL_ACTIVE;
}
