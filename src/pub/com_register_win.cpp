// Self-registration of COM servers: the library's own entry point, called inside this process.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

// A library that cannot be loaded or lacks the entry point: nothing called, nothing reported.
void CallServerEntry(const std::string& fileName, const char* entryName) {
  const win::UniqueHmodule library{::LoadLibraryW(win::Wide(fileName).c_str())};
  if (!library) return;
  using ServerEntry = HRESULT(STDAPICALLTYPE*)();
  const auto entry = reinterpret_cast<ServerEntry>(reinterpret_cast<void*>(::GetProcAddress(library.get(), entryName)));
  if (entry) entry();  // its result is not examined
}

}  // namespace

void RegisterServerDll(std::string fileName) { CallServerEntry(fileName, "DllRegisterServer"); }

void UnregisterServerDll(std::string fileName) { CallServerEntry(fileName, "DllUnregisterServer"); }
