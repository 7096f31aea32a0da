// Benchmark, not a test (disabled; bench/template_import.sh runs it): a 20,000-row template table
// imported from an XML saved recordset into the stand-in by UpdateTemplateData. It writes its rows
// per second to <TEMPLATE_BENCH_OUT>\ours.txt and the same rows as one INSERT statement each to
// <TEMPLATE_BENCH_OUT>\shell.sql for the sqlite3 shell.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "support/scratch.h"
#include "support/standin.h"
#include "template_support.h"
#include "win/text.h"

namespace {

namespace ts = template_support;

// The row count, used both to build the data and to check the imported count at the end.
constexpr int kRows = 20000;
constexpr char kTable[] =
    "create table TPL_BENCH(DQID varchar(10), CODE varchar(20), NAME varchar(60), KIND char(4), NUM integer, "
    "NOTE varchar(60))";

// Gives one row's value for each column, in the order CODE, NAME, KIND, NUM, NOTE. Row 3 gives
// "C100003", "name of row 3", "AB  ", "-4979" (3 * 7 - 5000) and "note 3". KIND is always four
// characters, to match char(4).
std::string Field(int row, int column) {
  switch (column) {
    case 0: return "C" + std::to_string(100000 + row);
    case 1: return "name of row " + std::to_string(row);
    case 2: return row % 2 ? "AB  " : "XY  ";
    case 3: return std::to_string(row * 7 - 5000);
    default: return "note " + std::to_string(row % 97);
  }
}

TEST(TemplateImportBench, DISABLED_Rows20000) {
  char outBuffer[MAX_PATH] = {};
  // A return of 0 means the variable is not set, which stops the benchmark before any file is
  // written.
  ASSERT_GT(::GetEnvironmentVariableA("TEMPLATE_BENCH_OUT", outBuffer, MAX_PATH), 0u) << "TEMPLATE_BENCH_OUT";
  const std::string out = win::IncludeTrailingBackslash(outBuffer);

  std::vector<std::string> rows;
  std::string sql = std::string(kTable) + ";\n";
  for (int r = 0; r < kRows; ++r) {
    // One z:row's attribute text; every value, NUM included, is an XML attribute in quotes.
    rows.push_back("CODE='" + Field(r, 0) + "' NAME='" + Field(r, 1) + "' KIND='" + Field(r, 2) + "' NUM='" +
                   Field(r, 3) + "' NOTE='" + Field(r, 4) + "'");
    // The shell statement supplies DQID '44' itself, the area code that the import writes into
    // every row, so both tables end with the same rows.
    sql += "insert into TPL_BENCH(CODE,NAME,KIND,NUM,NOTE,DQID)values('" + Field(r, 0) + "','" + Field(r, 1) + "','" +
           Field(r, 2) + "'," + Field(r, 3) + ",'" + Field(r, 4) + "','44');\n";
  }
  testing_support::WriteFileBytes(out + "shell.sql", sql);

  testing_support::StandinRoot root;
  // ST_UPDATETAB is needed because the update records each table it handles there.
  root.CreateCatalog(".", "Acc_System", {"create table ST_UPDATETAB(TAB_NAME varchar(50))", kTable});
  testing_support::ScratchDir dir;
  // The index names TPL_BENCH, and its data file must lie beside the index file as TPL_BENCH.CDS.
  testing_support::WriteFileBytes(dir / "TaxTemplate.ini", "TPL_BENCH=1\r\n");
  testing_support::WriteFileBytes(dir / "TPL_BENCH.CDS", ts::XmlRecordset({{"CODE", ts::kVarChar},
                                                                           {"NAME", ts::kVarWChar},
                                                                           {"KIND", ts::kChar},
                                                                           {"NUM", ts::kInteger},
                                                                           {"NOTE", ts::kVarChar}},
                                                                          rows));
  TfrmMain form;
  form.DBServer = ".";
  form.AreaCode = "44";
  form.IndexFileName = dir / "TaxTemplate.ini";
  TPbFrm progress;
  std::string error;
  // The timing covers UpdateTemplateData alone and leaves out the file writing above.
  const auto start = std::chrono::steady_clock::now();
  form.UpdateTemplateData(progress, error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(error, "");
  const auto count = root.Query(".", "Acc_System", "select count(*) from TPL_BENCH where DQID='44'");
  ASSERT_EQ(count.at(0).at(0), std::to_string(kRows));  // the import is complete, not just fast
  char line[128];
  // ours.txt gets the row count and the seconds; the rows per second appear only in the printed
  // line.
  std::snprintf(line, sizeof(line), "%d %.3f\n", kRows, seconds);
  testing_support::WriteFileBytes(out + "ours.txt", line);
  std::printf("template import: %d rows in %.3f s, %.0f rows/s\n", kRows, seconds, kRows / seconds);
}

}  // namespace
