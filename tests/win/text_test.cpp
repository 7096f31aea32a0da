#include "win/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Trim, RemovesCodesUpTo32AtBothEnds) {
  EXPECT_EQ(win::Trim(" \t\r\n a b \x01\x1f"), "a b");
  EXPECT_EQ(win::Trim("\x7f" "a"), "\x7f" "a");  // DEL is above 32
  EXPECT_EQ(win::Trim("   "), "");
}

TEST(UpperAscii, FoldsOnlyLatinLettersEvenAsTrailBytes) {
  EXPECT_EQ(win::UpperAscii("mvwin.exe"), "MVWIN.EXE");
  EXPECT_EQ(win::UpperAscii("\x81\x61"), "\x81\x41");  // 乤: trail byte a..z is folded too
  EXPECT_EQ(win::UpperAscii("\xe0"), "\xe0");
}

TEST(ExtractFileName, LastSeparatorThatIsNoTrailByte) {
  const struct {
    const char* why;
    const char* path;
    const char* name;
    const char* folder;
  } kCases[] = {
      {"backslash", "C:\\Tax\\Setup.exe", "Setup.exe", "C:\\Tax\\"},
      {"colon", "C:Setup.exe", "Setup.exe", "C:"},
      {"no separator", "Setup.exe", "Setup.exe", ""},
      {"0x5C trail byte is no separator", "C:\\\x81\x5Cx.exe", "\x81\x5Cx.exe", "C:\\"},  // 乗 = 81 5C
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(win::ExtractFileName(c.path), c.name);
    EXPECT_EQ(win::ExtractFilePath(c.path), c.folder);
  }
}

TEST(ExtractFileExt, FromTheLastFullStopOfTheName) {
  EXPECT_EQ(win::ExtractFileExt("C:\\a.b\\Upd.1.exe"), ".exe");
  EXPECT_EQ(win::ExtractFileExt("C:\\a.b\\Upd"), "");
}

TEST(IncludeTrailingBackslash, AddsOneUnlessPresent) {
  EXPECT_EQ(win::IncludeTrailingBackslash("C:\\Host"), "C:\\Host\\");
  EXPECT_EQ(win::IncludeTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(win::IncludeTrailingBackslash("C:\\\x81\x5C"), "C:\\\x81\x5C\\");  // trail byte 5C is no backslash
}

}  // namespace
