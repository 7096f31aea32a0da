// UpdateTemplateData on ADO's own saved recordsets, both forms of each: every value reaches its
// template table as its own type with its exact value. The tables' columns have no declared type, so
// each keeps the storage class that its value was bound as: typeof() shows it, quote() the value.
#include <gtest/gtest.h>

#include <cstdio>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "support/standin.h"

namespace {

using testing_support::Rows;

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(c));
    hex += digits;
  }
  return hex;
}

// flat_LongVarWChar_boundaries: row r holds "long-r-i 한글 " for i = 1 to 80, here as UTF-8.
std::string LongWideText(int row) {
  std::string text;
  for (int i = 1; i <= 80; ++i)
    text += "long-" + std::to_string(row) + "-" + std::to_string(i) + " \xED\x95\x9C\xEA\xB8\x80 ";  // 한글
  return text;
}

// large_varlen_fields: bytes 00 to FF, then 00 to 03.
std::string Bytes260() {
  std::string bytes;
  for (int i = 0; i < 260; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

const std::string kNull = "null NULL";

struct Case {
  const char* fixture;  // under cds/tablegram/, without the extension
  const char* columns;  // the fixture's columns
  const char* column;   // the column looked at
  std::vector<std::string> stored;  // typeof and quote() of its rows, or typeof and hex() where `hex`
  bool hex = false;
};

const Case kCases[] = {
    {"exhaustive/flat_Integer_boundaries", "ID, VALUE_FIELD", "VALUE_FIELD",
     {"integer -2147483647", "integer -1", "integer 0", "integer 1", "integer 2147483647", kNull}},
    {"exhaustive/flat_Numeric_boundaries", "ID, VALUE_FIELD", "VALUE_FIELD",
     {"text '-922337.5808'", "text '-1.2345'", "text '0.0000'", "text '1.2345'", "text '922337.5807'", kNull}},
    {"exhaustive/flat_Boolean_boundaries", "ID, VALUE_FIELD", "VALUE_FIELD",
     {"integer 0", "integer 1", "integer 0", "integer 1", "integer 0", kNull}},
    {"exhaustive/flat_DBTimeStamp_boundaries", "ID, VALUE_FIELD", "VALUE_FIELD",
     {"text '1899-12-30 00:00:00.000'", "text '1999-12-31 23:59:58.000'", "text '2000-01-01 00:00:01.000'",
      "text '2026-06-12 14:30:15.000'", "text '2038-01-19 03:14:07.000'", kNull}},
    // a changed row, an unchanged NULL and an inserted row; the deleted row is gone
    {"fuzz/fractional_timestamp", "ID, TS", "TS",
     {"text '2026-01-02 03:04:05.987'", kNull, "text '2026-04-05 06:07:08.250'"}},
    {"generated/types_basic", "ID, FLAG, AMOUNT, RATIO, WHEN_AT", "ID", {"integer 1", "integer -2"}},
    {"generated/types_basic", "ID, FLAG, AMOUNT, RATIO, WHEN_AT", "FLAG", {"integer 1", "integer 0"}},
    {"generated/types_basic", "ID, FLAG, AMOUNT, RATIO, WHEN_AT", "AMOUNT", {"text '1234.56'", "text '-7.89'"}},
    {"generated/types_basic", "ID, FLAG, AMOUNT, RATIO, WHEN_AT", "RATIO", {"real 3.14159", "real -0.25"}},
    {"generated/types_basic", "ID, FLAG, AMOUNT, RATIO, WHEN_AT", "WHEN_AT",
     {"text '2001-02-03 04:05:06.000'", "text '1999-12-31 23:59:58.000'"}},
    {"fuzz/large_varlen_fields", "ID, VC300, VWC300, VB300", "VB300", {"blob " + Hex(Bytes260()), "null "}, true},
    {"exhaustive/flat_LongVarWChar_boundaries", "ID, VALUE_FIELD", "VALUE_FIELD",
     {"text " + Hex(LongWideText(0)), "text " + Hex(LongWideText(1)), "text " + Hex(LongWideText(2)),
      "text " + Hex(LongWideText(3)), "text " + Hex(LongWideText(4)), "null "},
     true},
};

TEST(TemplateTypes, EachValueArrivesAsItsOwnType) {
  testing_support::StandinRoot root;
  testing_support::ScratchDir dir;
  std::vector<std::string> tables;
  std::string index;
  root.CreateCatalog(".", "Acc_System", {"create table ST_UPDATETAB(TAB_NAME varchar(50))"});
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    for (const char* form : {"xml", "adtg"}) {
      const std::string table = "T" + std::to_string(i) + "_" + form;
      root.Exec(".", "Acc_System", {"create table " + table + "(DQID, " + kCases[i].columns + ")"});
      testing_support::WriteFileBytes(dir / (table + ".CDS"), testing_support::ReadFileBytes(testing_support::FixturePath(
                                                                   std::string("cds/tablegram/") + kCases[i].fixture + "." + form)));
      tables.push_back(table);
      index += table + "=1\r\n";
    }
  testing_support::WriteFileBytes(dir / "TaxTemplate.ini", index);
  TfrmMain form;
  form.DBServer = ".";
  form.AreaCode = "44";
  form.IndexFileName = dir / "TaxTemplate.ini";
  TPbFrm progress;
  std::string error;
  form.UpdateTemplateData(progress, error);
  EXPECT_EQ(error, "");
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const Case& c = kCases[t / 2];
    SCOPED_TRACE(tables[t] + " " + c.fixture + " " + c.column);
    Rows expected;
    for (const std::string& value : c.stored) expected.push_back({"44", value});
    const std::string column = c.column;
    EXPECT_EQ(root.Query(".", "Acc_System",
                         "select DQID, typeof(" + column + ")||' '||" + (c.hex ? "hex(" : "quote(") + column + ") from " +
                             tables[t] + " order by rowid"),
              expected);
  }
}

}  // namespace
