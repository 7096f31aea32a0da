// Fake host programs and the lock of the tests that run them.
#include <windows.h>

#include <atomic>

#include "support/host_programs.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/text.h"

namespace testing_support {
namespace {

std::wstring ModeArgument(FakeHostProgram::Mode mode) {
  switch (mode) {
    case FakeHostProgram::Mode::kAnswersCloseRequest: return L"answer";
    case FakeHostProgram::Mode::kIgnoresCloseRequest: return L"ignore";
    case FakeHostProgram::Mode::kHung: return L"hang";
    case FakeHostProgram::Mode::kNoWindow: return L"nowindow";
  }
  return L"nowindow";
}

}  // namespace

HostProgramsLock::HostProgramsLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"SetupTests.HostPrograms")) {
  const DWORD wait = ::WaitForSingleObject(mutex_, INFINITE);
  (void)wait;  // WAIT_ABANDONED: a test process died holding it; the lock is ours all the same
}

HostProgramsLock::~HostProgramsLock() {
  ::ReleaseMutex(mutex_);
  ::CloseHandle(mutex_);
}

FakeHostProgram::FakeHostProgram(const ScratchDir& dir, const std::string& fileName, Mode mode) {
  static std::atomic<unsigned> counter{0};
  const std::wstring exeW = win::Wide(dir / fileName);
  ::CopyFileW(win::Wide(BinaryDir() + "fake_host.exe").c_str(), exeW.c_str(), FALSE);
  const std::wstring titleW =
      L"SetupTestsFakeHost_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
  std::wstring commandW = L"\"" + exeW + L"\" " + ModeArgument(mode) + L" " + titleW;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(exeW.c_str(), commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return;
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  if (mode == Mode::kNoWindow) return;
  for (int i = 0; i < 1000 && !window_; ++i) {  // up to 10 s for the window to appear
    window_ = reinterpret_cast<LONG_PTR>(::FindWindowW(L"SetupTestsFakeHost", titleW.c_str()));
    if (!window_) ::Sleep(10);
  }
}

FakeHostProgram::~FakeHostProgram() {
  if (!process_) return;
  if (Running()) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
}

std::string FakeHostProgram::MainHandleText() const { return window_ ? std::to_string(window_) : std::string(); }

bool FakeHostProgram::WaitForEnd(unsigned milliseconds) const {
  return process_ && ::WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
}

unsigned long FakeHostProgram::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_, &code);
  return code;
}

}  // namespace testing_support

