// Splitting and reading the archiver's command line.
#include "unrar/command_line.h"

namespace unrar {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  std::size_t i = 0;
  bool first = true;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') {
      if (line[i] == u'"') {
        const std::size_t close = line.find(u'"', i + 1);
        const std::size_t end = close == std::u16string_view::npos ? line.size() : close;
        arg.append(line.substr(i + 1, end - i - 1));
        i = close == std::u16string_view::npos ? line.size() : close + 1;
      } else {
        arg += line[i++];
      }
    }
    if (!first) args.push_back(std::move(arg));
    first = false;
  }
  return args;
}

std::optional<Command> ParseCommand(const std::vector<std::u16string>& args) {
  if (args.empty() || (args[0] != u"e" && args[0] != u"E")) return std::nullopt;
  std::vector<std::u16string> names;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (names.empty() && !args[i].empty() && args[i][0] == u'-') continue;
    names.push_back(args[i]);
  }
  if (names.empty() || names.size() > 2 || names[0].empty()) return std::nullopt;
  Command c{names[0], names.size() == 2 ? names[1] : std::u16string()};
  if (!c.folder.empty() && c.folder.back() != u'\\' && c.folder.back() != u'/') c.folder += u'\\';
  return c;
}

}  // namespace unrar
