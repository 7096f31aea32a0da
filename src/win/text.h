// Text of the system: std::string holding code-page-936 bytes. The byte rules every unit shares,
// and the conversion to and from UTF-16 at the Win32 boundary (text_win.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win {

constexpr unsigned kCodePage = 936;

// First byte of a double-byte character of code page 936.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Removes the characters of code 32 or less at both ends.
std::string Trim(std::string_view text);

// Changes the bytes a to z only, also where one is the second byte of a double-byte character.
std::string UpperAscii(std::string_view text);

// Case-insensitive for the Latin letters a to z only; same length and bytes otherwise.
bool SameTextAscii(std::string_view a, std::string_view b);

// Index of the last byte that is one of `separators` and not the second byte of a double-byte
// character; npos when there is none.
std::size_t LastDelimiter(std::string_view text, std::string_view separators = "\\:");

// The text after the last backslash or colon (the whole text when there is none).
std::string ExtractFileName(std::string_view path);
// The text up to and including the last backslash or colon (empty when there is none).
std::string ExtractFilePath(std::string_view path);
// The text of a file name from its last full stop (after the last separator) to the end; empty when none.
std::string ExtractFileExt(std::string_view path);
// `folder` with one backslash appended unless its last byte is one (an empty folder stays empty).
std::string IncludeTrailingBackslash(std::string_view folder);

// Decimal text of a number, without grouping.
std::string IntToStr(long long value);

// Code page 936 <-> UTF-16, at the Win32 boundary only (Windows builds).
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace win

namespace win {

// Code points of UTF-8 or UTF-16LE text to code page 936 (Narrow of the wide form); characters that
// code page 936 lacks become '?'. nullopt for malformed input.
std::optional<std::string> NarrowFromUtf8(std::string_view utf8);
std::optional<std::string> NarrowFromUtf16(std::u16string_view utf16);

// UTF-8 to UTF-16 code units; nullopt for malformed input.
std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace win
