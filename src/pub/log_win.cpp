// WriteLog: one entry appended to the month's file of the log folder under the Windows folder.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "pub/file_open_win.h"
#include "pub/log_format.h"
#include "win/file.h"

namespace pub {

void AppendLogEntry(const std::string& fileName, const std::string& entryText) {
  const win::UniqueHfile file =
      OpenFileStream(fileName, win::FileExists(fileName) ? FileMode::kOpenWriteDenyWrite : FileMode::kCreate);
  ::SetFilePointer(file.get(), 0, nullptr, FILE_END);
  WriteBytes(file, "\r\n");
  WriteBytes(file, "\r\n");
  WriteBytes(file, entryText);
}

}  // namespace pub

void WriteLog(std::string message) {
  const std::string folder = pub::LogFolder(GetSpecialFolder("$WINDIR$"));
  if (!win::DirectoryExists(folder)) win::ForceDirectories(folder);  // a folder still missing fails the create
  const pub::StampTime now = pub::LocalNow();
  pub::AppendLogEntry(pub::LogFileName(folder, now), pub::StampedText(now, pub::LocaleTimeSeparator(), message));
}
