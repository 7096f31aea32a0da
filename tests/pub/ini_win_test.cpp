// WriteIniString through the profile functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pub/Unt_Pub.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"
#include "win/text.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

std::string ReadIni(const std::string& file, const std::string& section, const std::string& ident) {
  wchar_t valueW[256] = {};
  ::GetPrivateProfileStringW(win::Wide(section).c_str(), win::Wide(ident).c_str(), L"<none>", valueW, 256,
                             win::Wide(file).c_str());
  return win::Narrow(valueW);
}

TEST(WriteIniString, CreatesFileSectionAndEntryThenReplacesTheValue) {
  ScratchDir dir;
  const std::string file = dir / "TaxPtIdx.ini";
  WriteIniString(file, "Index", "Count", "1");
  WriteIniString(file, "Index", "Name", "abc");
  EXPECT_EQ(ReadIni(file, "Index", "Count"), "1");
  // The raw bytes also fix the layout: a section header, entries in the order they were written,
  // and CRLF at each line end.
  EXPECT_EQ(ReadFileBytes(file), "[Index]\r\nCount=1\r\nName=abc\r\n");
  // Writing an existing identifier again changes only its value. The other entry of the section
  // must keep its value.
  WriteIniString(file, "Index", "Count", "2");
  EXPECT_EQ(ReadIni(file, "Index", "Count"), "2");
  EXPECT_EQ(ReadIni(file, "Index", "Name"), "abc");
}

// The profile functions keep a new file in the system's ANSI code page, which is 936 on the users'
// machines and in the tests' Wine prefix (a Chinese locale).
TEST(WriteIniString, DoubleByteTextInCodePage936) {
  // The expected bytes are code page 936 text. Under another ANSI code page, the path through the
  // wide profile functions would store different bytes, so the test stops here.
  ASSERT_EQ(::GetACP(), 936u);
  ScratchDir dir;
  const std::string file = dir / "TaxPtIdx.ini";
  WriteIniString(file, "\xC4\xA3\xB0\xE5", "\xB5\xD8\xC7\xF8", "\xB1\xB1\xBE\xA9");  // [模板] 地区=北京
  EXPECT_EQ(ReadIni(file, "\xC4\xA3\xB0\xE5", "\xB5\xD8\xC7\xF8"), "\xB1\xB1\xBE\xA9");
  EXPECT_EQ(ReadFileBytes(file), "[\xC4\xA3\xB0\xE5]\r\n\xB5\xD8\xC7\xF8=\xB1\xB1\xBE\xA9\r\n");
}

TEST(WriteIniString, MissingFolderRaisesUnableToWrite) {
  ScratchDir dir;
  // The subfolder "missing" is never created by WriteIniString. The failed write becomes the ini
  // exception, and its message carries the full path as it was passed.
  const std::string file = dir / "missing\\TaxPtIdx.ini";
  try {
    WriteIniString(file, "Index", "Count", "1");
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + file);
  }
}

}  // namespace
