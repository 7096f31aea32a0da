// DeployFiles when a copy, a put-in-place or a write cannot be done (a full disk, a file held open, a
// run cut short): every installation ends with its old file, byte for byte, or the complete new one;
// what did not happen is logged; no aside or temporary file is left after a good run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "installer/deploy/deployment_fixture.h"
#include "installer/messages.h"
#include "support/crafted_rar.h"
#include "support/log_writer_lock.h"
#include "support/small_disk.h"
#include "vcl/exceptions.h"
#include "win/unique_handle.h"

namespace deploy_test {
namespace {

using mkpatch::PayloadFile;

// commark.dll's unregistration holds the file that COMMARK_HOLD names from then on (see the helper).
class HeldByUnregistration {
 public:
  explicit HeldByUnregistration(const std::string& path) {
    ::SetEnvironmentVariableW(L"COMMARK_HOLD", win::Wide(path).c_str());
  }
  ~HeldByUnregistration() {
    wchar_t valueW[32];
    if (::GetEnvironmentVariableW(L"COMMARK_HELD", valueW, 32))
      ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::stoull(valueW))));
    ::SetEnvironmentVariableW(L"COMMARK_HOLD", nullptr);
    ::SetEnvironmentVariableW(L"COMMARK_HELD", nullptr);
  }
  bool held() const { return ::GetEnvironmentVariableW(L"COMMARK_HELD", nullptr, 0) != 0; }
};

class DeployInPlace : public Deployment {
 protected:
  testing_support::LogWriterLock logLock_;
};

// A further installation whose copy fails keeps its old file, attributes included, and the log names
// it; a COM server that stayed is registered again.
TEST_F(DeployInPlace, FurtherInstallationKeepsItsFileWhenTheCopyFails) {
  const std::string dll = ReadFileBytes(testing_support::BinaryDir() + "commark.dll");
  ASSERT_FALSE(dll.empty());
  const struct {
    const char* why;
    PayloadFile file;
    std::string old2, fresh;
    DWORD attributes2;  // of the old target in H2
    // what holds a file during the run; returns what checks it held
    std::function<std::function<void()>(const std::string& h1, const std::string& h2, std::vector<win::UniqueHfile>&)>
        hold;
  } kCases[] = {
      {"the first copy is held open without sharing from before the copy", {.name = "srv.dll", .isreg = true, .key = "c01,c02"},
       dll, dll + std::string(16, '\0'), 0,
       [](const std::string& h1, const std::string&, std::vector<win::UniqueHfile>&) {
         auto held = std::make_shared<HeldByUnregistration>(h1 + "srv.dll");
         return [held] { EXPECT_TRUE(held->held()) << "the helper held the first copy"; };
       }},
      {"a read-only and hidden further target", {.name = "a.txt", .key = "c01,c02"}, "old 2", "new", 
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
       [](const std::string&, const std::string&, std::vector<win::UniqueHfile>&) { return std::function<void()>([] {}); }},
      {"a further target held open with read sharing", {.name = "a.txt", .key = "c01,c02"}, "old 2", "new", 0,
       [](const std::string&, const std::string& h2, std::vector<win::UniqueHfile>& handles) {
         handles.push_back(Hold(h2 + "a.txt", FILE_SHARE_READ));
         const bool opened = static_cast<bool>(handles.back());
         return std::function<void()>([opened] { EXPECT_TRUE(opened); });
       }},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string suffix = std::to_string(round++);
    const std::string h1 = AddKey("c01", "F1_" + suffix);
    const std::string h2 = AddKey("c02", "F2_" + suffix);
    const std::string& name = c.file.name;
    WriteFileBytes(h2 + name, c.old2);
    if (c.attributes2) ::SetFileAttributesW(win::Wide(h2 + name).c_str(), c.attributes2);
    {
      std::vector<win::UniqueHfile> handles;
      const std::function<void()> check = c.hold(h1, h2, handles);
      ASSERT_EQ(Deploy({Stored(c.file, c.fresh)}), "");
      check();
    }
    EXPECT_TRUE(ReadFileBytes(h1 + name) == c.fresh) << "the first installation's new file";
    EXPECT_TRUE(ReadFileBytes(h2 + name) == c.old2) << "the old file, byte for byte";
    EXPECT_EQ(KeptAttributes(h2 + name), c.attributes2);
    EXPECT_EQ(NotReplacedEntries(h2 + name), 1);
    Paths left = {"RVC_Compress.MV", name};
    if (c.file.isreg) {
      left.push_back(name + ".log");
      EXPECT_EQ(Lines(h2 + name + ".log"), (Paths{"unregister", "register"})) << "registered again";
    }
    EXPECT_EQ(FilesIn(h2), Sorted(left)) << "no temporary file";
    EXPECT_EQ(FilesIn(h1), Sorted(left));
  }
}

// A first target that can be neither moved aside nor deleted counts as extracted in its own
// installation (no retry), but it is not this run's file: the next installation extracts its own.
TEST_F(DeployInPlace, FirstTargetHeldOpenIsNoFirstCopy) {
  const std::string h1 = AddKey("c01", "H1");
  const std::string h2 = AddKey("c02", "H2");
  WriteFileBytes(h1 + "a.txt", "old 1");
  WriteFileBytes(h2 + "a.txt", "old 2");
  {
    const win::UniqueHfile inUse = Hold(h1 + "a.txt", FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(inUse);
    ASSERT_EQ(Deploy({Stored({.name = "a.txt", .key = "c01,c02"}, "new")}), "");
  }
  EXPECT_EQ(ReadFileBytes(h1 + "a.txt"), "old 1");
  EXPECT_EQ(LogEntries(h1 + "a.txt"), 0);
  EXPECT_EQ(ReadFileBytes(h2 + "a.txt"), "new");
  EXPECT_EQ(LogEntries(h2 + "a.txt"), 0);
  EXPECT_EQ(FilesIn(h1), (Paths{"RVC_Compress.MV", "a.txt"}));
  EXPECT_EQ(FilesIn(h2), (Paths{"RVC_Compress.MV", "a.txt"}));
}

// The main client held open in the first green installation: it stays, the log names it, and the
// extracted program still reaches the further green installation; none is left over.
TEST_F(DeployInPlace, GreenProgramThatCannotBePutInPlace) {
  const std::string g = AddKey("g", "G", "", true);
  const std::string g2 = AddKey("g2", "G2", "", true);
  for (const std::string& h : {g, g2}) WriteFileBytes(h + "MVWin.exe", "old client");
  {
    const win::UniqueHfile inUse = Hold(g + "MVWin.exe", FILE_SHARE_READ);
    ASSERT_TRUE(inUse);
    ASSERT_EQ(Deploy({Stored({.name = "MVWIN_GREEN.EXE", .key = "g,g2"}, "new build")}), "");
  }
  EXPECT_EQ(ReadFileBytes(g + "MVWin.exe"), "old client");
  EXPECT_EQ(NotReplacedEntries(g + "MVWin.exe"), 1);
  EXPECT_EQ(ReadFileBytes(g2 + "MVWin.exe"), "new build");
  EXPECT_EQ(NotReplacedEntries(g2 + "MVWin.exe"), 0);
  for (const std::string& h : {g, g2}) EXPECT_EQ(FilesIn(h), (Paths{"MVWin.exe", "RVC_Compress.MV"})) << h;
}

// The old target moved aside by a run that was cut short comes back before anything else happens to
// its target, also from below an aside that a program holds; an aside that cannot be freed is passed
// over for a free name; a good run leaves no aside that it could delete.
TEST_F(DeployInPlace, OldTargetMovedAsideIsNeverLost) {
  const struct {
    const char* why;
    const char* target;                    // the target's content before the run; null: missing
    std::vector<std::pair<const char*, const char*>> asides;  // suffix, content
    const char* heldAside;                 // the suffix of an aside held without delete sharing, or null
    bool damaged;
    std::string after;                     // the target afterwards
    Paths left;                            // besides the target and the archiver
  } kCases[] = {
      {"an interrupted run's aside, a failed extraction", nullptr, {{".MVold", "old"}}, nullptr, true, "old", {}},
      {"an interrupted run's aside, a good extraction", nullptr, {{".MVold", "old"}}, nullptr, false, "new", {}},
      {"an aside that cannot be deleted, a failed extraction", "old", {{".MVold", "older"}}, ".MVold", true, "old",
       {"a.exe.MVold"}},
      {"an aside that cannot be deleted, a good extraction", "old", {{".MVold", "older"}}, ".MVold", false, "new",
       {"a.exe.MVold"}},
      {"the highest aside is the most recent", nullptr, {{".MVold", "older"}, {".MVold2", "old"}}, ".MVold", true,
       "old", {"a.exe.MVold"}},
      {"the interrupted run's aside below a held one", nullptr, {{".MVold10", "older"}, {".MVold", "old"}}, ".MVold10",
       true, "old", {"a.exe.MVold10"}},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string h = AddKey("c01", "A" + std::to_string(round++));
    if (c.target) WriteFileBytes(h + "a.exe", c.target);
    for (const auto& [suffix, content] : c.asides) WriteFileBytes(h + "a.exe" + suffix, content);
    {
      win::UniqueHfile held;
      if (c.heldAside) {
        held = Hold(h + "a.exe" + c.heldAside, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held);
      }
      const PayloadFile file{.name = "a.exe", .key = "c01"};
      ASSERT_EQ(Deploy({c.damaged ? Damaged(file, "new") : Stored(file, "new")}), "");
    }
    EXPECT_EQ(ReadFileBytes(h + "a.exe"), c.after);
    EXPECT_EQ(LogEntries(h + "a.exe"), c.damaged ? 100 : 0);
    Paths left = c.left;
    left.push_back("RVC_Compress.MV");
    left.push_back("a.exe");
    EXPECT_EQ(FilesIn(h), Sorted(left));
    if (c.heldAside) {
      EXPECT_EQ(ReadFileBytes(h + "a.exe" + c.heldAside), "older");
    }
  }
}

// A real full disk: a tmpfs that scripts/test.sh mounts when it runs as root.
class DeployOnFullDisk : public DeployInPlace {
 protected:
  void SetUp() override {
    DeployInPlace::SetUp();
    disk_ = testing_support::SmallDisk();
    if (disk_.empty()) GTEST_SKIP() << "no small disk: scripts/test.sh mounts one (SETUP_SMALL_DISK) as root";
  }
  std::string disk_;
};

// A copy to a further installation whose disk has room for its old file but not the new one.
TEST_F(DeployOnFullDisk, FurtherInstallationKeepsItsFile) {
  const testing_support::ScratchDir small(disk_);
  const std::string h1 = AddKey("c01", "H1");
  const std::string h2 = AddKeyAt("c02", small / "H2\\");
  const std::string old = Pattern("old", 8 << 10), fresh = Pattern("new", 64 << 10);
  WriteFileBytes(h2 + "RVC_Compress.MV", archiver_);
  WriteFileBytes(h2 + "a.bin", old);
  ASSERT_TRUE(testing_support::LeaveFree(small / "filler", 16 << 10));
  ASSERT_EQ(Deploy({Stored({.name = "a.bin", .key = "c01,c02"}, fresh)}), "");
  EXPECT_TRUE(ReadFileBytes(h1 + "a.bin") == fresh);
  EXPECT_TRUE(ReadFileBytes(h2 + "a.bin") == old) << "the old file, byte for byte";
  EXPECT_EQ(LogEntries(NotReplaced(h2 + "a.bin", ERROR_DISK_FULL)), 1);
  EXPECT_EQ(FilesIn(h2), (Paths{"RVC_Compress.MV", "a.bin"})) << "no temporary file";
}

// Green installations on a disk with room for the extracted program but not for a second copy: the
// first puts it in place, the second keeps its old program.
TEST_F(DeployOnFullDisk, GreenInstallations) {
  const testing_support::ScratchDir small(disk_);
  const std::string g = AddKeyAt("g", small / "G\\", "", true);
  const std::string g2 = AddKeyAt("g2", small / "G2\\", "", true);
  // 64 KiB of program in a segment of a few hundred bytes
  const std::string head = "MZ new build ";
  testing_support::Lz29Writer lz;
  lz.Tables();
  for (const char ch : head) lz.Literal(static_cast<uint8_t>(ch));
  std::string fresh = head;
  while (fresh.size() < (64u << 10)) {
    const uint32_t length = std::min<uint32_t>(255, (64u << 10) - static_cast<uint32_t>(fresh.size()));
    lz.Match(length, static_cast<uint32_t>(head.size()));
    for (uint32_t i = 0; i < length; ++i) fresh += fresh[fresh.size() - head.size()];
  }
  lz.EndOfFile();
  const std::vector<uint8_t> archive = testing_support::SolidArchive(
      {{"MVWIN_GREEN.EXE", lz.bytes(), static_cast<uint32_t>(fresh.size()), mkpatch::Crc32(fresh), 0, false}});
  PayloadFile file{.name = "MVWIN_GREEN.EXE", .key = "g,g2"};
  file.segment.assign(archive.begin(), archive.end());
  ASSERT_LT(file.segment.size(), 4096u);
  for (const std::string& h : {g, g2}) {
    WriteFileBytes(h + "RVC_Compress.MV", archiver_);
    WriteFileBytes(h + "MVWin.exe", "old client");
  }
  // the segment archive and the extracted program, then less than a second copy
  ASSERT_TRUE(testing_support::LeaveFree(small / "filler", (4 + 64 + 16) << 10));
  ASSERT_EQ(Deploy({file}), "");
  EXPECT_TRUE(ReadFileBytes(g + "MVWin.exe") == fresh) << "the complete new program";
  EXPECT_EQ(ReadFileBytes(g2 + "MVWin.exe"), "old client");
  EXPECT_EQ(LogEntries(NotReplaced(g2 + "MVWin.exe", ERROR_DISK_FULL)), 1);
  for (const std::string& h : {g, g2}) EXPECT_EQ(FilesIn(h), (Paths{"MVWin.exe", "RVC_Compress.MV"})) << h;
}

// No room for the archiver file: the run ends with an error that names it, and no partial archiver
// is left under the name that later runs trust; with room again, the next run deploys.
TEST_F(DeployOnFullDisk, ArchiverFileThatCannotBeWritten) {
  const testing_support::ScratchDir small(disk_);
  const std::string h = AddKeyAt("c01", small / "H\\");
  ASSERT_TRUE(testing_support::LeaveFree(small / "filler", 64 << 10));
  try {
    Deploy({Stored({.name = "a.txt", .key = "c01"})});
    ADD_FAILURE() << "the write did not fail";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message().find(h + "RVC_Compress.MV"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(FilesIn(h), Paths{});
  ASSERT_TRUE(win::RemoveFile(small / "filler"));
  ASSERT_EQ(Deploy({Stored({.name = "a.txt", .key = "c01"})}), "");
  EXPECT_TRUE(ReadFileBytes(h + "RVC_Compress.MV") == archiver_);
  EXPECT_EQ(ReadFileBytes(h + "a.txt"), Content("a.txt"));
}

// No room for the segment archive: the run ends with an error that names it, the old target is
// untouched and the partial segment archive is removed.
TEST_F(DeployOnFullDisk, SegmentArchiveThatCannotBeWritten) {
  const testing_support::ScratchDir small(disk_);
  const std::string h = AddKeyAt("c01", small / "H\\");
  WriteFileBytes(h + "RVC_Compress.MV", archiver_);
  WriteFileBytes(h + "a.bin", "old");
  ASSERT_TRUE(testing_support::LeaveFree(small / "filler", 16 << 10));
  try {
    Deploy({Stored({.name = "a.bin", .key = "c01"}, Pattern("new", 64 << 10))});
    ADD_FAILURE() << "the write did not fail";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message().find(h + "a.bin.MV"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ReadFileBytes(h + "a.bin"), "old");
  EXPECT_EQ(FilesIn(h), (Paths{"RVC_Compress.MV", "a.bin"})) << "no partial segment archive";
}

}  // namespace
}  // namespace deploy_test
