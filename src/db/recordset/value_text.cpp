// Canonical text of numbers, dates, times and GUIDs: what ODBC converts from text into any column.
#include "db/recordset/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rs {
namespace {

// Days since 1970-01-01 to a calendar date (proleptic Gregorian), in 400-year eras.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;  // from 0000-03-01
  // Subtracting before the division makes it round down for negative days. Worked example: days 0
  // (1970-01-01) becomes 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, monthIndex
  // 10. That gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;  // March = 0
  day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // The computed year starts in March, so January and February belong to the next calendar year.
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(int year, unsigned month, unsigned day) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years are limited to 0..9999 so that DateText always prints exactly four digits.
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // February gets a 29th day only in leap years: 2000 qualifies, but 1900 does not, being
  // divisible by 100 and not by 400.
  return day <= kDays[month - 1] + (month == 2 && IsLeap(year) ? 1u : 0u);
}

template <class Number>
std::optional<std::string> ShortestText(Number value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  // std::to_chars with no format argument writes the shortest text that reads back to the same
  // value; 64 bytes cover any float or double.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ScaledDecimal(std::string_view digits, bool negative, unsigned scale) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  // Zeros are stripped first, then the digits are left-padded to at least scale + 1 of them, so
  // one digit stays before the point. Example: "5", negative, scale 2 pads to "005" and gives
  // "-0.05". "12345" with scale 2 needs no padding and gives "123.45". "000" with scale 4 strips
  // to empty, pads to "00000" and gives "0.0000" with no sign.
  std::string padded(digits.size() <= scale ? scale + 1 - digits.size() : 0, '0');
  padded.append(digits);
  const bool zero = digits.empty();
  std::string text = (negative && !zero) ? "-" : "";
  text.append(padded, 0, padded.size() - scale);
  if (scale > 0) text.append(".").append(padded, padded.size() - scale, scale);
  return text;
}

std::string DropTrailingZeros(std::string decimal) {
  // Without a point, trailing zeros are significant, so "100" is returned unchanged.
  if (decimal.find('.') == std::string::npos) return decimal;
  while (decimal.back() == '0') decimal.pop_back();
  if (decimal.back() == '.') decimal.pop_back();
  // A negative zero such as "-0.00" becomes "-0" after stripping, then plain "0".
  if (decimal == "-0") decimal = "0";
  return decimal;
}

std::optional<std::string> DateText(int year, unsigned month, unsigned day) {
  if (!ValidDate(year, month, day)) return std::nullopt;
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%04d-%02u-%02u", year, month, day);
  return std::string(buffer);
}

std::optional<std::string> TimeText(unsigned hour, unsigned minute, unsigned second) {
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u", hour, minute, second);
  return std::string(buffer);
}

std::optional<std::string> TimestampText(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                                         unsigned second, std::uint32_t nanoseconds) {
  const auto date = DateText(year, month, day);
  const auto time = TimeText(hour, minute, second);
  if (!date || !time || nanoseconds > 999'999'999) return std::nullopt;
  std::string text = *date + " " + *time;
  if (nanoseconds != 0) {
    char buffer[32];
    // The fraction always takes nine digits, so 5 ns prints as ".000000005".
    std::snprintf(buffer, sizeof(buffer), ".%09u", static_cast<unsigned>(nanoseconds));
    text += buffer;
  }
  return text;
}

std::optional<std::string> OleDateText(double days) {
  constexpr double kFirst = -657434.0;   // 0100-01-01
  constexpr double kLast = 2958466.0;    // 10000-01-01
  if (!(days > kFirst - 1 && days < kLast)) return std::nullopt;  // NaN fails too
  std::int64_t day = static_cast<std::int64_t>(days);  // toward zero
  // The integer part picks the day and the absolute fraction gives the time of day, rounded to
  // whole seconds. Example: 2.75 is day 2 with 64800 seconds, i.e. 18:00:00.
  std::int64_t seconds = std::llround(std::fabs(days - static_cast<double>(day)) * 86400.0);
  // Rounding can reach a whole day (fraction 0.999999999 gives 86400 s), which is carried into the
  // day count as 00:00:00.
  if (seconds >= 86400) {
    ++day;
    seconds -= 86400;
  }
  std::int64_t year;
  unsigned month, dayOfMonth;
  CivilFromDays(day - 25569, year, month, dayOfMonth);  // 1899-12-30 is day -25569 of 1970
  if (year < 100 || year > 9999) return std::nullopt;
  return TimestampText(static_cast<int>(year), month, dayOfMonth, static_cast<unsigned>(seconds / 3600),
                       static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60), 0);
}

std::optional<std::string> FileTimeText(std::uint64_t ticks) {
  constexpr std::uint64_t kTicksPerDay = 864'000'000'000;
  // Example: ticks 0 is 1601-01-01 00:00:00. A remainder of 15,000,000 ticks is 1 second plus
  // 5,000,000 ticks, which prints as ".500000000".
  const std::uint64_t rest = ticks % kTicksPerDay;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(static_cast<std::int64_t>(ticks / kTicksPerDay) - 134774, year, month, day);  // 1601-01-01
  // Ticks are unsigned, so the year can never fall below 1601 and only the upper bound needs
  // checking.
  if (year > 9999) return std::nullopt;
  const std::uint64_t seconds = rest / 10'000'000;
  return TimestampText(static_cast<int>(year), month, day, static_cast<unsigned>(seconds / 3600),
                       static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60),
                       static_cast<std::uint32_t>(rest % 10'000'000 * 100));
}

std::optional<std::string> FloatText(double value) { return ShortestText(value); }
std::optional<std::string> FloatText(float value) { return ShortestText(value); }

std::string GuidText(const unsigned char* b) {
  char buffer[40];
  // The first three groups are printed byte-reversed from memory; the last eight bytes print in
  // stored order. The 38 characters plus the terminator fit in 40.
  std::snprintf(buffer, sizeof(buffer), "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return buffer;
}

}  // namespace rs
