// The template update's two-line delete-and-record command: two statements without a semicolon.
#include <gtest/gtest.h>

#include "db/standin/statements.h"

namespace {

using db::standin::Step;
using db::standin::TranslateCommand;

// A line break outside quotes that is followed by an insert line cuts a delete line from it even
// without a semicolon. The first Step loses the break, and the second keeps its own trailing one.
// No cut is made for a break inside quotes or after an update line, and no Step gets a guard.
TEST(TranslateCommand, DeleteAndRecordLines) {
  const struct {
    const char* why;
    const char* command;
    std::vector<std::string> sql;
  } kCases[] = {
      {"two lines, two statements",
       "delete T1 where DQID='44'\r\ninsert ST_UPDATETAB(TAB_NAME)values('T1')\r\n",
       {"delete from T1 where DQID='44'", "insert into ST_UPDATETAB(TAB_NAME)values('T1')\r\n"}},
      {"the empty table name", "delete  where DQID='44'\r\ninsert ST_UPDATETAB(TAB_NAME)values('')\r\n",
       {"delete from  where DQID='44'", "insert into ST_UPDATETAB(TAB_NAME)values('')\r\n"}},
      {"a name ending in a blank, LF only", "delete T1  where DQID='4''4'\ninsert ST_UPDATETAB(TAB_NAME)values('T1 ')",
       {"delete from T1  where DQID='4''4'", "insert into ST_UPDATETAB(TAB_NAME)values('T1 ')"}},
      {"a line break inside quotes is no cut", "delete T1 where DQID='4\r\ninsert'",
       {"delete from T1 where DQID='4\r\ninsert'"}},
      {"an insert line after another verb stays", "update T1 set a=1\r\ninsert T2(a)values(1)",
       {"update T1 set a=1\r\ninsert T2(a)values(1)"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::vector<Step> steps = TranslateCommand(c.command, {});
    // The count is checked first so that the indexed loop below stays within c.sql.
    ASSERT_EQ(steps.size(), c.sql.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].sql, c.sql[i]);
      EXPECT_EQ(steps[i].unlessRows, "");
    }
  }
}

}  // namespace
