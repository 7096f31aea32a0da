// Byte rules of code-page-936 text: trimming, ASCII upper-casing, separators that are not trail bytes.
#include "win/text.h"

namespace win {

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::size_t LastDelimiter(std::string_view text, std::string_view separators) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      ++i;  // skip the trail byte
      continue;
    }
    if (separators.find(text[i]) != std::string_view::npos) found = i;
  }
  return found;
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t sep = LastDelimiter(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t sep = LastDelimiter(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t dot = LastDelimiter(path, ".\\:");
  if (dot == std::string_view::npos || path[dot] != '.') return std::string();
  return std::string(path.substr(dot));
}

std::string IncludeTrailingBackslash(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && LastDelimiter(result, "\\") != result.size() - 1) result += '\\';
  return result;
}

std::string IntToStr(long long value) { return std::to_string(value); }

}  // namespace win
