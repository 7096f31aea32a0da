// DeployFiles under Wine: packages made by the builder, installations in scratch folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "installer/deploy/deployment_fixture.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "support/log_writer_lock.h"
#include "vcl/exceptions.h"
#include "win/unique_handle.h"

namespace deploy_test {
namespace {

using mkpatch::PayloadFile;
using Paths = std::vector<std::string>;

class DeployFilesTest : public Deployment {
 protected:
  // The whole way: the package written to a file, read back and parsed by the installer, its keys
  // mapped through their installation keys, then deployed. Returns the error text.
  std::string DeployPackageFile(const mkpatch::Package& package) {
    std::string error;
    const auto built = mkpatch::BuildPackage(package, error);
    EXPECT_TRUE(built) << error;
    if (!built) return error;
    const std::string file = dir_ / "Patch 1.exe";
    WriteFileBytes(file, built->bytes);
    form_->PackageStream->LoadFromFile(file);
    pkg::XmlNode document;
    const pkg::XmlNode* product = form_->ReadPackage(document, error);
    EXPECT_TRUE(product) << error;
    if (!product) return error;
    form_->LoadKeys(*product->FirstElement("Keys"), error);
    if (!error.empty()) return error;
    return DeployElement(*product->FirstElement("Files"));
  }
};

TEST_F(DeployFilesTest, CountZeroDeploysNothing) {
  const std::string folder = AddKey("c01", "H1");
  form_->IndexFileName = "left from before";
  mkpatch::Package package;
  package.files = {Stored({.name = "a.exe", .isrun = true, .key = "c01"})};
  std::string error;
  root_ = mkpatch::BuildPackage(package, error)->root;
  FilesElement().attributes = {{"count", "0"}};
  FilesElement().children.push_back(pkg::XmlNode{});  // not even a malformed element is read
  EXPECT_EQ(DeployElement(FilesElement()), "");
  EXPECT_EQ(form_->IndexFileName, "");
  EXPECT_TRUE(RunList().empty() && Before().empty() && After().empty());
  EXPECT_EQ(progress_.Total, 0);
  EXPECT_FALSE(win::FileExists(folder + "RVC_Compress.MV"));
  EXPECT_FALSE(win::FileExists(folder + "a.exe"));
}

// Two installations H1 (key folder H1\Tax) and H2 (key folder H2\Tax); cX has no installation.
TEST_F(DeployFilesTest, WhereFilesGo) {
  const struct {
    const char* why;
    PayloadFile file;
    Paths present, absent, runList;
  } kCases[] = {
      {"a key without installation is passed over",
       {.name = "a.exe", .isrun = true, .key = " c01, cX ,c02 "},
       {"H1\\Tax\\a.exe", "H2\\Tax\\a.exe", "H1\\Tax\\RVC_Compress.MV", "H2\\Tax\\RVC_Compress.MV"},
       {"H1\\RVC_Compress.MV", "H1\\Tax\\a.exe.MV"},
       {"H1\\Tax\\a.exe", "H2\\Tax\\a.exe"}},
      {"iskeypath: the base folder",
       {.name = "a.exe", .iskeypath = true, .key = "c01"},
       {"H1\\a.exe", "H1\\RVC_Compress.MV"},
       {"H1\\Tax\\a.exe", "H1\\Tax\\RVC_Compress.MV"},
       {}},
      {"data file: first installation only, the archiver everywhere",
       {.name = "d.cds", .isdata = true, .key = "c01,c02"},
       {"H1\\Tax\\PTData\\P 1\\d.cds", "H2\\Tax\\RVC_Compress.MV"},
       {"H2\\Tax\\PTData"},
       {}},
      {"path with a leading backslash",
       {.name = "a.exe", .isrun = true, .path = "\\bin", .key = "c01"},
       {"H1\\Tax\\bin\\a.exe"},
       {"H1\\Tax\\a.exe"},
       {"H1\\Tax\\bin\\a.exe"}},
      {"path without a leading backslash loses its first character",
       {.name = "a.exe", .isrun = true, .path = "xbin", .key = "c01"},
       {"H1\\Tax\\bin\\a.exe"},
       {"H1\\Tax\\xbin"},
       {"H1\\Tax\\bin\\a.exe"}},
      {"path of one backslash",
       {.name = "a.exe", .isrun = true, .path = "\\", .key = "c01"},
       {"H1\\Tax\\a.exe"},
       {},
       {"H1\\Tax\\\\a.exe"}},
      {"names with blanks",
       {.name = "my file.exe", .isrun = true, .path = "\\sub dir", .key = "c01,c02"},
       {"H1\\Tax\\sub dir\\my file.exe", "H2\\Tax\\sub dir\\my file.exe"},
       {},
       {"H1\\Tax\\sub dir\\my file.exe", "H2\\Tax\\sub dir\\my file.exe"}},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    form_->RunList->Clear();
    const std::string prefix = "R" + std::to_string(round++) + "\\";
    win::ForceDirectories(AddKey("c01", prefix + "H1", "Tax"));
    win::ForceDirectories(AddKey("c02", prefix + "H2", "Tax"));
    ASSERT_EQ(Deploy({Stored(c.file)}), "");
    const auto at = [&](const std::string& p) { return dir_ / (prefix + p); };
    for (const std::string& p : c.present) EXPECT_TRUE(win::FileExists(at(p)) || win::DirectoryExists(at(p))) << p;
    for (const std::string& p : c.absent) EXPECT_FALSE(win::FileExists(at(p)) || win::DirectoryExists(at(p))) << p;
    for (const std::string& p : c.present) {
      if (win::ExtractFileName(p) == c.file.name) {
        EXPECT_EQ(ReadFileBytes(at(p)), Content(c.file.name)) << p;
      }
    }
    Paths expected;
    for (const std::string& p : c.runList) expected.push_back(at(p));
    EXPECT_EQ(RunList(), expected);
  }
}

TEST_F(DeployFilesTest, RunScriptWithTwoKeys) {
  const struct {
    const char* why;
    bool templateMode;
    const char* folder;
    bool indexed;
  } kCases[] = {
      {"patch package: TaxPt and the script index", false, "TaxPt\\", true},
      {"template package: the template data folder, no index", true, "PTData\\P 1\\", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    form_->TemplateMode = c.templateMode;
    form_->ScriptsBeforeIndex->Clear();
    const std::string h1 = AddKey("c01", std::string("H1") + (c.templateMode ? "t" : "p"));
    const std::string h2 = AddKey("c02", std::string("H2") + (c.templateMode ? "t" : "p"));
    ASSERT_EQ(Deploy({Stored({.name = "up 1.sql", .isrun = true, .isscript = true, .key = "c01,c02"})}), "");
    const Paths expected = {h1 + c.folder + "up 1.sql", h2 + c.folder + "up 1.sql"};
    EXPECT_EQ(Before(), expected);
    EXPECT_TRUE(After().empty());
    for (const std::string& script : expected) {
      EXPECT_EQ(ReadFileBytes(script), Content("up 1.sql")) << script;
      const std::string index = win::ExtractFilePath(script) + "TaxPtIdx.ini";
      EXPECT_EQ(IniValue(index, "3.1.0", "up 1.sql"), c.indexed ? "up 1.sql" : "") << index;
      EXPECT_EQ(win::FileExists(index), c.indexed);
    }
  }
}

TEST_F(DeployFilesTest, ScriptsBeforeAndAfterTheIndex) {
  const std::string h = AddKey("c01", "H1");
  ASSERT_EQ(Deploy({
                Stored({.name = "s1.sql", .isrun = true, .isscript = true, .key = "c01"}),
                Stored({.name = "plain.sql", .isscript = true, .key = "c01"}),  // not run: in no list
                Stored({.name = "idx.cds", .isindex = true, .key = "c01"}),
                Stored({.name = "s2.sql", .isrun = true, .isscript = true, .key = "c01"}),
                Stored({.name = "s3.sql", .isrun = true, .isscript = true, .isindex = true, .key = "c01"}),
            }),
            "");
  EXPECT_EQ(Before(), (Paths{h + "TaxPt\\s1.sql"}));
  EXPECT_EQ(After(), (Paths{h + "TaxPt\\s2.sql", h + "TaxPt\\s3.sql"}));
  EXPECT_EQ(form_->IndexFileName, h + "TaxPt\\s3.sql");  // step g before step h; the last index wins
  EXPECT_TRUE(win::FileExists(h + "PTData\\P 1\\idx.cds"));
  EXPECT_TRUE(win::FileExists(h + "TaxPt\\plain.sql"));
  EXPECT_EQ(IniValue(h + "TaxPt\\TaxPtIdx.ini", "3.1.0", "plain.sql"), "");
  EXPECT_EQ(IniValue(h + "TaxPt\\TaxPtIdx.ini", "3.1.0", "s2.sql"), "s2.sql");
}

TEST_F(DeployFilesTest, TwoKeysResolvingToOneFolder) {
  const std::string h = AddKey("c01", "H1");
  AddKey("c01b", "H1");
  const std::string dll = ReadFileBytes(testing_support::BinaryDir() + "commark.dll");
  ASSERT_FALSE(dll.empty());
  ASSERT_EQ(Deploy({Stored({.name = "srv.dll", .isreg = true, .isrun = true, .key = "c01,c01b"}, dll)}), "");
  EXPECT_EQ(ReadFileBytes(h + "srv.dll"), dll);
  EXPECT_EQ(RunList(), (Paths{h + "srv.dll", h + "srv.dll"}));
  EXPECT_EQ(Lines(h + "srv.dll.log"), (Paths{"register", "unregister", "register"}));
}

TEST_F(DeployFilesTest, ComServerUnregisteredBeforeReplacedAndRegistered) {
  const std::string h1 = AddKey("c01", "H1");
  const std::string h2 = AddKey("c02", "H2");
  const std::string dll = ReadFileBytes(testing_support::BinaryDir() + "commark.dll");
  WriteFileBytes(h1 + "srv.dll", dll);  // the old server
  ASSERT_EQ(Deploy({Stored({.name = "srv.dll", .isreg = true, .key = "c01,c02"}, dll + std::string(16, '\0'))}), "");
  EXPECT_EQ(ReadFileBytes(h1 + "srv.dll").size(), dll.size() + 16);
  EXPECT_EQ(ReadFileBytes(h2 + "srv.dll").size(), dll.size() + 16);
  EXPECT_EQ(Lines(h1 + "srv.dll.log"), (Paths{"unregister", "register"}));
  EXPECT_EQ(Lines(h2 + "srv.dll.log"), (Paths{"register"}));
}

TEST_F(DeployFilesTest, ManagerProgram) {
  const struct {
    const char* why;
    bool quiet, isrun;
    int entriesPerInstallation;
  } kCases[] = {
      {"isrun: twice per installation", false, true, 2},
      {"isrun in quiet mode: once", true, true, 1},
      {"restarted without isrun", false, false, 1},
      {"not restarted in quiet mode", true, false, 0},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    form_->RunList->Clear();
    form_->QuietMode = c.quiet;
    const std::string h1 = AddKey("c01", "M1_" + std::to_string(round));
    const std::string h2 = AddKey("c02", "M2_" + std::to_string(round++));
    // a running manager, from elsewhere, is ended in every mode
    const std::string running = dir_ / ("run" + std::to_string(round) + "\\RVSManager_HY.exe");
    win::ForceDirectories(win::ExtractFilePath(running));
    WriteFileBytes(running, ReadFileBytes(testing_support::BinaryDir() + "start_recorder.exe"));
    Started manager(running);
    ::Sleep(300);
    ASSERT_EQ(Deploy({Stored({.name = "rvsmanager_hy.exe", .isrun = c.isrun, .key = "c01,c02"})}), "");
    EXPECT_TRUE(manager.EndsWithin(5000));
    EXPECT_EQ(Lines(win::ExtractFilePath(running) + "starts.txt").size(), 1u);  // started, never ended by itself
    Paths expected;
    for (const std::string& h : {h1, h2})
      for (int i = 0; i < c.entriesPerInstallation; ++i) expected.push_back(h + "rvsmanager_hy.exe");
    EXPECT_EQ(RunList(), expected);
  }
}

TEST_F(DeployFilesTest, GreenInstallationRule) {
  // G and G2 are green installations, N is not; each folder holds an old MVWin.exe and Lortmain.exe.
  const struct {
    const char* why;
    const char* name;
    const char* keys;
    const char* gMain;   // MVWin.exe / Lortmain.exe content in G, N and G2 afterwards
    const char* nMain;
    const char* g2Main;
  } kCases[] = {
      {"MVWin.exe, green first", "MVWin.exe", "g,n", "old", "new", "old"},
      {"MVWin.exe, other first", "MVWin.exe", "n,g", "old", "new", "old"},
      {"Lortmain.exe, green first", "Lortmain.exe", "g,n,g2", "old", "new", "old"},
      {"MVWin_GREEN.exe, green first", "MVWin_GREEN.exe", "g,n,g2", "new", "old", "new"},
      {"MVWin_GREEN.exe, other first", "MVWin_GREEN.exe", "n,g", "new", "old", "old"},
      {"Lortmain_GREEN.exe, green first", "Lortmain_GREEN.exe", "g2,n,g", "new", "old", "new"},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string suffix = std::to_string(round++);
    const std::string g = AddKey("g", "G" + suffix, "", true);
    const std::string n = AddKey("n", "N" + suffix);
    const std::string g2 = AddKey("g2", "G2_" + suffix, "", true);
    const std::string upper = win::UpperAscii(c.name);
    const std::string main = upper.rfind("LORTMAIN", 0) == 0 ? "Lortmain.exe" : "MVWin.exe";
    for (const std::string& h : {g, n, g2}) WriteFileBytes(h + main, "old");
    ASSERT_EQ(Deploy({Stored({.name = c.name, .isrun = true, .key = c.keys}, "new")}), "");
    EXPECT_EQ(ReadFileBytes(g + main), c.gMain);
    EXPECT_EQ(ReadFileBytes(n + main), c.nMain);
    EXPECT_EQ(ReadFileBytes(g2 + main), c.g2Main);
    const std::string keys = c.keys;
    for (const auto& [name, h] : {std::pair{"g", g}, {"n", n}, {"g2", g2}}) {
      const bool named = ("," + keys + ",").find("," + std::string(name) + ",") != std::string::npos;
      EXPECT_EQ(win::FileExists(h + "RVC_Compress.MV"), named) << h;
      if (upper.find("_GREEN") != std::string::npos) {
        EXPECT_FALSE(win::FileExists(h + c.name)) << h;
      }
      EXPECT_FALSE(win::FileExists(h + c.name + ".MV")) << h;
    }
    EXPECT_EQ(RunList().size(), static_cast<std::size_t>(std::count(keys.begin(), keys.end(), ',') + 1))
        << "every installation enters its target";
    form_->RunList->Clear();
  }
}

TEST_F(DeployFilesTest, GreenPutInPlaceEndsTheRunningMainClient) {
  const std::string g = AddKey("g", "G", "", true);
  const std::string running = dir_ / "elsewhere\\MVWin.exe";
  win::ForceDirectories(win::ExtractFilePath(running));
  WriteFileBytes(running, ReadFileBytes(testing_support::BinaryDir() + "start_recorder.exe"));
  Started client(running);
  ::Sleep(300);
  WriteFileBytes(g + "MVWin.exe", "old");
  ASSERT_EQ(Deploy({Stored({.name = "MVWIN_GREEN.EXE", .key = "g"}, "new build")}), "");
  EXPECT_TRUE(client.EndsWithin(5000));
  EXPECT_EQ(ReadFileBytes(g + "MVWin.exe"), "new build");
  EXPECT_FALSE(win::FileExists(g + "MVWIN_GREEN.EXE"));
}

TEST_F(DeployFilesTest, ReadOnlyTargetReplacedByTheExtraction) {
  const std::string h = AddKey("c01", "H1");
  WriteFileBytes(h + "a.txt", "old");
  ::SetFileAttributesW(win::Wide(h + "a.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_EQ(Deploy({Stored({.name = "a.txt", .key = "c01"})}), "");
  EXPECT_EQ(ReadFileBytes(h + "a.txt"), Content("a.txt"));
  EXPECT_EQ(KeptAttributes(h + "a.txt"), 0u);
}

TEST_F(DeployFilesTest, CompressedSegmentsFromTheFixtures) {
  const struct {
    const char* why;
    const char* fixture;
    const char* name;
  } kCases[] = {
      {"PPMd", "rar/junrar-ppm-preserved-maxmb0.rar", "small_payload.txt"},
      {"LZ with E8E9 and DELTA filters", "rar/libarchive-rar-filter.rar", "bsdcat.exe"},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string h1 = AddKey("c01", "C1_" + std::to_string(round));
    const std::string h2 = AddKey("c02", "C2_" + std::to_string(round++));
    const std::string rar = ReadFileBytes(testing_support::FixturePath(c.fixture));
    ASSERT_FALSE(rar.empty());
    PayloadFile file{.name = c.name, .key = "c01,c02"};
    file.segment = rar;
    ASSERT_EQ(Deploy({file, Stored({.name = "after.txt", .key = "c01"})}), "");
    // size and CRC32 as the archive's file header records them (offsets 11 and 16 of the header at 20)
    const auto le32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(rar[at + i])} << (8 * i);
      return v;
    };
    for (const std::string& h : {h1, h2}) {
      const std::string bytes = ReadFileBytes(h + c.name);
      EXPECT_EQ(bytes.size(), le32(20 + 11)) << h;
      EXPECT_EQ(mkpatch::Crc32(bytes), le32(20 + 16)) << h;
    }
    EXPECT_TRUE(win::FileExists(h1 + "after.txt"));
  }
}

// One test for both cases: the log file admits one writer at a time.
TEST_F(DeployFilesTest, ArchiverThatNeverProducesTheTarget) {
  // the real archiver on a damaged segment: no target, 100 log entries, the run goes on
  testing_support::LogWriterLock logLock;
  const std::string h1 = AddKey("c01", "H1");
  const std::string h2 = AddKey("c02", "H2");
  WriteFileBytes(h2 + "a.txt", "old in the further installation");
  ASSERT_EQ(Deploy({Damaged({.name = "a.txt", .key = "c01,c02"}), Stored({.name = "next.txt", .key = "c01"})}), "");
  EXPECT_FALSE(win::FileExists(h1 + "a.txt"));
  EXPECT_FALSE(win::FileExists(h1 + "a.txt.MV"));
  EXPECT_EQ(LogEntries(h1 + "a.txt"), 100);
  EXPECT_EQ(ReadFileBytes(h2 + "a.txt"), "old in the further installation") << "no first copy: it keeps its own";
  EXPECT_EQ(LogEntries(h2 + "a.txt"), 100) << "and tries an extraction of its own";
  EXPECT_TRUE(win::FileExists(h1 + "next.txt")) << "the run goes on";

  // a program that records its starts in place of the archiver: one start and 100 retries
  form_->svbjct1->DataObject.ReadData(ReadFileBytes(testing_support::BinaryDir() + "start_recorder.exe"));
  const std::string h = AddKey("c03", "H 3");
  ASSERT_EQ(Deploy({Stored({.name = "a b.txt", .key = "c03"})}), "");
  const Paths starts = Lines(h + "starts.txt");
  ASSERT_EQ(starts.size(), 2u * 101);
  const std::string expected = "start RVC_Compress.MV e -inul \"" + h + "a b.txt.MV\" \"" + h + "\"";
  EXPECT_EQ(starts.front(), expected);
  EXPECT_EQ(starts[200], expected);
  EXPECT_EQ(LogEntries(h + "a b.txt"), 100);
  EXPECT_FALSE(win::FileExists(h + "a b.txt.MV"));
}

// A program file that cannot be extracted: every installation tries its own extraction and keeps its
// old file, attributes included; a COM server is registered again; a green program puts nothing in
// place. The same package undamaged then replaces the files. One test: the log admits one writer.
TEST_F(DeployFilesTest, DamagedSegmentLeavesEachInstallationItsOldFile) {
  testing_support::LogWriterLock logLock;
  const std::string dll = ReadFileBytes(testing_support::BinaryDir() + "commark.dll");
  ASSERT_FALSE(dll.empty());
  const struct {
    const char* why;
    PayloadFile file;
    bool green;
    std::string old1, old2, fresh;  // the old targets in H1 and H2, the package's file
    DWORD attributes1;              // of the old target in H1
  } kCases[] = {
      {"read-only and hidden in H1", {.name = "a.txt", .key = "c01,c02"}, false, "old 1", "old 2", "new",
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
      {"COM server", {.name = "srv.dll", .isreg = true, .key = "c01,c02"}, false, dll, dll + std::string(8, '\0'),
       dll + std::string(16, '\0'), 0},
      {"green program left over", {.name = "MVWIN_GREEN.EXE", .key = "c01,c02"}, true, "left 1", "left 2", "new", 0},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string suffix = std::to_string(round++);
    const struct {
      std::string folder, old;
      DWORD attributes;
    } installations[] = {{AddKey("c01", "K1_" + suffix, "", c.green), c.old1, c.attributes1},
                         {AddKey("c02", "K2_" + suffix, "", c.green), c.old2, 0}};
    const std::string& name = c.file.name;
    const auto files = [&](bool target) {  // what each folder holds, nothing moved aside or left over
      Paths names = {"MVWin.exe", "RVC_Compress.MV"};
      if (target) names.push_back(name);
      if (c.file.isreg) names.push_back(name + ".log");
      std::sort(names.begin(), names.end());
      return names;
    };
    for (const auto& i : installations) {
      WriteFileBytes(i.folder + name, i.old);
      WriteFileBytes(i.folder + "MVWin.exe", "old client");
      if (i.attributes) ::SetFileAttributesW(win::Wide(i.folder + name).c_str(), i.attributes);
    }

    ASSERT_EQ(Deploy({Damaged(c.file, c.fresh)}), "");
    for (const auto& i : installations) {
      SCOPED_TRACE(i.folder);
      EXPECT_TRUE(ReadFileBytes(i.folder + name) == i.old) << "the old file, byte for byte";
      EXPECT_EQ(KeptAttributes(i.folder + name), i.attributes);
      EXPECT_EQ(LogEntries(i.folder + name), 100);
      EXPECT_EQ(ReadFileBytes(i.folder + "MVWin.exe"), "old client");
      EXPECT_EQ(FilesIn(i.folder), files(true));
      if (c.file.isreg) {
        EXPECT_EQ(Lines(i.folder + name + ".log"), (Paths{"unregister", "register"}));
      }
    }

    ASSERT_EQ(Deploy({Stored(c.file, c.fresh)}), "");
    for (const auto& i : installations) {
      SCOPED_TRACE(i.folder);
      const std::string placed = i.folder + (c.green ? "MVWin.exe" : name);
      EXPECT_TRUE(ReadFileBytes(placed) == c.fresh) << "the package's file";
      EXPECT_EQ(KeptAttributes(placed), 0u);
      EXPECT_EQ(FilesIn(i.folder), files(!c.green));
      if (c.file.isreg) {
        EXPECT_EQ(Lines(i.folder + name + ".log"), (Paths{"unregister", "register", "unregister", "register"}));
      }
    }
  }
}

// Scripts, index and data files are not kept: one that cannot be extracted is gone rather than used
// in its old version, and it is the first copy all the same, so no further installation extracts.
TEST_F(DeployFilesTest, DamagedScriptOrIndexIsNotKept) {
  testing_support::LogWriterLock logLock;
  const struct {
    const char* why;
    PayloadFile file;
    const char* folder;
  } kCases[] = {
      {"run script", {.name = "up.sql", .isrun = true, .isscript = true, .key = "c01,c02"}, "TaxPt\\"},
      {"index file", {.name = "idx.cds", .isindex = true, .key = "c01,c02"}, "PTData\\P 1\\"},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string suffix = std::to_string(round++);
    const std::string h1 = AddKey("c01", "S1_" + suffix) + c.folder;
    const std::string h2 = AddKey("c02", "S2_" + suffix) + c.folder;
    for (const std::string& h : {h1, h2}) {
      win::ForceDirectories(h);
      WriteFileBytes(h + c.file.name, "old");
    }
    ASSERT_EQ(Deploy({Damaged(c.file)}), "");
    EXPECT_FALSE(win::FileExists(h1 + c.file.name));
    EXPECT_EQ(LogEntries(h1 + c.file.name), 100);
    EXPECT_EQ(LogEntries(h2 + c.file.name), 0);
    EXPECT_EQ(FilesIn(h1), c.file.isscript ? Paths{"TaxPtIdx.ini"} : Paths{});
  }
}

TEST_F(DeployFilesTest, ManifestErrorsEndTheRunAtTheElement) {
  const auto text = [](const char* attribute) {
    return pkg::ManifestError(std::string(msg::kElementPrefix) + "File" + msg::kMissingAttribute + attribute);
  };
  const auto segment = [](const std::string& detail) {
    return pkg::ManifestError(std::string(msg::kSegmentPrefix) + "b.txt" + detail);
  };
  const struct {
    const char* why;
    const char* attribute;  // replaced or, with a null value, removed
    const char* value;
    std::string error;
  } kCases[] = {
      {"no name", "name", nullptr, text("name")},
      {"no path", "path", nullptr, text("path")},
      {"no position", "position", nullptr, text("position")},
      {"no size", "size", nullptr, text("size")},
      {"no key", "key", nullptr, text("key")},
      {"position not a number", "position", "12a",
       pkg::ManifestError(std::string(msg::kElementPrefix) + "File" + msg::kAttributePrefix + "position" +
                          msg::kNotANumber + "12a")},
      {"negative position", "position", "-1",
       segment(std::string(msg::kSegmentOutside) + "-1" + msg::kSegmentSize + "SIZE" + msg::kSegmentTotal + "TOTAL")},
      {"past the end", "size", "2147483647",
       segment(std::string(msg::kSegmentOutside) + "POS" + msg::kSegmentSize + "2147483647" + msg::kSegmentTotal +
               "TOTAL")},
      {"empty segment", "size", "0", segment(msg::kSegmentEmpty)},
      {"empty name", "name", "",
       pkg::ManifestError(std::string(msg::kElementPrefix) + "File" + msg::kAttributePrefix + "name" +
                          msg::kEmptyValue)},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string h = AddKey("c01", "E" + std::to_string(round++));
    mkpatch::Package package;
    package.image = "MZ";
    package.files = {Stored({.name = "a.txt", .key = "c01"}), Stored({.name = "b.txt", .key = "c01"}),
                     Stored({.name = "c.txt", .key = "c01"})};
    std::string error;
    const auto built = mkpatch::BuildPackage(package, error);
    root_ = built->root;
    form_->PackageStream->Assign(built->bytes);
    pkg::XmlNode& b = FilesElement().children.at(1);
    std::string expected = c.error;
    const auto replace = [&](const std::string& what, const std::string& with) {
      const std::size_t at = expected.find(what);
      if (at != std::string::npos) expected.replace(at, what.size(), with);
    };
    replace("SIZE", *b.Attribute("size"));
    replace("POS", *b.Attribute("position"));
    replace("TOTAL", std::to_string(built->bytes.size()));
    for (auto it = b.attributes.begin(); it != b.attributes.end(); ++it) {
      if (it->first != c.attribute) continue;
      if (c.value) it->second = c.value;
      else b.attributes.erase(it);
      break;
    }
    EXPECT_EQ(DeployElement(FilesElement()), expected);
    EXPECT_TRUE(win::FileExists(h + "a.txt"));
    EXPECT_FALSE(win::FileExists(h + "b.txt"));
    EXPECT_FALSE(win::FileExists(h + "c.txt"));
  }
}

// The whole way: the builder's package file, read and parsed by the installer, keys mapped through
// their installation keys, then deployed.
TEST_F(DeployFilesTest, PackageFileReadBackAndDeployed) {
  const std::string base1 = dir_ / "Host 1\\";
  const std::string base2 = dir_ / "Host 2\\";
  win::ForceDirectories(base1 + "Tax");
  win::ForceDirectories(base2);
  testing_support::SetRegString(reg_ / "i1", "Path", dir_ / "Host 1");  // without its trailing backslash
  testing_support::SetRegString(reg_ / "i2", "Path", base2);
  mkpatch::Package package;
  package.image = ReadFileBytes(testing_support::BinaryDir() + "Setup.exe");
  package.product = {"\xcb\xb0\xce\xf1", "3.1.0", "3.1", "1", "", "", false, "P 1", reg_.path()};  // 税务
  package.keys = {{"c01", reg_ / "i1", "Tax"}, {"c02", reg_ / "i2", ""}, {"cX", reg_ / "none", ""}};
  PayloadFile compressed{.name = "small_payload.txt", .key = "c01,c02"};
  compressed.segment = ReadFileBytes(testing_support::FixturePath("rar/junrar-ppm-preserved-maxmb0.rar"));
  package.files = {Stored({.name = "\xb2\xb9\xb6\xa1.sql", .isrun = true, .isscript = true, .key = "c01, c02,cX"}),  // 补丁.sql
                   compressed,
                   Stored({.name = "tool.exe", .isrun = true, .iskeypath = true, .path = "\\bin", .key = "c01"})};
  ASSERT_EQ(DeployPackageFile(package), "");

  EXPECT_EQ(Before(), (Paths{base1 + "Tax\\TaxPt\\\xb2\xb9\xb6\xa1.sql", base2 + "TaxPt\\\xb2\xb9\xb6\xa1.sql"}));
  EXPECT_EQ(ReadFileBytes(base2 + "TaxPt\\\xb2\xb9\xb6\xa1.sql"), Content("\xb2\xb9\xb6\xa1.sql"));
  for (const std::string& index : {base1 + "Tax\\TaxPt\\TaxPtIdx.ini", base2 + "TaxPt\\TaxPtIdx.ini"}) {
    EXPECT_EQ(IniValue(index, "3.1.0", "\xb2\xb9\xb6\xa1.sql"), "\xb2\xb9\xb6\xa1.sql") << index;
    EXPECT_NE(ReadFileBytes(index).find("\xb2\xb9\xb6\xa1.sql=\xb2\xb9\xb6\xa1.sql"), std::string::npos) << index;
  }
  EXPECT_EQ(ReadFileBytes(base1 + "Tax\\small_payload.txt").size(), 5399u);
  EXPECT_EQ(ReadFileBytes(base2 + "small_payload.txt").size(), 5399u);
  EXPECT_EQ(RunList(), (Paths{base1 + "bin\\tool.exe"}));
  EXPECT_EQ(ReadFileBytes(base1 + "bin\\tool.exe"), Content("tool.exe"));
  EXPECT_TRUE(win::FileExists(base1 + "RVC_Compress.MV"));
  EXPECT_TRUE(win::FileExists(base1 + "Tax\\RVC_Compress.MV"));
}

// Two Key elements reach one folder by two spellings: the file is extracted once and stays.
TEST_F(DeployFilesTest, OneFolderByTwoSpellingsKeepsTheFile) {
  const std::string base = dir_ / "Host\\";
  win::ForceDirectories(base + "Bin");
  testing_support::SetRegString(reg_ / "i1", "Path", base);
  const struct {
    const char* why;
    const char* path;
  } kCases[] = {
      {"a dot folder", "Bin\\."},
      {"a doubled backslash", "\\Bin"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    form_->KeyFolders->Clear();
    form_->KeyRegKeys->Clear();
    form_->RunList->Clear();
    win::RemoveFile(base + "Bin\\a.txt");
    mkpatch::Package package;
    package.image = "MZ";
    package.product = {"n", "3.1.0", "3.1", "1", "", "", false, "P 1", reg_.path()};
    package.keys = {{"c01", reg_ / "i1", "Bin"}, {"c02", reg_ / "i1", c.path}};
    package.files = {Stored({.name = "a.txt", .isrun = true, .key = "c01,c02"})};
    ASSERT_EQ(DeployPackageFile(package), "");
    EXPECT_EQ(ReadFileBytes(base + "Bin\\a.txt"), Content("a.txt"));
    EXPECT_EQ(RunList().size(), 2u);
    EXPECT_FALSE(win::FileExists(base + "Bin\\a.txt.MV"));
  }
}

TEST_F(DeployFilesTest, CountMissingOrNegative) {
  const std::string h = AddKey("c01", "H1");
  const auto attribute = [](const std::string& detail) {
    return pkg::ManifestError(std::string(msg::kElementPrefix) + "Files" + detail);
  };
  const struct {
    const char* why;
    const char* count;  // null: no count
    std::string error;
  } kCases[] = {
      {"no count", nullptr, attribute(std::string(msg::kMissingAttribute) + "count")},
      {"a negative count", "-3", attribute(std::string(msg::kAttributePrefix) + "count" + msg::kNegativeValue + "-3")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    mkpatch::Package package;
    package.files = {Stored({.name = "a.txt", .key = "c01"})};
    std::string error;
    const auto built = mkpatch::BuildPackage(package, error);
    ASSERT_TRUE(built) << error;
    root_ = built->root;
    form_->PackageStream->Assign(built->bytes);
    FilesElement().attributes.clear();
    if (c.count) FilesElement().attributes = {{"count", c.count}};
    EXPECT_EQ(DeployElement(FilesElement()), c.error);
    EXPECT_EQ(progress_.Total, 0);
    EXPECT_FALSE(win::FileExists(h + "a.txt"));
    EXPECT_FALSE(win::FileExists(h + "RVC_Compress.MV"));
  }
}

TEST_F(DeployFilesTest, MissingKeyFolderFailsTheArchiverWrite) {
  const std::string h = AddKey("c01", "H1", "NotThere");
  EXPECT_THROW(Deploy({Stored({.name = "a.txt", .key = "c01"})}), vcl::EFCreateError);
  EXPECT_FALSE(win::DirectoryExists(h));
}

}  // namespace
}  // namespace deploy_test
