// The two database passes of a patch package, as the install sequence runs them: the default
// instance, then the named one, with the disconnect between them.
#include <gtest/gtest.h>

#include "installer/Unt_Main.h"
#include "installer/database/log_entries_win.h"
#include "installer/Unt_Pb.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "support/scratch.h"
#include "support/standin.h"

namespace {

using testing_support::Rows;
using testing_support::StandinRoot;

// What RunPasses reached: the error text carried through both passes, and whether the second pass
// ended.
struct Outcome {
  std::string error;
  bool finished = false;  // reached the end of the passes
};

// One pass: probe, version check, account-set list, both script lists.
bool Pass(TfrmMain& form, TPbFrm& progress, std::string& error) {
  // A failed probe is not an error. CheckVersion then leaves error empty, and the pass ends
  // successfully with nothing run.
  form.ConnectSystemDB();
  form.CheckVersion(error);
  // A version mismatch stops the whole run before the account list opens.
  if (!error.empty()) return false;
  if (!form.SystemDBConnected) return true;
  form.OpenAccountList(error);
  if (!error.empty()) return false;
  // Both script lists run on each listed account set. Refused connections append to error, but the
  // pass does not check it here.
  form.UpdateAccountSets(progress, *form.ScriptsBeforeIndex, error);
  form.UpdateAccountSets(progress, *form.ScriptsAfterIndex, error);
  return true;
}

// Runs the default instance first, then the named one. The connection is closed between passes so
// the second probe connects anew. A false pass returns at once with finished still false.
Outcome RunPasses(TfrmMain& form) {
  TPbFrm progress;
  Outcome outcome;
  form.DBServer = host::kDefaultServer;
  if (!Pass(form, progress, outcome.error)) return outcome;
  form.DBServer = host::kNamedServer;
  form.DBConnection->Close();
  if (!Pass(form, progress, outcome.error)) return outcome;
  outcome.finished = true;
  return outcome;
}

class DatabasePassesTest : public ::testing::Test {
 protected:
  // a.sql goes on the before list and b.sql on the after list, so each account set gets 'a' and
  // then 'b'.
  void SetUp() override {
    form_.ProductType = "P";
    form_.ProductVersion = "5.1";
    form_.ProductSoftVersion = "S5";
    testing_support::WriteFileBytes(dir_ / "a.sql", "insert into t values('a')\r\nGO\r\n");
    testing_support::WriteFileBytes(dir_ / "b.sql", "insert into t values('b')");
    form_.ScriptsBeforeIndex->Add(dir_ / "a.sql");
    form_.ScriptsAfterIndex->Add(dir_ / "b.sql");
  }
  // A host whose ST_Version row has the given version and a software version of "soft" plus that
  // version. It lists one account set, 0001, of type P at version 1, and has that set's catalog
  // with table t.
  void Host(const std::string& source, const std::string& version) {
    root_.CreateCatalog(source, "Acc_System",
                        {"create table ST_Version(DBVersion, SoftVersion)",
                         "insert into ST_Version values('" + version + "','soft" + version + "')",
                         "create table ST_ACCOUNT(CACC_ID, CACC_NAME, cProductType, FVersion)",
                         "insert into ST_ACCOUNT values('0001','One','P','1')"});
    root_.CreateCatalog(source, "Acc_0001", {"create table t(a)"});
  }
  // Ordering by rowid gives insert order.
  Rows Values(const std::string& source) { return root_.Query(source, "Acc_0001", "select a from t order by rowid"); }

  testing_support::LogWriterLock logLock_;  // first in, last out
  StandinRoot root_;
  testing_support::ScratchDir dir_;
  TfrmMain form_;
};

// Neither instance has a catalog, so both probes fail quietly and the run finishes with no error.
TEST_F(DatabasePassesTest, NeitherInstanceAnswers) {
  const Outcome outcome = RunPasses(form_);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.error, "");
  EXPECT_FALSE(form_.SystemDBConnected);
  EXPECT_FALSE(form_.AccountQuery->Active());
}

TEST_F(DatabasePassesTest, BothInstancesUpdated) {
  Host(host::kDefaultServer, "5.1");
  Host(host::kNamedServer, "5.1");
  const Outcome outcome = RunPasses(form_);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(Values(host::kDefaultServer), (Rows{{"a"}, {"b"}}));
  EXPECT_EQ(Values(host::kNamedServer), (Rows{{"a"}, {"b"}}));
}

TEST_F(DatabasePassesTest, OnlyTheNamedInstanceAnswers) {
  Host(host::kNamedServer, "5.1");
  const Outcome outcome = RunPasses(form_);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(Values(host::kNamedServer), (Rows{{"a"}, {"b"}}));
}

// The first pass commits both scripts on the default instance before the second pass's check
// fails. Nothing is undone there, and the named instance stays empty. The message names the
// manifest's S5 and the database's soft5.0.
TEST_F(DatabasePassesTest, VersionMismatchOnTheSecondPassAfterTheFirstWasUpdated) {
  Host(host::kDefaultServer, "5.1");
  Host(host::kNamedServer, "5.0");
  const Outcome outcome = RunPasses(form_);
  EXPECT_FALSE(outcome.finished);
  EXPECT_EQ(outcome.error, std::string(msg::kPatchVersionPrefix) + "S5" + msg::kVersionSoftware + "soft5.0" +
                               msg::kVersionDiffersSuffix);
  EXPECT_EQ(Values(host::kDefaultServer), (Rows{{"a"}, {"b"}}));
  EXPECT_EQ(Values(host::kNamedServer), Rows{});
}

// A mismatch on the first pass returns before the named instance is probed, so neither instance
// gets rows.
TEST_F(DatabasePassesTest, VersionMismatchOnTheFirstPassStopsBeforeTheSecond) {
  Host(host::kDefaultServer, "4.9");
  Host(host::kNamedServer, "5.1");
  const Outcome outcome = RunPasses(form_);
  EXPECT_FALSE(outcome.finished);
  EXPECT_EQ(outcome.error.rfind(msg::kPatchVersionPrefix, 0), 0u);
  EXPECT_EQ(Values(host::kDefaultServer), Rows{});
  EXPECT_EQ(Values(host::kNamedServer), Rows{});
}

}  // namespace
