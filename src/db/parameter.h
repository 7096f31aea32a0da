// The values that a prepared command binds: each has a type, which chooses its ODBC C type, and a
// text form that the data layer reads back into the value itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db {

enum class ParamType {
  kText,       // code-page-936 text, bound as wide text
  kWideText,   // UTF-16LE bytes, bound as wide text as they stand
  kInteger,    // "-12": a signed 64-bit integer
  kUnsigned,   // "18446744073709551615": an unsigned 64-bit integer
  kSingle,     // "5.3249998": the float it reads as, bound as a double of that same value
  kDouble,     // "1e+06"
  kBoolean,    // "1" or "0"
  kDecimal,    // "-0.05": numeric, decimal and currency, bound as decimal text, never through a double
  kDate,       // "YYYY-MM-DD"
  kTime,       // "HH:MM:SS"
  kTimestamp,  // "YYYY-MM-DD HH:MM:SS", then ".fffffffff" when the fraction is not zero
  kGuid,       // "{01234567-89AB-CDEF-0123-456789ABCDEF}"
  kBinary,     // the bytes, zero bytes included
};

struct Parameter {
  ParamType type = ParamType::kText;
  std::optional<std::string> value;  // nullopt: NULL of that type
  bool operator==(const Parameter&) const = default;
};

// A date, a time or both; the fields that the text lacks stay 0.
struct DateTimeParts {
  int year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanoseconds = 0;
};

// The GUID's fields in the order of its text.
struct GuidParts {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0, data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

// The digits of a decimal text (at least 1) and those after its point.
struct DecimalShape {
  unsigned precision = 0, scale = 0;
};

// Readers of the text forms above; nullopt when the text has another form or is out of range.
std::optional<std::int64_t> ParseInteger(std::string_view text);
std::optional<std::uint64_t> ParseUnsigned(std::string_view text);
std::optional<double> ParseFloat(ParamType type, std::string_view text);  // kSingle or kDouble
std::optional<DecimalShape> ParseDecimal(std::string_view text);
std::optional<DateTimeParts> ParseDateTime(ParamType type, std::string_view text);  // kDate, kTime, kTimestamp
std::optional<GuidParts> ParseGuid(std::string_view text);

}  // namespace db
