#include "db/connection_string.h"
#include "db/quote.h"

#include <gtest/gtest.h>

namespace {

constexpr char kSystem[] =
    "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Acc_System;Data Source=.";

TEST(ConnectionStringValue, EntriesByName) {
  const struct {
    const char* why;
    const char* text;
    const char* name;
    std::optional<std::string> value;
  } kCases[] = {
      {"catalog", kSystem, "Initial Catalog", "Acc_System"},
      {"last entry, no semicolon after it", kSystem, "Data Source", "."},
      {"name without regard to case", kSystem, "data source", "."},
      {"named instance keeps its backslash",
       "Initial Catalog=Acc_0001;Data Source=.\\QxSrvDB", "Data Source", ".\\QxSrvDB"},
      {"blanks around name and value", " Data Source = srv ;", "Data Source", "srv"},
      {"missing entry", kSystem, "User ID", std::nullopt},
      {"empty value", "Initial Catalog=;Data Source=.", "Initial Catalog", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(db::ConnectionStringValue(c.text, c.name), c.value);
  }
}

TEST(SqlServerOdbcString, MapsCatalogAndSource) {
  EXPECT_EQ(db::SqlServerOdbcString(kSystem),
            "Driver={SQL Server};Server=.;Database=Acc_System;Trusted_Connection=Yes");
  EXPECT_EQ(db::SqlServerOdbcString(
                "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Acc_0001;"
                "Data Source=.\\QxSrvDB"),
            "Driver={SQL Server};Server=.\\QxSrvDB;Database=Acc_0001;Trusted_Connection=Yes");
}

TEST(OdbcAttributeValue, BracesWhatWouldEndTheEntry) {
  EXPECT_EQ(db::OdbcAttributeValue("/tmp/a b/x.db"), "/tmp/a b/x.db");
  EXPECT_EQ(db::OdbcAttributeValue("a;b"), "{a;b}");
  EXPECT_EQ(db::OdbcAttributeValue("a}b"), "{a}}b}");
}

}  // namespace

namespace {

TEST(QuotedStr, DoublesSingleQuotes) {
  const struct {
    const char* text;
    const char* quoted;
  } kCases[] = {{"", "''"}, {"P1", "'P1'"}, {"a'b", "'a''b'"}, {"''", "''''''"}, {"\xD5\xCB'", "'\xD5\xCB'''"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(db::QuotedStr(c.text), c.quoted);
  }
}

}  // namespace
