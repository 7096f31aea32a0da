// RunProgram and the wait, with the showstate helper reporting its start-up information.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pub/Unt_Pub.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

// The helper path and the report path are quoted. `more` is appended as it is, so it must begin
// with a blank.
std::string ShowState(const std::string& reportFile, const std::string& more = "") {
  return "\"" + testing_support::BinaryDir() + "showstate.exe\" \"" + reportFile + "\"" + more;
}

// Builds the line the helper is expected to write: flags in lower-case hex without a prefix, and
// the show value in decimal. Flags 0x81 with show 0 give "flags=81 show=0".
std::string ExpectedReport(DWORD flags, unsigned show) {
  char line[64];
  std::snprintf(line, sizeof(line), "flags=%lx show=%u", static_cast<unsigned long>(flags), show);
  return line;
}

// The code stays 0 if the query fails.
DWORD ExitCode(HANDLE process) {
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  return code;
}

// All four combinations of waiting and hiding return null for an empty command line.
TEST(RunProgram, EmptyCommandLineStartsNothing) {
  for (bool wait : {false, true})
    for (bool hidden : {false, true}) {
      SCOPED_TRACE(std::to_string(wait) + std::to_string(hidden));
      EXPECT_EQ(RunProgram("", wait, hidden), nullptr);
    }
}

// A quoted path to a missing program gives null, whether or not there are arguments, waiting or
// hiding.
TEST(RunProgram, CommandLineNamingNoProgramGivesNull) {
  ScratchDir dir;
  EXPECT_EQ(RunProgram("\"" + dir.path() + "none.exe\"", true, true), nullptr);
  EXPECT_EQ(RunProgram("\"" + dir.path() + "none.exe\" x", false, false), nullptr);
}

// With wait set, RunProgram returns only after the child has ended. The handle stays open, so the
// exit code the helper was given, 7, can still be read.
TEST(RunProgram, WaitReturnsTheHandleAfterTheChildEnded) {
  ScratchDir dir;
  const std::string report = dir / "report.txt";
  const win::UniqueHandle process{RunProgram(ShowState(report, " 7 500"), true, true)};
  ASSERT_TRUE(process);
  EXPECT_EQ(::WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(ExitCode(process.get()), 7u);
  EXPECT_TRUE(win::FileExists(report));
  EXPECT_FALSE(IsProcessActive(process.get()));
}

// Without wait the child is still running, so it is ended here and awaited rather than left
// running past the test.
TEST(RunProgram, WithoutWaitReturnsWhileTheChildRuns) {
  ScratchDir dir;
  const win::UniqueHandle process{RunProgram(ShowState(dir / "r.txt", " 0 30000"), false, true)};
  ASSERT_TRUE(process);
  EXPECT_TRUE(IsProcessActive(process.get()));
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), 5000);
}

// The expected start-up flags are our own flags plus STARTF_FORCEONFEEDBACK. Hiding also adds
// STARTF_USESHOWWINDOW with SW_HIDE; otherwise our own show value is passed on. Waiting ensures
// the report exists before it is read.
TEST(RunProgram, StartUpInformationIsACopyOfOurOwnWithFeedbackAndOptionallyHidden) {
  STARTUPINFOW own{};
  ::GetStartupInfoW(&own);
  ScratchDir dir;
  const struct {
    const char* why;
    bool hidden;
    std::string report;
  } kCases[] = {
      {"hidden", true, ExpectedReport(own.dwFlags | STARTF_FORCEONFEEDBACK | STARTF_USESHOWWINDOW, SW_HIDE)},
      {"as we were started", false, ExpectedReport(own.dwFlags | STARTF_FORCEONFEEDBACK, own.wShowWindow)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string report = dir / (std::string(c.why) + ".txt");
    const win::UniqueHandle process{RunProgram(ShowState(report), true, c.hidden)};
    ASSERT_TRUE(process);
    EXPECT_EQ(ReadFileBytes(report), c.report);
  }
}

// The pump is called while the child runs, so it is called at least once. For a child that has
// already ended, the check comes before any pump, so it is called zero times.
TEST(AwaitProcess, PumpsWhileTheChildRunsAndNotAfterItEnded) {
  ScratchDir dir;
  int pumped = 0;
  const win::UniqueHandle running{RunProgram(ShowState(dir / "a.txt", " 0 300"), false, true)};
  ASSERT_TRUE(running);
  pub::AwaitProcess(running.get(), [&] { ++pumped; });
  EXPECT_GT(pumped, 0);
  EXPECT_FALSE(IsProcessActive(running.get()));

  pumped = 0;
  pub::AwaitProcess(running.get(), [&] { ++pumped; });  // ended before the first test
  EXPECT_EQ(pumped, 0);
}

// Exit code 259 equals STILL_ACTIVE, so checking the exit code alone would look like a child that
// is still running. The wait must still end, and the handle is found signalled.
TEST(AwaitProcess, ChildEndingWithExitCode259EndsTheWait) {
  ScratchDir dir;
  const win::UniqueHandle process{RunProgram(ShowState(dir / "a.txt", " 259"), true, true)};
  ASSERT_TRUE(process);
  EXPECT_EQ(ExitCode(process.get()), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(::WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

// A null handle has no exit code to read, and it counts as not active.
TEST(IsProcessActive, FalseForAHandleWithoutExitCode) { EXPECT_FALSE(IsProcessActive(nullptr)); }

}  // namespace
