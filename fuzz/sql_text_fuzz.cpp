// Script files and commands of any bytes: the splitters keep their promises and nothing overruns.
#include <cstdlib>
#include <string_view>

#include "db/standin/statements.h"
#include "installer/database/script_format.h"
#include "win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto batches = database::SplitScript(text);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    // A batch may lack a closing separator only when it is the last batch and holds at least one
    // line; an unterminated batch anywhere else, or an empty one at the end, aborts.
    if (!batches[i].endsAtSeparator && (i + 1 != batches.size() || batches[i].lines.empty())) std::abort();
    for (const std::string& line : batches[i].lines)
      if (line != win::Trim(line) || database::ClassifyScriptLine(line) != database::ScriptLine::kStatement) std::abort();
  }
  std::size_t total = 0;
  // Each statement must be non-empty, and together they may not hold more characters than the
  // input.
  for (const std::string& statement : db::standin::SplitStatements(text)) {
    if (statement.empty()) std::abort();
    total += statement.size();
  }
  if (total > text.size()) std::abort();
  // The result is dropped; only a crash or overrun counts, with one catalog name holding a quote
  // character.
  db::standin::TranslateCommand(text, {"Acc_System", "Acc_0'1"});
  return 0;
}
