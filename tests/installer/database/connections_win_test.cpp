#include <gtest/gtest.h>

#include "installer/Unt_Main.h"
#include "installer/database/log_entries_win.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "support/standin.h"

namespace {

using testing_support::Rows;
using testing_support::StandinRoot;

// The system catalog that the probe, the version check and the account list read.
constexpr char kSystem[] = "Acc_System";
// The two tables the form reads from the system catalog: the version row and the account list with
// product type and version.
const char* const kSchema[] = {
    "create table ST_Version(DBVersion varchar(20), SoftVersion varchar(20))",
    "create table ST_ACCOUNT(CACC_ID varchar(10), CACC_NAME varchar(50), cProductType varchar(10), FVersion varchar(20))",
};

class ConnectionsTest : public ::testing::Test {
 protected:
  // Creates the system catalog on `source` with the schema above and then the test's own
  // statements, so callers pass only inserts.
  void System(const std::string& source, const std::vector<std::string>& sql) {
    std::vector<std::string> all(std::begin(kSchema), std::end(kSchema));
    all.insert(all.end(), sql.begin(), sql.end());
    root_.CreateCatalog(source, kSystem, all);
  }
  // Walks the account query from its first row and collects the ids. An inactive query, as after a
  // failed OpenAccountList, gives an empty list without being read.
  std::vector<std::string> ListedIds() {
    std::vector<std::string> ids;
    if (!form_.AccountQuery->Active()) return ids;
    for (form_.AccountQuery->First(); !form_.AccountQuery->Eof(); form_.AccountQuery->Next())
      ids.push_back(form_.AccountQuery->FieldAsString(host::kAccountIdColumn));
    return ids;
  }
  // Connects to the default instance and runs the version check. The error starts as "old", so a
  // result of "" shows that CheckVersion cleared it rather than leaving it.
  std::string Check() {
    form_.DBServer = host::kDefaultServer;
    form_.ConnectSystemDB();
    std::string error = "old";
    form_.CheckVersion(error);
    return error;
  }
  // Built before and destroyed after root_ and form_, so the lock is held for as long as the form
  // can write entries.
  testing_support::LogWriterLock logLock_;  // first in, last out
  StandinRoot root_;
  TfrmMain form_;
};

// The probe succeeds only where an instance holds Acc_System. A missing instance and an instance
// without that catalog both leave SystemDBConnected false, and the probe uses a one-second
// connection timeout.
TEST_F(ConnectionsTest, ProbeAnswersOnlyWhereTheSystemCatalogIs) {
  form_.DBServer = host::kDefaultServer;
  form_.ConnectSystemDB();  // no instance at all
  EXPECT_FALSE(form_.SystemDBConnected);
  EXPECT_EQ(form_.DBConnection->ConnectionTimeout, 1);
  root_.AddInstance(host::kDefaultServer);
  form_.ConnectSystemDB();  // instance without Acc_System: a refused login
  EXPECT_FALSE(form_.SystemDBConnected);
  System(host::kDefaultServer, {});
  form_.ConnectSystemDB();
  EXPECT_TRUE(form_.SystemDBConnected);
  EXPECT_TRUE(form_.DBConnection->Connected());
  std::string error = "old";
  // Closed so that the probe of the named instance starts with no connection. That instance has no
  // system catalog, so the probe fails.
  form_.DBConnection->Close();
  form_.DBServer = host::kNamedServer;
  form_.ConnectSystemDB();
  EXPECT_FALSE(form_.SystemDBConnected);
  form_.CheckVersion(error);  // nothing read, the text cleared
  EXPECT_EQ(error, "");
}

// Each case builds its own ST_Version rows. The database's version is trimmed of blanks and
// control characters, the manifest's is not, and letter case counts. A missing, NULL or blank
// database version gives the empty-version text. Any other mismatch names the first row's software
// version, with "" for NULL.
TEST_F(ConnectionsTest, VersionCheck) {
  const std::string patchEmpty = std::string(msg::kPatchVersionPrefix) + "S1" + msg::kVersionEmptySuffix;
  const auto differs = [](const std::string& soft) {
    return std::string(msg::kPatchVersionPrefix) + "S1" + msg::kVersionSoftware + soft + msg::kVersionDiffersSuffix;
  };
  const struct {
    const char* why;
    std::vector<std::string> rows;
    const char* manifest;
    std::string error;
  } kCases[] = {
      {"equal", {"insert into ST_Version values('1.0.5','2.0')"}, "1.0.5", ""},
      {"blanks and control characters around the database's",
       {"insert into ST_Version values(' '||char(9)||'1.0.5'||char(13)||char(10)||' ','2.0')"}, "1.0.5", ""},
      {"blank around the manifest's never matches", {"insert into ST_Version values('1.0.5',' 2.0 ')"}, " 1.0.5",
       differs("2.0")},
      {"letter case counts", {"insert into ST_Version values('1.0.5A','2.0')"}, "1.0.5a", differs("2.0")},
      {"empty table", {}, "1.0.5", patchEmpty},
      {"NULL version", {"insert into ST_Version values(NULL,'2.0')"}, "1.0.5", patchEmpty},
      {"blank version", {"insert into ST_Version values('  ','2.0')"}, "", patchEmpty},
      {"first row counts", {"insert into ST_Version values('1.0.4','2.0')", "insert into ST_Version values('1.0.5','2.1')"},
       "1.0.5", differs("2.0")},
      {"NULL software version", {"insert into ST_Version values('1.0.4',NULL)"}, "1.0.5", differs("")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // A fresh root per case gives each case its own catalog, with no rows left over from the
    // previous one.
    StandinRoot root;
    std::vector<std::string> all(std::begin(kSchema), std::end(kSchema));
    all.insert(all.end(), c.rows.begin(), c.rows.end());
    root.CreateCatalog(host::kDefaultServer, kSystem, all);
    // Closed so that Check reconnects and reads this case's catalog.
    form_.DBConnection->Close();
    form_.ProductVersion = c.manifest;
    form_.ProductSoftVersion = "S1";
    EXPECT_EQ(Check(), c.error);
  }
}

// In template mode the text starts with the template prefix instead of the patch prefix; the rest
// keeps the same form.
TEST_F(ConnectionsTest, TemplateModePrefix) {
  System(host::kDefaultServer, {"insert into ST_Version values('1','2')"});
  form_.TemplateMode = true;
  form_.ProductVersion = "3";
  form_.ProductSoftVersion = "S";
  EXPECT_EQ(Check(), std::string(msg::kTemplateVersionPrefix) + "S" + msg::kVersionSoftware + "2" + msg::kVersionDiffersSuffix);
}

// The system catalog lacks ST_Version, so ReadSystemVersion empties both outputs and CheckVersion
// treats the result as an empty version.
TEST_F(ConnectionsTest, UnreadableVersionTableEmptiesBoth) {
  root_.CreateCatalog(host::kDefaultServer, kSystem, {"create table other(a)"});
  form_.DBServer = host::kDefaultServer;
  std::string db = "x", soft = "y";
  form_.ReadSystemVersion(db, soft);
  EXPECT_EQ(db, "");
  EXPECT_EQ(soft, "");
  form_.ProductSoftVersion = "S";
  EXPECT_EQ(Check(), std::string(msg::kPatchVersionPrefix) + "S" + msg::kVersionEmptySuffix);
}

// Row 0003 has no ACC_ catalog and 0004 is newer than any product version below, so neither is
// ever listed. Rows 0005 and 0006 put quotes in the type and the version to show that filter
// values are quoted correctly.
TEST_F(ConnectionsTest, AccountList) {
  System(host::kDefaultServer,
         {"insert into ST_ACCOUNT values('0001','A','P1','1.0')", "insert into ST_ACCOUNT values('0002','B','P2','1.0')",
          "insert into ST_ACCOUNT values('0003','C','P1','1.0')",  // no database
          "insert into ST_ACCOUNT values('0004','D','P1','2.0')",  // too new
          "insert into ST_ACCOUNT values('0005','E','P''1','1.0')",
          "insert into ST_ACCOUNT values('0006','F','P1','1.5''')"});
  // 0003 gets no catalog, so the existence check in the query drops it.
  for (const char* id : {"0001", "0002", "0004", "0005", "0006"})
    root_.CreateCatalog(host::kDefaultServer, std::string("ACC_") + id);
  const struct {
    const char* why;
    bool templateMode;
    const char* type;
    const char* version;
    std::vector<std::string> ids;
  } kCases[] = {
      {"patch mode: the product type only", false, "P1", "1.5", {"0001"}},
      {"template mode: every type", true, "P1", "1.5", {"0001", "0002", "0005"}},
      {"quote in the product type", false, "P'1", "1.5", {"0005"}},
      {"quote in the version", false, "P1", "1.5'", {"0001", "0006"}},
      {"no match is no error", false, "P9", "1.5", {}},
  };
  form_.DBServer = host::kDefaultServer;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    form_.TemplateMode = c.templateMode;
    form_.ProductType = c.type;
    form_.ProductVersion = c.version;
    std::string error;
    // Each call reopens the query with this case's filter. An empty error and an active query are
    // expected even when nothing matches.
    form_.OpenAccountList(error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(form_.AccountQuery->Active());
    EXPECT_EQ(ListedIds(), c.ids);
  }
  // The query text left by the last case: the type and version filters, then the check that a
  // database named ACC_ plus the id exists in master.dbo.sysdatabases.
  const std::vector<std::string> lines = form_.AccountQuery->SQL.Items();
  EXPECT_EQ(lines, (std::vector<std::string>{"select CACC_ID,CACC_NAME from ST_ACCOUNT where cProductType='P9' and ",
                                             "FVersion <= '1.5'",
                                             "and exists(select 1 from master.dbo.sysdatabases  where   name= 'ACC_'+CACC_ID)"}));
}

// The system catalog lacks ST_ACCOUNT, so the error is the account-list failure text followed by
// the driver's message, and the query stays inactive.
TEST_F(ConnectionsTest, AccountListFailure) {
  root_.CreateCatalog(host::kDefaultServer, kSystem, {"create table ST_Version(DBVersion, SoftVersion)"});
  form_.DBServer = host::kDefaultServer;
  std::string error;
  form_.OpenAccountList(error);
  EXPECT_EQ(error.rfind(msg::kAccountListFailed, 0), 0u) << error;
  EXPECT_NE(error.find("ST_ACCOUNT"), std::string::npos) << error;  // the driver's message follows
  EXPECT_FALSE(form_.AccountQuery->Active());
}

// Catalog names match regardless of letter case, so "acc_0001" opens Acc_0001. A missing catalog
// returns false and leaves the connection closed, with its connection string still naming that
// catalog on the named instance.
TEST_F(ConnectionsTest, ConnectAccountDB) {
  System(host::kNamedServer, {});
  root_.CreateCatalog(host::kNamedServer, "Acc_0001");
  form_.DBServer = host::kNamedServer;
  EXPECT_TRUE(form_.ConnectAccountDB("acc_0001"));
  EXPECT_TRUE(form_.DBConnection->Connected());
  EXPECT_FALSE(form_.ConnectAccountDB("Acc_0002"));
  EXPECT_FALSE(form_.DBConnection->Connected());
  EXPECT_NE(form_.DBConnection->ConnectionString.find("Initial Catalog=Acc_0002;Data Source=.\\QxSrvDB"),
            std::string::npos);
}

}  // namespace
