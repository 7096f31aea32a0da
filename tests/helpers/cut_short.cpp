// cut_short.exe
// Ends the process that started it at once, as a power cut or the task manager would, then ends
// itself. Tests put it where a run starts its archiver, to cut that run short at that moment.
#include <windows.h>

#include <tlhelp32.h>

#include "win/unique_handle.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const win::UniqueHfile snapshot{::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
    if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  const win::UniqueHandle process{::OpenProcess(PROCESS_TERMINATE, FALSE, parent)};
  return process && ::TerminateProcess(process.get(), 9) ? 0 : 1;
}
