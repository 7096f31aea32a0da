/*
 * Tests how the installer's main form finds the host's programs running on the machine, asks
 * whether to end them, and ends them. Each test starts fake host programs from scratch folders,
 * sets or removes the host's fixed key under HKEY_LOCAL_MACHINE, then calls a TfrmMain method.
 * CloseHostPrograms takes a pause hook, and PauseCounter stands in for it so a test can count the
 * waits without spending them. The cases show the tax client is sent a close request through the
 * window handle stored in the key, while every other host program is terminated, which leaves exit
 * code 0.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/Unt_Main.h"
#include "installer/host/close_request.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "support/host_programs.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"
#include "win/text.h"

namespace {

using testing_support::FakeHostProgram;
using Mode = FakeHostProgram::Mode;

// MessageBox results, used both as the answer a recorder gives and as the answer a case expects.
constexpr int kYes = IDYES;
constexpr int kNo = IDNO;

// The host's fixed key for one test: MainHandle set (or the key absent), removed afterwards.
class FixedKey {
 public:
  // Removes the key at the start so the test runs with it absent; the destructor removes it again
  // so no test leaves it behind for the next.
  FixedKey() { Remove(); }
  // Writes only MainHandle as a string value; the key's other values are left as they are.
  explicit FixedKey(const std::string& mainHandle) { testing_support::SetRegString(host::kFixedKey, host::kMainHandle, mainHandle); }
  ~FixedKey() { Remove(); }

 private:
  // Deletes the key with all its values and subkeys; the result is not checked, so a key that is
  // already absent is fine.
  static void Remove() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, win::Wide(host::kFixedKey).c_str()); }
};

// Counts the pauses of the wait; `sleep` makes each a real one.
struct PauseCounter {
  // One entry per pause, holding the milliseconds asked for; its size counts the rounds of the
  // wait.
  std::vector<unsigned> pauses;
  // Off by default so a test that runs out the whole wait does not really spend it.
  bool sleep = false;
  host::Pause Hook() {
    // The lambda captures this, so the counter must outlive the call that uses the hook.
    return [this](unsigned ms) {
      pauses.push_back(ms);
      if (sleep) ::Sleep(ms);
    };
  }
};

// The fixture's recorder answers Yes to every box; a case that needs another answer builds its own
// recorder inside its scope.
class HostPrograms : public ::testing::Test {
 protected:
  testing_support::HostProgramsLock lock_;
  testing_support::ScratchDir dir_;
  testing_support::MessageBoxRecorder boxes_{kYes};
};

// Cases: which program runs, the answer given, whether exactly one question is asked, and whether
// the answer counts as a refusal. For "tax main module, No" one box appears, the answer becomes
// kRefusedAnswer and QuietMode turns on; an unrelated program asks nothing.
TEST_F(HostPrograms, CheckRunningProgramsAsksOnceWhenOneRuns) {
  const struct {
    const char* why;
    const char* running;  // nullptr: none of the host's programs
    int answer;
    bool asked;
    bool refused;
  } kCases[] = {
      {"none runs: no question", nullptr, kNo, false, false},
      {"an unrelated program: no question", "Other.exe", kNo, false, false},
      {"main client, Yes", host::kMainClient, kYes, true, false},
      {"tax main module, No", host::kTaxMainModule, kNo, true, true},
      {"console, Yes", host::kTaxConsole, kYes, true, false},
      {"tax client, No", host::kTaxClient, kNo, true, true},
      {"name in another case, No", "mvwin.EXE", kNo, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    testing_support::MessageBoxRecorder boxes(c.answer);
    std::unique_ptr<FakeHostProgram> program;
    if (c.running) program = std::make_unique<FakeHostProgram>(dir_, c.running, Mode::kNoWindow);
    TfrmMain form;
    // Starts as "stale" to show the method overwrites it with "" whenever nothing is refused.
    std::string answer = "stale";
    form.CheckRunningPrograms(answer);
    ASSERT_EQ(boxes.boxes().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes.boxes()[0].text, msg::kAskEndPrograms);
      EXPECT_EQ(boxes.boxes()[0].caption, msg::kPromptCaption);
      // 0x40024 is MB_TOPMOST (0x40000) plus MB_ICONQUESTION (0x20) plus MB_YESNO (0x4).
      EXPECT_EQ(boxes.boxes()[0].flags, 0x40024u);
    }
    EXPECT_EQ(answer, c.refused ? msg::kRefusedAnswer : "");
    EXPECT_EQ(form.QuietMode, c.refused);
    if (program) {
      EXPECT_TRUE(program->Running());  // asking ends nothing
    }
  }
}

// The key holds a MainHandle, but only an unrelated program runs: nothing is paused for, and
// Other.exe keeps running even though it would ignore a close request.
TEST_F(HostPrograms, NothingRunningChangesNothing) {
  FixedKey fixedKey("1");
  FakeHostProgram other(dir_, "Other.exe", Mode::kIgnoresCloseRequest);
  PauseCounter counter;
  TfrmMain form;
  form.CloseHostPrograms(counter.Hook());
  EXPECT_TRUE(counter.pauses.empty());
  EXPECT_TRUE(other.Running());
}

TEST_F(HostPrograms, OtherProgramsAreEndedWithoutRequestOrWait) {
  FixedKey noFixedKey;
  FakeHostProgram console(dir_, host::kTaxConsole, Mode::kAnswersCloseRequest);
  testing_support::ScratchDir second;
  FakeHostProgram client(second, host::kMainClient, Mode::kNoWindow);
  testing_support::ScratchDir third;
  FakeHostProgram module(third, "LORTMAIN.exe", Mode::kNoWindow);
  PauseCounter counter;
  TfrmMain form;
  form.CloseHostPrograms(counter.Hook());
  EXPECT_TRUE(counter.pauses.empty());
  for (const FakeHostProgram* program : {&console, &client, &module}) {
    // Termination can take a moment to finish, so each program is waited for up to five seconds.
    ASSERT_TRUE(program->WaitForEnd(5000));
    EXPECT_EQ(program->ExitCode(), 0u);  // terminated, not asked
  }
}

TEST_F(HostPrograms, TaxClientWithoutMainHandleIsEndedAtOnce) {
  // Runs once with no key and once with a key that holds some other value. In both passes the tax
  // client, which would answer a request, is terminated with no pause.
  for (const bool keyPresent : {false, true}) {
    SCOPED_TRACE(keyPresent ? "fixed key without MainHandle" : "no fixed key");
    FixedKey fixedKey;
    if (keyPresent) testing_support::SetRegString(host::kFixedKey, "Other", "x");
    FakeHostProgram taxClient(dir_, host::kTaxClient, Mode::kAnswersCloseRequest);
    PauseCounter counter;
    TfrmMain form;
    form.CloseHostPrograms(counter.Hook());
    EXPECT_TRUE(counter.pauses.empty());
    ASSERT_TRUE(taxClient.WaitForEnd(5000));
    EXPECT_EQ(taxClient.ExitCode(), 0u);  // terminated: it never saw the request
  }
}

// The key holds the tax client's own window handle, so the request reaches it and it ends by
// itself; the main client is then terminated.
TEST_F(HostPrograms, TaxClientThatAnswersIsAwaitedNotTerminated) {
  FakeHostProgram taxClient(dir_, host::kTaxClient, Mode::kAnswersCloseRequest);
  testing_support::ScratchDir second;
  FakeHostProgram mainClient(second, host::kMainClient, Mode::kNoWindow);
  FixedKey fixedKey(taxClient.MainHandleText());
  ASSERT_FALSE(taxClient.MainHandleText().empty());
  PauseCounter counter;
  // Real pauses give the tax client time to answer. Without them the whole wait could run out
  // before it ends, and it would be terminated.
  counter.sleep = true;
  TfrmMain form;
  form.CloseHostPrograms(counter.Hook());
  // A wait of 0 shows the program had already ended when CloseHostPrograms returned.
  ASSERT_TRUE(taxClient.WaitForEnd(0));
  EXPECT_EQ(taxClient.ExitCode(), FakeHostProgram::kEndedOnRequest);
  // Each round pauses 30 ms and there are at most 2000 rounds, so the wait is bounded at about
  // 2000 × 30 ms = 60 s.
  EXPECT_LT(counter.pauses.size(), 2000u);
  for (const unsigned ms : counter.pauses) EXPECT_EQ(ms, 30u);
  ASSERT_TRUE(mainClient.WaitForEnd(5000));
  EXPECT_EQ(mainClient.ExitCode(), 0u);
}

// The client never answers, so all 2000 pauses pass before it is terminated. The pauses are not
// slept, so the test does not take a minute.
TEST_F(HostPrograms, TaxClientThatIgnoresTheRequestIsTerminatedAfter2000Pauses) {
  FakeHostProgram taxClient(dir_, host::kTaxClient, Mode::kIgnoresCloseRequest);
  FixedKey fixedKey(taxClient.MainHandleText());
  PauseCounter counter;
  TfrmMain form;
  form.CloseHostPrograms(counter.Hook());
  EXPECT_EQ(counter.pauses.size(), 2000u);
  ASSERT_TRUE(taxClient.WaitForEnd(5000));
  EXPECT_EQ(taxClient.ExitCode(), 0u);
}

// A MainHandle of "12ab" raises EConvertError, and a DWORD value raises ERegistryException. No
// pause is taken and both programs keep running, so the handle is read before anything is ended.
TEST_F(HostPrograms, MainHandleThatIsNoNumberOrNoStringRaisesBeforeAnythingEnds) {
  FakeHostProgram taxClient(dir_, host::kTaxClient, Mode::kAnswersCloseRequest);
  testing_support::ScratchDir second;
  FakeHostProgram mainClient(second, host::kMainClient, Mode::kNoWindow);
  PauseCounter counter;
  TfrmMain form;
  {
    FixedKey fixedKey("12ab");
    EXPECT_THROW(form.CloseHostPrograms(counter.Hook()), vcl::EConvertError);
  }
  {
    FixedKey fixedKey;
    testing_support::SetRegDword(host::kFixedKey, host::kMainHandle, 65604);
    EXPECT_THROW(form.CloseHostPrograms(counter.Hook()), vcl::ERegistryException);
  }
  EXPECT_TRUE(counter.pauses.empty());
  EXPECT_TRUE(taxClient.Running());
  EXPECT_TRUE(mainClient.Running());
}

// SendCloseRequest(handle, ms) returns false when the window does not answer within ms (a hung
// program, left running) or when the handle names no window. It returns true when the program
// answers, and that program then ends on request.
TEST_F(HostPrograms, CloseRequestIsBounded) {
  FakeHostProgram hung(dir_, "Hung.exe", Mode::kHung);
  ASSERT_FALSE(hung.MainHandleText().empty());
  EXPECT_FALSE(host::SendCloseRequest(std::stoi(hung.MainHandleText()), 300));
  EXPECT_TRUE(hung.Running());
  EXPECT_FALSE(host::SendCloseRequest(1, 300));  // a handle that names no window

  testing_support::ScratchDir second;
  FakeHostProgram answering(second, "Answering.exe", Mode::kAnswersCloseRequest);
  EXPECT_TRUE(host::SendCloseRequest(std::stoi(answering.MainHandleText()), 5000));
  ASSERT_TRUE(answering.WaitForEnd(5000));
  EXPECT_EQ(answering.ExitCode(), FakeHostProgram::kEndedOnRequest);
}

// An absent key yields "", overwriting the stale value; a present key yields its MainHandle text
// unchanged.
TEST_F(HostPrograms, ReadHostMainHandle) {
  TfrmMain form;
  std::string value = "stale";
  {
    FixedKey noKey;
    form.ReadHostMainHandle(value);
    EXPECT_EQ(value, "");
  }
  {
    FixedKey fixedKey("65604");
    form.ReadHostMainHandle(value);
    EXPECT_EQ(value, "65604");
  }
}

}  // namespace
