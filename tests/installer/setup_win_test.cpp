// Start-up of the built Setup.exe: one run per program file name. Copies of the program run from
// scratch folders; their message boxes are read and answered by the boxwatch helper.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/messages.h"
#include "installer/single_instance.h"
#include "support/host_programs.h"
#include "support/log_writer_lock.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

std::string Utf8(const std::string& text) {
  const std::wstring textW = win::Wide(text);
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, textW.data(), static_cast<int>(textW.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, textW.data(), static_cast<int>(textW.size()), utf8.data(), length, nullptr,
                        nullptr);
  return utf8;
}

struct Started {
  win::UniqueHandle process;
  DWORD id = 0;
};

Started Start(const std::string& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring commandW = win::Wide(commandLine);
  Started started;
  if (::CreateProcessW(nullptr, commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ::CloseHandle(info.hThread);
    started.process.reset(info.hProcess);
    started.id = info.dwProcessId;
  }
  return started;
}

// A visible message box ("#32770") of the process, waiting for it up to `milliseconds`.
HWND WaitForBox(DWORD processId, DWORD milliseconds) {
  struct Search {
    DWORD processId;
    HWND box;
  } search{processId, nullptr};
  for (DWORD waited = 0; waited <= milliseconds; waited += 100) {
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(param);
          wchar_t name[16] = {};
          ::GetClassNameW(hwnd, name, 16);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(hwnd, &owner);
          if (owner == s.processId && ::IsWindowVisible(hwnd) && std::wstring(name) == L"#32770") s.box = hwnd;
          return s.box == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.box) return search.box;
    ::Sleep(100);
  }
  return nullptr;
}

std::vector<int> ButtonIds(HWND box) {
  std::vector<int> ids;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (std::wstring(name) == L"Button") reinterpret_cast<std::vector<int>*>(param)->push_back(::GetDlgCtrlID(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ids));
  return ids;
}

struct BoxRecord {
  std::string icon, answer, caption, text;  // caption and text UTF-8, escaped as boxwatch writes them
};

// Runs boxwatch on the boxes of one process: reads and answers one box.
BoxRecord WatchOneBox(const ScratchDir& dir, DWORD processId) {
  const std::string records = dir / ("boxes" + std::to_string(processId) + ".txt");
  // a question is answered No: the run then ends without touching running programs of other tests
  Started watch = Start("\"" + testing_support::BinaryDir() + "boxwatch.exe\" \"" + records + "\" 1 30000 no " +
                        std::to_string(processId));
  EXPECT_TRUE(watch.process);
  if (!watch.process) return {};
  EXPECT_EQ(::WaitForSingleObject(watch.process.get(), 40000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 99;
  ::GetExitCodeProcess(watch.process.get(), &code);
  EXPECT_EQ(code, 0u) << "boxwatch found no box";
  std::string line = ReadFileBytes(records);
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find_first_of("\t\r", start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos || line[tab] == '\r') break;
    start = tab + 1;
  }
  EXPECT_EQ(fields.size(), 5u) << line;
  if (fields.size() != 5) return {};
  EXPECT_EQ(fields[0], std::to_string(processId));
  return {fields[1], fields[2], fields[3], fields[4]};
}

bool EndsWithin(const Started& started, DWORD milliseconds, DWORD& exitCode) {
  if (::WaitForSingleObject(started.process.get(), milliseconds) != WAIT_OBJECT_0) return false;
  ::GetExitCodeProcess(started.process.get(), &exitCode);
  return true;
}

// Ends what a failed test left running.
struct Terminator {
  std::vector<const Started*> processes;
  ~Terminator() {
    for (const Started* p : processes)
      if (p->process && ::WaitForSingleObject(p->process.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(p->process.get(), 9);
  }
};

std::string CopySetup(const ScratchDir& dir, const std::string& fileName) {
  const std::string path = dir / fileName;
  EXPECT_TRUE(::CopyFileW(win::Wide(testing_support::BinaryDir() + "Setup.exe").c_str(), win::Wide(path).c_str(),
                          FALSE));
  return "\"" + path + "\"";
}

TEST(ClaimSingleInstance, SecondClaimOfANameIsWarnedOtherNamesAreFree) {
  testing_support::MessageBoxRecorder recorder;
  const std::string name = "PubClaim" + std::to_string(::GetCurrentProcessId()) + ".exe";
  EXPECT_TRUE(ClaimSingleInstance(name));
  EXPECT_TRUE(recorder.boxes().empty());
  EXPECT_FALSE(ClaimSingleInstance(name));
  EXPECT_TRUE(ClaimSingleInstance("Other" + name));
  EXPECT_TRUE(ClaimSingleInstance(win::UpperAscii(name)));  // names compared with regard to case
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, msg::kAlreadyRunning);
  EXPECT_EQ(recorder.boxes()[0].caption, msg::kWarningCaption);
  EXPECT_EQ(recorder.boxes()[0].flags, 0x40030u);
}

TEST(SetupStartUp, SecondStartOfTheSameFileNameIsWarnedAndEndsWhileOtherNamesRun) {
  testing_support::HostProgramsLock lock;  // each run asks about and ends the host programs that run
  testing_support::LogWriterLock logLock;  // and logs its install sequence
  ScratchDir first, second, other, otherCase, records;
  const std::string name = "PubSetup" + std::to_string(::GetCurrentProcessId()) + "_" +
                           std::to_string(::GetTickCount64() % 100000) + ".exe";
  Started running = Start(CopySetup(first, name));
  Terminator terminator{{&running}};
  ASSERT_TRUE(running.process);
  // the first run stays at whatever its install sequence reports, its box unanswered
  ASSERT_NE(WaitForBox(running.id, 30000), nullptr) << "the first run shows no message box";

  // the same file name from another folder: the warning, then the end with exit code 0
  Started again = Start(CopySetup(second, name));
  terminator.processes.push_back(&again);
  ASSERT_TRUE(again.process);
  HWND warning = WaitForBox(again.id, 30000);
  ASSERT_NE(warning, nullptr);
  // (Wine 8 does not make a box topmost for MB_TOPMOST; the flags are shown by ClaimSingleInstance's test)
  EXPECT_EQ(ButtonIds(warning), std::vector<int>{IDOK});
  const BoxRecord box = WatchOneBox(records, again.id);
  EXPECT_EQ(box.text, Utf8(msg::kAlreadyRunning));
  EXPECT_EQ(box.caption, Utf8(msg::kWarningCaption));
  EXPECT_EQ(box.icon, "warning");
  EXPECT_EQ(box.answer, "ok");
  DWORD exitCode = 99;
  EXPECT_TRUE(EndsWithin(again, 20000, exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(::WaitForSingleObject(running.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // another file name, and one that differs only in letter case, run beside it
  const struct {
    const char* why;
    const ScratchDir& dir;
    std::string fileName;
  } kBeside[] = {
      {"another file name", other, "Other" + name},
      {"the name in other letter case", otherCase, win::UpperAscii(name)},
  };
  for (const auto& c : kBeside) {
    SCOPED_TRACE(c.why);
    Started beside = Start(CopySetup(c.dir, c.fileName));
    terminator.processes.push_back(&beside);
    ASSERT_TRUE(beside.process);
    ASSERT_NE(WaitForBox(beside.id, 30000), nullptr);
    const BoxRecord own = WatchOneBox(records, beside.id);
    EXPECT_NE(own.text, Utf8(msg::kAlreadyRunning));
    EXPECT_NE(own.caption, Utf8(msg::kWarningCaption));
    EXPECT_TRUE(EndsWithin(beside, 20000, exitCode));
    terminator.processes.pop_back();
  }

  EXPECT_EQ(::WaitForSingleObject(running.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  WatchOneBox(records, running.id);
  EXPECT_TRUE(EndsWithin(running, 20000, exitCode));
}

}  // namespace
