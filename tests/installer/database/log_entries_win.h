// The entries that the monthly log receives while a test runs: the month file's bytes after a mark,
// cut at the entry heads (CR LF CR LF, a time stamp, four blanks). Other tests of the prefix may
// write entries at the same time, so tests find theirs by content.
#pragma once

#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "support/log_writer_lock.h"
#include "support/scratch.h"
#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace testing_support {

inline std::string MonthLogFile() {
  wchar_t folderW[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(folderW, MAX_PATH);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char month[8];
  std::snprintf(month, sizeof(month), "%04u%02u", now.wYear % 10000u, now.wMonth % 100u);
  return win::Narrow(std::wstring_view(folderW, length)) + "\\MVTaxlog\\" + month + "log.txt";
}

class LogMark {
 public:
  LogMark() : file_(MonthLogFile()), offset_(win::FileExists(file_) ? ReadFileBytes(file_).size() : 0) {}
  // The messages of the entries written since the mark, in file order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    if (!win::FileExists(file_)) return entries;
    const std::string tail = ReadFileBytes(file_).substr(offset_);
    static const std::regex kHead("\r\n\r\n[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}.[0-9]{2}.[0-9]{2}    ");
    std::size_t previous = std::string::npos;
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), kHead); it != std::sregex_iterator(); ++it) {
      const std::size_t start = static_cast<std::size_t>(it->position());
      if (previous != std::string::npos) entries.back() = tail.substr(previous, start - previous);
      entries.emplace_back();
      previous = start + static_cast<std::size_t>(it->length());
    }
    if (previous != std::string::npos) entries.back() = tail.substr(previous);
    return entries;
  }

 private:
  std::string file_;
  std::size_t offset_;
};

// A text that no other test writes: what, process id and tick count.
inline std::string UniqueMark(const std::string& what) {
  return what + std::to_string(::GetCurrentProcessId()) + "x" + std::to_string(::GetTickCount64());
}

}  // namespace testing_support
