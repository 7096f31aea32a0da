// MarkAccountSetsForUpdate against the stand-in: the region of every listed account set, the bUpdate
// column added where missing, the flag set in the region's account sets only.
#include <gtest/gtest.h>

#include <windows.h>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "pub/Unt_Pub.h"
#include "support/log_writer_lock.h"
#include "support/standin.h"
#include "template_support.h"
#include "win/text.h"

namespace {

using testing_support::Rows;
using testing_support::StandinRoot;

constexpr char kServer[] = ".";
constexpr char kSystem[] = "Acc_System";

// An account set: its id, the cID rows of its ST_DQ, and whether BT_ZTINFO already has bUpdate.
struct AccountSet {
  std::string id;
  std::vector<std::string> regions;
  bool hasColumn = false;
  bool hasTable = true;
};

class TemplateFlagTest : public ::testing::Test {
 protected:
  void Create(const std::vector<AccountSet>& sets) {
    std::vector<std::string> system = {
        "create table ST_ACCOUNT(CACC_ID varchar(10), CACC_NAME varchar(50), cProductType varchar(10), FVersion varchar(20))",
        "create table ST_UPDATETAB(TAB_NAME varchar(50))"};
    for (const AccountSet& set : sets) {
      system.push_back("insert into ST_ACCOUNT values('" + set.id + "','name','P','1.0')");
      std::vector<std::string> sql = {"create table ST_DQ(cID varchar(10))"};
      if (set.hasTable) {
        sql.push_back(set.hasColumn ? "create table BT_ZTINFO(cName varchar(20), bUpdate varchar(1))"
                                    : "create table BT_ZTINFO(cName varchar(20))");
        sql.push_back("insert into BT_ZTINFO(cName) values('z1'),('z2')");
      }
      for (const std::string& region : set.regions) sql.push_back("insert into ST_DQ values('" + region + "')");
      root_.CreateCatalog(kServer, "Acc_" + set.id, sql);
    }
    root_.CreateCatalog(kServer, kSystem, system);
    form_.DBServer = kServer;
    form_.TemplateMode = true;
    form_.ProductVersion = "1.0";
    std::string error;
    form_.OpenAccountList(error);
    ASSERT_EQ(error, "");
  }
  // bUpdate of every BT_ZTINFO row, or "no column".
  std::string Flags(const std::string& id) {
    if (root_.Query(kServer, "Acc_" + id, "select name from pragma_table_info('BT_ZTINFO') where name='bUpdate'").empty())
      return "no column";
    std::string flags;
    for (const auto& row : root_.Query(kServer, "Acc_" + id, "select bUpdate from BT_ZTINFO order by rowid"))
      flags += row[0].value_or("N");
    return flags;
  }

  testing_support::LogWriterLock logLock_;  // first in, last out
  StandinRoot root_;
  TfrmMain form_;
};

TEST_F(TemplateFlagTest, RegionsCompared) {
  Create({{"0001", {"GD01"}},
          {"0002", {" \tGD01\r\n"}},  // blanks around cID
          {"0003", {"gd01"}},         // letter case counts
          {"0004", {}},               // no ST_DQ row: the empty region
          {"0005", {"GD01"}, true},   // bUpdate already there
          {"0006", {"XX01", "GD01"}},  // the first row decides
          {"0007", {"GD02"}}});
  form_.AreaCode = " GD01 ";  // trimmed for the comparison
  form_.MarkAccountSetsForUpdate();
  const struct { const char* id; const char* flags; } kExpected[] = {
      {"0001", "11"}, {"0002", "11"}, {"0003", "NN"}, {"0004", "NN"}, {"0005", "11"}, {"0006", "NN"}, {"0007", "NN"},
  };
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(Flags(e.id), e.flags);
  }
  EXPECT_TRUE(form_.AccountQuery->Eof());
}

TEST_F(TemplateFlagTest, BlankAreaCodeFlagsTheSetsWithoutRegion) {
  Create({{"0001", {}}, {"0002", {"GD01"}}, {"0003", {" "}}});
  form_.AreaCode = " ";
  form_.MarkAccountSetsForUpdate();
  EXPECT_EQ(Flags("0001"), "11");
  EXPECT_EQ(Flags("0002"), "NN");
  EXPECT_EQ(Flags("0003"), "11");
}

TEST_F(TemplateFlagTest, FailedColumnStepSkipsTheSet) {
  template_support::LogWatch log;
  Create({{"0001", {"GD01"}, false, false}, {"0002", {"GD01"}}});
  form_.AreaCode = "GD01";
  form_.MarkAccountSetsForUpdate();
  EXPECT_EQ(Flags("0002"), "11");
  {
    int logged = 0;
    for (const std::string& entry : log.Entries()) logged += entry.rfind("Acc_0001:", 0) == 0;
    EXPECT_EQ(logged, 1);
  }
}

// The caller's order in template mode: the update, its error text logged, then the flag.
TEST_F(TemplateFlagTest, SystemCatalogUnreachableStillFlags) {
  template_support::LogWatch log;
  Create({{"0001", {"GD01"}}, {"0002", {"GD02"}}});
  form_.AreaCode = "GD01";
  form_.IndexFileName = "C:\\nowhere\\TaxTemplate.ini";
  // Acc_System goes away after the account-set list was read
  const std::string file = root_.CatalogFile(kServer, kSystem);
  ASSERT_TRUE(::MoveFileW(win::Wide(file).c_str(), win::Wide(file + ".away").c_str()));
  TPbFrm progress;
  std::string error;
  form_.UpdateTemplateData(progress, error);
  ASSERT_EQ(error.rfind(msg::kConnectSystemFailed, 0), 0u);
  WriteLog(error);
  form_.MarkAccountSetsForUpdate();
  EXPECT_EQ(Flags("0001"), "11");
  EXPECT_EQ(Flags("0002"), "NN");
  EXPECT_EQ(form_.DBConnection->ConnectionTimeout, 15);
  {
    EXPECT_EQ(log.Count(error), 2);
  }
}

}  // namespace
