// AppendStampedLine: a text file of CR LF lines read whole, one stamped line added, written anew.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "pub/file_open_win.h"
#include "pub/log_format.h"
#include "vcl/exceptions.h"
#include "vcl/string_list.h"
#include "win/file.h"
#include "win/text.h"

namespace {

std::string ReadAll(const std::string& fileName) {
  const win::UniqueHfile file = pub::OpenFileStream(fileName, pub::FileMode::kOpenReadDenyWrite);
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

}  // namespace

void AppendStampedLine(std::string fileName, std::string text) {
  const std::string folder = win::ExtractFilePath(fileName);
  if (!folder.empty() && !win::DirectoryExists(folder)) win::ForceDirectories(folder);

  vcl::TStringList lines;
  if (win::FileExists(fileName)) lines.SetText(ReadAll(fileName));
  lines.Add(pub::StampedText(pub::LocalNow(), pub::LocaleTimeSeparator(), text));
  try {
    const win::UniqueHfile file = pub::OpenFileStream(fileName, pub::FileMode::kCreate);
    pub::WriteBytes(file, lines.Text());
  } catch (const vcl::Exception&) {
    // a failed save is not reported
  }
}
