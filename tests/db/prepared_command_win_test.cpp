#include <gtest/gtest.h>

#include "db/ado.h"
#include "support/standin.h"
#include "vcl/exceptions.h"

namespace {

using testing_support::OleDbString;
using testing_support::Rows;
using testing_support::StandinRoot;

TEST(PreparedCommand, InsertsRowByRow) {
  StandinRoot root;
  root.CreateCatalog(".", "Acc_System", {"create table T1(n integer, s varchar(10), DQID varchar(4))"});
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  connection.Open();
  {
    db::PreparedCommand insert(connection, "insert T1(n,s,DQID)values(?,?,?)");
    insert.Execute({"1", "a'b", "01"});
    insert.Execute({std::nullopt, "", "01"});
    insert.Execute({"3", std::nullopt, "\xB1\xB1"});  // 北
    insert.Execute({"4", std::string(5000, 'x'), "01"});
    EXPECT_THROW(insert.Execute({"5", "x"}), vcl::EDatabaseError);  // a marker left unbound
  }
  EXPECT_EQ(root.Query(".", "Acc_System", "select n, s, DQID, typeof(n) from T1 where length(s) < 10 or s is null order by rowid"),
            (Rows{{"1", "a'b", "01", "integer"}, {std::nullopt, "", "01", "null"}, {"3", std::nullopt, "\xB1\xB1", "integer"}}));
  EXPECT_EQ(root.Query(".", "Acc_System", "select length(s) from T1 where n=4"), (Rows{{"5000"}}));
}

TEST(PreparedCommand, FailuresAndAClosedConnection) {
  StandinRoot root;
  root.CreateCatalog(".", "Acc_System", {"create table T1(n integer primary key)"});
  db::TADOConnection connection;
  connection.ConnectionString = OleDbString("Acc_System", ".");
  EXPECT_THROW(db::PreparedCommand(connection, "insert into T1 values(?)"), vcl::EDatabaseError);  // not open
  connection.Open();
  EXPECT_THROW(  // refused at the prepare or, where the driver defers it, at the first execution
      {
        db::PreparedCommand bad(connection, "insert into nosuch values(?)");
        bad.Execute({"1"});
      },
      vcl::EDatabaseError);
  EXPECT_THROW(db::PreparedCommand(connection, ""), vcl::EDatabaseError);
  db::PreparedCommand insert(connection, "insert into T1 values(?)");
  insert.Execute({"1"});
  EXPECT_THROW(insert.Execute({"1"}), vcl::EDatabaseError);  // duplicate key
  connection.Close();
  EXPECT_THROW(insert.Execute({"2"}), vcl::EDatabaseError);
  connection.Open();
  EXPECT_THROW(insert.Execute({"2"}), vcl::EDatabaseError);  // prepared on the earlier connection
  EXPECT_EQ(root.Query(".", "Acc_System", "select n from T1"), (Rows{{"1"}}));
}

}  // namespace
