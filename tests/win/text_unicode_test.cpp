#include <gtest/gtest.h>

#include "win/text.h"

namespace {

TEST(NarrowFromUnicode, ConvertsToCodePage936) {
  EXPECT_EQ(win::NarrowFromUtf8("\xe8\xa1\xa5\xe4\xb8\x81 a"), std::optional<std::string>("\xb2\xb9\xb6\xa1 a"));  // 补丁
  EXPECT_EQ(win::NarrowFromUtf16(u"\u8865\u4e01"), std::optional<std::string>("\xb2\xb9\xb6\xa1"));
  EXPECT_EQ(win::Wide("\xb2\xb9"), std::wstring(L"\u8865"));
}

TEST(Utf16FromUtf8, CodeUnitsOfEveryLength) {
  // 한 = U+D55C (not in code page 936), 😀 = U+1F600 (a surrogate pair)
  EXPECT_EQ(win::Utf16FromUtf8("a\xc3\xa9\xed\x95\x9c\xf0\x9f\x98\x80"), std::optional<std::u16string>(u"a\u00e9\ud55c\U0001f600"));
  EXPECT_EQ(win::Utf16FromUtf8(""), std::optional<std::u16string>(u""));
  EXPECT_EQ(win::Utf16FromUtf8("\xed\xa0\x80"), std::nullopt);  // an encoded surrogate
  EXPECT_EQ(win::Utf16FromUtf8("\xf0\x9f\x98"), std::nullopt);  // cut short
}

TEST(NarrowFromUnicode, MalformedInputIsRefused) {
  EXPECT_EQ(win::NarrowFromUtf8("\xe8\xa1"), std::nullopt);      // cut short
  EXPECT_EQ(win::NarrowFromUtf8("\xc0\x80"), std::nullopt);      // overlong
  EXPECT_EQ(win::NarrowFromUtf16(u"\xd800x"), std::nullopt);     // lone surrogate
}

}  // namespace
