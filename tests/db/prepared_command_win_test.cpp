#include <gtest/gtest.h>

#include "db/ado.h"
#include "support/standin.h"
#include "vcl/exceptions.h"

namespace {

using testing_support::OleDbString;
using testing_support::Rows;
using testing_support::StandinRoot;
using T = db::ParamType;
using namespace std::string_literals;

db::Parameter Text(std::optional<std::string> value) { return {T::kText, std::move(value)}; }

// Acc_System of the default instance, made with `sql`, and a connection open on it.
struct OpenCatalog {
  explicit OpenCatalog(const std::string& sql) {
    root.CreateCatalog(".", "Acc_System", {sql});
    connection.ConnectionString = OleDbString("Acc_System", ".");
    connection.Open();
  }
  StandinRoot root;
  db::TADOConnection connection;
};

TEST(PreparedCommand, InsertsRowByRow) {
  OpenCatalog catalog("create table T1(n integer, s varchar(10), DQID varchar(4))");
  StandinRoot& root = catalog.root;
  db::TADOConnection& connection = catalog.connection;
  {
    db::PreparedCommand insert(connection, "insert T1(n,s,DQID)values(?,?,?)");
    insert.Execute({{T::kInteger, "1"}, Text("a'b"), Text("01")});
    insert.Execute({{T::kInteger, std::nullopt}, Text(""), Text("01")});
    insert.Execute({{T::kInteger, "3"}, Text(std::nullopt), Text("\xB1\xB1")});  // 北
    insert.Execute({{T::kInteger, "4"}, Text(std::string(5000, 'x')), Text("01")});
    EXPECT_THROW(insert.Execute({{T::kInteger, "5"}, Text("x")}), vcl::EDatabaseError);  // a marker left unbound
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
        bad.Execute({{T::kInteger, "1"}});
      },
      vcl::EDatabaseError);
  EXPECT_THROW(db::PreparedCommand(connection, ""), vcl::EDatabaseError);
  db::PreparedCommand insert(connection, "insert into T1 values(?)");
  const std::vector<db::Parameter> one = {{T::kInteger, "1"}}, two = {{T::kInteger, "2"}};
  insert.Execute(one);
  EXPECT_THROW(insert.Execute(one), vcl::EDatabaseError);  // duplicate key
  EXPECT_THROW(insert.Execute({{T::kInteger, "2x"}}), vcl::EDatabaseError);  // not an integer
  connection.Close();
  EXPECT_THROW(insert.Execute(two), vcl::EDatabaseError);
  connection.Open();
  EXPECT_THROW(insert.Execute(two), vcl::EDatabaseError);  // prepared on the earlier connection
  EXPECT_EQ(root.Query(".", "Acc_System", "select n from T1"), (Rows{{"1"}}));
}

// The stand-in's columns without a declared type keep the storage class that the driver was given:
// typeof() shows which C type a value was bound as, quote() its exact value.
TEST(PreparedCommand, BindsEachValueAsItsType) {
  const std::string blob9000 = std::string(8999, '\x7f') + '\0';
  const struct {
    const char* why;
    db::Parameter value;
    const char* stored;
  } kCases[] = {
      {"text", Text("a'b"), "text 'a''b'"},
      {"text is code page 936", Text("\xB1\xB1"), "text '\xB1\xB1'"},  // 北
      {"wide text as it stands", {T::kWideText, "e\x88"s}, "text '\xB2\xB9'"},  // 补 = U+8865
      {"integer", {T::kInteger, "-9223372036854775808"}, "integer -9223372036854775808"},
      {"unsigned", {T::kUnsigned, "255"}, "integer 255"},
      {"double, not its text", {T::kDouble, "1e+06"}, "real 1000000.0"},
      {"small double", {T::kDouble, "0.0001"}, "real 0.0001"},
      {"single: the float's own value", {T::kSingle, "5.3249998"}, "real 5.32499980926513671875e+00"},
      {"boolean", {T::kBoolean, "1"}, "integer 1"},
      {"decimal as its text", {T::kDecimal, "-0.05"}, "text '-0.05'"},
      {"date", {T::kDate, "1999-12-31"}, "text '1999-12-31'"},
      {"time", {T::kTime, "23:59:58"}, "text '23:59:58'"},
      {"timestamp cut to milliseconds", {T::kTimestamp, "2026-01-02 03:04:05.987654321"}, "text '2026-01-02 03:04:05.987'"},
      {"GUID: the structure's bytes", {T::kGuid, "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
       "blob X'67452301AB89EFCD0123456789ABCDEF'"},
      {"binary with its zero bytes", {T::kBinary, "\x04\0\xde\xad"s}, "blob X'0400DEAD'"},
      {"NULL of a type", {T::kTimestamp, std::nullopt}, "null NULL"},
      {"NULL of binary", {T::kBinary, std::nullopt}, "null NULL"},
  };
  OpenCatalog catalog("create table T(v)");
  StandinRoot& root = catalog.root;
  db::PreparedCommand insert(catalog.connection, "insert T(v)values(?)");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    root.Exec(".", "Acc_System", {"delete from T"});
    insert.Execute({c.value});
    EXPECT_EQ(root.Query(".", "Acc_System", "select typeof(v)||' '||quote(v) from T"), (Rows{{c.stored}}));
  }
  root.Exec(".", "Acc_System", {"delete from T"});
  insert.Execute({{T::kWideText, "\x5c\xd5"s}});  // 한 = U+D55C, which code page 936 lacks
  insert.Execute({{T::kBinary, blob9000}});        // a long binary value
  EXPECT_EQ(root.Query(".", "Acc_System", "select typeof(v), length(v), hex(substr(v, length(v) - 1)) from T"),
            (Rows{{"text", "1", "ED959C"}, {"blob", "9000", "7F00"}}));
}

}  // namespace
