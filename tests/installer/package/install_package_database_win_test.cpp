// The install sequence's database passes, run in process: a patch package's two script lists on the
// instances that answer, a version text that ends a pass, and a template package whose values reach
// the template tables as their own types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/database/template_support.h"
#include "installer/deploy/deployment_fixture.h"
#include "installer/messages.h"
#include "install_package_fixture.h"
#include "mkpatch/package_builder.h"
#include "support/paths.h"
#include "support/standin.h"

namespace {

using deploy_test::Stored;
using install_test::InstallPackageSteps;
using testing_support::Rows;
namespace ts = template_support;

// A package of product type "P", version "5.1", its files under key c01.
std::string Package(const std::string& productKey, const std::string& installKey, bool isModel,
                    std::vector<mkpatch::PayloadFile> files) {
  mkpatch::Package package;
  package.image = "MZ image of the installer";
  package.product = {.pd_name = "N", .pd_version = "5.1", .soft_version = "S5", .pd_type = "P", .area_code = "11",
                     .area_name = "R", .pt_ismodel = isModel, .pt_name = "PT1", .regkey = productKey};
  package.keys = {{"c01", installKey, "Tax"}};
  package.files = std::move(files);
  std::string error;
  const auto built = mkpatch::BuildPackage(package, error);
  EXPECT_TRUE(built) << error;
  return built ? built->bytes : std::string();
}

// The system catalog of an instance with its database version and one account set of product type
// "P" in region "11", and that account set's catalog.
void AddHost(testing_support::StandinRoot& standin, const std::string& source, const std::string& version) {
  standin.CreateCatalog(source, host::kSystemCatalog,
                        {"create table ST_Version(DBVersion, SoftVersion)",
                         "insert into ST_Version values('" + version + "','soft" + version + "')",
                         "create table ST_ACCOUNT(CACC_ID, CACC_NAME, cProductType, FVersion)",
                         "insert into ST_ACCOUNT values('0001','One','P','1')",
                         "create table ST_UPDATETAB(TAB_NAME)"});
  standin.CreateCatalog(source, "Acc_0001",
                        {"create table t(a)", "create table BT_ZTINFO(bUpdate varchar(1))",
                         "insert into BT_ZTINFO values('0')", "create table ST_DQ(cID)", "insert into ST_DQ values('11')"});
}

std::string VersionText(const std::string& dbVersion) {
  return std::string(msg::kPatchVersionPrefix) + "S5" + msg::kVersionSoftware + "soft" + dbVersion +
         msg::kVersionDiffersSuffix;
}

TEST_F(InstallPackageSteps, DatabasePassesOfAPatchPackage) {
  // a.sql runs from the list before the index file, b.sql from the list after it
  const std::string package =
      Package(ProductKey(), InstallKey(), false,
              {Stored({.name = "a.sql", .isrun = true, .isscript = true, .key = "c01"}, "insert into t values('a')\r\nGO\r\n"),
               Stored({.name = "TaxTemplate.ini", .isindex = true, .key = "c01"}, "\r\n"),
               Stored({.name = "b.sql", .isrun = true, .isscript = true, .key = "c01"}, "insert into t values('b')")});
  win::ForceDirectories(dir_ / "Host\\Tax");
  // the patch list is written at the end of a run that no version text ended
  const std::string patchList = dir_ / "Lists" + host::kPatchListFile;
  win::ForceDirectories(dir_ / "Lists");
  testing_support::SetRegString(ProductKey(), host::kPath, dir_ / "Lists");
  const std::optional<std::string> none;
  const Rows both = {{"a"}, {"b"}};
  const struct {
    const char* why;
    std::optional<std::string> defaultVersion, namedVersion;
    std::string error;
    Rows defaultRows, namedRows;
  } kCases[] = {
      {"neither instance answers", none, none, "", {}, {}},
      {"both instances updated", "5.1", "5.1", "", both, both},
      {"only the named instance answers", none, "5.1", "", {}, both},
      {"version text of the second pass after the first was updated", "5.1", "5.0", VersionText("5.0"), both, {}},
      {"version text of the first pass: no second pass", "4.9", "5.1", VersionText("4.9"), {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    testing_support::StandinRoot standin;
    if (c.defaultVersion) AddHost(standin, host::kDefaultServer, *c.defaultVersion);
    if (c.namedVersion) AddHost(standin, host::kNamedServer, *c.namedVersion);
    if (win::FileExists(patchList)) win::RemoveFile(patchList);
    TfrmMain form;
    EXPECT_EQ(Install(package, form), c.error);
    EXPECT_EQ(win::FileExists(patchList), c.error.empty());
    for (const auto& [source, rows] : {std::pair(host::kDefaultServer, c.defaultRows), std::pair(host::kNamedServer, c.namedRows)}) {
      if (win::FileExists(standin.CatalogFile(source, "Acc_0001"))) {
        EXPECT_EQ(standin.Query(source, "Acc_0001", "select a from t order by rowid"), rows) << source;
      }
    }
  }
}

// A hand-written data file with a column of each type and one of ADO's own, in the binary form. The
// template tables' columns have no declared type, so each keeps the storage class that its value was
// bound as: typeof() shows it, quote() or hex() the value.
TEST_F(InstallPackageSteps, TemplatePackageStoresEachValueAsItsOwnType) {
  win::ForceDirectories(dir_ / "Host\\Tax");
  const std::vector<ts::XmlColumn> columns = {
      {"BIN", "dt:type='bin.hex' dt:maxLength='16'"},
      {"TS", "dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='3' rs:precision='23'"},
      {"FT", "dt:type='dateTime' rs:dbtype='filetime'"},
      {"DT", "dt:type='dateTime' rs:dbtype='variantdate'"},
      {"D", "dt:type='date'"},
      {"TM", "dt:type='time'"},
      {"NUM", "dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='2' rs:precision='12'"},
      {"CUR", "dt:type='number' rs:dbtype='currency'"},
      {"DBL", "dt:type='float'"},
      {"SGL", "dt:type='r4'"},
      {"BIG", "dt:type='i8'"},
      {"U8", "dt:type='ui8'"},
      {"B", "dt:type='boolean'"},
      {"G", "dt:type='uuid'"},
      {"W", "dt:type='string' dt:maxLength='1073741823' rs:long='true'"},
      {"V", ts::kVarWChar},
  };
  const std::string xml = ts::XmlRecordset(
      columns, {"BIN='0101dead' TS='2026-01-02T03:04:05.987000000' FT='2026-01-02T03:04:05.123456700' "
                "DT='1899-12-30T11:25:04' D='1999-12-31' TM='23:59:58' NUM='-.05' CUR='1000000' DBL='1000000' "
                "SGL='5.3249998' BIG='-9223372036854775808' U8='18446744073709551615' B='True' "
                "G='{01234567-89AB-CDEF-0123-456789ABCDEF}' "
                "W='\xed\x95\x9c\xea\xb8\x80 ' V=' \xed\x95\x9c '",  // 한글
                "BIN='0400dead' DBL='0.0001' U8='9223372036854775808' B='False'"});
  testing_support::StandinRoot standin;
  AddHost(standin, host::kDefaultServer, "5.1");
  standin.Exec(host::kDefaultServer, host::kSystemCatalog,
               {"create table TPL_T(DQID, BIN, TS, FT, DT, D, TM, NUM, CUR, DBL, SGL, BIG, U8, B, G, W, V)",
                "create table TPL_V(DQID, ID, VC300, VWC300, VB300)"});
  const std::string package = Package(
      ProductKey(), InstallKey(), true,
      {Stored({.name = "TaxTemplate.ini", .isindex = true, .key = "c01"}, "TPL_T=1\r\nTPL_V=1\r\n"),
       Stored({.name = "TPL_T.CDS", .isdata = true, .key = "c01"}, xml),
       Stored({.name = "TPL_V.CDS", .isdata = true, .key = "c01"},
              testing_support::ReadFileBytes(testing_support::FixturePath("cds/tablegram/fuzz/large_varlen_fields.adtg")))});
  EXPECT_EQ(Install(package), "");
  std::string select;
  for (const ts::XmlColumn& c : columns)
    select += (select.empty() ? "select " : "||' | '||") + ("typeof(" + c.name + ")||' '||") +
              (c.name == "W" ? "hex(" : "quote(") + c.name + ")";
  EXPECT_EQ(standin.Query(host::kDefaultServer, host::kSystemCatalog, select + " from TPL_T where DQID='11' order by rowid"),
            (Rows{{"blob X'0101DEAD' | text '2026-01-02 03:04:05.987' | text '2026-01-02 03:04:05.123' | "
                   "text '1899-12-30 11:25:04.000' | text '1999-12-31' | text '23:59:58' | text '-0.05' | "
                   "text '1000000' | real 1000000.0 | real 5.32499980926513671875e+00 | "
                   "integer -9223372036854775808 | text '18446744073709551615' | integer 1 | "
                   "blob X'67452301AB89EFCD0123456789ABCDEF' | "
                   "text ED959CEAB88020 | text '?'"},
                  {"blob X'0400DEAD' | null NULL | null NULL | null NULL | null NULL | null NULL | null NULL | "
                   "null NULL | real 0.0001 | null NULL | null NULL | text '9223372036854775808' | integer 0 | "
                   "null NULL | null  | text ''"}}));
  std::string bytes = "X'";
  for (int i = 0; i < 260; ++i) bytes += "0123456789ABCDEF"[i % 256 / 16], bytes += "0123456789ABCDEF"[i % 16];
  EXPECT_EQ(standin.Query(host::kDefaultServer, host::kSystemCatalog,
                          "select typeof(ID), ID, quote(VB300) from TPL_V where DQID='11' order by rowid"),
            (Rows{{"integer", "1", bytes + "'"}, {"integer", "2", "NULL"}}));
}

}  // namespace
