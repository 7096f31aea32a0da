// The carried archiver: a GUI-subsystem program that shows nothing and asks nothing. Started as
// `"<archiver>" e -inul "<archive>" "<folder>\"`, it extracts every file of the archive into the
// folder under its base name; each file is written to a temporary file in that folder and renamed
// into place only after its CRC matched. Exit code 0 when every file was extracted.
#include <windows.h>

#include <string>
#include <vector>

#include "unrar/command_line.h"
#include "unrar/folder_sink.h"
#include "unrar/rar/extract.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

std::wstring ToWide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

bool ReadWholeFile(const std::wstring& pathW, std::vector<uint8_t>& data) {
  win::UniqueHfile file(::CreateFileW(pathW.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  data.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 24));
    if (!::ReadFile(file.get(), data.data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

int Run() {
  const wchar_t* lineW = ::GetCommandLineW();
  const std::u16string line(lineW, lineW + wcslen(lineW));
  const auto command = unrar::ParseCommand(unrar::SplitCommandLine(line));
  if (!command) return 2;
  std::vector<uint8_t> data;
  if (!ReadWholeFile(ToWide(command->archive), data)) return 1;
  unrar::FolderSink sink(win::Narrow(ToWide(command->folder)));
  return rar::ExtractAll(data, sink).Ok() ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  try {
    return Run();
  } catch (...) {
    return 3;
  }
}
