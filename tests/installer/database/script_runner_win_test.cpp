#include <gtest/gtest.h>

#include <algorithm>

#include "installer/Unt_Main.h"
#include "installer/database/log_entries_win.h"
#include "installer/Unt_Pb.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "support/scratch.h"
#include "support/standin.h"
#include "win/file.h"

namespace {

using testing_support::Rows;
using testing_support::ScratchDir;
using testing_support::StandinRoot;
using namespace std::string_literals;

// The server of every catalog in this file.
constexpr char kServer[] = ".";
// A double-byte account name, so records and log entries are checked with non-ASCII bytes.
constexpr char kName1[] = "\xBC\xD7";  // 甲

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.CreateCatalog(kServer, "Acc_System",
                        {"create table ST_ACCOUNT(CACC_ID, CACC_NAME, cProductType, FVersion)",
                         "insert into ST_ACCOUNT values('0001','"s + kName1 + "','P','1')",
                         "insert into ST_ACCOUNT values('0002','B','P','1')"});
    for (const char* catalog : {"Acc_0001", "Acc_0002"}) root_.CreateCatalog(kServer, catalog, {"create table t(a integer)"});
    form_.DBServer = kServer;
    form_.ProductType = "P";
    form_.ProductVersion = "1";
  }
  // An ASSERT failing in this void helper ends only the helper; the calling test goes on.
  void OpenList() {
    std::string error;
    form_.OpenAccountList(error);
    ASSERT_EQ(error, "");
  }
  std::string Script(const std::string& name, const std::string& text) {
    testing_support::WriteFileBytes(dir_ / name, text);
    return dir_ / name;
  }
  // Runs the scripts on every listed account set; the error text that the call leaves.
  std::string Update(const std::vector<std::string>& scripts, std::string error = std::string()) {
    // The error is taken by value and passed on to UpdateAccountSets, which appends to it, so a
    // caller can seed earlier text.
    vcl::TStringList list;
    for (const std::string& s : scripts) list.Add(s);
    form_.UpdateAccountSets(progress_, list, error);
    return error;
  }
  Rows Values(const std::string& catalog) { return root_.Query(kServer, catalog, "select a from t order by rowid"); }

  testing_support::LogWriterLock logLock_;  // first in, last out
  StandinRoot root_;
  ScratchDir dir_;
  TfrmMain form_;
  TPbFrm progress_;
};

// Each batch runs in its own transaction: the failing third statement of batch two undoes values 2
// and 3, while batches one and three commit on both sets. Afterwards the connection stays on the
// last set and the query sits at its end.
TEST_F(ScriptRunnerTest, FailedBatchIsRolledBackAndTheOthersCommit) {
  OpenList();
  // the second batch's first two statements run before its third fails: the rollback undoes them
  const std::string script = Script("s.sql",
                                    "insert into t values(1)\r\nGO\r\n"
                                    "insert into t values(2);\r\ninsert into t values(3);\r\ninsert into nosuch values(4)\r\nGO\r\n"
                                    "insert into t values(5)\r\n");
  EXPECT_EQ(Update({script}), "");
  EXPECT_EQ(Values("Acc_0001"), (Rows{{"1"}, {"5"}}));
  EXPECT_EQ(Values("Acc_0002"), (Rows{{"1"}, {"5"}}));
  // Two listed sets give a total of 2 + 1 = 3.
  EXPECT_EQ(progress_.Total, 3);  // the count plus one
  EXPECT_TRUE(form_.DBConnection->Connected());
  EXPECT_NE(form_.DBConnection->ConnectionString.find("Initial Catalog=Acc_0002;Data Source=."), std::string::npos);
  EXPECT_TRUE(form_.AccountQuery->Eof());
}

// A deferred foreign key that the batch breaks fails SQLite's COMMIT: the batch is rolled back and
// logged as failed, and the next batch, which would mend the key, commits on its own.
TEST_F(ScriptRunnerTest, FailedCommitLeavesNothingCommitted) {
  // The key on c is checked only at commit, so the insert into c succeeds and only COMMIT fails.
  root_.Exec(kServer, "Acc_0001",
             {"create table p(id integer primary key)",
              "create table c(pid integer references p(id) deferrable initially deferred)"});
  ASSERT_TRUE(form_.ConnectAccountDB("Acc_0001"));
  form_.DBConnection->Execute("pragma foreign_keys=on");  // SQLite checks them only when asked
  testing_support::LogMark log;
  const std::string failing = "insert into c values(9)\r\n";
  form_.RunScriptFile("0001", kName1, Script("fk.sql", failing + "GO\r\ninsert into p values(9)\r\n"));
  EXPECT_EQ(root_.Query(kServer, "Acc_0001", "select pid from c"), Rows{});
  EXPECT_EQ(root_.Query(kServer, "Acc_0001", "select id from p"), (Rows{{"9"}}));
  const std::vector<std::string> entries = log.Entries();
  // Only the failing batch is logged; the mending batch commits without an entry.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.rfind(msg::kBatchOpen, 0) == 0; }),
            1);
  const auto batch = std::find(entries.begin(), entries.end(), msg::kBatchOpen + "0001"s + kName1 + msg::kBatchClose + failing);
  ASSERT_TRUE(batch != entries.end() && batch != entries.begin() && batch + 1 != entries.end());
  EXPECT_NE(batch[-1], "");
  EXPECT_EQ(batch[-1], batch[1]);  // the failure's message before and after the batch
}

// Each case clears t on both sets, connects to Acc_0001, runs one script there and checks only
// Acc_0001. GO; and GO 2 join the batch before them and make it fail as a whole. The byte-order
// mark sticks to the first GO, so that batch fails along with its insert.
TEST_F(ScriptRunnerTest, ScriptFormatOnTheServer) {
  const struct {
    const char* why;
    std::string text;
    Rows rows;
  } kCases[] = {
      {"empty first batch fails alone", "-- head\r\nGO\r\ninsert into t values(1)", {{"1"}}},
      {"empty batch between separators", "insert into t values(1)\r\nGO\r\n\r\ngo\r\ninsert into t values(2)",
       {{"1"}, {"2"}}},
      {"separator in lower case with blanks and tabs", "insert into t values(1)\r\n \tgo\t \r\ninsert into t values(2)",
       {{"1"}, {"2"}}},
      {"GO; joins its batch, which then fails", "insert into t values(1)\r\nGO\r\ninsert into t values(2)\r\nGO;\r\n",
       {{"1"}}},
      {"GO with a count joins its batch", "insert into t values(1)\r\nGO 2\r\n", {}},
      {"comment lines dropped, a trailing comment kept",
       "  -- insert into t values(9)\r\n\t--x\r\ninsert into t values(1) -- one\r\n", {{"1"}}},
      {"statement over several lines", "insert into t\r\n  values(\r\n 7 )\r\n", {{"7"}}},
      {"NUL ends the text", "insert into t values(1)\r\nGO\r\n\0insert into t values(2)\r\n"s, {{"1"}}},
      {"byte-order mark stays on the first line",
       "\xEF\xBB\xBFGO\r\ninsert into t values(1)\r\nGO\r\ninsert into t values(2)\r\n", {{"2"}}},
      {"LF and CR line ends", "insert into t values(1)\nGO\rinsert into t values(2)", {{"1"}, {"2"}}},
      {"several statements in one batch", "insert into t values(1); insert into t values(2)\r\n", {{"1"}, {"2"}}},
  };
  OpenList();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    root_.Exec(kServer, "Acc_0001", {"delete from t"});
    root_.Exec(kServer, "Acc_0002", {"delete from t"});
    ASSERT_TRUE(form_.ConnectAccountDB("Acc_0001"));
    form_.RunScriptFile("0001", kName1, Script("f.sql", c.text));
    // Closed so that the next case's ConnectAccountDB starts from no connection.
    form_.DBConnection->Close();
    EXPECT_EQ(Values("Acc_0001"), c.rows);
  }
}

// Scripts run in list order on each set, and a path listed twice runs twice.
TEST_F(ScriptRunnerTest, ScriptsRunInListOrderOnEachAccountSet) {
  OpenList();
  const std::string a = Script("a.sql", "insert into t values(1)");
  const std::string b = Script("b.sql", "insert into t values(2)");
  EXPECT_EQ(Update({a, b, a}), "");  // a script deployed twice runs twice
  EXPECT_EQ(Values("Acc_0001"), (Rows{{"1"}, {"2"}, {"1"}}));
  EXPECT_EQ(Values("Acc_0002"), (Rows{{"1"}, {"2"}, {"1"}}));
}

// A missing script is skipped without adding to the error, and later scripts still run.
TEST_F(ScriptRunnerTest, UnreadableScriptIsPassedOver) {
  OpenList();
  const std::string a = Script("a.sql", "insert into t values(1)");
  EXPECT_EQ(Update({dir_ / "missing.sql", a}), "");  // not a connection failure: no record
  EXPECT_EQ(Values("Acc_0001"), (Rows{{"1"}}));
  EXPECT_EQ(Values("Acc_0002"), (Rows{{"1"}}));
}

// Acc_0001's file is removed after listing, so connecting to it fails. The error gets CR, the id,
// the name, a colon and the driver's message, with no LF, and 0002 still runs.
TEST_F(ScriptRunnerTest, RefusedConnectionIsRecordedAndTheNextAccountSetRuns) {
  OpenList();
  form_.DBConnection->Close();
  ASSERT_TRUE(win::RemoveFile(root_.CatalogFile(kServer, "Acc_0001")));
  const std::string script = Script("s.sql", "insert into t values(1)");
  const std::string error = Update({script}, "before");
  ASSERT_EQ(error.rfind("before\r0001"s + kName1 + ":", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_GT(error.size(), ("before\r0001"s + kName1 + ":").size());  // the driver's message
  EXPECT_EQ(Values("Acc_0002"), (Rows{{"1"}}));
  // the second call of a pass appends its own record to what the first left
  const std::string twice = Update({}, error);
  // The second call's record equals the first one's, so the text is "before" followed by two
  // copies of the record.
  EXPECT_EQ(twice, error + error.substr(std::string("before").size()));
}

// When the last set's connection is refused, the connection stays closed, and the total is still 2
// + 1.
TEST_F(ScriptRunnerTest, LastConnectionRefusedLeavesItClosed) {
  OpenList();
  form_.DBConnection->Close();
  ASSERT_TRUE(win::RemoveFile(root_.CatalogFile(kServer, "Acc_0002")));
  EXPECT_NE(Update({}), "");
  EXPECT_FALSE(form_.DBConnection->Connected());
  EXPECT_EQ(progress_.Total, 3);
}

// A type with no account sets opens an empty list. The call then sets the total to 0 + 1, keeps
// the seeded error and leaves the system connection as it was.
TEST_F(ScriptRunnerTest, EmptyOrClosedListTouchesNothing) {
  form_.ProductType = "none";
  OpenList();
  form_.ConnectSystemDB();
  ASSERT_TRUE(form_.DBConnection->Connected());
  const std::string before = form_.DBConnection->ConnectionString;
  EXPECT_EQ(Update({Script("s.sql", "insert into t values(1)")}, "kept"), "kept");
  EXPECT_EQ(progress_.Total, 1);
  EXPECT_TRUE(form_.DBConnection->Connected());
  EXPECT_EQ(form_.DBConnection->ConnectionString, before);

  TfrmMain fresh;  // list never opened: nothing happens
  std::string error;
  vcl::TStringList none;
  // Preset so that an unchanged 42 shows the call never set the total.
  progress_.Total = 42;
  fresh.UpdateAccountSets(progress_, none, error);
  EXPECT_EQ(progress_.Total, 42);
  EXPECT_EQ(error, "");
}

}  // namespace
