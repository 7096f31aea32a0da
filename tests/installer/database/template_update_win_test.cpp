// UpdateTemplateData against the stand-in: index lines, progress range, delete-and-record, the copy
// rule, the structure check, real saved recordsets and the failures that are logged or end the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "support/log_writer_lock.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "support/standin.h"
#include "template_support.h"
#include "vcl/exceptions.h"
#include "win/text.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::Rows;
using testing_support::ScratchDir;
using testing_support::StandinRoot;
using testing_support::WriteFileBytes;
using template_support::XmlRecordset;
namespace ts = template_support;

constexpr char kServer[] = ".";
constexpr char kSystem[] = "Acc_System";
// The region whose rows a run deletes and inserts again; every inserted row gets this DQID.
constexpr char kArea[] = "44";

// The system catalog starts with 'OLD' recorded and with rows of region 44 next to rows of regions
// 45 and 46, so each test can tell the replaced rows from the kept ones.
class TemplateUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.CreateCatalog(kServer, kSystem,
                        {"create table ST_UPDATETAB(TAB_NAME varchar(50))",
                         "insert into ST_UPDATETAB values('OLD')",
                         "create table TPL_A(DQID varchar(10), CODE varchar(10), NAME varchar(40), FIX char(6), "
                         "NUM integer, NOTE varchar(40))",
                         "insert into TPL_A(DQID, CODE) values('44','old44'),('45','keep45')",
                         "create table TPL_B(DQID varchar(10), CODE varchar(10))",
                         "insert into TPL_B values('44','old44')",
                         "create table TPL_C(DQID varchar(10), CODE varchar(10))",
                         "insert into TPL_C values('44','old44'),('46','keep46')"});
    form_.DBServer = kServer;
    form_.AreaCode = kArea;
    form_.IndexFileName = dir_ / "TaxTemplate.ini";
  }
  // The data file for a table is its name plus ".CDS" in the scratch folder that also holds the
  // index file.
  void Index(const std::string& content) { WriteFileBytes(form_.IndexFileName, content); }
  void DataFile(const std::string& table, const std::string& content) { WriteFileBytes(dir_ / (table + ".CDS"), content); }
  // Returns the run's error text; any exception thrown by UpdateTemplateData goes on to the test.
  std::string Run() {
    std::string error;
    form_.UpdateTemplateData(progress_, error);
    return error;
  }
  Rows Query(const std::string& sql) { return root_.Query(kServer, kSystem, sql); }
  Rows Recorded() { return Query("select TAB_NAME from ST_UPDATETAB order by rowid"); }
  Rows Codes(const std::string& table) { return Query("select DQID, CODE from " + table + " order by rowid"); }

  testing_support::LogWriterLock logLock_;  // first in, last out
  StandinRoot root_;
  ScratchDir dir_;
  TfrmMain form_;
  TPbFrm progress_;
};

const std::vector<ts::XmlColumn> kCodeColumns = {{"CODE", ts::kVarChar}};

// An empty index still empties ST_UPDATETAB. The progress total is the number of names plus one: 0
// + 1 = 1 here, 3 + 1 = 4 with three tables, and 4 + 1 = 5 with four lines.
TEST_F(TemplateUpdateTest, EmptyIndexEmptiesTheRecordAndTouchesNoTable) {
  Index("");
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress_.Total, 1);
  EXPECT_EQ(Recorded(), Rows{});
  EXPECT_EQ(Codes("TPL_B"), (Rows{{"44", "old44"}}));
  // After the run the connection stays open, with a timeout of 15.
  EXPECT_EQ(form_.DBConnection->ConnectionTimeout, 15);
  EXPECT_TRUE(form_.DBConnection->Connected());
}

// With no index file the run changes nothing at all: the progress range set before it (7) and the
// 'OLD' record both stay as they were.
TEST_F(TemplateUpdateTest, NoIndexFileChangesNothing) {
  form_.IndexFileName.clear();
  progress_.SetRange(7);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress_.Total, 7);
  EXPECT_EQ(Recorded(), (Rows{{"OLD"}}));
  EXPECT_TRUE(form_.DBConnection->Connected());
}

TEST_F(TemplateUpdateTest, ThreeTablesReplaceTheRegionsRows) {
  // "TPL_B=x=y" names TPL_B and "TPL_C=" names TPL_C; the text after the first equals sign is
  // never used.
  Index("TPL_A=first\r\nTPL_B=x=y\nTPL_C=\r\n");
  DataFile("TPL_A", XmlRecordset(kCodeColumns, {"CODE='a1'", "CODE='a2'"}));
  // its own DQID holds another region: every row gets the package's
  DataFile("TPL_B", XmlRecordset({{"DQID", ts::kVarChar}, {"CODE", ts::kVarChar}}, {"DQID='99' CODE='b1'", "CODE='b2'"}));
  // TPL_C has no data file: its region's rows are gone, the table is recorded all the same
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress_.Total, 4);
  EXPECT_EQ(Recorded(), (Rows{{"TPL_A"}, {"TPL_B"}, {"TPL_C"}}));
  // Only region 44's rows are deleted; the new rows are appended after the kept region 45 row.
  EXPECT_EQ(Codes("TPL_A"), (Rows{{"45", "keep45"}, {"44", "a1"}, {"44", "a2"}}));
  EXPECT_EQ(Codes("TPL_B"), (Rows{{"44", "b1"}, {"44", "b2"}}));
  EXPECT_EQ(Codes("TPL_C"), (Rows{{"46", "keep46"}}));
}

// The empty line and the line without an equals sign both give the empty name, and each logs one
// SQL syntax error with the message alone. The missing table logs an entry that starts with its
// name. The run goes on and returns no error.
TEST_F(TemplateUpdateTest, LinesThatNameNoTableAreLoggedAndPassedOver) {
  ts::LogWatch log;
  Index("\r\nno equals sign\r\nTPL_B=1\r\nNO_SUCH=1\r\n");
  DataFile("TPL_B", XmlRecordset(kCodeColumns, {"CODE='b1'"}));
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress_.Total, 5);
  EXPECT_EQ(Recorded(), (Rows{{"TPL_B"}}));
  EXPECT_EQ(Codes("TPL_B"), (Rows{{"44", "b1"}}));
  {
    // the empty name: the entry is the failure's message alone; a missing table: its name, then the message
    const std::vector<std::string> entries = log.Entries();
    int empty = 0, missing = 0;
    for (const std::string& entry : entries) {
      empty += !entry.empty() && entry.find("syntax error") != std::string::npos && entry.rfind("NO_SUCH", 0) != 0;
      missing += entry.rfind("NO_SUCH", 0) == 0 && entry.find("no such table") != std::string::npos;
    }
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(missing, 1);
  }
}

// The blank belongs to the name, so data comes from "TPL_B .CDS" and "TPL_B " is recorded. The
// rows still land in TPL_B, because in the SQL statement the blank only comes before the column
// list.
TEST_F(TemplateUpdateTest, BlankBeforeTheEqualsSignBelongsToTheName) {
  Index("TPL_B =1\r\n");
  DataFile("TPL_B ", XmlRecordset(kCodeColumns, {"CODE='blank'"}));
  DataFile("TPL_B", XmlRecordset(kCodeColumns, {"CODE='noblank'"}));
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(Recorded(), (Rows{{"TPL_B "}}));
  EXPECT_EQ(Codes("TPL_B"), (Rows{{"44", "blank"}}));
}

// Data files are looked for only beside the current index file. A missing file still deletes the
// region's rows and records the table.
TEST_F(TemplateUpdateTest, DataFileOutsideTheIndexFolderCountsAsMissing) {
  ScratchDir other;
  form_.IndexFileName = other / "TaxTemplate.ini";
  Index("TPL_B=1\r\n");
  DataFile("TPL_B", XmlRecordset(kCodeColumns, {"CODE='b1'"}));  // beside the old index folder
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(Recorded(), (Rows{{"TPL_B"}}));
  EXPECT_EQ(Codes("TPL_B"), Rows{});
}

// A source column that the table lacks is left out and the rows are still inserted, but the run
// returns kStructureMismatch. The missing column is logged once per row, three times here,
// including the row whose EXTRA is NULL.
TEST_F(TemplateUpdateTest, SourceColumnTheTableLacks) {
  ts::LogWatch log;
  Index("TPL_B=1\r\n");
  DataFile("TPL_B", XmlRecordset({{"CODE", ts::kVarChar}, {"EXTRA", ts::kInteger}},
                                 {"CODE='b1' EXTRA='1'", "CODE='b2'", "CODE='b3' EXTRA='3'"}));
  EXPECT_EQ(Run(), msg::kStructureMismatch);
  EXPECT_EQ(Codes("TPL_B"), (Rows{{"44", "b1"}, {"44", "b2"}, {"44", "b3"}}));
  {
    EXPECT_EQ(log.Count(std::string(msg::kColumnMissingPrefix) + "TPL_B.EXTRA" + msg::kColumnMissingSuffix), 3);
  }
}

// The copy rule over a whole run. Column names match regardless of case. Short text is trimmed,
// FIX (adChar) keeps its blanks, and NOTE (adLongVarChar) stays untouched. NAME's NULL becomes
// empty text, while the other NULLs stay NULL. NAME's UTF-8 text is stored trimmed, as the four
// multibyte bytes expected below.
TEST_F(TemplateUpdateTest, CopyRuleByAdoType) {
  Index("TPL_A=1\r\n");
  DataFile("TPL_A", XmlRecordset({{"code", ts::kVarWChar},  // names match without regard to case
                                  {"NAME", ts::kVarChar},
                                  {"FIX", ts::kChar},
                                  {"NUM", ts::kInteger},
                                  {"NOTE", ts::kLongVarChar}},
                                 {
                                     "code=' w1 ' NAME='\t n1 \r\n' FIX=' c    ' NUM='-7' NOTE=' long '",
                                     "code='w2'",  // NULLs
                                     "code='w3' NAME='\xe8\xa1\xa5\xe4\xb8\x81 ' FIX='' NUM='0' NOTE=''",  // 补丁
                                 }));
  EXPECT_EQ(Run(), "");
  const std::optional<std::string> null;
  EXPECT_EQ(Query("select DQID, CODE, NAME, FIX, NUM, NOTE from TPL_A where DQID='44' order by rowid"),
            (Rows{{"44", "w1", "n1", " c    ", "-7", " long "},
                  {"44", "w2", "", null, null, null},
                  {"44", "w3", "\xb2\xb9\xb6\xa1", "", "0", ""}}));
}

// Fixtures in both saved forms, adtg and xml. char(12) values come back padded to 12 characters,
// and the varchar NULL arrives as empty text.
TEST_F(TemplateUpdateTest, RealSavedRecordsets) {
  root_.Exec(kServer, kSystem,
             {"create table SAMPLE_CHAR(DQID varchar(10), ID integer, VALUE_FIELD char(12))",
              "create table SAMPLE_VARCHAR(DQID varchar(10), ID integer, VALUE_FIELD varchar(120))",
              "create table SAMPLE_NULLS(DQID varchar(10), ID integer, MAYBE_TEXT varchar(40), MAYBE_INT integer)"});
  Index("SAMPLE_CHAR=1\r\nSAMPLE_VARCHAR=2\r\nSAMPLE_NULLS=3\r\n");
  const auto copy = [&](const std::string& table, const std::string& fixture) {
    DataFile(table, ReadFileBytes(testing_support::FixturePath("cds/tablegram/" + fixture)));
  };
  copy("SAMPLE_CHAR", "exhaustive/flat_Char_boundaries.adtg");
  copy("SAMPLE_VARCHAR", "exhaustive/flat_VarChar_boundaries.xml");
  copy("SAMPLE_NULLS", "generated/nulls.adtg");
  EXPECT_EQ(Run(), "");
  const std::optional<std::string> null;
  EXPECT_EQ(Query("select ID, VALUE_FIELD from SAMPLE_CHAR where DQID='44' order by rowid"),
            (Rows{{"1", "            "}, {"2", "A           "}, {"3", "fixed       "}, {"4", "twelve-char "},
                  {"5", "last        "}, {"6", null}}));
  const Rows varchars = Query("select ID, VALUE_FIELD from SAMPLE_VARCHAR where DQID='44' order by rowid");
  ASSERT_EQ(varchars.size(), 6u);
  EXPECT_EQ(varchars[0], (std::vector<std::optional<std::string>>{"1", ""}));
  EXPECT_EQ(varchars[2], (std::vector<std::optional<std::string>>{"3", "Joe's <xml> & data"}));
  EXPECT_EQ(varchars[5], (std::vector<std::optional<std::string>>{"6", ""}));  // NULL arrives as empty text
  // MAYBE_TEXT's NULL turns into empty text, while the integer NULL stays NULL.
  EXPECT_EQ(Query("select ID, MAYBE_TEXT, MAYBE_INT from SAMPLE_NULLS where DQID='44' order by rowid"),
            (Rows{{"1", "", null}, {"2", "", "0"}}));
}

// The server name points at no instance. The error starts with kConnectSystemFailed and carries
// details after it. The connection stays closed, the old record is kept, and the same error text
// is logged exactly once.
TEST_F(TemplateUpdateTest, SystemCatalogUnreachable) {
  ts::LogWatch log;
  Index("TPL_B=1\r\n");
  form_.DBServer = host::kNamedServer;  // no such instance
  const std::string error = Run();
  EXPECT_EQ(error.rfind(msg::kConnectSystemFailed, 0), 0u);
  EXPECT_GT(error.size(), std::string(msg::kConnectSystemFailed).size());
  EXPECT_FALSE(form_.DBConnection->Connected());
  EXPECT_EQ(Recorded(), (Rows{{"OLD"}}));
  {
    EXPECT_EQ(log.Count(error), 1);
  }
}

// The table is recorded before its data file is read, so TPL_B appears in the record even though
// its file fails. The exception then ends the run before TPL_C is touched.
TEST_F(TemplateUpdateTest, UnreadableDataFileEndsTheRun) {
  Index("TPL_B=1\r\nTPL_C=1\r\n");
  DataFile("TPL_B", "not a saved recordset");
  std::string error;
  EXPECT_ANY_THROW(form_.UpdateTemplateData(progress_, error));
  EXPECT_EQ(Recorded(), (Rows{{"TPL_B"}}));  // no later table
  EXPECT_EQ(Codes("TPL_C"), (Rows{{"44", "old44"}, {"46", "keep46"}}));
}

// adChar keeps a NULL as NULL, so the NOT NULL column refuses the second row and the run throws.
TEST_F(TemplateUpdateTest, ValueTheColumnRefusesEndsTheRun) {
  root_.Exec(kServer, kSystem, {"create table TPL_K(DQID varchar(10), CODE varchar(10) not null)"});
  Index("TPL_K=1\r\n");
  DataFile("TPL_K", XmlRecordset({{"CODE", ts::kChar}}, {"CODE='k1'", ""}));  // the second row: NULL
  std::string error;
  EXPECT_ANY_THROW(form_.UpdateTemplateData(progress_, error));
  EXPECT_EQ(Query("select CODE from TPL_K"), (Rows{{"k1"}}));  // no transaction: the first row stays
}

// A value of 39 digits is refused while it is bound; the error names the table, the column and the
// quoted value. The earlier delete of region 44 and row 'a' both stay.
TEST_F(TemplateUpdateTest, DecimalBeyondSqlServersDigitsEndsTheRunNamingItsPlace) {
  const std::string digits39 = "123456789012345678901234567890123456789";
  Index("TPL_A=1\r\n");
  DataFile("TPL_A", XmlRecordset({{"CODE", ts::kVarChar},
                                  {"NUM", "dt:type='number' rs:dbtype='numeric' rs:scale='0' rs:precision='38'"}},
                                 {"CODE='a' NUM='1'", "CODE='b' NUM='" + digits39 + "'"}));
  std::string error;
  try {
    form_.UpdateTemplateData(progress_, error);
    ADD_FAILURE() << "the run went on";
  } catch (const vcl::EDatabaseError& e) {
    EXPECT_THAT(e.what(), testing::AllOf(testing::HasSubstr("TPL_A"), testing::HasSubstr("NUM"),
                                         testing::HasSubstr("\"" + digits39 + "\"")));
  }
  EXPECT_EQ(Codes("TPL_A"), (Rows{{"45", "keep45"}, {"44", "a"}}));  // no transaction: the first row stays
}

}  // namespace
