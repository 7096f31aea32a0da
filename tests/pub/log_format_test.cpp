// Log folder, month file name and time stamp.
#include "pub/log_format.h"

#include <gtest/gtest.h>

namespace {

// LogFolder appends "MVTaxlog\" and adds a backslash in front only if the given folder does not
// already end in one. That last character is judged by double-byte rules, which is why "\x81\x5C"
// still gets a separator.
TEST(LogFolder, OneBackslashBeforeAndAfterTheSubFolder) {
  const struct {
    const char* why;
    const char* windows;
    const char* folder;
  } kCases[] = {
      {"usual Windows folder", "C:\\WINDOWS", "C:\\WINDOWS\\MVTaxlog\\"},
      {"drive root keeps its one backslash", "C:\\", "C:\\MVTaxlog\\"},
      {"a 0x5C trail byte is no backslash", "D:\\\x81\x5C", "D:\\\x81\x5C\\MVTaxlog\\"},  // 乗 = 81 5C
      {"a folder ending in a backslash", "C:\\WIN\\", "C:\\WIN\\MVTaxlog\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pub::LogFolder(c.windows), c.folder);
  }
}

// The folder is used verbatim, followed by the year padded to four digits, the month padded to
// two, and "log.txt". Day and time play no part: 2026-03-31 23:59:59 gives "202603log.txt".
TEST(LogFileName, YearAndMonthOfTheDate) {
  const struct {
    const char* why;
    pub::StampTime time;
    const char* name;
  } kCases[] = {
      {"single-digit month gets a zero", {2026, 3, 31, 23, 59, 59}, "C:\\W\\MVTaxlog\\202603log.txt"},
      {"December", {2025, 12, 1, 0, 0, 0}, "C:\\W\\MVTaxlog\\202512log.txt"},
      {"four-digit year always", {999, 1, 1, 0, 0, 0}, "C:\\W\\MVTaxlog\\099901log.txt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pub::LogFileName("C:\\W\\MVTaxlog\\", c.time), c.name);
  }
}

// The date part always uses '-' and a blank. Only the two time separators come from the argument,
// and it is inserted whole, so a two-byte separator stays intact.
TEST(FormatStamp, TwoDigitFieldsAndTheLocaleSeparator) {
  const struct {
    const char* why;
    pub::StampTime time;
    const char* separator;
    const char* stamp;
  } kCases[] = {
      {"colon, leading zeros", {2026, 1, 2, 3, 4, 5}, ":", "2026-01-02 03:04:05"},
      {"24-hour clock", {2026, 12, 31, 23, 59, 58}, ":", "2026-12-31 23:59:58"},
      {"another separator replaces only the colons", {2026, 7, 8, 9, 10, 11}, ".", "2026-07-08 09.10.11"},
      {"double-byte separator", {2026, 7, 8, 9, 10, 11}, "\xA3\xBA", "2026-07-08 09\xA3\xBA" "10\xA3\xBA" "11"},  // ：
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pub::FormatStamp(c.time, c.separator), c.stamp);
  }
}

// An entry is the stamp, four blanks and then the text, with no line break added or removed. An
// empty text still gets the stamp and the blanks.
TEST(StampedText, FourBlanksThenTheTextUnchanged) {
  EXPECT_EQ(pub::StampedText({2026, 5, 6, 7, 8, 9}, ":", "a\r\nb\n"), "2026-05-06 07:08:09    a\r\nb\n");
  EXPECT_EQ(pub::StampedText({2026, 5, 6, 7, 8, 9}, ":", ""), "2026-05-06 07:08:09    ");
}

}  // namespace
