// The SQL script file format: code-page-936 lines, trimmed; empty lines and "--" comment lines are
// dropped; a line "GO" (any case, alone on its trimmed line) separates batches; every other line is a
// statement line of the current batch. Block comments and quotes are not recognised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace database {

enum class ScriptLine { kDropped, kStatement, kSeparator };

// What a trimmed line is.
ScriptLine ClassifyScriptLine(std::string_view trimmedLine);

struct ScriptBatch {
  std::vector<std::string> lines;  // trimmed statement lines, in file order
  bool endsAtSeparator = false;    // false only for the batch after the last separator
};

// The batches of a script file's text, in file order: one per separator (empty ones too), and the
// statement lines after the last separator when there are any. Lines end at CR, LF or CR LF; a NUL
// byte ends the text.
std::vector<ScriptBatch> SplitScript(std::string_view text);

}  // namespace database
