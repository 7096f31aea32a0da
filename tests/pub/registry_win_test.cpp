// Registry routines on real keys of the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pub/Unt_Pub.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::GetRegString;
using testing_support::RegKeyPresent;
using testing_support::ScratchHklmKey;
using testing_support::SetRegDword;
using testing_support::SetRegString;

// Writes the given number of bytes with the given type without going through the code under test.
// This allows data without a terminator, with an inner NUL, or of size 0. A failing ASSERT returns
// only from this helper.
void SetRawValue(const std::string& key, const std::string& value, DWORD type, const std::wstring& dataW,
                 DWORD bytes) {
  win::UniqueHkey hkey;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              hkey.put(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetValueExW(hkey.get(), win::Wide(value).c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(dataW.data()), bytes),
            ERROR_SUCCESS);
}

// RRF_RT_ANY accepts every type, and RRF_NOEXPAND keeps REG_EXPAND_SZ as it is. The type stays 0
// when the value is missing.
DWORD ValueType(const std::string& key, const std::string& value) {
  DWORD type = 0;
  ::RegGetValueW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), win::Wide(value).c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                 &type, nullptr, nullptr);
  return type;
}

TEST(ReadRegString, StringValuesAndWhatReadsAsEmpty) {
  ScratchHklmKey key;
  SetRegString(key.path(), "Path", "C:\\\xCB\xB0\xCE\xF1");  // C:\税务
  // 30 bytes hold the 14 characters plus the terminating NUL, at two bytes each.
  SetRawValue(key.path(), "Expand", REG_EXPAND_SZ, L"%SystemRoot%\\x", 30);
  // 12 bytes hold six wide characters: "ab", the inner NUL, "cd" and the final NUL. Reading stops
  // at the first NUL, giving "ab".
  SetRawValue(key.path(), "Nul", REG_SZ, std::wstring(L"ab\0cd", 6), 12);
  // 6 bytes are exactly "abc" without a terminator, so the reader must bound the text by the data
  // size.
  SetRawValue(key.path(), "NoTerminator", REG_SZ, L"abc", 6);
  // Size 0 reads as an empty text, whatever the type; even REG_BINARY does not raise here.
  SetRawValue(key.path(), "Empty", REG_BINARY, L"", 0);
  const struct {
    const char* why;
    std::string keyPath, value, result;
  } kCases[] = {
      {"REG_SZ with double-byte text", key.path(), "Path", "C:\\\xCB\xB0\xCE\xF1"},
      {"leading backslash dropped", "\\" + key.path(), "Path", "C:\\\xCB\xB0\xCE\xF1"},
      {"expandable string stays unexpanded", key.path(), "Expand", "%SystemRoot%\\x"},
      {"cut at the first NUL", key.path(), "Nul", "ab"},
      {"data without a terminating NUL", key.path(), "NoTerminator", "abc"},
      {"data of size 0 of any type", key.path(), "Empty", ""},
      {"missing value", key.path(), "Missing", ""},
      {"missing key", key / "none", "Path", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ReadRegString(c.keyPath, c.value), c.result);
  }
}

TEST(ReadRegString, OtherTypesRaiseInvalidDataType) {
  ScratchHklmKey key;
  SetRegDword(key.path(), "Count", 1);
  // Five wide characters, or 10 bytes, form "a", NUL, "b", NUL, NUL: a multi-string list ending in
  // a double NUL.
  SetRawValue(key.path(), "Multi", REG_MULTI_SZ, std::wstring(L"a\0b\0", 5), 10);
  for (const char* value : {"Count", "Multi"}) {
    SCOPED_TRACE(value);
    try {
      ReadRegString(key.path(), value);
      ADD_FAILURE() << "no exception";
    } catch (const vcl::ERegistryException& e) {
      EXPECT_EQ(e.Message(), vcl::ERegistryException::InvalidType(value).Message());
      EXPECT_EQ(e.Message(), std::string("Invalid data type for '") + value + "'");
    }
  }
}

// A leading backslash is dropped, and an empty path names HKEY_LOCAL_MACHINE itself, which always
// opens.
TEST(RegKeyExists, OpensForReadingOnly) {
  ScratchHklmKey key;
  SetRegString(key / "a", "v", "1");
  EXPECT_TRUE(RegKeyExists(key.path()));
  EXPECT_TRUE(RegKeyExists(key / "a"));
  EXPECT_TRUE(RegKeyExists("\\" + key.path()));
  EXPECT_TRUE(RegKeyExists(""));  // HKEY_LOCAL_MACHINE itself
  EXPECT_FALSE(RegKeyExists(key / "b"));
}

// The deepest key is written while its parents do not exist yet, so every missing level must be
// created on the way. The stored value must have type REG_SZ.
TEST(WriteRegString, CreatesEveryMissingLevelAndWritesRegSz) {
  ScratchHklmKey key;
  const std::string deep = key / "L1\\L2\\\xB5\xD8\xC7\xF8";  // 地区
  ASSERT_FALSE(RegKeyPresent(key / "L1"));
  WriteRegString(deep, "AppAreaName", "\xB1\xB1\xBE\xA9");  // 北京
  EXPECT_TRUE(RegKeyPresent(key / "L1\\L2"));
  EXPECT_EQ(GetRegString(deep, "AppAreaName"), "\xB1\xB1\xBE\xA9");
  EXPECT_EQ(ValueType(deep, "AppAreaName"), static_cast<DWORD>(REG_SZ));
  WriteRegString("\\" + deep, "AppAreaName", "");  // replaced; an empty text too
  EXPECT_EQ(GetRegString(deep, "AppAreaName"), "");
  EXPECT_EQ(ReadRegString(deep, "AppAreaName"), "");
  WriteRegString(deep, "ALLPT", "p1");
  EXPECT_EQ(ReadRegString(deep, "ALLPT"), "p1");
}

// Creating or opening the key succeeds, and only setting the value fails. The exception then
// quotes the value name in full.
TEST(WriteRegString, ValueThatCannotBeSetRaisesSetDataFailed) {
  ScratchHklmKey key;
  const std::string tooLong(20000, 'v');  // longer than any value name may be
  try {
    WriteRegString(key.path(), tooLong, "x");
    ADD_FAILURE() << "no exception";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to set data for '" + tooLong + "'");
  }
}

}  // namespace
