// What the database steps write to the monthly log.
#include <gtest/gtest.h>

#include <algorithm>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/database/log_entries_win.h"
#include "pub/Unt_Pub.h"
#include "support/scratch.h"
#include "support/standin.h"
#include "win/file.h"

namespace {

using testing_support::LogMark;
using testing_support::StandinRoot;
using testing_support::UniqueMark;

// Sets up a system catalog listing account sets 0001 and 0002, each named from a mark unique to
// this run, and two account catalogs holding table t.
class DatabaseLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.CreateCatalog(".", "Acc_System",
                        {"create table ST_ACCOUNT(CACC_ID, CACC_NAME, cProductType, FVersion)",
                         "insert into ST_ACCOUNT values('0001','" + name_ + "','P','1')",
                         "insert into ST_ACCOUNT values('0002','" + name_ + "B','P','1')"});
    root_.CreateCatalog(".", "Acc_0001", {"create table t(a integer)"});
    root_.CreateCatalog(".", "Acc_0002", {"create table t(a integer)"});
    form_.DBServer = ".";
    form_.ProductType = "P";
    form_.ProductVersion = "1";
  }
  // The index of the entry equal to `text`; -1 when none.
  static int Find(const std::vector<std::string>& entries, const std::string& text) {
    const auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
  }
  static bool AnyStartsWith(const std::vector<std::string>& entries, const std::string& prefix) {
    // rfind at position 0 matches only at the start of an entry.
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }

  testing_support::LogWriterLock logLock_;  // first in, last out
  // Unique per process and tick, so Find can match this test's entries exactly even while other
  // tests write to the same month log.
  const std::string name_ = UniqueMark("Set");
  StandinRoot root_;
  testing_support::ScratchDir dir_;
  TfrmMain form_;
};

// The script's leading GO makes the first batch empty, and in the second batch the second
// statement fails. Each failed batch is logged as three entries: the driver's message, the header
// with account id and name followed by the batch lines, and the same message again.
TEST_F(DatabaseLogTest, FailedBatchWritesMessageBatchMessage) {
  std::string error;
  form_.OpenAccountList(error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(form_.ConnectAccountDB("Acc_0001"));
  testing_support::WriteFileBytes(dir_ / "s.sql",
                                  "GO\r\ninsert into t values(1);\r\n  insert into nosuch values(2)  \r\nGO\r\n");
  const LogMark mark;
  form_.RunScriptFile("0001", name_, dir_ / "s.sql");
  const std::vector<std::string> entries = mark.Entries();

  // The empty batch's entry is the header alone, since no lines follow it.
  const int empty = Find(entries, std::string(msg::kBatchOpen) + "0001" + name_ + msg::kBatchClose);
  ASSERT_GT(empty, 0);  // the empty batch: nothing after the brackets
  ASSERT_LT(empty + 1, static_cast<int>(entries.size()));
  // The empty batch also fails, so a non-empty message comes before and after it.
  EXPECT_FALSE(entries[empty - 1].empty());
  EXPECT_EQ(entries[empty - 1], entries[empty + 1]);

  // The lines appear trimmed, each ending in CR LF.
  const int failed = Find(entries, std::string(msg::kBatchOpen) + "0001" + name_ + msg::kBatchClose +
                                       "insert into t values(1);\r\ninsert into nosuch values(2)\r\n");
  ASSERT_GT(failed, 0);
  ASSERT_LT(failed + 1, static_cast<int>(entries.size()));
  // The message before the batch names the missing table.
  EXPECT_NE(entries[failed - 1].find("nosuch"), std::string::npos) << entries[failed - 1];
  EXPECT_EQ(entries[failed - 1], entries[failed + 1]);
}

// A script that cannot be read gives exactly one log entry naming its path.
TEST_F(DatabaseLogTest, UnreadableScriptIsLoggedOnce) {
  const std::string missing = dir_ / (UniqueMark("missing") + ".sql");
  const LogMark mark;
  form_.RunScriptFile("0001", name_, missing);
  const std::vector<std::string> entries = mark.Entries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [&](const std::string& e) { return e.find(missing) != std::string::npos; }),
            1);
}

// Acc_0001's file is removed after the list opens, so each UpdateAccountSets call fails to connect
// and appends a record to error. The caller logs the whole text after each call, so the second
// entry holds the record twice.
TEST_F(DatabaseLogTest, RefusedAccountSetIsLoggedByTheSequenceTwice) {
  std::string error;
  form_.OpenAccountList(error);
  ASSERT_EQ(error, "");
  form_.DBConnection->Close();
  ASSERT_TRUE(win::RemoveFile(root_.CatalogFile(".", "Acc_0001")));
  TPbFrm progress;
  vcl::TStringList none;
  const LogMark mark;
  // as the install sequence does after each of the two calls of a pass
  form_.UpdateAccountSets(progress, none, error);
  if (!error.empty()) WriteLog(error);
  const std::string first = error;
  form_.UpdateAccountSets(progress, none, error);
  if (!error.empty()) WriteLog(error);
  // A record is CR, then the id and the name, then a colon.
  ASSERT_EQ(first.rfind("\r0001" + name_ + ":", 0), 0u) << first;
  EXPECT_EQ(error, first + first);
  const std::vector<std::string> entries = mark.Entries();
  const int one = Find(entries, first);
  ASSERT_GE(one, 0);
  EXPECT_GT(Find(entries, first + first), one);
}

// Three failing steps each log an entry: a connect to an unknown catalog, an account list over a
// dropped ST_ACCOUNT, and a version read from a catalog that never had ST_Version.
TEST_F(DatabaseLogTest, ConnectionStepsLogTheirFailures) {
  const std::string catalog = UniqueMark("Acc_");
  const LogMark mark;
  EXPECT_FALSE(form_.ConnectAccountDB(catalog));
  root_.Exec(".", "Acc_System", {"drop table ST_ACCOUNT"});
  std::string error;
  form_.OpenAccountList(error);
  std::string db, soft;
  form_.ReadSystemVersion(db, soft);
  const std::vector<std::string> entries = mark.Entries();
  EXPECT_TRUE(AnyStartsWith(entries, msg::kConnectAccountPrefix + catalog + msg::kConnectAccountFailed));
  ASSERT_EQ(error.rfind(msg::kAccountListFailed, 0), 0u);
  // OpenAccountList logs the same text it returns.
  EXPECT_GE(Find(entries, error), 0);
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const std::string& e) {
    return e.rfind(msg::kReadVersionFailed, 0) == 0 && e.find("ST_Version") != std::string::npos;
  }));
}

// A probe of an instance that does not exist logs nothing naming the server, and CheckVersion
// leaves error empty.
TEST_F(DatabaseLogTest, ProbeOfASilentInstanceLeavesNoTrace) {
  const LogMark mark;
  form_.DBServer = ".\\" + UniqueMark("Silent");
  form_.ConnectSystemDB();
  std::string error;
  form_.CheckVersion(error);
  EXPECT_FALSE(form_.SystemDBConnected);
  EXPECT_EQ(error, "");
  for (const std::string& e : mark.Entries()) EXPECT_EQ(e.find(form_.DBServer), std::string::npos) << e;
}

}  // namespace
