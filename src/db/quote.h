// Quoting of values in statements and connection strings.
#pragma once

#include <string>
#include <string_view>

namespace db {

// The text between `open` and `close`, each `close` inside doubled.
inline std::string Enclosed(std::string_view text, char open, char close) {
  std::string enclosed(1, open);
  for (const char c : text) {
    enclosed += c;
    if (c == close) enclosed += close;
  }
  return enclosed + close;
}

// A text value of a statement: in single quotes, each single quote inside doubled.
inline std::string QuotedStr(std::string_view text) { return Enclosed(text, '\'', '\''); }

}  // namespace db
