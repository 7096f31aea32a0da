#include "db/ado.h"

#include <gtest/gtest.h>

#include "support/standin.h"
#include "vcl/exceptions.h"
#include "win/file.h"

namespace {

using testing_support::OleDbString;
using testing_support::Rows;
using testing_support::StandinRoot;

class AdoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.CreateCatalog(".", "Acc_System",
                        {"create table t(id integer, name text)", "insert into t values(1,'one')",
                         "insert into t values(2,NULL)", "insert into t values(3,'')"});
  }
  void ExpectOpenFails(const std::string& catalog, const std::string& source) {
    db::TADOConnection connection;
    connection.ConnectionString = OleDbString(catalog, source);
    EXPECT_THROW(connection.Open(), vcl::EDatabaseError);
    EXPECT_FALSE(connection.Connected());
  }
  StandinRoot root_;
};

TEST_F(AdoTest, ConnectsToCatalogsOfAnsweringInstances) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("ACC_SYSTEM", ".");  // catalogs without regard to case
  connection.Open();
  EXPECT_TRUE(connection.Connected());
  connection.Close();
  EXPECT_FALSE(connection.Connected());
  connection.Close();  // nothing happens when closed
}

TEST_F(AdoTest, MissingInstanceOrCatalogRefusesTheConnection) {
  ExpectOpenFails("Acc_System", ".\\QxSrvDB");  // no instance folder
  ExpectOpenFails("Acc_0001", ".");             // no catalog file
  EXPECT_FALSE(win::FileExists(root_.CatalogFile(".", "Acc_0001")));  // and none was made
  ExpectOpenFails("Acc_System", "server");
  ExpectOpenFails("..\\default\\Acc_System", ".");
}

TEST_F(AdoTest, QueryHoldsRowsOnTheClient) {
  db::TADOQuery query;
  query.ConnectionString = OleDbString("Acc_System", ".");
  query.SQL.Add("select id, name");
  query.SQL.Add("from t order by id");
  query.Open();
  ASSERT_TRUE(query.Active());
  EXPECT_EQ(query.RecordCount(), 3);
  ASSERT_EQ(query.Columns().size(), 2u);
  EXPECT_EQ(query.Columns()[1].name, "name");
  EXPECT_TRUE(query.HasField("NAME"));
  EXPECT_FALSE(query.HasField("other"));
  std::vector<std::optional<std::string>> names;
  for (query.First(); !query.Eof(); query.Next()) names.push_back(query.Field("Name"));
  EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"one", std::nullopt, ""}));
  EXPECT_EQ(query.FieldAsString("id"), "3");  // past the end the cursor stays on the last row
  EXPECT_THROW(query.Field("missing"), vcl::EDatabaseError);
  query.First();
  EXPECT_EQ(query.FieldAsString("ID"), "1");
  query.Close();
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.RecordCount(), 0);
}

TEST_F(AdoTest, EmptyRowsetReadsAsNull) {
  db::TADOQuery query;
  query.ConnectionString = OleDbString("Acc_System", ".");
  query.SQL.Add("select * from t where 0");
  query.Open();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.Field("name"), std::nullopt);
}

TEST_F(AdoTest, FailuresCarryTheDriversMessage) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  try {
    connection.Execute("select * from no_such_table");
    FAIL() << "no exception";
  } catch (const vcl::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
  }
  EXPECT_THROW(connection.Execute(""), vcl::EDatabaseError);
  db::TADOQuery query;
  query.Connection = &connection;
  query.SQL.Add("delete from t where id=99");
  EXPECT_THROW(query.Open(), vcl::EDatabaseError);  // no rowset
}

TEST_F(AdoTest, TransactionsCommitAndRollBackSeveralStatements) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  connection.BeginTrans();
  connection.Execute("insert t(id,name)values(10,'a;b');\r\ndelete t where id=1\r\n");
  connection.RollbackTrans();
  connection.BeginTrans();
  connection.Execute("insert t(id,name)values(11,'x'); insert t(id,name)values(12,'y')");
  connection.CommitTrans();
  connection.Close();
  EXPECT_EQ(root_.Query(".", "Acc_System", "select id from t order by id"),
            (Rows{{"1"}, {"2"}, {"3"}, {"11"}, {"12"}}));
}

TEST_F(AdoTest, CloseInsideATransactionDropsItsWork) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  connection.BeginTrans();
  connection.Execute("delete from t");
  connection.Close();
  EXPECT_EQ(root_.Query(".", "Acc_System", "select count(*) from t"), (Rows{{"3"}}));
}

TEST_F(AdoTest, SharedConnectionAndChineseText) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  db::TADOQuery query;
  query.Connection = &connection;
  query.SQL.Add("insert into t values(4,'\xD5\xCB\xCC\xD7')");  // 账套
  query.ExecSQL();  // opens the shared connection
  EXPECT_TRUE(connection.Connected());
  query.SQL.Clear();
  query.SQL.Add("select name from t where id=4");
  query.Open();
  EXPECT_EQ(query.FieldAsString("name"), "\xD5\xCB\xCC\xD7");
}

TEST_F(AdoTest, SysDatabasesListsTheInstancesCatalogs) {
  root_.CreateCatalog(".", "acc_0001");
  db::TADOQuery query;
  query.ConnectionString = OleDbString("Acc_System", ".");
  query.SQL.Add("select id from t where exists(select 1 from master.dbo.sysdatabases  where   name= 'ACC_'+'0001')");
  query.SQL.Add("and id=1");
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);
}

TEST_F(AdoTest, GuardedAlterAddsAColumnOnce) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  const std::string command =
      "if not exists(select * from syscolumns  where id=object_id(N'[dbo].[t]') and name in('bUpdate'))\r\n"
      "alter table t add bUpdate varchar(1)\r\n";
  connection.Execute(command);
  connection.Execute(command);  // the column is there: nothing runs
  EXPECT_EQ(root_.Query(".", "Acc_System", "select count(*) from pragma_table_info('t') where name='bUpdate'"),
            (Rows{{"1"}}));
}

}  // namespace
