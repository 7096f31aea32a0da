// The template update's index file lines, copy rule and row insert.
#include <gtest/gtest.h>

#include "db/recordset/recordset.h"
#include "installer/database/template_rules.h"

namespace {

using namespace std::string_literals;

// Each line's text up to its first equals sign is a table name, with blanks kept. A line without
// an equals sign, or an empty line, gives the empty name. Line breaks may be CR, LF or CR LF.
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
  // The NUL case uses a std::string literal, so the content really includes the zero byte and the
  // text after it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(database::IndexTableNames(c.content), c.names);
  }
}

// TemplateValue picks a parameter type by ADO type and decides how the text is copied. The short
// text types are trimmed, and their NULL becomes empty text. adChar keeps its blanks and its NULL.
// The long text types are passed on untouched. Every other type keeps its text as given, NULL
// included.
TEST(TemplateValue, CopyRuleByAdoType) {
  using T = db::ParamType;
  const std::optional<std::string> null;
  const struct {
    const char* why;
    int type;
    std::optional<std::string> value;
    db::Parameter copied;
  } kCases[] = {
      {"adVarChar trimmed", rs::adVarChar, " \t a b \r\n", {T::kText, "a b"}},
      {"adVarWChar trimmed", rs::adVarWChar, "  x  ", {T::kText, "x"}},
      {"adWChar trimmed", rs::adWChar, "x   ", {T::kText, "x"}},
      {"adBSTR trimmed", rs::adBSTR, "\x01x\x1f", {T::kText, "x"}},
      {"adVarChar NULL reads as empty text", rs::adVarChar, null, {T::kText, ""}},
      {"adVarWChar NULL reads as empty text", rs::adVarWChar, null, {T::kText, ""}},
      {"empty text of a text type stays empty", rs::adVarChar, "", {T::kText, ""}},
      {"adChar keeps its blanks", rs::adChar, " A  ", {T::kText, " A  "}},
      {"adChar NULL stays NULL", rs::adChar, null, {T::kText, null}},
      {"adLongVarChar untouched", rs::adLongVarChar, " long ", {T::kText, " long "}},
      {"adLongVarWChar untouched, wide", rs::adLongVarWChar, " \0l\0 \0"s, {T::kWideText, " \0l\0 \0"s}},
      {"integer", rs::adInteger, "-7", {T::kInteger, "-7"}},
      {"integer NULL", rs::adInteger, null, {T::kInteger, null}},
      {"big integer", rs::adBigInt, "-9", {T::kInteger, "-9"}},
      {"unsigned integers", rs::adUnsignedTinyInt, "255", {T::kUnsigned, "255"}},
      {"unsigned big integer", rs::adUnsignedBigInt, null, {T::kUnsigned, null}},
      {"single", rs::adSingle, "5.3249998", {T::kSingle, "5.3249998"}},
      {"double", rs::adDouble, "1e+06", {T::kDouble, "1e+06"}},
      {"boolean", rs::adBoolean, "1", {T::kBoolean, "1"}},
      {"currency", rs::adCurrency, "1234.5", {T::kDecimal, "1234.5"}},
      {"numeric", rs::adNumeric, "-0.05", {T::kDecimal, "-0.05"}},
      {"decimal", rs::adDecimal, null, {T::kDecimal, null}},
      {"timestamp", rs::adDBTimeStamp, "2026-01-02 03:04:05", {T::kTimestamp, "2026-01-02 03:04:05"}},
      {"OLE date", rs::adDate, null, {T::kTimestamp, null}},
      {"file time", rs::adFileTime, null, {T::kTimestamp, null}},
      {"date", rs::adDBDate, "1999-12-31", {T::kDate, "1999-12-31"}},
      {"time", rs::adDBTime, "23:59:58", {T::kTime, "23:59:58"}},
      {"GUID", rs::adGUID, null, {T::kGuid, null}},
      {"binary with a zero byte", rs::adVarBinary, "\x04\0\xde\xad"s, {T::kBinary, "\x04\0\xde\xad"s}},
      {"long binary NULL", rs::adLongVarBinary, null, {T::kBinary, null}},
  };
  // The cases use the \x01 and \x1f around adBSTR's "x" to show that these control characters are
  // trimmed like blanks.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(database::TemplateValue(c.type, c.value), c.copied);
  }
}

// Each column is bracketed and gets one marker. The table name is used as given, so "T1 " puts a
// blank before the parenthesis where "T" puts none.
TEST(TemplateInsert, ColumnsAndMarkers) {
  EXPECT_EQ(database::TemplateInsert("T1 ", {"A", "dqid"}), "insert into T1 ([A],[dqid])values(?,?)");
  EXPECT_EQ(database::TemplateInsert("T", {"DQID"}), "insert into T([DQID])values(?)");
}

}  // namespace
