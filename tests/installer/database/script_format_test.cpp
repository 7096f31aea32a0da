/*
 * Checks the script parser. ClassifyScriptLine sorts one line into dropped, separator or
 * statement, and SplitScript cuts a whole script text into batches of statement lines at
 * separators. The tables pin the edge cases the server tests rely on: which GO forms separate,
 * what counts as a comment, and how NUL, line ends and empty stretches behave.
 */
#include "installer/database/script_format.h"

#include <gtest/gtest.h>

namespace database {
namespace {

using Batches = std::vector<std::vector<std::string>>;

// Keeps only each batch's lines, so cases compare plain nested vectors.
Batches Lines(const std::vector<ScriptBatch>& batches) {
  Batches lines;
  for (const ScriptBatch& b : batches) lines.push_back(b.lines);
  return lines;
}

// Only a bare GO in any letter case separates. Anything after GO, even a comment, makes the line a
// statement, and a line is dropped only if it is empty or starts with --.
TEST(ClassifyScriptLine, Rules) {
  const struct {
    const char* line;
    ScriptLine kind;
  } kCases[] = {
      {"", ScriptLine::kDropped},
      {"-- comment", ScriptLine::kDropped},
      {"--", ScriptLine::kDropped},
      {"GO", ScriptLine::kSeparator},
      {"go", ScriptLine::kSeparator},
      {"Go", ScriptLine::kSeparator},
      {"gO", ScriptLine::kSeparator},
      {"GO;", ScriptLine::kStatement},
      {"GO 2", ScriptLine::kStatement},
      {"GO -- end", ScriptLine::kStatement},
      {"GOTO x", ScriptLine::kStatement},
      {"select 1 -- tail", ScriptLine::kStatement},
      {"- 1", ScriptLine::kStatement},
      {"/*", ScriptLine::kStatement},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ClassifyScriptLine(c.line), c.kind);
  }
}

// Empty stretches between separators give empty batches, but comments after the last separator
// give none, and an empty file gives none. Text after a NUL is ignored. The byte-order mark is not
// stripped, so a first-line GO stays a statement.
TEST(SplitScript, Batches) {
  using namespace std::string_literals;
  const struct {
    const char* why;
    std::string text;
    Batches batches;
  } kCases[] = {
      {"no separator: one batch", "a\r\nb\r\n", {{"a", "b"}}},
      {"three batches", "a\r\nGO\r\nb\r\nGO\r\nc", {{"a"}, {"b"}, {"c"}}},
      {"LF and CR line ends", "a\nGO\rb\r\n", {{"a"}, {"b"}}},
      {"lines trimmed, tabs and blanks", " \ta \t\r\n\t go  \r\n  b", {{"a"}, {"b"}}},
      {"leading separator: an empty batch", "-- head\r\n\r\nGO\r\na", {{}, {"a"}}},
      {"two separators with only comments between", "a\r\nGO\r\n-- x\r\n\r\nGO\r\nb", {{"a"}, {}, {"b"}}},
      {"ending separator then comments: no last batch", "a\r\nGO\r\n-- end\r\n\r\n", {{"a"}}},
      {"indented comment dropped, trailing comment kept", "  -- x\r\nselect 1 -- y", {{"select 1 -- y"}}},
      {"GO; and GO 2 stay statements", "a\r\nGO;\r\nGO 2", {{"a", "GO;", "GO 2"}}},
      {"block comment lines are lines like any other", "/*\r\nGO\r\n*/", {{"/*"}, {"*/"}}},
      {"quoted text loses blanks and empty lines", "select 'x\r\n   y  \r\n\r\n'", {{"select 'x", "y", "'"}}},
      {"NUL ends the text", "a\r\nGO\r\nb\0\r\nGO\r\nc"s, {{"a"}, {"b"}}},
      {"byte-order mark stays on the first line", "\xEF\xBB\xBFGO\r\nb", {{"\xEF\xBB\xBFGO", "b"}}},
      {"empty file", "", {}},
      {"double-byte text kept", "insert t values('\xD5\xCB\xCC\xD7')", {{"insert t values('\xD5\xCB\xCC\xD7')"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Lines(SplitScript(c.text)), c.batches);
  }
}

// endsAtSeparator is true for each batch closed by GO, including a final one, and false for a
// trailing batch without one.
TEST(SplitScript, OnlyTheLastBatchMayEndWithoutSeparator) {
  const std::vector<ScriptBatch> batches = SplitScript("a\r\nGO\r\nb");
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_TRUE(batches[0].endsAtSeparator);
  EXPECT_FALSE(batches[1].endsAtSeparator);
  EXPECT_TRUE(SplitScript("a\r\nGO").back().endsAtSeparator);
}

}  // namespace
}  // namespace database
