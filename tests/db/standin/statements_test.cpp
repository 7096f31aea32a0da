#include "db/standin/statements.h"

#include <gtest/gtest.h>

#include "db/standin/instances.h"

namespace db::standin {
namespace {

// Text between cuts is kept verbatim, including leading blanks and the CR LF after a line comment,
// while a piece holding only blanks and comments is dropped; e.g. "select 1;\r\n  " yields just
// "select 1", and "" yields nothing.
TEST(SplitStatements, CutsOutsideQuotesAndComments) {
  const struct {
    const char* why;
    const char* command;
    std::vector<std::string> statements;
  } kCases[] = {
      {"one statement, CR LF kept", "select 1\r\n", {"select 1\r\n"}},
      {"two statements", "insert into t values(1);insert into t values(2)",
       {"insert into t values(1)", "insert into t values(2)"}},
      {"semicolon in single quotes", "insert into t values('a;b'); select 2",
       {"insert into t values('a;b')", " select 2"}},
      {"doubled quote stays inside", "select 'it''s;'; select 3", {"select 'it''s;'", " select 3"}},
      {"double quotes and brackets", "select \"a;\" , [b;c] from t", {"select \"a;\" , [b;c] from t"}},
      {"line comment", "select 1 -- x; y\r\n;select 2", {"select 1 -- x; y\r\n", "select 2"}},
      {"block comment", "select /* ; */ 1", {"select /* ; */ 1"}},
      {"trailing semicolon and blanks", "select 1;\r\n  ", {"select 1"}},
      {"only blanks and comments", " \r\n-- c\r\n/* d */;", {}},
      {"empty", "", {}},
      {"unterminated quote runs to the end", "select 'a;b", {"select 'a;b"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SplitStatements(c.command), c.statements);
  }
}

TEST(TranslateCommand, RewritesTheInstallersShapes) {
  const std::vector<std::string> catalogs = {"Acc_System", "Acc_0001"};
  const struct {
    const char* why;
    const char* command;
    std::string sql, guard;
  } kCases[] = {
      {"truncate", "Truncate table ST_UPDATETAB\r\n", "delete from ST_UPDATETAB\r\n", ""},
      {"delete without from", "delete T1 where DQID='01'", "delete from T1 where DQID='01'", ""},
      {"delete with from unchanged", "DELETE FROM T1", "DELETE FROM T1", ""},
      {"insert without into", "insert ST_UPDATETAB(TAB_NAME)values('T1')",
       "insert into ST_UPDATETAB(TAB_NAME)values('T1')", ""},
      {"insert into unchanged", "insert into t values(1)", "insert into t values(1)", ""},
      {"word that starts like a verb", "deleted_rows", "deleted_rows", ""},
      {"sysdatabases", "select 1 where exists(select 1 from master.dbo.sysdatabases  where   name= 'ACC_'+CACC_ID)",
       "select 1 where exists(select 1 from (select 'Acc_System' collate nocase as name union all select 'Acc_0001' "
       "collate nocase as name)  where   name= 'ACC_'||CACC_ID)",
       ""},
      {"guarded alter",
       "if not exists(select * from syscolumns  where id=object_id(N'[dbo].[BT_ZTINFO]') and name in('bUpdate'))\r\n"
       "alter table BT_ZTINFO add bUpdate varchar(1)\r\n",
       "\r\nalter table BT_ZTINFO add bUpdate varchar(1)\r\n",
       "select * from pragma_table_info('BT_ZTINFO') where name in('bUpdate')"},
      {"plus elsewhere untouched", "select 'a'+1", "select 'a'+1", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::vector<Step> steps = TranslateCommand(c.command, catalogs);
    // Every case here is a single statement, so exactly one Step is expected before its fields are
    // compared.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].sql, c.sql);
    EXPECT_EQ(steps[0].unlessRows, c.guard);
  }
}

// The doubled quote in '0''1' must not end the literal before the semicolon; the second Step keeps
// the CR LF that followed the cut.
TEST(TranslateCommand, EachStatementOnItsOwn) {
  const std::vector<Step> steps =
      TranslateCommand("delete T1 where DQID='0''1';\r\ninsert ST_UPDATETAB(TAB_NAME)values('T1')", {});
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].sql, "delete from T1 where DQID='0''1'");
  EXPECT_EQ(steps[1].sql, "\r\ninsert into ST_UPDATETAB(TAB_NAME)values('T1')");
}

// With no catalogs, the substitute still has a name column but yields no rows, because of "where
// 0".
TEST(TranslateCommand, NoCatalogsGiveAnEmptyTable) {
  const std::vector<Step> steps = TranslateCommand("select name from master.dbo.sysdatabases", {});
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].sql, "select name from (select null as name where 0)");
}

// Only "." (mapped to "default") and ".\" followed by one plain name give a folder; a remote name,
// empty input, a nested path, ".." and "(local)" all give nullopt.
TEST(InstanceFolderName, LocalInstancesOnly) {
  const struct {
    const char* source;
    std::optional<std::string> folder;
  } kCases[] = {
      {".", "default"},          {".\\QxSrvDB", "QxSrvDB"}, {".\\", std::nullopt},
      {"srv", std::nullopt},     {"", std::nullopt},        {".\\a\\b", std::nullopt},
      {".\\..", std::nullopt},   {"(local)", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(InstanceFolderName(c.source), c.folder);
  }
}

}  // namespace
}  // namespace db::standin
