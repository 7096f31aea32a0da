// File opening and writing for the log and the stamped-line file.
#include <windows.h>

#include "pub/file_open_win.h"
#include "vcl/exceptions.h"
#include "win/file.h"
#include "win/text.h"

namespace pub {
namespace {

// Gives the full path named in the exception text. The first call asks for the size including the
// terminator, and the second fills the buffer. A failure or a changed size falls back to the name
// as given.
std::string ExpandFileName(const std::string& fileName) {
  const std::wstring nameW = win::Wide(fileName);
  const DWORD length = ::GetFullPathNameW(nameW.c_str(), 0, nullptr, nullptr);
  if (length == 0) return fileName;
  std::wstring fullW(length, L'\0');
  const DWORD written = ::GetFullPathNameW(nameW.c_str(), length, fullW.data(), nullptr);
  if (written == 0 || written >= length) return fileName;
  fullW.resize(written);
  return win::Narrow(fullW);
}

}  // namespace

win::UniqueHfile OpenFileStream(const std::string& fileName, FileMode mode) {
  const std::wstring nameW = win::Wide(fileName);
  // kCreate truncates or creates the file and shares it with no one.
  if (mode == FileMode::kCreate) {
    win::UniqueHfile file{::CreateFileW(nameW.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file) {
      // The error code is read at once, before building the exception's strings, which could reset
      // it.
      const DWORD code = ::GetLastError();
      throw vcl::EFCreateError(ExpandFileName(fileName), win::SysErrorMessage(code));
    }
    return file;
  }
  // Both open modes let others read but not write. The mode chooses write or read access.
  const DWORD access = mode == FileMode::kOpenWriteDenyWrite ? GENERIC_WRITE : GENERIC_READ;
  win::UniqueHfile file{
      ::CreateFileW(nameW.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) {
    const DWORD code = ::GetLastError();
    throw vcl::EFOpenError(ExpandFileName(fileName), win::SysErrorMessage(code));
  }
  return file;
}

void WriteBytes(const win::UniqueHfile& file, const std::string& bytes) {
  DWORD written = 0;
  // An empty text makes no system call.
  if (!bytes.empty()) ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace pub
