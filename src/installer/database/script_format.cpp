// Cutting a SQL script file into batches at its "GO" lines.
#include "installer/database/script_format.h"

#include "vcl/string_list.h"
#include "win/text.h"

namespace database {

ScriptLine ClassifyScriptLine(std::string_view trimmedLine) {
  if (trimmedLine.empty()) return ScriptLine::kDropped;
  if (trimmedLine.substr(0, 2) == "--") return ScriptLine::kDropped;
  if (win::SameTextAscii(trimmedLine, "GO")) return ScriptLine::kSeparator;
  return ScriptLine::kStatement;
}

std::vector<ScriptBatch> SplitScript(std::string_view text) {
  vcl::TStringList lines;
  lines.SetText(text);
  std::vector<ScriptBatch> batches;
  ScriptBatch current;
  for (const std::string& line : lines.Items()) {
    std::string trimmed = win::Trim(line);
    switch (ClassifyScriptLine(trimmed)) {
      case ScriptLine::kDropped:
        break;
      case ScriptLine::kStatement:
        current.lines.push_back(std::move(trimmed));
        break;
      case ScriptLine::kSeparator:
        current.endsAtSeparator = true;
        batches.push_back(std::move(current));
        current = ScriptBatch();
        break;
    }
  }
  if (!current.lines.empty()) batches.push_back(std::move(current));
  return batches;
}

}  // namespace database
