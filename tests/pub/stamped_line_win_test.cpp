// AppendStampedLine on real files: new files, LF-only lists, read-only and locked files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pub/Unt_Pub.h"
#include "pub/log_format.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// Calls AppendStampedLine and gives the stamped line it should have added, from the clock around it.
struct Appended {
  std::string before, after;  // the line stamped with the time before and after the call
};
Appended Append(const std::string& file, const std::string& text) {
  const std::string separator = pub::LocaleTimeSeparator();
  Appended line;
  line.before = pub::StampedText(pub::LocalNow(), separator, text);
  AppendStampedLine(file, text);
  line.after = pub::StampedText(pub::LocalNow(), separator, text);
  return line;
}

// The file content is `head` followed by the appended line and CR LF.
void ExpectContent(const std::string& file, const std::string& head, const Appended& line) {
  const std::string content = ReadFileBytes(file);
  EXPECT_TRUE(content == head + line.before + "\r\n" || content == head + line.after + "\r\n") << content;
}

TEST(AppendStampedLine, ExistingLinesEndInCrLfAndTheNewLineIsLast) {
  const struct {
    const char* why;
    std::string existing;
    const char* head;
  } kCases[] = {
      {"LF-only lines", "p1\np2\n", "p1\r\np2\r\n"},
      {"CR LF lines unchanged", "p1\r\np2\r\n", "p1\r\np2\r\n"},
      {"lone CR and a last line without a break", "p1\rp2", "p1\r\np2\r\n"},
      {"an empty line survives", "p1\n\np3\n", "p1\r\n\r\np3\r\n"},
      {"a NUL byte ends the content", std::string("p1\r\np2\0p3\r\n", 11), "p1\r\np2\r\n"},
      {"empty file", "", ""},
  };
  ScratchDir dir;
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string file = dir / ("PtLst" + std::to_string(++n) + ".txt");
    WriteFileBytes(file, c.existing);
    ExpectContent(file, c.head, Append(file, "\xB2\xB9\xB6\xA1" "2026"));  // 补丁2026
  }
}

TEST(AppendStampedLine, MissingFileAndFoldersAreCreatedWithOneLine) {
  ScratchDir dir;
  const std::string file = dir / "a\\b\\PtLst.txt";
  ExpectContent(file, "", Append(file, "patch"));
}

// A file that can be read but not written: the save fails, unreported, and the file stays as it was.
// (The read-only attribute cannot show this under Wine run as root: writes go through; a reader that
// denies writing can.)
TEST(AppendStampedLine, FileThatCannotBeSavedIsLeftUnchangedWithoutError) {
  ScratchDir dir;
  const std::string file = dir / "ro.txt";
  WriteFileBytes(file, "p1\n");
  const win::UniqueHfile reader{::CreateFileW(win::Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, nullptr)};
  ASSERT_TRUE(reader);
  EXPECT_NO_THROW(AppendStampedLine(file, "patch"));
  EXPECT_EQ(ReadFileBytes(file), "p1\n");
}

TEST(AppendStampedLine, FileHeldOpenForWritingRaisesOpenErrorAndWritesNothing) {
  ScratchDir dir;
  const std::string file = dir / "held.txt";
  WriteFileBytes(file, "p1\n");
  {
    const win::UniqueHfile holder{::CreateFileW(win::Wide(file).c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)};
    ASSERT_TRUE(holder);
    EXPECT_THROW(AppendStampedLine(file, "patch"), vcl::EFOpenError);
  }
  EXPECT_EQ(ReadFileBytes(file), "p1\n");
}

}  // namespace
