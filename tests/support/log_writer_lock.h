// A named mutex that serialises the test processes that make the code under test write the monthly
// log.
#pragma once

#include <windows.h>

#include "win/unique_handle.h"

namespace testing_support {

// Held by a test while the code under test writes log entries. WriteLog opens the month file with
// deny-write sharing, so two test processes that log at the same moment make one of them fail with a
// sharing violation (EFOpenError); tests that hold this named mutex do not log at the same time.
class LogWriterLock {
 public:
  LogWriterLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"SetupTests.MonthlyLog")) {
    if (mutex_) ::WaitForSingleObject(mutex_.get(), INFINITE);  // an abandoned mutex is ours as well
  }
  ~LogWriterLock() {
    if (mutex_) ::ReleaseMutex(mutex_.get());
  }
  LogWriterLock(const LogWriterLock&) = delete;
  LogWriterLock& operator=(const LogWriterLock&) = delete;

 private:
  win::UniqueHandle mutex_;
};

}  // namespace testing_support
