// The archiver's own command line: `"<archiver>" e -inul "<archive>" "<folder>\"`. Quoted arguments
// run to the next double quote with no escapes, so a backslash before the closing quote stays
// part of the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unrar {

// The arguments after the program name, split by blanks and double quotes.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

struct Command {
  std::u16string archive;
  std::u16string folder;  // ends with a backslash or slash; empty for the current folder
};

// Accepts the command "e" (any case), switches starting with '-', then the archive and an
// optional destination folder. nullopt for anything else.
std::optional<Command> ParseCommand(const std::vector<std::u16string>& args);

}  // namespace unrar
