#include "vcl/string_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> Comma(const char* text) {
  vcl::TStringList list;
  list.SetCommaText(text);
  return list.Items();
}

TEST(SetCommaText, SplitsLikeTheClassLibrary) {
  using V = std::vector<std::string>;
  const struct {
    const char* why;
    const char* text;
    V items;
  } kCases[] = {
      {"commas", "a,b,c", V{"a", "b", "c"}},
      {"blanks split too", "SOFTWARE\\A SOFTWARE\\B", V{"SOFTWARE\\A", "SOFTWARE\\B"}},
      {"blanks around commas", "  a , b  ", V{"a", "b"}},
      {"empty item between commas", "a,,b", V{"a", "", "b"}},
      {"trailing comma adds an empty item", "a,", V{"a", ""}},
      {"comma then blanks adds none", "a, ", V{"a"}},
      {"quoted item keeps blanks and commas", "\"a b,c\",d", V{"a b,c", "d"}},
      {"doubled quote inside quotes", "\"a\"\"b\"", V{"a\"b"}},
      {"control characters split", "a\tb\r\nc", V{"a", "b", "c"}},
      {"empty", "", V{}},
      {"double-byte item", "\xb2\xb9,\xb6\xa1", V{"\xb2\xb9", "\xb6\xa1"}},  // 补,丁
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Comma(c.text), c.items);
  }
}

TEST(StringListValues, NamesWithoutRegardToCase) {
  vcl::TStringList list;
  list.SetValue("c01", "C:\\A\\");
  list.SetValue("C01", "C:\\B\\");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Values("c01"), "C:\\B\\");
  EXPECT_EQ(list.Values("KEYc01"), "");
  list.SetValue("KEYX", "1");
  EXPECT_EQ(list.Values("keyx"), "1");
  list.SetValue("keyx", "");  // an empty value deletes the line
  EXPECT_EQ(list.IndexOfName("KEYX"), -1);
}

TEST(StringListText, LinesEndAtCrLfOrCrLfAndNulEndsTheText) {
  vcl::TStringList list;
  list.SetText(std::string("a\r\nb\rc\nd\n\ne\0f", 14));
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
}

}  // namespace
