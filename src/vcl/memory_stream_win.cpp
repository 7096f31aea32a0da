// Whole-file load and save of the memory stream, as the class library's file stream does them.
#include <windows.h>

#include <algorithm>

#include "vcl/exceptions.h"
#include "vcl/memory_stream.h"
#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace vcl {

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  win::UniqueHfile file{::CreateFileW(win::Wide(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) throw EFOpenError(fileName, win::SysErrorMessage(::GetLastError()));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) throw EFOpenError(fileName, win::SysErrorMessage(::GetLastError()));
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr) || read == 0)
      throw EFOpenError(fileName, win::SysErrorMessage(::GetLastError()));
    done += read;
  }
  Assign(std::move(bytes));
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  win::UniqueHfile file{::CreateFileW(win::Wide(fileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) throw EFCreateError(fileName, win::SysErrorMessage(::GetLastError()));
  if (data_.empty()) return;
  DWORD written = 0;
  if (!::WriteFile(file.get(), data_.data(), static_cast<DWORD>(data_.size()), &written, nullptr))
    throw EWriteError(fileName, win::SysErrorMessage(::GetLastError()));
  if (written != data_.size()) throw EWriteError(fileName, win::SysErrorMessage(ERROR_DISK_FULL));
}

}  // namespace vcl
