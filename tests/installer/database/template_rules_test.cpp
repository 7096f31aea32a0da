// The template update's index file lines, copy rule and row insert.
#include <gtest/gtest.h>

#include "db/recordset/recordset.h"
#include "installer/database/template_rules.h"

namespace {

using namespace std::string_literals;

TEST(IndexTableNames, LinesAndNames) {
  const struct {
    const char* why;
    std::string content;
    std::vector<std::string> names;
  } kCases[] = {
      {"empty file", "", {}},
      {"CR, LF and CR LF; the last break adds no line", "A=1\rB=2\nC=3\r\n", {"A", "B", "C"}},
      {"text before the first equals sign", "T1=x=y", {"T1"}},
      {"blank before the equals sign is kept", "T1 =x", {"T1 "}},
      {"leading blank is kept", " T1=x", {" T1"}},
      {"empty line and line without equals sign name the empty table", "A=1\r\n\r\nnoequals\r\nB=", {"A", "", "", "B"}},
      {"a NUL byte ends the text", "A=1\r\nB=2\0C=3"s, {"A", "B"}},
      {"code page 936 name, trail byte 0x3D is impossible", "\xb1\xed=1", {"\xb1\xed"}},  // 表
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(database::IndexTableNames(c.content), c.names);
  }
}

TEST(TemplateValue, CopyRuleByAdoType) {
  const std::optional<std::string> null;
  const struct {
    const char* why;
    int type;
    std::optional<std::string> value, copied;
  } kCases[] = {
      {"adVarChar trimmed", rs::adVarChar, " \t a b \r\n", "a b"},
      {"adVarWChar trimmed", rs::adVarWChar, "  x  ", "x"},
      {"adWChar trimmed", rs::adWChar, "x   ", "x"},
      {"adBSTR trimmed", rs::adBSTR, "\x01x\x1f", "x"},
      {"adVarChar NULL reads as empty text", rs::adVarChar, null, ""},
      {"adVarWChar NULL reads as empty text", rs::adVarWChar, null, ""},
      {"adChar keeps its blanks", rs::adChar, " A  ", " A  "},
      {"adChar NULL stays NULL", rs::adChar, null, null},
      {"adLongVarChar untouched", rs::adLongVarChar, " long ", " long "},
      {"adLongVarWChar untouched", rs::adLongVarWChar, " long ", " long "},
      {"integer as is", rs::adInteger, "-7", "-7"},
      {"integer NULL", rs::adInteger, null, null},
      {"empty text of a text type stays empty", rs::adVarChar, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(database::TemplateValue(c.type, c.value), c.copied);
  }
}

TEST(TemplateInsert, ColumnsAndMarkers) {
  EXPECT_EQ(database::TemplateInsert("T1 ", {"A", "dqid"}), "insert into T1 ([A],[dqid])values(?,?)");
  EXPECT_EQ(database::TemplateInsert("T", {"DQID"}), "insert into T([DQID])values(?)");
}

}  // namespace
