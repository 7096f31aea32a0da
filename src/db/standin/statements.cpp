// Cutting a command into statements outside quotes and comments.
#include "db/standin/statements.h"

namespace db::standin {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// One pass tracks where the current piece starts and whether it has content. Comments set no
// content but stay in the piece's text, and an unclosed quote or comment runs to the end. Example:
// "select 1; ;-- x" gives only "select 1".
std::vector<std::string> SplitStatements(std::string_view command) {
  std::vector<std::string> statements;
  std::size_t start = 0;
  bool content = false;  // the current piece holds more than blanks and comments
  std::size_t i = 0;
  // The next piece starts one past the semicolon; the final call with the command's size does the
  // same harmlessly.
  const auto finish = [&](std::size_t end) {
    if (content) statements.emplace_back(command.substr(start, end - start));
    start = end + 1;
    content = false;
  };
  while (i < command.size()) {
    const char c = command[i];
    if (c == '-' && i + 1 < command.size() && command[i + 1] == '-') {
      const std::size_t eol = command.find_first_of("\r\n", i);
      i = eol == std::string_view::npos ? command.size() : eol;
    } else if (c == '/' && i + 1 < command.size() && command[i + 1] == '*') {
      const std::size_t close = command.find("*/", i + 2);
      i = close == std::string_view::npos ? command.size() : close + 2;
    } else if (c == '\'' || c == '"' || c == '[' || c == '`') {
      const char closing = c == '[' ? ']' : c;
      content = true;
      std::size_t j = i + 1;
      while (j < command.size()) {
        if (command[j] == closing) {
          // Doubling escapes only the ', " and ` quotes; a bracket name ends at its first ']'.
          if (j + 1 < command.size() && command[j + 1] == closing && closing != ']') {
            j += 2;  // a doubled quote stays inside
            continue;
          }
          break;
        }
        ++j;
      }
      i = j < command.size() ? j + 1 : command.size();
    } else if (c == ';') {
      finish(i);
      ++i;
    } else {
      if (!IsBlank(c)) content = true;
      ++i;
    }
  }
  finish(command.size());
  return statements;
}

}  // namespace db::standin
