// Fake host programs for tests: the helper fake_host.exe copied into a scratch folder under a host
// program's file name and started; and a lock that lets one test at a time run or end host programs
// in the Wine prefix (ctest runs test processes side by side, and process names are global).
#pragma once

#include <memory>
#include <string>

namespace testing_support {

class ScratchDir;

// Held by every test that starts host programs or runs code that ends them.
class HostProgramsLock {
 public:
  HostProgramsLock();  // waits for the lock
  ~HostProgramsLock();
  HostProgramsLock(const HostProgramsLock&) = delete;
  HostProgramsLock& operator=(const HostProgramsLock&) = delete;

 private:
  void* mutex_;
};

class FakeHostProgram {
 public:
  enum class Mode {
    kAnswersCloseRequest,  // its window ends the process, exit code kEndedOnRequest
    kIgnoresCloseRequest,  // its window lets the request pass
    kHung,                 // its window's thread takes no messages
    kNoWindow,
  };
  static constexpr unsigned long kEndedOnRequest = 6030;

  // Starts `dir` / `fileName`, a copy of the helper; returns once its window exists.
  FakeHostProgram(const ScratchDir& dir, const std::string& fileName, Mode mode);
  ~FakeHostProgram();  // ends the process if it still runs
  FakeHostProgram(const FakeHostProgram&) = delete;
  FakeHostProgram& operator=(const FakeHostProgram&) = delete;

  // The window handle as decimal text, as the host records it in MainHandle; "" without a window.
  std::string MainHandleText() const;
  // True when the process has ended within `milliseconds`.
  bool WaitForEnd(unsigned milliseconds) const;
  bool Running() const { return !WaitForEnd(0); }
  // The exit code; 259 (STILL_ACTIVE) while it runs. A process that KillProcess ended has 0.
  unsigned long ExitCode() const;

 private:
  void* process_ = nullptr;
  long long window_ = 0;
};

}  // namespace testing_support
