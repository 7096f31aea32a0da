// Template values of each ADO type as the data layer binds them: the C type, the SQL type declared
// for it and the buffer that the driver reads, for the rules that the stand-in does not enforce and
// SQL Server's driver does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "db/bound_value_win.h"
#include "db/recordset/recordset.h"
#include "installer/database/template_rules.h"
#include "vcl/exceptions.h"

namespace {

// The place text passed to Bind; each refused case checks that the error message contains it along
// with the quoted value.
constexpr char kPlace[] = "column NUM of table TPL_T";

// Turns a type code into its macro name for the expected strings. cType picks the C-type spelling
// for the codes that C and SQL types share, such as SQL_C_CHAR and SQL_CHAR. Any other code prints
// as its number, so an unexpected type still shows in the failure message.
std::string TypeName(SQLSMALLINT type, bool cType) {
  switch (type) {
    case SQL_C_SBIGINT: return "SQL_C_SBIGINT";
    case SQL_C_UBIGINT: return "SQL_C_UBIGINT";
    case SQL_BIGINT: return "SQL_BIGINT";
    case SQL_DECIMAL: return "SQL_DECIMAL";
    case SQL_CHAR: return cType ? "SQL_C_CHAR" : "SQL_CHAR";
    case SQL_TYPE_TIMESTAMP: return cType ? "SQL_C_TYPE_TIMESTAMP" : "SQL_TYPE_TIMESTAMP";
    default: return std::to_string(type);
  }
}

// "SQL_C_SBIGINT as SQL_BIGINT(19,0): 255": the types, the declared size and digits, and what the
// buffer holds (NULL, an integer, the text, or a timestamp's second and fraction).
std::string Describe(const db::odbc::BoundValue& v) {
  // Example: SQL_C_SBIGINT bound as SQL_BIGINT with column size 19 and 0 digits gives
  // "SQL_C_SBIGINT as SQL_BIGINT(19,0): ".
  std::string text = TypeName(v.cType, true) + " as " + TypeName(v.sqlType, false) + "(" +
                     std::to_string(v.columnSize) + "," + std::to_string(v.decimalDigits) + "): ";
  // A NULL is judged by the indicator alone, so whatever the buffer holds is not shown.
  if (v.indicator == SQL_NULL_DATA) return text + "NULL";
  switch (v.cType) {
    case SQL_C_SBIGINT: return text + std::to_string(v.scalar.integer);
    // For text the indicator carries the byte length, so only that many bytes are shown;
    // "18446744073709551615" has an indicator of 20.
    case SQL_C_CHAR: return text + v.bytes.substr(0, static_cast<std::size_t>(v.indicator));
    // Only the second and the fraction are shown; the fraction is in nanoseconds, so .987654321
    // cut to milliseconds prints as "5 s 987000000 ns".
    case SQL_C_TYPE_TIMESTAMP:
      return text + std::to_string(v.scalar.timestamp.second) + " s " + std::to_string(v.scalar.timestamp.fraction) +
             " ns";
    // A C type not handled here prints "?", which can never equal an expected string.
    default: return text + "?";
  }
}

// Each case runs an ADO-typed value through TemplateValue and then Bind. Unsigned values up to
// 2^63 - 1 go as signed bigints; 2^63 and above go as decimal text of precision 20. Numerics keep
// their own precision and scale up to 38 digits: 37 digits before the point and 1 after give
// (38,1), while 39 digits are refused.
TEST(TemplateBinding, CTypesThatSqlServerConverts) {
  const std::string digits39 = "123456789012345678901234567890123456789";
  const struct {
    const char* why;
    int adoType;
    std::optional<std::string> value;
    // An empty expectation means Bind must throw instead of binding.
    std::string bound;  // empty: refused
  } kCases[] = {
      {"tinyint, as SQL Server saves it", rs::adUnsignedTinyInt, "255", "SQL_C_SBIGINT as SQL_BIGINT(19,0): 255"},
      {"unsigned smallint", rs::adUnsignedSmallInt, "65535", "SQL_C_SBIGINT as SQL_BIGINT(19,0): 65535"},
      {"unsigned int", rs::adUnsignedInt, "4294967295", "SQL_C_SBIGINT as SQL_BIGINT(19,0): 4294967295"},
      {"unsigned bigint within bigint", rs::adUnsignedBigInt, "9223372036854775807",
       "SQL_C_SBIGINT as SQL_BIGINT(19,0): 9223372036854775807"},
      {"2^63: decimal text", rs::adUnsignedBigInt, "9223372036854775808",
       "SQL_C_CHAR as SQL_DECIMAL(20,0): 9223372036854775808"},
      {"2^64 - 1: decimal text", rs::adUnsignedBigInt, "18446744073709551615",
       "SQL_C_CHAR as SQL_DECIMAL(20,0): 18446744073709551615"},
      {"NULL of an unsigned type", rs::adUnsignedBigInt, std::nullopt, "SQL_C_SBIGINT as SQL_BIGINT(19,0): NULL"},
      {"signed tinyint", rs::adTinyInt, "-128", "SQL_C_SBIGINT as SQL_BIGINT(19,0): -128"},
      {"bigint", rs::adBigInt, "-9223372036854775808", "SQL_C_SBIGINT as SQL_BIGINT(19,0): -9223372036854775808"},
      {"timestamp: 3 digits, cut to milliseconds", rs::adDBTimeStamp, "2026-01-02 03:04:05.987654321",
       "SQL_C_TYPE_TIMESTAMP as SQL_TYPE_TIMESTAMP(23,3): 5 s 987000000 ns"},
      {"numeric of 28 digits, all after the point", rs::adNumeric, "0.1234567890123456789012345678",
       "SQL_C_CHAR as SQL_DECIMAL(28,28): 0.1234567890123456789012345678"},
      {"numeric of 38 digits", rs::adNumeric, "-" + digits39.substr(0, 37) + ".5",
       "SQL_C_CHAR as SQL_DECIMAL(38,1): -" + digits39.substr(0, 37) + ".5"},
      {"numeric of 39 digits", rs::adNumeric, digits39.substr(0, 37) + ".00", ""},
      {"decimal of 39 digits after leading zeros", rs::adDecimal, "000" + digits39, ""},
      {"not an integer", rs::adUnsignedTinyInt, "2x", ""},
  };
  // SCOPED_TRACE names the failing case by its why text.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const db::Parameter value = database::TemplateValue(c.adoType, c.value);
    if (!c.bound.empty()) {
      EXPECT_EQ(Describe(db::odbc::Bind(value, kPlace)), c.bound);
      continue;
    }
    // A refused value must raise EDatabaseError; if Bind returns, ADD_FAILURE records it, and the
    // message must quote the value and name kPlace.
    try {
      db::odbc::Bind(value, kPlace);
      ADD_FAILURE() << "bound";
    } catch (const vcl::EDatabaseError& e) {
      EXPECT_THAT(e.what(), testing::AllOf(testing::HasSubstr("\"" + *c.value + "\""), testing::HasSubstr(kPlace)));
    }
  }
}

}  // namespace
