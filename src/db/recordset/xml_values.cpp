// Values of the XML form: "-.05", "True", "2009-06-30T23:59:59.997000000", "0001ff" and so on,
// into the canonical text; text into code page 936, long wide text into UTF-16LE.
#include "db/recordset/xml_values.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "db/recordset/forms.h"
#include "db/recordset/value_text.h"
#include "win/text.h"

namespace rs {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Value of one hex digit in either case, or -1 for any other character, which the callers test as
// below zero.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ASCII is the same in code page 936: most values need no conversion.
std::optional<std::string> Text(std::string_view utf8) {
  // A byte of 0x80 or more starts a multi-byte UTF-8 sequence, so the whole text goes through
  // win::NarrowFromUtf8 and its result, nullopt included, is returned; pure ASCII is copied
  // unchanged.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return win::NarrowFromUtf8(utf8);
  return std::string(utf8);
}

// Each UTF-16 code unit is written low byte first: the unit 0x4E2D gives the bytes 0x2D then 0x4E.
// Text that win::Utf16FromUtf8 cannot convert gives nullopt.
std::optional<std::string> WideText(std::string_view utf8) {
  const std::optional<std::u16string> units = win::Utf16FromUtf8(utf8);
  if (!units) return std::nullopt;
  std::string bytes;
  bytes.reserve(units->size() * 2);
  for (const char16_t unit : *units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// An optional '-' is followed by decimal digits only; a '+', blanks or a trailing character give
// nullopt. The limit depends on the sign. For adTinyInt, "-128" passes because 128 <= maxNegative,
// while "128" fails because it is over 127. Unsigned types set maxNegative to 0, so "-0" passes
// and "-1" fails. Types not listed keep the 32-bit signed range.
std::optional<std::string> Integer(std::string_view text, int adoType) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (text.empty() || !IsDigit(text[0]) || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  std::uint64_t maxPositive = std::numeric_limits<std::int32_t>::max(), maxNegative = maxPositive + 1;
  switch (adoType) {
    case adTinyInt: maxPositive = 127, maxNegative = 128; break;
    case adSmallInt: maxPositive = 32767, maxNegative = 32768; break;
    case adBigInt: maxPositive = std::numeric_limits<std::int64_t>::max(), maxNegative = maxPositive + 1; break;
    case adUnsignedTinyInt: maxPositive = 255, maxNegative = 0; break;
    case adUnsignedSmallInt: maxPositive = 65535, maxNegative = 0; break;
    case adUnsignedInt: maxPositive = 4294967295u, maxNegative = 0; break;
    case adUnsignedBigInt: maxPositive = std::numeric_limits<std::uint64_t>::max(), maxNegative = 0; break;
    default: break;
  }
  if (magnitude > (negative ? maxNegative : maxPositive)) return std::nullopt;
  std::string digits = std::to_string(magnitude);
  // The digits are rewritten from the parsed value, so leading zeros fall away ("007" gives "7")
  // and "-0" gives "0".
  return negative && magnitude != 0 ? digits.insert(0, 1, '-') : digits;
}

// The text is split at the first '.'. Either part may be empty but not both, so "-.05" and "5."
// pass while "." and "-" do not. With scale 4 and a non-currency type, "-.05" gives digits "005",
// padded to "00500" with 4 places, which ScaledDecimal gets with the sign. A fraction longer than
// the scale keeps all its places.
std::optional<std::string> Decimal(std::string_view text, int adoType, int scale) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto allDigits = [](std::string_view s) {
    for (char c : s)
      if (!IsDigit(c)) return false;
    return true;
  };
  if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction)) return std::nullopt;
  std::string digits(whole);
  digits.append(fraction);
  std::size_t places = fraction.size();
  // Currency gets no padding and loses trailing zeros instead; a scale of 0 or -1 pads nothing.
  if (adoType != adCurrency && scale > 0 && places < static_cast<std::size_t>(scale)) {
    digits.append(static_cast<std::size_t>(scale) - places, '0');
    places = static_cast<std::size_t>(scale);
  }
  const std::string value = ScaledDecimal(digits, negative, static_cast<unsigned>(places));
  return adoType == adCurrency ? DropTrailingZeros(value) : value;
}

template <class Number>
std::optional<std::string> Float(std::string_view text) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return FloatText(value);
}

// Reads `count` digits at `at`; false when they are not all there.
bool Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value) {
  // Bounds are tested before any index is read; Digits("2009-06", 5, 2, v) sets v to 6.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD" at the start of the text.
bool DateParts(std::string_view text, unsigned& y, unsigned& m, unsigned& d) {
  // The length test ensures that indexes 4 and 7 exist before the separators are read.
  return text.size() >= 10 && Digits(text, 0, 4, y) && text[4] == '-' && Digits(text, 5, 2, m) && text[7] == '-' &&
         Digits(text, 8, 2, d);
}
// "HH:MM:SS" at `at`.
bool TimeParts(std::string_view text, std::size_t at, unsigned& h, unsigned& m, unsigned& s) {
  // Each separator index is checked against the size before it is read, since there is no length
  // test up front.
  return Digits(text, at, 2, h) && at + 2 < text.size() && text[at + 2] == ':' && Digits(text, at + 3, 2, m) &&
         at + 5 < text.size() && text[at + 5] == ':' && Digits(text, at + 6, 2, s);
}

// The date and time may be joined by 'T' or a blank. The text is then either exactly 19
// characters, or a '.' with 1 to 9 digits. The fraction is scaled to nanoseconds: ".997" reads 997
// with 3 places and is multiplied by 10 six times, giving 997000000.
std::optional<std::string> Timestamp(std::string_view text) {
  unsigned y, mo, d, h, mi, s, nanoseconds = 0;
  if (!DateParts(text, y, mo, d) || text.size() < 19 || (text[10] != 'T' && text[10] != ' ') ||
      !TimeParts(text, 11, h, mi, s))
    return std::nullopt;
  if (text.size() > 19) {
    // This cannot wrap because the size exceeds 19 here; a lone trailing '.' gives 0 places and is
    // refused.
    const std::size_t places = text.size() - 20;
    if (text[19] != '.' || places < 1 || places > 9 || !Digits(text, 20, places, nanoseconds)) return std::nullopt;
    for (std::size_t i = places; i < 9; ++i) nanoseconds *= 10;
  }
  return TimestampText(static_cast<int>(y), mo, d, h, mi, s, nanoseconds);
}

std::optional<std::string> Date(std::string_view text) {
  unsigned y, m, d;
  if (text.size() != 10 || !DateParts(text, y, m, d)) return std::nullopt;
  return DateText(static_cast<int>(y), m, d);
}

std::optional<std::string> Time(std::string_view text) {
  unsigned h, m, s;
  if (text.size() != 8 || !TimeParts(text, 0, h, m, s)) return std::nullopt;
  return TimeText(h, m, s);
}

// Braces are optional on input but always present on output. Dashes must sit at 8, 13, 18 and 23
// of the 36 characters, and every other character must be hex. Lower-case a-f is raised to upper
// case.
std::optional<std::string> Guid(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::string out = "{";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) return std::nullopt;
    out += (text[i] >= 'a' && text[i] <= 'f') ? static_cast<char>(text[i] - 32) : text[i];
  }
  return out + "}";
}

// bin.hex; ADO breaks long values with CR LF and tabs.
std::optional<std::string> Binary(std::string_view text) {
  // Blanks, tabs and line breaks are skipped anywhere, even between the two digits of one byte, so
  // "00 01\r\n\tff" gives the bytes 0x00, 0x01 and 0xFF. An odd digit count leaves a high nibble
  // pending and gives nullopt; an empty text gives an empty value.
  std::string bytes;
  bytes.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::optional<std::string> Boolean(std::string_view text) {
  // The words match in any ASCII case; the digits match only as exactly "1" or "0".
  if (win::SameTextAscii(text, "true") || text == "1") return "1";
  if (win::SameTextAscii(text, "false") || text == "0") return "0";
  return std::nullopt;
}

}  // namespace

// KindOf maps the ADO type to the parser; a kind outside the switch falls through to nullopt.
std::optional<std::string> XmlValueText(std::string_view text, int adoType, int scale) {
  switch (KindOf(adoType)) {
    case ValueKind::kText: return Text(text);
    case ValueKind::kWideText: return WideText(text);
    case ValueKind::kInteger: return Integer(text, adoType);
    case ValueKind::kDecimal: return Decimal(text, adoType, scale);
    case ValueKind::kFloat: return adoType == adSingle ? Float<float>(text) : Float<double>(text);
    case ValueKind::kBoolean: return Boolean(text);
    case ValueKind::kTimestamp: return Timestamp(text);
    case ValueKind::kDate: return Date(text);
    case ValueKind::kTime: return Time(text);
    case ValueKind::kGuid: return Guid(text);
    case ValueKind::kBinary: return Binary(text);
  }
  return std::nullopt;
}

}  // namespace rs
