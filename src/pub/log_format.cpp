// Log folder, month file name and time stamp of the monthly log and of stamped lines.
#include "pub/log_format.h"

#include <cstdio>

#include "win/text.h"

namespace pub {
namespace {

std::string Digits(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%0*d", width, value);
  return buffer;
}

}  // namespace

std::string LogFolder(std::string_view windowsFolder) {
  std::string folder(windowsFolder);
  if (folder.empty() || win::LastDelimiter(folder, "\\") != folder.size() - 1) folder += '\\';
  return folder + "MVTaxlog\\";
}

std::string LogFileName(std::string_view folder, const StampTime& time) {
  return std::string(folder) + Digits(time.year, 4) + Digits(time.month, 2) + "log.txt";
}

std::string FormatStamp(const StampTime& time, std::string_view timeSeparator) {
  const std::string separator(timeSeparator);
  return Digits(time.year, 4) + "-" + Digits(time.month, 2) + "-" + Digits(time.day, 2) + " " + Digits(time.hour, 2) +
         separator + Digits(time.minute, 2) + separator + Digits(time.second, 2);
}

std::string StampedText(const StampTime& time, std::string_view timeSeparator, std::string_view text) {
  return FormatStamp(time, timeSeparator) + "    " + std::string(text);
}

}  // namespace pub
