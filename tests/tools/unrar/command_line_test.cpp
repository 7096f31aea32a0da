#include "unrar/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseCommand, ReadsTheInstallersCommandLine) {
  const struct {
    const char* why;
    std::u16string line;
    bool ok;
    std::u16string archive, folder;
  } kCases[] = {
      {"the installer's form", uR"("C:\Tax App\RVC_Compress.MV" e -inul "C:\Tax App\seg.rar" "C:\Tax App\Bin\")", true,
       uR"(C:\Tax App\seg.rar)", uR"(C:\Tax App\Bin\)"},
      {"Chinese folder", u"\"C:\\\u7a0e\u52a1\\RVC_Compress.MV\" e -inul \"C:\\\u7a0e\u52a1\\a.rar\" \"C:\\\u7a0e \u52a1\\\"", true,
       u"C:\\\u7a0e\u52a1\\a.rar", u"C:\\\u7a0e \u52a1\\"},
      {"unquoted paths", u"RVC_Compress.MV e -inul C:\\a.rar C:\\out\\", true, u"C:\\a.rar", u"C:\\out\\"},
      {"folder without a trailing backslash", u"x e \"a.rar\" \"C:\\out\"", true, u"a.rar", u"C:\\out\\"},
      {"no folder", u"x E -inul a.rar", true, u"a.rar", u""},
      {"tabs and repeated blanks", u"x\te   -inul\t\"a b.rar\"  \"d\\\"", true, u"a b.rar", u"d\\"},
      {"other command", u"x x -inul a.rar d\\", false, u"", u""},
      {"no archive", u"x e -inul", false, u"", u""},
      {"too many names", u"x e a.rar b\\ c\\", false, u"", u""},
      {"empty line", u"", false, u"", u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const auto command = unrar::ParseCommand(unrar::SplitCommandLine(c.line));
    ASSERT_EQ(command.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_TRUE(command->archive == c.archive);
    EXPECT_TRUE(command->folder == c.folder);
  }
}

}  // namespace
