// The boxwatch helper: records and answers the message boxes that showbox.exe shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/paths.h"
#include "support/scratch.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

win::UniqueHandle Start(std::wstring commandW, DWORD* processId = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return win::UniqueHandle();
  ::CloseHandle(info.hThread);
  if (processId) *processId = info.dwProcessId;
  return win::UniqueHandle(info.hProcess);
}

DWORD EndOf(const win::UniqueHandle& process) {
  if (::WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 99);
    return 99;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return code;
}

TEST(Boxwatch, RecordsIconCaptionTextAndAnswersEachKind) {
  const std::wstring binW = win::Wide(testing_support::BinaryDir());
  const struct {
    const char* why;
    unsigned flags;
    const wchar_t* answerW;
    const char* icon;
    const char* answer;
    DWORD button;
  } kCases[] = {
      {"information", MB_OK | MB_ICONINFORMATION | MB_TOPMOST, L"yes", "information", "ok", IDOK},
      {"warning", MB_OK | MB_ICONWARNING, L"yes", "warning", "ok", IDOK},
      {"error", MB_OK | MB_ICONERROR, L"no", "error", "ok", IDOK},
      {"question answered yes", MB_YESNO | MB_ICONQUESTION, L"yes", "question", "yes", IDYES},
      {"question answered no", MB_YESNO | MB_ICONQUESTION, L"no", "question", "no", IDNO},
      {"no icon", MB_OK, L"yes", "none", "ok", IDOK},
  };
  ScratchDir dir;
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::wstring recordsW = win::Wide(dir / ("records" + std::to_string(++n) + ".txt"));
    DWORD boxProcess = 0;
    // caption: 提示 c:\x ; text: 第一行 LF tab
    const win::UniqueHandle box = Start(L"\"" + binW + L"showbox.exe\" " + std::to_wstring(c.flags) +
                                            L" \"\u63d0\u793a c:\\x\" \"\u7b2c\u4e00\u884c\n\tend\"",
                                        &boxProcess);
    ASSERT_TRUE(box);
    const win::UniqueHandle watch =
        Start(L"\"" + binW + L"boxwatch.exe\" \"" + recordsW + L"\" 1 20000 " + c.answerW + L" " +
              std::to_wstring(boxProcess));
    ASSERT_TRUE(watch);
    EXPECT_EQ(EndOf(watch), 0u);
    EXPECT_EQ(EndOf(box), c.button);
    EXPECT_EQ(ReadFileBytes(win::Narrow(recordsW)),
              std::to_string(boxProcess) + "\t" + c.icon + "\t" + c.answer +
                  "\t\xE6\x8F\x90\xE7\xA4\xBA c:\\\\x\t\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C\\n\\tend\r\n");
  }
}

TEST(Boxwatch, TimeOutWithoutABoxEndsWithOne) {
  ScratchDir dir;
  const win::UniqueHandle watch = Start(L"\"" + win::Wide(testing_support::BinaryDir()) + L"boxwatch.exe\" \"" +
                                        win::Wide(dir / "r.txt") + L"\" 1 500 yes 4000000");
  ASSERT_TRUE(watch);
  EXPECT_EQ(EndOf(watch), 1u);
  EXPECT_EQ(ReadFileBytes(dir / "r.txt"), "");
}

}  // namespace
