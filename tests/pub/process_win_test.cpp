// Process lookup and termination with copies of the sleeper helper under names of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pub/Unt_Pub.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::ScratchDir;

// Copies of sleeper.exe under `fileName`, started `count` times; ended when the object goes.
class Sleepers {
 public:
  // Each copy gets its own process handle; the thread handle is closed at once because it is not
  // needed. If a start fails, the zeroed PROCESS_INFORMATION puts a null handle in the list.
  Sleepers(const ScratchDir& dir, const std::string& fileName, int count) : path_(dir / fileName) {
    const std::string source = testing_support::BinaryDir() + "sleeper.exe";
    EXPECT_TRUE(::CopyFileW(win::Wide(source).c_str(), win::Wide(path_).c_str(), FALSE));
    for (int i = 0; i < count; ++i) {
      STARTUPINFOW startup{};
      startup.cb = sizeof(startup);
      PROCESS_INFORMATION info{};
      std::wstring commandW = L"\"" + win::Wide(path_) + L"\" 120000";
      EXPECT_TRUE(::CreateProcessW(nullptr, commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &info));
      ::CloseHandle(info.hThread);
      processes_.emplace_back(info.hProcess);
    }
  }
  // Each copy is ended and then awaited for up to 5 seconds. This way the running copies are gone
  // before the scratch folder, declared earlier and so destroyed later, is destroyed.
  ~Sleepers() {
    for (auto& process : processes_) {
      ::TerminateProcess(process.get(), 0);
      ::WaitForSingleObject(process.get(), 5000);
    }
  }
  // True when every process ended within the time.
  bool AllEnded(DWORD milliseconds) const {
    // The waits run one after another, each with the full time, so the total can reach the process
    // count times `milliseconds`.
    for (const auto& process : processes_)
      if (::WaitForSingleObject(process.get(), milliseconds) != WAIT_OBJECT_0) return false;
    return true;
  }
  // A zero wait only polls. It reports whether any copy has already ended, without waiting for it.
  bool AnyEnded() const {
    for (const auto& process : processes_)
      if (::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return true;
    return false;
  }

 private:
  std::string path_;
  std::vector<win::UniqueHandle> processes_;
};

// The stem is followed by the process id and the tick count modulo 100000. This keeps names apart
// between test processes and runs, so no unrelated process can match.
std::string Unique(const std::string& stem) {
  return stem + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(::GetTickCount64() % 100000) + ".exe";
}

// The bystander runs under a different name, so it shows that only processes whose name matches
// are ended.
TEST(KillProcess, EndsEveryMatchingProcessAndReportsTheLastOutcome) {
  ScratchDir dir;
  const std::string name = Unique("PubKill");
  Sleepers sleepers(dir, name, 2);
  Sleepers bystander(dir, Unique("PubKeep"), 1);
  EXPECT_TRUE(IsProcessRunning(name));
  EXPECT_TRUE(IsProcessRunning(win::UpperAscii(name)));  // Latin case does not matter
  EXPECT_NE(KillProcess(name), 0);
  EXPECT_TRUE(sleepers.AllEnded(10000));
  EXPECT_FALSE(bystander.AnyEnded());
  EXPECT_FALSE(IsProcessRunning(name));
  EXPECT_EQ(KillProcess(name), 0);  // nothing matches any more
}

TEST(KillProcess, NoMatchingProcessGivesZeroAndEndsNothing) {
  ScratchDir dir;
  Sleepers bystander(dir, Unique("PubOther"), 1);
  // Each call to Unique may give a different name than the one before, but no process has either
  // name.
  EXPECT_EQ(KillProcess(Unique("PubNone")), 0);
  EXPECT_FALSE(IsProcessRunning(Unique("PubNone")));
  EXPECT_FALSE(bystander.AnyEnded());
}

TEST(IsProcessRunning, DoubleByteNameMatchesWithOtherLatinCase) {
  ScratchDir dir;
  const std::string name = Unique("\xCB\xB0\xCE\xF1Tax");  // 税务Tax...
  Sleepers sleepers(dir, name, 1);
  EXPECT_TRUE(IsProcessRunning(name));
  EXPECT_TRUE(IsProcessRunning(win::UpperAscii(name)));
  // substr(2) drops the two bytes of the first double-byte character. The rest is only the end of
  // the file name and must not match.
  EXPECT_FALSE(IsProcessRunning(name.substr(2)));  // the name without its first character
  EXPECT_NE(KillProcess(win::UpperAscii(name)), 0);
  EXPECT_TRUE(sleepers.AllEnded(10000));
}

}  // namespace
