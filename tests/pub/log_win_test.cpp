// WriteLog and the log entry writer on real files of the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pub/Unt_Pub.h"
#include "pub/log_format.h"
#include "support/log_writer_lock.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"
#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// GetWindowsDirectoryW returns the length without the terminating NUL, and that length sizes the
// view.
std::string WindowsFolder() {
  wchar_t folderW[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(folderW, MAX_PATH);
  return win::Narrow(std::wstring_view(folderW, length));
}

// The process id together with the tick count keeps the text different between test processes and
// between runs, so it can be found in a log file that others share.
std::string UniqueText(const char* what) {
  return std::string(what) + " " + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(::GetTickCount64());
}

win::UniqueHfile HoldOpenForWriting(const std::string& path) {
  return win::UniqueHfile{::CreateFileW(win::Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
}

TEST(WriteLog, AppendsOneEntryToTheMonthFileUnderTheWindowsFolder) {
  testing_support::LogWriterLock logLock;
  // other tests of the prefix may write entries too: ours is found by its message
  const std::string message = UniqueText("WriteLog \xB2\xE2\xCA\xD4\r\nsecond line");  // 测试
  // The two stamps bracket the call. If the call crosses a month change, the entry may be in
  // either month file, so the after month is read first and the before month is read as a
  // fallback.
  const pub::StampTime before = pub::LocalNow();
  WriteLog(message);
  const pub::StampTime after = pub::LocalNow();

  const std::string folder = WindowsFolder() + "\\MVTaxlog\\";
  const std::string separator = pub::LocaleTimeSeparator();
  std::string content = ReadFileBytes(pub::LogFileName(folder, after));
  if (content.find(message) == std::string::npos) content = ReadFileBytes(pub::LogFileName(folder, before));
  EXPECT_EQ(content.substr(0, 4), "\r\n\r\n");  // a month file begins with two empty lines

  const std::size_t end = content.find(message);
  ASSERT_NE(end, std::string::npos);
  // All stamp fields are zero-padded, so every stamp with the same separator has the same length,
  // and the before stamp gives the length of the written one.
  const std::size_t stampSize = pub::FormatStamp(before, separator).size();
  ASSERT_GE(end, 4 + stampSize + 4);
  // An entry is CRLF CRLF, then the stamp, four blanks and the message. With ':' the stamp has 19
  // bytes, so the entry begins 27 bytes before the message.
  const std::size_t start = end - 4 - stampSize - 4;
  EXPECT_EQ(content.substr(start, 4), "\r\n\r\n");
  const std::string stamp = content.substr(start + 4, stampSize);
  // Fixed-width fields ordered from year down to second make string order equal to time order, so
  // the written stamp must lie between the two bracketing stamps.
  EXPECT_GE(stamp, pub::FormatStamp(before, separator));
  EXPECT_LE(stamp, pub::FormatStamp(after, separator));
  EXPECT_EQ(content.substr(start + 4 + stampSize, 4), "    ");
  // no line break after the message: the file ends there or the next entry begins
  const std::string rest = content.substr(end + message.size());
  EXPECT_TRUE(rest.empty() || rest.substr(0, 4) == "\r\n\r\n") << rest.substr(0, 8);
}

// Every entry, the first in a new file included, is preceded by two CRLFs. The text is written
// byte for byte, including its own trailing line break.
TEST(AppendLogEntry, CreatesOrAppendsExactBytes) {
  ScratchDir dir;
  const std::string file = dir / "202601log.txt";
  pub::AppendLogEntry(file, "2026-01-02 03:04:05    first");
  EXPECT_EQ(ReadFileBytes(file), "\r\n\r\n2026-01-02 03:04:05    first");
  pub::AppendLogEntry(file, "2026-01-02 03:04:06    \xD6\xD0\r\n");  // 中
  EXPECT_EQ(ReadFileBytes(file),
            "\r\n\r\n2026-01-02 03:04:05    first\r\n\r\n2026-01-02 03:04:06    \xD6\xD0\r\n");
}

// After the failure the old bytes must be unchanged, and a second append must then succeed
// normally.
TEST(AppendLogEntry, FileHeldOpenForWritingElsewhereRaisesOpenErrorAndWritesNothing) {
  ScratchDir dir;
  const std::string file = dir / "held.txt";
  WriteFileBytes(file, "\r\n\r\nold");
  {
    const win::UniqueHfile holder = HoldOpenForWriting(file);
    ASSERT_TRUE(holder);
    try {
      pub::AppendLogEntry(file, "new");
      ADD_FAILURE() << "no exception";
    } catch (const vcl::EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file \"" + file + "\". " + win::SysErrorMessage(ERROR_SHARING_VIOLATION));
    }
  }
  EXPECT_EQ(ReadFileBytes(file), "\r\n\r\nold");
  pub::AppendLogEntry(file, "new");  // the failed call left nothing open
  EXPECT_EQ(ReadFileBytes(file), "\r\n\r\nold\r\n\r\nnew");
}

// A missing folder fails when the file is created, not when it is opened. The error names
// ERROR_PATH_NOT_FOUND, and no file is left behind.
TEST(AppendLogEntry, MissingFolderRaisesCreateError) {
  ScratchDir dir;
  const std::string file = dir / "missing\\202601log.txt";
  try {
    pub::AppendLogEntry(file, "x");
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + file + "\". " + win::SysErrorMessage(ERROR_PATH_NOT_FOUND));
  }
  EXPECT_FALSE(win::FileExists(file));
}

// The three macros must match exactly; any other text gives an empty result. The expected folders
// come from the same system calls, each sized by the length that call returns.
TEST(GetSpecialFolder, MacrosComparedExactly) {
  wchar_t systemW[MAX_PATH];
  const UINT systemLength = ::GetSystemDirectoryW(systemW, MAX_PATH);
  wchar_t programW[MAX_PATH];
  const DWORD programLength = ::GetEnvironmentVariableW(L"ProgramFiles", programW, MAX_PATH);
  const struct {
    const char* why;
    const char* macro;
    std::string folder;
  } kCases[] = {
      {"Windows folder", "$WINDIR$", WindowsFolder()},
      {"system folder", "$SYSTEMDIR$", win::Narrow(std::wstring_view(systemW, systemLength))},
      {"program files", "$PROGRAMDIR$", win::Narrow(std::wstring_view(programW, programLength))},
      {"other letter case is no macro", "$windir$", ""},
      {"unknown text", "WINDIR", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(GetSpecialFolder(c.macro), c.folder);
  }
  // If the Windows folder lookup itself returned empty, the first case would pass trivially, so a
  // non-empty result is checked separately.
  EXPECT_FALSE(GetSpecialFolder("$WINDIR$").empty());
}

}  // namespace
