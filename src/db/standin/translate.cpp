// The SQLite form of the T-SQL shapes that the installer sends (the list is in statements.h).
#include <regex>

#include "db/quote.h"
#include "db/standin/statements.h"
#include "win/text.h"

namespace db::standin {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// The word at `i` when it is `word` (any case) and ends there; npos otherwise, else the index after it.
std::size_t MatchWord(std::string_view text, std::size_t i, std::string_view word) {
  if (text.size() - i < word.size() || !win::SameTextAscii(text.substr(i, word.size()), word)) return std::string_view::npos;
  const std::size_t end = i + word.size();
  if (end < text.size() && IsWordChar(text[end])) return std::string_view::npos;
  return end;
}

// delete X / insert X / Truncate table X.
std::string RewriteVerb(std::string_view statement) {
  const std::size_t first = SkipBlanks(statement, 0);
  if (std::size_t end = MatchWord(statement, first, "truncate"); end != std::string_view::npos) {
    const std::size_t table = SkipBlanks(statement, end);
    if (std::size_t after = MatchWord(statement, table, "table"); after != std::string_view::npos && after > table)
      return std::string(statement.substr(0, first)) + "delete from " + std::string(statement.substr(SkipBlanks(statement, after)));
  }
  const struct { std::string_view verb, keyword; } kVerbs[] = {{"delete", "from"}, {"insert", "into"}};
  for (const auto& v : kVerbs) {
    const std::size_t end = MatchWord(statement, first, v.verb);
    if (end == std::string_view::npos) continue;
    const std::size_t next = SkipBlanks(statement, end);
    if (next == end || MatchWord(statement, next, v.keyword) != std::string_view::npos) break;
    return std::string(statement.substr(0, end)) + " " + std::string(v.keyword) + std::string(statement.substr(end));
  }
  return std::string(statement);
}

// master.dbo.sysdatabases as a derived table of the instance's catalogs; '...'+x as '...'||x.
std::string RewriteSysDatabases(std::string statement, const std::vector<std::string>& catalogs) {
  // Blanks may surround the dots and any case matches; without a match the statement, '+'
  // included, is returned untouched.
  static const std::regex kTable(R"(master\s*\.\s*dbo\s*\.\s*sysdatabases)", std::regex::icase);
  if (!std::regex_search(statement, kTable)) return statement;
  std::string rows;
  for (const std::string& name : catalogs)
    rows += (rows.empty() ? "select " : " union all select ") + QuotedStr(name) + " collate nocase as name";
  if (rows.empty()) rows = "select null as name where 0";
  statement = std::regex_replace(statement, kTable, "(" + rows + ")");
  std::string out;
  bool quoted = false;
  // When a single-quoted literal closes and the next non-blank is '+', that '+' becomes '||' and
  // the blanks stay, so "'db_' + name" becomes "'db_' || name". Any other '+' is kept.
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    out += c;
    if (c != '\'') continue;
    quoted = !quoted;
    if (quoted) continue;
    if (i + 1 < statement.size() && statement[i + 1] == '\'') continue;  // a doubled quote: still inside
    const std::size_t next = SkipBlanks(statement, i + 1);
    if (next < statement.size() && statement[next] == '+') {
      out += statement.substr(i + 1, next - i - 1) + "||";
      i = next;
    }
  }
  return out;
}

// syscolumns where id=object_id(N'[dbo].[T]') and ...  ->  pragma_table_info('T') where ...
std::string RewriteSysColumns(const std::string& statement) {
  static const std::regex kShape(R"(syscolumns\s+where\s+id\s*=\s*object_id\s*\(\s*N?'([^']*)'\s*\)\s+and\s+)",
                                 std::regex::icase);
  std::smatch m;
  if (!std::regex_search(statement, m, kShape)) return statement;
  std::string table = m[1].str();
  if (const std::size_t dot = table.rfind('.'); dot != std::string::npos) table.erase(0, dot + 1);
  if (table.size() >= 2 && table.front() == '[' && table.back() == ']') table = table.substr(1, table.size() - 2);
  return m.prefix().str() + "pragma_table_info(" + QuotedStr(table) + ") where " + m.suffix().str();
}

std::string Rewrite(std::string_view statement, const std::vector<std::string>& catalogs) {
  // The verb is rewritten first, then the system tables, each step taking the previous result.
  return RewriteSysColumns(RewriteSysDatabases(RewriteVerb(statement), catalogs));
}

// "if not exists(<query>) <statement>": the query's extent, or nullopt for another shape.
bool SplitGuard(std::string_view statement, std::string_view& query, std::string_view& rest) {
  std::size_t i = MatchWord(statement, SkipBlanks(statement, 0), "if");
  if (i == std::string_view::npos) return false;
  i = MatchWord(statement, SkipBlanks(statement, i), "not");
  if (i == std::string_view::npos) return false;
  i = MatchWord(statement, SkipBlanks(statement, i), "exists");
  if (i == std::string_view::npos) return false;
  i = SkipBlanks(statement, i);
  if (i >= statement.size() || statement[i] != '(') return false;
  int depth = 0;
  bool quoted = false;
  for (std::size_t j = i; j < statement.size(); ++j) {
    const char c = statement[j];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) {
      query = statement.substr(i + 1, j - i - 1);
      rest = statement.substr(j + 1);
      return true;
    }
  }
  return false;
}

// "delete X where ...<line break>insert Y(...)values(...)": T-SQL needs no semicolon between the two;
// the statement is cut before the line that starts with insert (outside quotes).
std::vector<std::string_view> SplitDeleteAndInsert(std::string_view statement) {
  // Only a statement starting with delete is cut, at the first line break outside quotes whose
  // next non-blank word is insert. The blanks between the two go to neither piece.
  if (MatchWord(statement, SkipBlanks(statement, 0), "delete") == std::string_view::npos) return {statement};
  bool quoted = false;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (c == '\'') quoted = !quoted;
    if (quoted || (c != '\r' && c != '\n')) continue;
    const std::size_t next = SkipBlanks(statement, i);
    if (MatchWord(statement, next, "insert") != std::string_view::npos)
      return {statement.substr(0, i), statement.substr(next)};
  }
  return {statement};
}

}  // namespace

// Example: "if not exists(select 1 from T where a=1) insert T(a)values(1)" gives one Step. Its
// unlessRows is "select 1 from T where a=1", and its sql is " insert into T(a)values(1)".
std::vector<Step> TranslateCommand(std::string_view command, const std::vector<std::string>& catalogs) {
  std::vector<Step> steps;
  for (const std::string& whole : SplitStatements(command)) {
    for (const std::string_view statement : SplitDeleteAndInsert(whole)) {
      std::string_view query, rest;
      if (SplitGuard(statement, query, rest))
        steps.push_back({Rewrite(rest, catalogs), Rewrite(query, catalogs)});
      else
        steps.push_back({Rewrite(statement, catalogs), std::string()});
    }
  }
  return steps;
}

}  // namespace db::standin
