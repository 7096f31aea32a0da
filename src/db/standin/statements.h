// The SQL Server stand-in's view of a command: its statements, and the SQLite form of the few T-SQL
// shapes that the installer itself sends. The SQLite driver takes one statement per call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::standin {

// The statements of a command: cut at semicolons outside quotes ('', "", [], ``) and comments
// (-- to the line end, /* */). A piece holding nothing but blanks, control characters and comments
// is no statement. The pieces keep their text unchanged, without the semicolon.
std::vector<std::string> SplitStatements(std::string_view command);

// One statement to run. With a guard, the statement runs only when the guard query returns no row.
struct Step {
  std::string sql;
  std::string unlessRows;
};

// The steps of a command, each statement rewritten into SQLite where it has one of the installer's
// T-SQL shapes:
//   "Truncate table X"                   -> "delete from X"
//   "delete X where ..."                 -> "delete from X where ..."
//   "insert X(...)values(...)"           -> "insert into X(...)values(...)"
//   "delete ...<line break>insert ..."   -> the two statements, cut before the insert's line
//   master.dbo.sysdatabases              -> a row of column name per catalog of `catalogs`, compared
//                                           without regard to case; '...'+column -> '...'||column
//   "if not exists(<query>) <statement>" -> <statement> guarded by <query>
//   syscolumns where id=object_id(N'[dbo].[T]') and ... -> pragma_table_info('T') where ...
// Everything else goes unchanged.
std::vector<Step> TranslateCommand(std::string_view command, const std::vector<std::string>& catalogs);

}  // namespace db::standin
