// What a failed or cut-short run leaves behind is neither used nor lost later: a script that did not
// arrive is not run in its old version, a target left old is logged, and no partial or temporary file
// stays in a host folder.
#include <gtest/gtest.h>

#include "installer/database/log_entries_win.h"
#include "installer/deploy/deployment_fixture.h"
#include "support/log_writer_lock.h"
#include "support/small_disk.h"
#include "support/standin.h"
#include "vcl/exceptions.h"
#include "win/replacing_file.h"

namespace deploy_test {
namespace {

using mkpatch::PayloadFile;

class DeployLeftovers : public Deployment {
 protected:
  testing_support::LogWriterLock logLock_;
};

// Every aside name held by another program, or only the highest: a target that is not in use is
// replaced all the same; one left old is logged once; free names below a held one are used.
TEST_F(DeployLeftovers, AsideNamesHeld) {
  const struct {
    const char* why;
    std::vector<const char*> held;  // aside suffixes opened without sharing
    bool damaged;
    std::string after;
    int notReplaced, retries;  // log entries: "<target>失败！…" and the retried target
  } kCases[] = {
      {"every name held, a damaged segment", {".MVold", ".MVold2", ".MVold3", ".MVold4", ".MVold5", ".MVold6",
                                              ".MVold7", ".MVold8", ".MVold9", ".MVold10"}, true, "old", 1, 0},
      {"every name held, a good segment", {".MVold", ".MVold2", ".MVold3", ".MVold4", ".MVold5", ".MVold6",
                                           ".MVold7", ".MVold8", ".MVold9", ".MVold10"}, false, "new", 0, 0},
      {"only the highest held, a damaged segment", {".MVold10"}, true, "old", 0, 100},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string h = AddKey("c01", "N" + std::to_string(round++));
    WriteFileBytes(h + "a.exe", "old");
    std::vector<win::UniqueHfile> handles;
    Paths left = {"RVC_Compress.MV", "a.exe"};
    for (const char* suffix : c.held) {
      WriteFileBytes(h + "a.exe" + suffix, "older");
      handles.push_back(Hold(h + "a.exe" + suffix, 0));
      ASSERT_TRUE(handles.back());
      left.push_back(std::string("a.exe") + suffix);
    }
    const PayloadFile file{.name = "a.exe", .key = "c01"};
    ASSERT_EQ(Deploy({c.damaged ? Damaged(file, "new") : Stored(file, "new")}), "");
    EXPECT_EQ(ReadFileBytes(h + "a.exe"), c.after);
    EXPECT_EQ(LogEntries(NotReplaced(h + "a.exe", ERROR_SHARING_VIOLATION)), c.notReplaced);
    EXPECT_EQ(NotReplacedEntries(h + "a.exe"), c.notReplaced);
    EXPECT_EQ(LogEntries(h + "a.exe"), c.retries);
    handles.clear();
    EXPECT_EQ(FilesIn(h), Sorted(left));
  }
}

// A green program left over from an earlier run and held without sharing: the program in place stays
// old and the log says why; a further green installation still receives the new build.
TEST_F(DeployLeftovers, HeldLeftoverGreenProgram) {
  const std::string g = AddKey("g", "G", "", true);
  const std::string g2 = AddKey("g2", "G2", "", true);
  for (const std::string& h : {g, g2}) WriteFileBytes(h + "MVWin.exe", "old client");
  WriteFileBytes(g + "MVWIN_GREEN.EXE", "leftover");
  {
    const win::UniqueHfile held = Hold(g + "MVWIN_GREEN.EXE", 0);
    ASSERT_TRUE(held);
    ASSERT_EQ(Deploy({Stored({.name = "MVWIN_GREEN.EXE", .key = "g,g2"}, "new build")}), "");
  }
  EXPECT_EQ(ReadFileBytes(g + "MVWin.exe"), "old client");
  EXPECT_EQ(LogEntries(NotReplaced(g + "MVWIN_GREEN.EXE", ERROR_SHARING_VIOLATION)), 1);
  EXPECT_EQ(ReadFileBytes(g2 + "MVWin.exe"), "new build");
  EXPECT_EQ(FilesIn(g2), (Paths{"MVWin.exe", "RVC_Compress.MV"}));
}

// The log cannot be written while a damaged segment is retried: the error ends the run, the old target
// is whole and the segment archive is gone.
TEST_F(DeployLeftovers, LogThatCannotBeWrittenDuringTheRetries) {
  const std::string h = AddKey("c01", "L");
  WriteFileBytes(h + "a.dll", "old");
  const std::string log = testing_support::MonthLogFile();
  win::ForceDirectories(win::ExtractFilePath(log));
  const win::UniqueHfile held{::CreateFileW(win::Wide(log).c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr)};
  ASSERT_TRUE(held);
  EXPECT_THROW(Deploy({Damaged({.name = "a.dll", .key = "c01"}, "new")}), vcl::Exception);
  EXPECT_EQ(ReadFileBytes(h + "a.dll"), "old");
  EXPECT_EQ(FilesIn(h), (Paths{"RVC_Compress.MV", "a.dll"}));
}

// Temporary files of killed runs (a process's handles close when it is killed) are removed from the
// folders that a run writes into; the open temporary file of a run that still goes is not touched.
TEST_F(DeployLeftovers, TemporaryFilesOfKilledRuns) {
  const std::string h = AddKey("c01", "T", "Tax");
  const std::string base = win::ExtractFilePath(h.substr(0, h.size() - 1));
  win::ForceDirectories(h + "sub");
  const Paths killed = {h + "~mv4242_0.tmp", h + "sub\\~MV77_3.TMP", base + "~mv4242_1.tmp"};
  for (const std::string& file : killed) WriteFileBytes(file, Pattern("partial", 3000));
  // names of other shapes stay
  for (const char* other : {"~mvx_1.tmp", "~mv12.tmp", "~mv1_2.tmp.bak"}) WriteFileBytes(h + other, "not ours");
  win::ReplacingFile live(h + "other.txt");
  ASSERT_TRUE(live.Create());
  ASSERT_TRUE(live.Write("another run's", 13));
  ASSERT_EQ(Deploy({Stored({.name = "a.txt", .key = "c01"}), Stored({.name = "b.txt", .path = "\\sub", .key = "c01"}),
                    Stored({.name = "c.txt", .iskeypath = true, .key = "c01"})}),
            "");
  for (const std::string& file : killed) EXPECT_FALSE(win::FileExists(file)) << file;
  const Paths files = FilesIn(h);
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.starts_with("~mv"); }), 4)
      << "the live temporary file and the three of other shapes";
  ASSERT_TRUE(live.Commit()) << "the other run puts its file in place";
  EXPECT_EQ(ReadFileBytes(h + "other.txt"), "another run's");
  EXPECT_EQ(ReadFileBytes(h + "sub\\b.txt"), Content("b.txt"));
}

// A run script goes to two installations; the second one's script folder holds the previous patch's
// script and has no room for the new one. The old script is not run: only the new one's rows appear.
TEST_F(DeployLeftovers, OldScriptIsNotRunInPlaceOfTheNewOne) {
  const std::string disk = testing_support::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small disk: scripts/test.sh mounts one (SETUP_SMALL_DISK) as root";
  const testing_support::ScratchDir small(disk);
  testing_support::StandinRoot standin;
  standin.CreateCatalog(".", "Acc_System",
                        {"create table ST_ACCOUNT(CACC_ID, CACC_NAME, cProductType, FVersion)",
                         "insert into ST_ACCOUNT values('0001','A','P','1')"});
  standin.CreateCatalog(".", "Acc_0001", {"create table t(a)"});
  const std::string h1 = AddKey("c01", "H1");
  const std::string h2 = AddKeyAt("c02", small / "H2\\");
  WriteFileBytes(h2 + "RVC_Compress.MV", archiver_);
  win::ForceDirectories(h2 + "TaxPt");
  WriteFileBytes(h2 + "TaxPt\\up.sql", "insert into t values('old')\r\n");
  // the new script's row is "new"; the rest of its 64 KiB is a text that it cuts off
  const std::string fresh = "insert into t values(substr('new" + Pattern("x", 64 << 10) + "', 1, 3))\r\n";
  ASSERT_TRUE(testing_support::LeaveFree(small / "filler", 16 << 10));
  ASSERT_EQ(Deploy({Stored({.name = "up.sql", .isrun = true, .isscript = true, .key = "c01,c02"}, fresh)}), "");
  EXPECT_EQ(LogEntries(NotReplaced(h2 + "TaxPt\\up.sql", ERROR_DISK_FULL)), 1);
  EXPECT_FALSE(win::FileExists(h2 + "TaxPt\\up.sql")) << "the old script is not kept under the new one's name";

  form_->DBServer = ".";
  form_->ProductType = "P";
  form_->ProductVersion = "1";
  std::string error;
  form_->OpenAccountList(error);
  ASSERT_EQ(error, "");
  form_->UpdateAccountSets(progress_, *form_->ScriptsBeforeIndex, error);
  EXPECT_EQ(standin.Query(".", "Acc_0001", "select a from t order by rowid"), (testing_support::Rows{{"new"}}));
}

}  // namespace
}  // namespace deploy_test
