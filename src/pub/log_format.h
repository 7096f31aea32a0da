// The formats of the monthly log and of stamped lines: log folder and file name, time stamp.
#pragma once

#include <string>
#include <string_view>

namespace pub {

// A local date and time, as the clock gives it.
struct StampTime {
  int year, month, day, hour, minute, second;
};

// <Windows folder>\MVTaxlog\ ; a folder that already ends in a backslash (a drive root) gets none more.
std::string LogFolder(std::string_view windowsFolder);
// <folder><YYYYMM>log.txt
std::string LogFileName(std::string_view folder, const StampTime& time);
// "YYYY-MM-DD HH:MM:SS" with each colon written as `timeSeparator`.
std::string FormatStamp(const StampTime& time, std::string_view timeSeparator);
// The time stamp, four blanks and the text: the line of a log entry or a stamped line.
std::string StampedText(const StampTime& time, std::string_view timeSeparator, std::string_view text);

// Appends CR LF, CR LF and the entry text to the end of a log file: an existing file is opened for
// writing with deny-write sharing (EFOpenError), a missing one created (EFCreateError) (log_win.cpp).
void AppendLogEntry(const std::string& fileName, const std::string& entryText);

// The clock and the user's regional settings (stamp_win.cpp).
StampTime LocalNow();
// The time separator of the user's regional settings; a colon when it cannot be read.
std::string LocaleTimeSeparator();

}  // namespace pub
