// The built Setup.exe run as a package on a sample host: product and installation keys, an
// installation folder with an older file, two stand-in instances with their account sets. Packages
// come from the package builder; boxwatch reads and answers the message boxes the run shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/database/log_entries_win.h"
#include "installer/database/template_support.h"
#include "installer/deploy/deployment_fixture.h"
#include "installer/host/host_facts.h"
#include "installer/host/product_key_rules.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "installer/package/manifest_xml.h"
#include "mkpatch/package_builder.h"
#include "support/host_programs.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "support/standin.h"
#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using deploy_test::Stored;
using testing_support::FakeHostProgram;
using testing_support::GetRegString;
using testing_support::ReadFileBytes;
using testing_support::RegValueExists;
using testing_support::Rows;
using testing_support::SetRegString;
using testing_support::WriteFileBytes;

// One message box as boxwatch recorded it; caption and text in code page 936.
struct Box {
  // In these tests, icon is "information" or "question" and answer is "ok" or "no", as boxwatch
  // wrote them; caption and text are unescaped by ReadBoxes.
  std::string icon, answer, caption, text;
  // Defaulted equality compares all four fields, so any difference fails a box expectation.
  bool operator==(const Box&) const = default;
};

// Lets gtest print a Box when a comparison of boxes fails.
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.icon << " " << box.answer << " [" << box.caption << "] " << box.text;
}

// The box that ends a run: an information box with the prompt caption, answered with OK.
Box Closing(const std::string& text) { return {"information", "ok", msg::kPromptCaption, text}; }

// Reverses boxwatch's escaping: a backslash before t, r or n gives tab, CR or LF, and before any
// other character gives that character; a lone backslash at the end stays. If the result is not
// valid UTF-8, the raw text comes back wrapped in a "<not UTF-8: ...>" marker, so the comparison
// fails visibly.
std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    text += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return win::NarrowFromUtf8(text).value_or("<not UTF-8: " + text + ">");
}

// A missing record file gives no boxes.
std::vector<Box> ReadBoxes(const std::string& recordFile) {
  std::vector<Box> boxes;
  if (!win::FileExists(recordFile)) return boxes;
  for (const std::string& line : deploy_test::Lines(recordFile)) {
    std::vector<std::string> fields;
    // Splits at every tab and keeps empty fields; the last field runs to the end of the line,
    // because substr with npos - start takes the rest.
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // Each record must have five fields; field 0 is skipped, and fields 1 to 4 are icon, answer,
    // caption and text.
    EXPECT_EQ(fields.size(), 5u) << line;
    if (fields.size() == 5) boxes.push_back({fields[1], fields[2], Unescape(fields[3]), Unescape(fields[4])});
  }
  return boxes;
}

// A started process, ended if it still runs when the object goes.
class Child {
 public:
  // CreateProcessW may write into the command buffer, so a mutable wide copy is passed. On failure
  // process_ stays empty and started() returns false.
  explicit Child(const std::string& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring commandW = win::Wide(commandLine);
    if (::CreateProcessW(nullptr, commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      ::CloseHandle(info.hThread);
      process_.reset(info.hProcess);
      id_ = info.dwProcessId;
    }
  }
  ~Child() {
    // A process still running when the Child goes out of scope is terminated with exit code 9, so
    // a failed check leaves no setup or watcher running.
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 9);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return static_cast<bool>(process_); }
  DWORD id() const { return id_; }
  // The exit code once it ended within `milliseconds`; otherwise it is ended and STILL_ACTIVE returned.
  DWORD Finish(DWORD milliseconds) {
    // STILL_ACTIVE doubles as the timed-out result, since a terminated process is not queried for
    // its code.
    DWORD code = STILL_ACTIVE;
    if (::WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0)
      ::GetExitCodeProcess(process_.get(), &code);
    else
      ::TerminateProcess(process_.get(), 9);
    return code;
  }

 private:
  win::UniqueHandle process_;
  DWORD id_ = 0;
};

// Quotes a path so that spaces in scratch paths do not split the command line.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The last 8 bytes of a package: the manifest's length, little-endian.
void SetTrailer(std::string& package, unsigned long long length) {
  // Overwrites the trailer in place; e.g. a length of 0x0102 becomes the bytes 02 01 00 00 00 00
  // 00 00. The package must hold at least 8 bytes.
  for (int i = 0; i < 8; ++i) package[package.size() - 8 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
}

// The renames and deletions that Windows carries out at its next start, as pairs of paths (a deletion
// has an empty target), for the files below `folder`.
using PendingRenames = std::vector<std::pair<std::wstring, std::wstring>>;
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

PendingRenames ReadPendingRenames() {
  // Holds 64K characters; a larger value makes RegGetValueW fail, and the list then reads as
  // empty.
  std::vector<wchar_t> data(1 << 16);
  DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  PendingRenames pairs;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                     &bytes) != ERROR_SUCCESS)
    return pairs;
  std::vector<std::wstring> strings;
  // The data is NUL-terminated strings followed by one more NUL, and that final empty string is
  // read too. Pairing with i + 1 < size drops it, because a well-formed list holds an even number
  // of real strings.
  for (std::size_t at = 0; at < bytes / sizeof(wchar_t);) {
    const std::wstring text(data.data() + at);
    strings.push_back(text);
    at += text.size() + 1;
  }
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

bool Below(const std::wstring& ntPath, const std::string& folder) {
  const std::wstring prefix = L"\\??\\" + win::Wide(folder);
  return ntPath.size() > prefix.size() &&
         ::CompareStringOrdinal(ntPath.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

PendingRenames PendingBelow(const std::string& folder) {
  PendingRenames below;
  for (const auto& pair : ReadPendingRenames())
    if (Below(pair.first, folder)) below.push_back(pair);
  return below;
}

// Carries out the pending operations below `folder` as a restart would, and takes them off the list.
void RestartFor(const std::string& folder) {
  // Operations outside the folder are collected here and written back unchanged.
  PendingRenames rest;
  for (const auto& [from, to] : ReadPendingRenames()) {
    if (!Below(from, folder)) {
      rest.emplace_back(from, to);
      continue;
    }
    const std::wstring fromW = from.substr(4);
    if (to.empty()) {
      ::DeleteFileW(fromW.c_str());
    } else {
      const bool replace = to[0] == L'!';
      ::MoveFileExW(fromW.c_str(), to.substr(replace ? 5 : 4).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0);
    }
  }
  // Rebuilds the REG_MULTI_SZ data: each path is NUL-terminated, then one more NUL ends the list.
  std::wstring data;
  for (const auto& [from, to] : rest) data += from + L'\0' + to + L'\0';
  data += L'\0';
  win::UniqueHkey key;
  // ASSERT in a void function returns from RestartFor only; if the key cannot be opened, the value
  // is left as it was.
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, key.put()), ERROR_SUCCESS);
  ::RegSetValueExW(key.get(), kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

// Incremented before each launch, by Run and by the cut-short step in RestartAfterARunCutShort.
int runs = 0;  // package file names stay unique within the test program

class EndToEnd : public ::testing::Test {
 protected:
  // Each test starts from an installation folder holding an older app.dll, a product key whose
  // path is the list folder, and an install key whose path is the Host folder below the scratch
  // directory.
  EndToEnd() {
    win::ForceDirectories(Deployed());
    win::ForceDirectories(ListFolder());
    WriteFileBytes(Deployed() + "app.dll", "older app.dll");
    SetRegString(ProductKey(), host::kPath, ListFolder());
    // Patch() maps key c01 to this Install key with subfolder "Tax", and the tests expect deployed
    // files in Deployed(), which is Host\Tax\.
    SetRegString(reg_ / "Install", host::kPath, dir_ / "Host\\");
  }

  std::string ProductKey() const { return reg_ / "Product"; }
  std::string ListFolder() const { return dir_ / "Lists"; }
  std::string Deployed() const { return dir_ / "Host\\Tax\\"; }
  std::string PatchName() const { return "PT" + mark_; }

  // An instance with the system catalog and one account set of product type "P".
  void AddInstance(const std::string& source, const std::string& dbVersion = "5.1",
                   const std::string& accountColumns = "CACC_ID, CACC_NAME, cProductType, FVersion") {
    // dbVersion becomes ST_Version's DBVersion and a SoftVersion of "soft" plus dbVersion, which
    // VersionMismatch quotes; accountColumns lets a test break ST_ACCOUNT's column list. Account
    // set 0001 lives in Acc_0001, with table t, a BT_ZTINFO flag of '0' and region '11' in ST_DQ.
    standin_.CreateCatalog(source, host::kSystemCatalog,
                           {"create table ST_Version(DBVersion, SoftVersion)",
                            "insert into ST_Version values('" + dbVersion + "','soft" + dbVersion + "')",
                            "create table ST_ACCOUNT(" + accountColumns + ")",
                            "insert into ST_ACCOUNT values('0001','One','P','1')",
                            "create table ST_UPDATETAB(TAB_NAME)"});
    standin_.CreateCatalog(source, "Acc_0001",
                           {"create table t(a)", "create table BT_ZTINFO(bUpdate varchar(1))",
                            "insert into BT_ZTINFO values('0')", "create table ST_DQ(cID)",
                            "insert into ST_DQ values('11')"});
  }
  Rows ScriptRows(const std::string& source) {
    // The rows the default script inserted into Acc_0001's table t, in insertion order.
    return standin_.Query(source, "Acc_0001", "select a from t order by rowid");
  }
  // After one successful script run, t holds a single row: this test's mark.
  Rows Marked() const { return Rows{{mark_}}; }

  // A patch package: a newer app.dll, a script run on the account sets, a program started at the end.
  mkpatch::Package Patch(const std::string& script = {}) const {
    // The product fields match the instances: type "P", version "5.1" and software "S5". The
    // default script inserts mark_ and ends with a GO line. tool.exe is start_recorder.exe, whose
    // run ProgramStarted detects through starts.txt.
    mkpatch::Package package;
    package.image = ReadFileBytes(testing_support::BinaryDir() + "Setup.exe");
    package.product = {.pd_name = "N", .pd_version = "5.1", .soft_version = "S5", .pd_type = "P",
                       .area_code = "11", .area_name = "R", .pt_ismodel = false, .pt_name = PatchName(),
                       .regkey = ProductKey()};
    package.keys = {{"c01", reg_ / "Install", "Tax"}};
    package.files = {
        Stored({.name = "app.dll", .key = "c01"}, "new app.dll " + mark_),
        Stored({.name = "s1.sql", .isrun = true, .isscript = true, .key = "c01"},
               script.empty() ? "insert into t values('" + mark_ + "')\r\nGO\r\n" : script),
        Stored({.name = "tool.exe", .isrun = true, .key = "c01"},
               ReadFileBytes(testing_support::BinaryDir() + "start_recorder.exe")),
    };
    return package;
  }
  std::string Build(const mkpatch::Package& package) const {
    std::string error;
    const auto built = mkpatch::BuildPackage(package, error);
    // A failed build is reported and gives an empty string, which Run still writes out and
    // launches.
    EXPECT_TRUE(built) << error;
    return built ? built->bytes : std::string();
  }

  // The base name that the next run's package file gets.
  static std::string NextPackageName() { return "P" + std::to_string(runs + 1); }

  // Runs the package file under a new name with boxwatch answering `boxes` boxes (none: a short watch
  // that must find nothing). Returns the boxes recorded; the run must end with exit code 0.
  std::vector<Box> Run(const std::string& packageBytes, int boxes, bool answerYes = true) {
    const std::string name = NextPackageName();
    ++runs;
    const std::string path = dir_ / (name + ".exe");
    const std::string records = dir_ / (name + ".boxes.txt");
    WriteFileBytes(path, packageBytes);
    Child setup(Quoted(path));
    EXPECT_TRUE(setup.started());
    if (!setup.started()) return {};
    // boxwatch receives the record file, the number of boxes, a timeout in milliseconds, yes or
    // no, and setup's process id. For zero expected boxes it watches 4000 ms for one box and must
    // exit with 1; otherwise it gets 40000 ms and must exit with 0.
    Child watch(Quoted(testing_support::BinaryDir() + "boxwatch.exe") + " " + Quoted(records) + " " +
                std::to_string(boxes == 0 ? 1 : boxes) + " " + (boxes == 0 ? "4000" : "40000") +
                (answerYes ? " yes " : " no ") + std::to_string(setup.id()));
    EXPECT_TRUE(watch.started());
    // Each process gets 60 seconds; one still running is terminated, and Finish returns
    // STILL_ACTIVE, which fails these checks.
    EXPECT_EQ(setup.Finish(60000), 0u) << "the run did not end";
    EXPECT_EQ(watch.Finish(60000), boxes == 0 ? 1u : 0u) << "boxwatch found other boxes than expected";
    return ReadBoxes(records);
  }

  // The mark in the content shows that the file came from this test's package.
  bool NewFileDeployed() const { return ReadFileBytes(Deployed() + "app.dll") == "new app.dll " + mark_; }
  bool ProgramStarted() const { return win::FileExists(Deployed() + "starts.txt"); }
  std::vector<std::string> PatchList() const {
    const std::string file = ListFolder() + host::kPatchListFile;
    return win::FileExists(file) ? deploy_test::Lines(file) : std::vector<std::string>{};
  }
  void ExpectPatchListed() const {
    const std::vector<std::string> lines = PatchList();
    ASSERT_EQ(lines.size(), 1u);
    // A line holds 19 characters, then four spaces, then the patch name; the first 19 characters
    // are not checked.
    EXPECT_EQ(lines[0].size(), 19 + 4 + PatchName().size());
    EXPECT_EQ(lines[0].substr(19), "    " + PatchName());
  }
  // The entries of this run's log that hold `text`.
  int LogCount(const std::string& text) const {
    int count = 0;
    // An entry counts only when it equals text exactly.
    for (const std::string& entry : log_.Entries()) count += entry == text;
    return count;
  }

  testing_support::HostProgramsLock lock_;
  testing_support::LogWriterLock logLock_;
  testing_support::StandinRoot standin_;
  testing_support::ScratchDir dir_;
  testing_support::ScratchHklmKey reg_;
  testing_support::LogMark log_;
  const std::string mark_ = testing_support::UniqueMark("E2E");
};

TEST_F(EndToEnd, PatchPackageSucceeds) {
  AddInstance(host::kDefaultServer);
  AddInstance(host::kNamedServer);
  // Both instances are updated, exactly one closing box is shown, and no log entry is written.
  EXPECT_EQ(Run(Build(Patch()), 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(ReadFileBytes(Deployed() + "TaxPt\\s1.sql"), "insert into t values('" + mark_ + "')\r\nGO\r\n");
  // A patch package records its name under kAllPT and leaves kAreaPT unset.
  EXPECT_EQ(GetRegString(ProductKey(), host::kAllPT), PatchName());
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAreaPT));
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Marked());
  EXPECT_EQ(ScriptRows(host::kNamedServer), Marked());
  EXPECT_TRUE(ProgramStarted());
  ExpectPatchListed();
  EXPECT_EQ(log_.Entries(), std::vector<std::string>{});
}

TEST_F(EndToEnd, TemplatePackageSucceeds) {
  // Region '11' matches account 0001's ST_DQ, so that row gets the new CODE; region '12' keeps its
  // row. The expected order shows the '11' row after '12', so by rowid it was written again.
  const std::vector<std::string> templateTable = {
      "create table TPL_A(DQID varchar(10), CODE varchar(10))",
      "insert into TPL_A values('11','old11'),('12','keep12')",
  };
  for (const char* source : {host::kDefaultServer, host::kNamedServer}) {
    AddInstance(source);
    standin_.Exec(source, host::kSystemCatalog, templateTable);
    // a second account set of another region keeps its flag
    standin_.Exec(source, host::kSystemCatalog, {"insert into ST_ACCOUNT values('0002','Two','P','1')"});
    // The second account set has region '12', so its bUpdate flag stays '0' while Acc_0001's
    // becomes '1'.
    standin_.CreateCatalog(source, "Acc_0002",
                           {"create table BT_ZTINFO(bUpdate varchar(1))", "insert into BT_ZTINFO values('0')",
                            "create table ST_DQ(cID)", "insert into ST_DQ values('12')"});
  }
  mkpatch::Package package = Patch();
  package.product.pt_ismodel = true;
  package.files = {
      Stored({.name = "app.dll", .key = "c01"}, "new app.dll " + mark_),
      Stored({.name = "TaxTemplate.ini", .isindex = true, .key = "c01"}, "TPL_A=1\r\n"),
      Stored({.name = "TPL_A.CDS", .isdata = true, .key = "c01"},
             template_support::XmlRecordset({{"CODE", template_support::kVarChar}}, {"CODE='" + mark_ + "'"})),
  };
  const std::string packageName = NextPackageName();
  EXPECT_EQ(Run(Build(package), 1), std::vector<Box>{Closing(msg::kTemplateSuccess)});
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_TRUE(win::FileExists(Deployed() + host::kTemplateFolder + packageName + "\\TPL_A.CDS"));
  // A template package records the package's base name under kAreaPT and the area name "R" under
  // kAppAreaName, not kAllPT.
  EXPECT_EQ(GetRegString(ProductKey(), host::kAreaPT), packageName);
  EXPECT_EQ(GetRegString(ProductKey(), host::kAppAreaName), "R");
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAllPT));
  for (const char* source : {host::kDefaultServer, host::kNamedServer}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(standin_.Query(source, host::kSystemCatalog, "select DQID, CODE from TPL_A order by rowid"),
              (Rows{{"12", "keep12"}, {"11", mark_}}));
    EXPECT_EQ(standin_.Query(source, host::kSystemCatalog, "select TAB_NAME from ST_UPDATETAB"), (Rows{{"TPL_A"}}));
    EXPECT_EQ(standin_.Query(source, "Acc_0001", "select bUpdate from BT_ZTINFO"), (Rows{{"1"}}));
    EXPECT_EQ(standin_.Query(source, "Acc_0002", "select bUpdate from BT_ZTINFO"), (Rows{{"0"}}));
  }
  const std::vector<std::string> lines = PatchList();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(19), "    " + packageName);
}

TEST_F(EndToEnd, RefusalToEndHostProgramsChangesNothing) {
  AddInstance(host::kDefaultServer);
  // A host program with no window keeps running; answering no to the end-programs question must
  // leave files, registry, account sets and patch list untouched.
  FakeHostProgram mainClient(dir_, host::kMainClient, FakeHostProgram::Mode::kNoWindow);
  EXPECT_EQ(Run(Build(Patch()), 1, false),
            (std::vector<Box>{{"question", "no", msg::kPromptCaption, msg::kAskEndPrograms}}));
  EXPECT_TRUE(mainClient.Running());
  EXPECT_EQ(ReadFileBytes(Deployed() + "app.dll"), "older app.dll");
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAllPT));
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
  EXPECT_FALSE(ProgramStarted());
  EXPECT_TRUE(PatchList().empty());
  EXPECT_EQ(log_.Entries(), std::vector<std::string>{});
}

TEST_F(EndToEnd, TrailerOfZeroSucceedsWithNothingInstalled) {
  AddInstance(host::kDefaultServer);
  std::string package = Build(Patch());
  // A manifest length of zero gives a success box although nothing is installed.
  SetTrailer(package, 0);
  EXPECT_EQ(Run(package, 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
  EXPECT_EQ(ReadFileBytes(Deployed() + "app.dll"), "older app.dll");
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAllPT));
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
  EXPECT_FALSE(ProgramStarted());
  EXPECT_TRUE(PatchList().empty());
}

// The run ends at the step that meets the error; what earlier steps did stays done.
TEST_F(EndToEnd, ManifestErrorsAreShownAndLogged) {
  AddInstance(host::kDefaultServer);
  std::string tooLong = Build(Patch());
  // The manifest must fit in the file size minus the 8-byte trailer, so size - 7 is one byte too
  // many.
  const unsigned long long length = tooLong.size() - 7;  // one past what the file can hold
  SetTrailer(tooLong, length);
  mkpatch::Package emptySegment = Patch();
  // files[1] is s1.sql; clearing its segment makes it empty.
  emptySegment.files[1].segment.clear();  // met by deployment, after app.dll was deployed
  // a document type whose subset holds closing tags, then elements nested 200,000 deep
  std::string crafted = "<!DOCTYPE r [";
  for (int i = 0; i < 200000; ++i) crafted += "</x>";
  crafted += "]>";
  for (int i = 0; i < 200000; ++i) crafted += "<a>";
  std::string deep = Build(Patch());
  // Strips the built trailer, appends the crafted manifest and a fresh 8-byte trailer, then sets
  // its length to the crafted text, so the manifest read is that text.
  deep.resize(deep.size() - 8);
  deep += crafted + std::string(8, '\0');
  SetTrailer(deep, crafted.size());
  pkg::XmlNode parsed;
  // The expected reason comes from parsing the same text, so the parser's exact wording is not
  // fixed here.
  const std::string deepReason = pkg::ParseManifest(crafted, parsed).detail;
  const struct {
    const char* why;
    std::string package;
    std::string error;
    bool laterStepsDone;  // the product key written, app.dll deployed
  } kCases[] = {
      {"manifest length beyond the file", tooLong,
       pkg::ManifestError(std::string(msg::kTrailerTooLong) + std::to_string(length) + msg::kTrailerBeyond +
                          std::to_string(tooLong.size()) + msg::kTrailerMinus8),
       false},
      {"a document type before deep nesting", deep, pkg::ManifestError(msg::kXmlInvalid + deepReason), false},
      {"a file's segment of 0 bytes", Build(emptySegment),
       pkg::ManifestError(std::string(msg::kSegmentPrefix) + "s1.sql" + msg::kSegmentEmpty), true},
  };
  // The cases share one fixture, so the case that deploys app.dll is last: its changes would stay
  // for any case after it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Run(c.package, 1), std::vector<Box>{Closing(c.error)});
    EXPECT_EQ(LogCount(c.error), 1);
    EXPECT_EQ(NewFileDeployed(), c.laterStepsDone);
    EXPECT_EQ(RegValueExists(ProductKey(), host::kAllPT), c.laterStepsDone);
    EXPECT_FALSE(win::FileExists(Deployed() + "TaxPt\\s1.sql"));
    EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
    EXPECT_FALSE(ProgramStarted());
    EXPECT_TRUE(PatchList().empty());
  }
}

TEST_F(EndToEnd, HostNotInstalled) {
  AddInstance(host::kDefaultServer);
  mkpatch::Package package = Patch();
  package.product.regkey = reg_ / "NoProduct";
  // The missing product key is reported and not created, and nothing is deployed.
  EXPECT_EQ(Run(Build(package), 1), std::vector<Box>{Closing(msg::kNotInstalled)});
  EXPECT_EQ(LogCount(msg::kNotInstalled), 1);
  EXPECT_FALSE(testing_support::RegKeyPresent(reg_ / "NoProduct"));
  EXPECT_EQ(ReadFileBytes(Deployed() + "app.dll"), "older app.dll");
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
}

std::string VersionMismatch(const std::string& dbVersion) {
  // Built from the package's software version "S5" and the instance's SoftVersion of "soft" plus
  // its DBVersion.
  return std::string(msg::kPatchVersionPrefix) + "S5" + msg::kVersionSoftware + "soft" + dbVersion +
         msg::kVersionDiffersSuffix;
}

TEST_F(EndToEnd, VersionMismatchOnTheFirstPassDeploysNothing) {
  AddInstance(host::kDefaultServer, "4.9");
  AddInstance(host::kNamedServer);
  // The default instance's version fails, so nothing is deployed, and the named instance gets no
  // script either.
  EXPECT_EQ(Run(Build(Patch()), 1), std::vector<Box>{Closing(VersionMismatch("4.9"))});
  EXPECT_EQ(LogCount(VersionMismatch("4.9")), 1);
  EXPECT_EQ(ReadFileBytes(Deployed() + "app.dll"), "older app.dll");
  EXPECT_FALSE(win::FileExists(Deployed() + "TaxPt\\s1.sql"));
  EXPECT_EQ(GetRegString(ProductKey(), host::kAllPT), PatchName());  // written before the check
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
  EXPECT_EQ(ScriptRows(host::kNamedServer), Rows{});
  EXPECT_FALSE(ProgramStarted());
  EXPECT_TRUE(PatchList().empty());
}

TEST_F(EndToEnd, VersionMismatchOnTheSecondPassAfterTheFirstWasUpdated) {
  AddInstance(host::kDefaultServer);
  AddInstance(host::kNamedServer, "5.0");
  // The default instance was updated before the named one failed its check; those changes stay,
  // but no program starts and no patch is listed.
  EXPECT_EQ(Run(Build(Patch()), 1), std::vector<Box>{Closing(VersionMismatch("5.0"))});
  EXPECT_EQ(LogCount(VersionMismatch("5.0")), 1);
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Marked());
  EXPECT_EQ(ScriptRows(host::kNamedServer), Rows{});
  EXPECT_FALSE(ProgramStarted());
  EXPECT_TRUE(PatchList().empty());
}

TEST_F(EndToEnd, QuietSuccessShowsNothing) {
  // With kNoInstallPatchs set to "1", success shows no box, so Run uses the short zero-box watch.
  SetRegString(ProductKey(), host::kNoInstallPatchs, "1");
  AddInstance(host::kDefaultServer);
  EXPECT_EQ(Run(Build(Patch()), 0), std::vector<Box>{});
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(GetRegString(ProductKey(), host::kAllPT), PatchName());
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Marked());
  EXPECT_TRUE(ProgramStarted());
  ExpectPatchListed();
}

TEST_F(EndToEnd, QuietErrorIsShown) {
  SetRegString(ProductKey(), host::kNoInstallPatchs, "1");
  AddInstance(host::kDefaultServer, "4.9");
  // An error is still shown when kNoInstallPatchs is set.
  EXPECT_EQ(Run(Build(Patch()), 1), std::vector<Box>{Closing(VersionMismatch("4.9"))});
  EXPECT_EQ(LogCount(VersionMismatch("4.9")), 1);
  EXPECT_EQ(ReadFileBytes(Deployed() + "app.dll"), "older app.dll");
}

TEST_F(EndToEnd, RegionConflictOfATemplatePackage) {
  SetRegString(ProductKey(), host::kAppAreaName, "Other");
  AddInstance(host::kDefaultServer);
  mkpatch::Package package = Patch();
  package.product.pt_ismodel = true;
  // An area name already set to something else blocks a template package; the area name, flags and
  // files keep their values.
  const std::string error = host::RegionConflictText("Other", "R");
  EXPECT_EQ(Run(Build(package), 1), std::vector<Box>{Closing(error)});
  EXPECT_EQ(LogCount(error), 1);
  EXPECT_EQ(GetRegString(ProductKey(), host::kAppAreaName), "Other");
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAreaPT));
  EXPECT_EQ(ReadFileBytes(Deployed() + "app.dll"), "older app.dll");
  EXPECT_EQ(standin_.Query(host::kDefaultServer, "Acc_0001", "select bUpdate from BT_ZTINFO"), (Rows{{"0"}}));
}

// Instances that do not answer are passed over: the run deploys, starts the programs and writes the
// patch list all the same.
TEST_F(EndToEnd, NeitherInstanceAnswers) {
  // No instance is created here, so neither one answers.
  EXPECT_EQ(Run(Build(Patch()), 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(GetRegString(ProductKey(), host::kAllPT), PatchName());
  EXPECT_TRUE(ProgramStarted());
  ExpectPatchListed();
}

TEST_F(EndToEnd, OnlyTheNamedInstanceAnswers) {
  AddInstance(host::kNamedServer);
  EXPECT_EQ(Run(Build(Patch()), 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(ScriptRows(host::kNamedServer), Marked());
  EXPECT_TRUE(ProgramStarted());
  ExpectPatchListed();
}

TEST_F(EndToEnd, FailedScriptsStillEndInSuccess) {
  AddInstance(host::kDefaultServer);
  AddInstance(host::kNamedServer);
  const std::string script = "insert into no_such_table values('" + mark_ + "')\r\nGO\r\n";
  EXPECT_EQ(Run(Build(Patch(script)), 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
  // the failed batch, logged once per instance
  EXPECT_EQ(LogCount(std::string(msg::kBatchOpen) + "0001One" + msg::kBatchClose + "insert into no_such_table values('" +
                     mark_ + "')\r\n"),
            2);
  EXPECT_TRUE(ProgramStarted());
  ExpectPatchListed();
}

TEST_F(EndToEnd, AccountSetListFailureEndsTheRunAfterDeployment) {
  // Renaming the FVersion column breaks the default instance's account-set query.
  AddInstance(host::kDefaultServer, "5.1", "CACC_ID, CACC_NAME, cProductType, FVersionMissing");
  AddInstance(host::kNamedServer);
  const std::vector<Box> boxes = Run(Build(Patch()), 1);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with a start of 0 tests whether the text starts with kAccountListFailed.
  EXPECT_EQ(boxes[0].text.rfind(msg::kAccountListFailed, 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0], Closing(boxes[0].text));
  // Two log entries equal the box text, and app.dll is still deployed although no script runs.
  EXPECT_EQ(LogCount(boxes[0].text), 2);
  EXPECT_TRUE(NewFileDeployed());
  EXPECT_EQ(ScriptRows(host::kDefaultServer), Rows{});
  EXPECT_EQ(ScriptRows(host::kNamedServer), Rows{});
  EXPECT_FALSE(ProgramStarted());
  EXPECT_TRUE(PatchList().empty());
}

// A run is cut short right after it moved the old target aside; then the machine restarts, and the
// next run's extraction fails: the old target comes back. The restart deletes nothing that a later run
// needs: the aside of a program that still ran goes under a name of its own, and an aside name that
// the restart deletes is not used again.
TEST_F(EndToEnd, RestartAfterARunCutShort) {
  const std::string target = Deployed() + "a.exe";
  // Builds a package whose only file is a.exe, stored intact or damaged through
  // deploy_test::Damaged.
  const auto package = [&](bool damaged, const std::string& content) {
    mkpatch::Package patch = Patch();
    const mkpatch::PayloadFile file{.name = "a.exe", .key = "c01"};
    patch.files = {damaged ? deploy_test::Damaged(file, content) : Stored(file, content)};
    return Build(patch);
  };
  // sleeper.exe keeps running from the target, so the first run cannot simply overwrite it.
  WriteFileBytes(target, ReadFileBytes(testing_support::BinaryDir() + "sleeper.exe"));
  {
    Child running(Quoted(target));
    ASSERT_TRUE(running.started());
    EXPECT_EQ(Run(package(false, "v2"), 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
    // The old program is still running after the run ends; leaving the block terminates it.
    EXPECT_EQ(running.Finish(0), STILL_ACTIVE);
  }
  EXPECT_EQ(ReadFileBytes(target), "v2");
  const PendingRenames scheduled = PendingBelow(Deployed());
  ASSERT_EQ(scheduled.size(), 1u) << "the old program that still ran";
  EXPECT_EQ(scheduled[0].first.find(L"\\~mv", 4), 4 + win::Wide(Deployed()).size() - 1);
  EXPECT_EQ(scheduled[0].second, L"");
  // an earlier version left an aside that the restart deletes under an aside name
  WriteFileBytes(target + ".MVold", "older");
  // A null target with MOVEFILE_DELAY_UNTIL_REBOOT schedules a deletion, adding a second pending
  // entry below the folder.
  ASSERT_TRUE(::MoveFileExW(win::Wide(target + ".MVold").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));

  // the run is cut short where it starts the archiver
  WriteFileBytes(Deployed() + host::kArchiverFile, ReadFileBytes(testing_support::BinaryDir() + "cut_short.exe"));
  {
    const std::string path = dir_ / (NextPackageName() + ".exe");
    ++runs;
    WriteFileBytes(path, package(false, "v3"));
    Child setup(Quoted(path));
    ASSERT_TRUE(setup.started());
    // cut_short.exe, placed as the archiver, ends setup with exit code 9.
    EXPECT_EQ(setup.Finish(60000), 9u) << "ended by cut_short.exe";
  }
  // The old target has been moved aside and the new one has not arrived.
  EXPECT_FALSE(win::FileExists(target));
  // The simulated restart carries out and clears the pending operations; removing the archiver
  // lets the next run proceed.
  RestartFor(Deployed());
  win::RemoveFile(Deployed() + host::kArchiverFile);

  EXPECT_EQ(Run(package(true, "v4"), 1), std::vector<Box>{Closing(msg::kPatchSuccess)});
  // The damaged v4 package fails extraction, and the target comes back as v2.
  EXPECT_EQ(ReadFileBytes(target), "v2");
  // Exactly 100 log entries equal the target path.
  EXPECT_EQ(LogCount(target), 100);
  // Afterwards the folder holds only these three files.
  EXPECT_EQ(testing_support::FilesIn(Deployed()), (std::vector<std::string>{"RVC_Compress.MV", "a.exe", "app.dll"}));
}

}  // namespace
