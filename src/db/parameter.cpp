// The text forms of parameter values read back into numbers, dates, times and GUIDs.
#include "db/parameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace db {
namespace {

// `count` decimal (or hexadecimal) digits at `at`, all of them there.
template <class Number>
bool Digits(std::string_view text, std::size_t at, std::size_t count, Number& value, int base = 10) {
  if (at > text.size() || text.size() - at < count) return false;
  const char* first = text.data() + at;
  const auto [end, ec] = std::from_chars(first, first + count, value, base);
  // The first test keeps `text.size() - at` from wrapping when `at` lies past the end. from_chars
  // must stop exactly after `count` characters, so "12-3" with count 4 fails. The '-' test matters
  // for a signed Number such as the year, which from_chars would otherwise read as negative. A
  // value too big for Number fails on `ec`.
  return count > 0 && *first != '-' && ec == std::errc() && end == first + count;
}

template <class Number>
std::optional<Number> Whole(std::string_view text) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed. "12abc", an empty text, and (since from_chars takes no '+' or
  // spaces) "+5" and " 5" all give nullopt, as does a value outside Number's range.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text) { return Whole<std::int64_t>(text); }
// For an unsigned type from_chars accepts no '-', so "-1" is refused rather than wrapped.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) { return Whole<std::uint64_t>(text); }

std::optional<double> ParseFloat(ParamType type, std::string_view text) {
  // kSingle is read as a float and then widened, so text beyond float's range, such as "1e39",
  // fails here even though a double would hold it.
  const std::optional<double> value =
      type == ParamType::kSingle ? std::optional<double>(Whole<float>(text)) : Whole<double>(text);
  // from_chars accepts "inf" and "nan"; they are refused here.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<DecimalShape> ParseDecimal(std::string_view text) {
  // For "-0.05" the sign goes, whole is "0" and fraction is "05". The whole part then loses its
  // leading zero, so precision is max(1, 0 + 2) = 2 and scale is 2.
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // A lone "." or "-" has no digits and fails, and a second point lands in the fraction and fails
  // IsDigits. IsDigits is true for an empty part, so "5." gives {1, 0} and ".5" gives {1, 1}.
  if (whole.size() + fraction.size() == 0 || !IsDigits(whole) || !IsDigits(fraction)) return std::nullopt;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  const auto scale = static_cast<unsigned>(fraction.size());
  return DecimalShape{std::max(1u, static_cast<unsigned>(whole.size()) + scale), scale};
}

std::optional<DateTimeParts> ParseDateTime(ParamType type, std::string_view text) {
  DateTimeParts p;
  const bool hasDate = type != ParamType::kTime;
  const bool hasTime = type != ParamType::kDate;
  // The lengths are: kDate 10; kTime 8, starting at 0; kTimestamp 19, with the time at 11. A
  // timestamp may also be exactly 10 longer for ".fffffffff", so a fraction of fewer than nine
  // digits fails.
  const std::size_t timeAt = hasDate ? 11 : 0;
  const std::size_t length = (hasDate ? 10 : 0) + (hasDate && hasTime ? 1 : 0) + (hasTime ? 8 : 0);
  const bool fraction = type == ParamType::kTimestamp && text.size() == length + 10;
  if (text.size() != length && !fraction) return std::nullopt;
  // The length test above keeps every fixed index here in range. Digits refuses a sign, so the
  // year lies in 0000 to 9999, the month must be 1 to 12 and the day 1 to 31.
  if (hasDate && !(Digits(text, 0, 4, p.year) && text[4] == '-' && Digits(text, 5, 2, p.month) && text[7] == '-' &&
                   Digits(text, 8, 2, p.day) && p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31))
    return std::nullopt;
  if (hasDate && hasTime && text[10] != ' ') return std::nullopt;
  if (hasTime && !(Digits(text, timeAt, 2, p.hour) && text[timeAt + 2] == ':' && Digits(text, timeAt + 3, 2, p.minute) &&
                   text[timeAt + 5] == ':' && Digits(text, timeAt + 6, 2, p.second) && p.hour < 24 && p.minute < 60 &&
                   p.second < 60))
    return std::nullopt;
  // Nine digits are at most 999999999, which fits the 32-bit nanoseconds.
  if (fraction && !(text[length] == '.' && Digits(text, length + 1, 9, p.nanoseconds))) return std::nullopt;
  return p;
}

std::optional<GuidParts> ParseGuid(std::string_view text) {
  GuidParts g;
  // The braces sit at 0 and 37 and the dashes at 9, 14, 19 and 24. Base 16 accepts either letter
  // case.
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-' || !Digits(text, 1, 8, g.data1, 16) || !Digits(text, 10, 4, g.data2, 16) ||
      !Digits(text, 15, 4, g.data3, 16))
    return std::nullopt;
  // Each data4 byte takes two hex digits. Bytes 0 and 1 are at 20 and 22; after the dash at 24,
  // bytes 2 to 7 are at 25, 27, up to 35.
  for (std::size_t i = 0; i < 8; ++i)
    if (!Digits(text, i < 2 ? 20 + 2 * i : 21 + 2 * i, 2, g.data4[i], 16)) return std::nullopt;
  return g;
}

}  // namespace db
