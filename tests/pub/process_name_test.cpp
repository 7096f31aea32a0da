// The name rule of IsProcessRunning and KillProcess.
#include <gtest/gtest.h>

#include "pub/Unt_Pub.h"

namespace {

// MatchesProcessName upper-cases only ASCII letters, lead and trail bytes alike. It then compares
// the name with the whole text or with the part after the last '\' or ':', with separators found
// by double-byte rules. For example, "C:\Tax\Tax.exe" has the part "Tax.exe", which becomes
// "TAX.EXE" and equals the name.
TEST(MatchesProcessName, FileNamePartOrWholeTextAfterUpperCasing) {
  const struct {
    const char* why;
    const char* exe;
    const char* name;
    bool match;
  } kCases[] = {
      {"bare name, same case", "MVTax.exe", "MVTax.exe", true},
      {"Latin letters folded", "mvtax.EXE", "MVTAX.exe", true},
      {"folder part ignored", "C:\\Tax\\Tax.exe", "TAX.EXE", true},
      {"colon ends the folder part too", "C:Tax.exe", "tax.exe", true},
      {"whole text equals the name", "C:\\Tax\\Tax.exe", "c:\\tax\\TAX.exe", true},
      {"suffix is not a match", "C:\\Tax\\tax.exe.bak", "tax.exe", false},
      {"prefix is not a match", "C:\\Tax\\mytax.exe", "tax.exe", false},
      {"empty name matches nothing but an empty file part", "C:\\Tax\\", "", true},
      {"0x5C trail byte is no separator", "C:\\\x81\x5Cx.exe", "x.exe", false},         // 乗 = 81 5C
      {"name with a 0x5C trail byte", "C:\\Tax\\\x81\x5Cx.exe", "\x81\x5Cx.EXE", true},  // 乗x.exe
      {"trail byte a..z is folded too", "\x81\x61.exe", "\x81\x41.EXE", true},           // 乤 = 81 61
      {"double-byte name, differing only in Latin case", "D:\\\xCB\xB0\xCE\xF1\\\xCB\xB0\xCE\xF1.exe",
       "\xCB\xB0\xCE\xF1.EXE", true},  // 税务\税务.exe
      {"other double-byte characters are not folded", "\xA3\xE1.exe", "\xA3\xC1.exe", false},  // ａ vs Ａ
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pub::MatchesProcessName(c.exe, c.name), c.match);
  }
}

}  // namespace
