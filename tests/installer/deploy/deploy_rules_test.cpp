/*
 * Table-driven checks of the deploy rules that need no files or registry: which rule a program
 * name gets in a green or other installation and the name it is put in place under, which folder a
 * file goes to, how the archiver is called, whether a segment lies inside the package, and which
 * paths are manager entries. Each table row runs under SCOPED_TRACE, so a failure names its case.
 */
#include "installer/deploy/deploy_rules.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using deploy::GreenRule;

// The plain program names are kept out of green installations, while their _GREEN builds are put
// in place under the mixed-case plain name only there. A name that merely starts with a program
// name, like MVWIN.EXE.BAK, is deployed as an ordinary file.
TEST(ApplyGreenRule, BothProgramPairs) {
  const struct {
    const char* upperName;
    bool green;
    GreenRule rule;
    const char* putName;
  } kCases[] = {
      {"MVWIN.EXE", true, GreenRule::kKeepOut, ""},
      {"MVWIN.EXE", false, GreenRule::kDeploy, ""},
      {"LORTMAIN.EXE", true, GreenRule::kKeepOut, ""},
      {"LORTMAIN.EXE", false, GreenRule::kDeploy, ""},
      {"MVWIN_GREEN.EXE", true, GreenRule::kPutInPlace, "MVWin.exe"},
      {"MVWIN_GREEN.EXE", false, GreenRule::kKeepOut, "MVWin.exe"},
      {"LORTMAIN_GREEN.EXE", true, GreenRule::kPutInPlace, "Lortmain.exe"},
      {"LORTMAIN_GREEN.EXE", false, GreenRule::kKeepOut, "Lortmain.exe"},
      {"OTHER.EXE", true, GreenRule::kDeploy, ""},
      {"MVWIN.EXE.BAK", true, GreenRule::kDeploy, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.upperName) + (c.green ? " green" : " other"));
    EXPECT_EQ(deploy::ApplyGreenRule(c.upperName, c.green), c.rule);
    EXPECT_EQ(deploy::PutInPlaceName(c.upperName), c.putName);
    // IsGreenProgram is true for the four program names in either kind of installation, and false
    // for the two other rows.
    EXPECT_EQ(deploy::IsGreenProgram(c.upperName), std::string(c.upperName) != "OTHER.EXE" &&
                                                       std::string(c.upperName) != "MVWIN.EXE.BAK");
  }
}

// Each row fixes which kind flags are set, in the order script, data, index; a script wins over
// data.
TEST(TargetFolder, KindAndPathRule) {
  const struct {
    const char* why;
    deploy::FileKind kind;
    bool templateMode;
    const char* path;
    // The path's first character is always dropped: "xbin" gives "C:\H\bin\". A double-byte first
    // character goes whole, even with a trail byte 0x5C. A lone lead byte or a bare backslash
    // leaves an empty rest, which still adds a backslash.
    const char* folder;
  } kCases[] = {
      {"plain file", {}, false, "", "C:\\H\\"},
      {"leading backslash names the sub-folder", {}, false, "\\bin", "C:\\H\\bin\\"},
      {"first character dropped all the same", {}, false, "xbin", "C:\\H\\bin\\"},
      {"one backslash adds a second backslash", {}, false, "\\", "C:\\H\\\\"},
      {"a double-byte first character goes whole", {}, false, "\xb1\xed" "abc", "C:\\H\\abc\\"},  // 表abc
      {"also with a trail byte 5C", {}, false, "\x81\x5c" "bin", "C:\\H\\bin\\"},             // 乗bin
      {"a double-byte character after the backslash stays", {}, false, "\\\xb1\xed", "C:\\H\\\xb1\xed\\"},
      {"a lone lead byte", {}, false, "\xb1", "C:\\H\\\\"},
      {"patch script", {true, false, false}, false, "", "C:\\H\\TaxPt\\"},
      {"template script", {true, false, false}, true, "", "C:\\H\\PTData\\P 1\\"},
      {"data file", {false, true, false}, false, "\\d", "C:\\H\\PTData\\P 1\\d\\"},
      {"index file in a patch package", {false, false, true}, false, "", "C:\\H\\PTData\\P 1\\"},
      {"script beats data", {true, true, false}, false, "", "C:\\H\\TaxPt\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // The patch name "P 1" only shows up in the PTData folder of templates, data and index files.
    EXPECT_EQ(deploy::TargetFolder("C:\\H\\", c.kind, c.templateMode, "P 1", c.path), c.folder);
  }
}

TEST(ArchiverCommandLine, QuotedPartsAndTrailingBackslash) {
  // Every path is quoted so that spaces survive, and the output folder keeps its trailing
  // backslash inside the quotes.
  EXPECT_EQ(deploy::ArchiverCommandLine("C:\\A B\\RVC_Compress.MV", "C:\\A B\\x y.exe.MV", "C:\\A B\\"),
            "\"C:\\A B\\RVC_Compress.MV\" e -inul \"C:\\A B\\x y.exe.MV\" \"C:\\A B\\\"");
}

TEST(SegmentInside, BoundsWithoutOverflow) {
  const struct {
    const char* why;
    int position, size;
    std::size_t packageSize;
    // A segment is inside only if position + size is at most packageSize. For example, 10 + 90 =
    // 100 is inside, while 10 + 91 is not. The INT_MAX row shows that the sum cannot wrap into a
    // passing value.
    bool inside;
  } kCases[] = {
      {"ends at the end", 10, 90, 100, true},
      {"one byte past", 10, 91, 100, false},
      {"negative position", -1, 5, 100, false},
      {"negative size", 0, -1, 100, false},
      {"sum past INT_MAX", INT_MAX, INT_MAX, 100, false},
      {"empty at the end", 100, 0, 100, true},
      {"position past the end", 101, 0, 100, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(deploy::SegmentInside(c.position, c.size, c.packageSize), c.inside);
  }
}

// The name is matched without regard to case and may be followed by a suffix, but a backslash must
// come directly before it.
TEST(IsManagerEntry, UpperCasedContainment) {
  EXPECT_TRUE(deploy::IsManagerEntry("C:\\H\\RVSManager_HY.exe"));
  EXPECT_TRUE(deploy::IsManagerEntry("C:\\H\\rvsmanager_hy.exe"));
  EXPECT_TRUE(deploy::IsManagerEntry("C:\\H\\rvsmanager_hy.exe.old"));
  EXPECT_FALSE(deploy::IsManagerEntry("RVSManager_HY.exe"));  // no backslash before the name
  EXPECT_FALSE(deploy::IsManagerEntry("C:\\H\\xRVSManager_HY.exe"));
}

}  // namespace
