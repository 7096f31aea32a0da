#include "db/ado.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/connection_impl_win.h"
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
  // After the data layer gave up a connection that the driver would not close: it counts as closed,
  // and opening it again makes a new connection, which does not see the transaction's work.
  void ExpectClosedAndReopened(db::TADOConnection& connection) {
    EXPECT_FALSE(connection.Connected());
    try {
      connection.Execute("delete from t");
      ADD_FAILURE() << "executed";
    } catch (const vcl::EDatabaseError& e) {
      EXPECT_STREQ(e.what(), db::kNotConnected);
    }
    connection.Open();
    db::TADOQuery query;
    query.Connection = &connection;
    query.SQL.Add("select count(*) as n from t");
    query.Open();
    EXPECT_EQ(query.FieldAsString("n"), "3");
  }
  StandinRoot root_;
};

// A connection handle that the data layer abandoned, still connected with its transaction open, and
// a statement on it that waits for data at execution; the test closes them at its end.
struct AbandonedHandle {
  SQLHDBC dbc;
  SQLHSTMT stmt = nullptr;
  ~AbandonedHandle() {
    if (stmt) ::SQLCancel(stmt);
    ::SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    ::SQLDisconnect(dbc);
    if (stmt) ::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    ::SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  }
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

// The SQLite driver refuses to disconnect while a transaction is open (25000), as SQL Server's does.
TEST_F(AdoTest, DisconnectRefusedWithATransactionOpen) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  connection.BeginTrans();
  connection.Execute("delete from t");
  const AbandonedHandle handle{connection.impl().dbc.get()};
  EXPECT_FALSE(connection.impl().dbc.Disconnect());
  ExpectClosedAndReopened(connection);
}

// A statement that waits for data at execution makes the driver manager refuse the commit, the
// rollback and the disconnect alike (HY010).
TEST_F(AdoTest, CommitWhoseRollbackAndDisconnectFailLeavesTheTransactionOpen) {
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  connection.BeginTrans();
  connection.Execute("delete from t");
  AbandonedHandle handle{connection.impl().dbc.get()};
  ASSERT_EQ(::SQLAllocHandle(SQL_HANDLE_STMT, handle.dbc, &handle.stmt), SQL_SUCCESS);
  std::wstring insertW = L"insert into t(id) values(?)";
  SQLLEN atExecution = SQL_DATA_AT_EXEC;
  ASSERT_EQ(::SQLPrepareW(handle.stmt, reinterpret_cast<SQLWCHAR*>(insertW.data()), SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(
      ::SQLBindParameter(handle.stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, nullptr, 0, &atExecution),
      SQL_SUCCESS);
  ASSERT_EQ(::SQLExecute(handle.stmt), SQL_NEED_DATA);
  try {
    connection.CommitTrans();
    ADD_FAILURE() << "committed";
  } catch (const vcl::EDatabaseError& e) {
    EXPECT_THAT(e.what(), testing::EndsWith(db::kTransactionMayBeOpen));
    EXPECT_GT(std::string(e.what()).size(), std::string(db::kTransactionMayBeOpen).size());  // the driver's message
  }
  ExpectClosedAndReopened(connection);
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
