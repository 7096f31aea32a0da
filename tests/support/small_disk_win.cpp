// The small disk of full-disk tests (small_disk.h).
#include <windows.h>

#include "support/scratch.h"
#include "support/small_disk.h"
#include "win/text.h"

namespace testing_support {

std::string SmallDisk() {
  wchar_t valueW[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"SETUP_SMALL_DISK", valueW, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || valueW[0] != L'/') return {};
  std::string folder = "Z:" + win::Narrow(std::wstring_view(valueW, length));
  for (char& c : folder)
    if (c == '/') c = '\\';
  folder = win::IncludeTrailingBackslash(folder);
  return ::GetFileAttributesW(win::Wide(folder).c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : folder;
}

bool LeaveFree(const std::string& filler, unsigned long long bytes) {
  ULARGE_INTEGER available{}, total{}, free{};
  const std::string folder = win::ExtractFilePath(filler);
  if (!::GetDiskFreeSpaceExW(win::Wide(folder).c_str(), &available, &total, &free) || available.QuadPart < bytes)
    return false;
  WriteFileBytes(filler, std::string(static_cast<std::size_t>(available.QuadPart - bytes), 'f'));
  ::GetDiskFreeSpaceExW(win::Wide(folder).c_str(), &available, &total, &free);
  return available.QuadPart == bytes;
}

}  // namespace testing_support
