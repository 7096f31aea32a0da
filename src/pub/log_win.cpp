// WriteLog: one entry appended to the month's file of the log folder under the Windows folder.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "pub/file_open_win.h"
#include "pub/log_format.h"
#include "win/file.h"

void WriteLog(std::string message) {
  const std::string folder = pub::LogFolder(GetSpecialFolder("$WINDIR$"));
  if (!win::DirectoryExists(folder)) win::ForceDirectories(folder);  // a folder still missing fails the create
  const pub::StampTime now = pub::LocalNow();
  const std::string fileName = pub::LogFileName(folder, now);
  const std::string entry = pub::StampedText(now, pub::LocaleTimeSeparator(), message);

  const win::UniqueHfile file = pub::OpenFileStream(
      fileName, win::FileExists(fileName) ? pub::FileMode::kOpenWriteDenyWrite : pub::FileMode::kCreate);
  ::SetFilePointer(file.get(), 0, nullptr, FILE_END);
  pub::WriteBytes(file, "\r\n");
  pub::WriteBytes(file, "\r\n");
  pub::WriteBytes(file, entry);
}
