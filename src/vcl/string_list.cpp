// Name=value access, comma text and line splitting of the string list.
#include "vcl/string_list.h"

#include "win/text.h"

namespace vcl {
namespace {

bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }

// Steps over one character: two bytes for a lead byte followed by a trail byte.
std::size_t Next(std::string_view text, std::size_t i) {
  if (win::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0') return i + 2;
  return i + 1;
}

// A double-quoted item starting at text[i] == '"'; "" inside stands for one quote. Moves i past the
// closing quote, or to the end when there is none.
std::string ExtractQuoted(std::string_view text, std::size_t& i) {
  std::string item;
  ++i;
  while (i < text.size() && text[i] != '\0') {
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        item += '"';
        i += 2;
        continue;
      }
      ++i;
      return item;
    }
    const std::size_t next = Next(text, i);
    item.append(text.substr(i, next - i));
    i = next;
  }
  return item;
}

}  // namespace

int TStringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const std::string& line = items_[i];
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && win::SameTextAscii(std::string_view(line).substr(0, eq), name))
      return static_cast<int>(i);
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  if (index < 0) return std::string();
  const std::string& line = items_[static_cast<std::size_t>(index)];
  return line.substr(line.find('=') + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) items_.erase(items_.begin() + index);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (index >= 0)
    items_[static_cast<std::size_t>(index)] = std::move(line);
  else
    items_.push_back(std::move(line));
}

void TStringList::SetCommaText(std::string_view text) {
  items_.clear();
  std::size_t i = 0;
  const std::size_t end = text.find('\0') == std::string_view::npos ? text.size() : text.find('\0');
  text = text.substr(0, end);
  while (i < text.size() && IsBlank(text[i])) ++i;
  while (i < text.size()) {
    if (text[i] == '"') {
      items_.push_back(ExtractQuoted(text, i));
    } else {
      const std::size_t start = i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) > 32 && text[i] != ',') i = Next(text, i);
      items_.emplace_back(text.substr(start, i - start));
    }
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == ',') {
      if (i + 1 == text.size()) items_.emplace_back();
      do {
        ++i;
      } while (i < text.size() && IsBlank(text[i]));
    }
  }
}

void TStringList::SetText(std::string_view text) {
  items_.clear();
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    items_.emplace_back(text.substr(start, i - start));
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
}

std::string TStringList::Text() const {
  std::string result;
  for (const std::string& line : items_) {
    result += line;
    result += "\r\n";
  }
  return result;
}

}  // namespace vcl
