// The canonical text of the values that are not text, shared by the two forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rs {

// Decimal digits of a magnitude (no sign) with `scale` of them after the point: "-0.05", "0.0000".
// Leading zeros go, one stays before the point; zero has no sign.
std::string ScaledDecimal(std::string_view digits, bool negative, unsigned scale);
// "1234.5000" -> "1234.5", "2.000" -> "2".
std::string DropTrailingZeros(std::string decimal);

// nullopt when a field is out of its range.
std::optional<std::string> DateText(int year, unsigned month, unsigned day);
std::optional<std::string> TimeText(unsigned hour, unsigned minute, unsigned second);
std::optional<std::string> TimestampText(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                                         unsigned second, std::uint32_t nanoseconds);
// An OLE Automation date (days since 1899-12-30, the time of day in the absolute fraction), to the
// nearest second; nullopt outside the years 100 to 9999 or not a number.
std::optional<std::string> OleDateText(double days);
// 100-nanosecond ticks since 1601-01-01.
std::optional<std::string> FileTimeText(std::uint64_t ticks);

// Shortest text that reads back as the same number; nullopt for infinities and NaN.
std::optional<std::string> FloatText(double value);
std::optional<std::string> FloatText(float value);

// A GUID from its Windows memory layout (16 bytes).
std::string GuidText(const unsigned char* bytes);

}  // namespace rs
