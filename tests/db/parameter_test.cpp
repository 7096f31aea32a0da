// The text forms of parameter values read back into the values that ODBC is given.
#include <gtest/gtest.h>

#include <limits>

#include "db/parameter.h"

namespace {

using db::ParamType;

TEST(ParameterText, Numbers) {
  EXPECT_EQ(db::ParseInteger("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(db::ParseInteger("9223372036854775808"), std::nullopt);
  EXPECT_EQ(db::ParseInteger("12a"), std::nullopt);
  EXPECT_EQ(db::ParseInteger(""), std::nullopt);
  EXPECT_EQ(db::ParseUnsigned("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(db::ParseUnsigned("-1"), std::nullopt);
  EXPECT_EQ(db::ParseFloat(ParamType::kDouble, "1e+06"), 1e6);
  EXPECT_EQ(db::ParseFloat(ParamType::kDouble, "0.0001"), 0.0001);
  // a single is the float the text reads as, not the nearest double
  EXPECT_EQ(db::ParseFloat(ParamType::kSingle, "5.3249998"), static_cast<double>(5.3249998f));
  EXPECT_NE(db::ParseFloat(ParamType::kSingle, "5.3249998"), 5.3249998);
  EXPECT_EQ(db::ParseFloat(ParamType::kDouble, "inf"), std::nullopt);
  EXPECT_EQ(db::ParseFloat(ParamType::kDouble, "1,5"), std::nullopt);
}

TEST(ParameterText, DecimalShapes) {
  const struct { const char* text; std::optional<unsigned> precision, scale; } kCases[] = {
      {"-922337.5808", 10, 4}, {"0.0000", 4, 4}, {"-0.05", 2, 2}, {"1000000", 7, 0}, {"0", 1, 0},
      {"1.", 1, 0}, {"", {}, {}}, {"1e6", {}, {}}, {"--1", {}, {}}, {"1.2.3", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto shape = db::ParseDecimal(c.text);
    ASSERT_EQ(shape.has_value(), c.precision.has_value());
    if (shape) {
      EXPECT_EQ(std::pair(shape->precision, shape->scale), std::pair(*c.precision, *c.scale));
    }
  }
}

TEST(ParameterText, DatesAndTimes) {
  using P = db::DateTimeParts;
  const struct { ParamType type; const char* text; std::optional<P> parts; } kCases[] = {
      {ParamType::kTimestamp, "2026-01-02 03:04:05.987000000", P{2026, 1, 2, 3, 4, 5, 987000000}},
      {ParamType::kTimestamp, "1899-12-30 00:00:00", P{1899, 12, 30, 0, 0, 0, 0}},
      {ParamType::kDate, "1999-12-31", P{1999, 12, 31, 0, 0, 0, 0}},
      {ParamType::kTime, "23:59:58", P{0, 0, 0, 23, 59, 58, 0}},
      {ParamType::kTimestamp, "2026-01-02 03:04:05.987", {}},  // the fraction has nine digits
      {ParamType::kTimestamp, "2026-01-02T03:04:05", {}},
      {ParamType::kTimestamp, "2026-13-02 03:04:05", {}},
      {ParamType::kDate, "1999-12-31 00:00:00", {}},
      {ParamType::kTime, "24:00:00", {}},
      {ParamType::kTime, "-1:00:00", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto parts = db::ParseDateTime(c.type, c.text);
    ASSERT_EQ(parts.has_value(), c.parts.has_value());
    if (parts) {
      EXPECT_EQ(std::tuple(parts->year, parts->month, parts->day, parts->hour, parts->minute, parts->second,
                           parts->nanoseconds),
                std::tuple(c.parts->year, c.parts->month, c.parts->day, c.parts->hour, c.parts->minute,
                           c.parts->second, c.parts->nanoseconds));
    }
  }
}

TEST(ParameterText, Guids) {
  const auto guid = db::ParseGuid("{01234567-89AB-CDEF-0123-456789abcdef}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->data1, 0x01234567u);
  EXPECT_EQ(guid->data2, 0x89ABu);
  EXPECT_EQ(guid->data3, 0xCDEFu);
  EXPECT_EQ(guid->data4, (std::array<std::uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(db::ParseGuid("01234567-89AB-CDEF-0123-456789ABCDEF"), std::nullopt);
  EXPECT_EQ(db::ParseGuid("{01234567-89AB-CDEF-0123-456789ABCDEG}"), std::nullopt);
  EXPECT_EQ(db::ParseGuid("{01234567+89AB-CDEF-0123-456789ABCDEF}"), std::nullopt);
}

}  // namespace
