/*
 * Tests CheckProductKeys and WritePatchList against product keys made under a scratch
 * HKEY_LOCAL_MACHINE key. CheckProductKeys takes a region, a package name, a comma-separated list
 * of keys and a template flag, and fills an error text. The table shows it reports "not installed"
 * when no listed key exists, and takes QuietMode from NoInstallPatchs. In template mode it writes
 * AreaPT and claims an empty AppAreaName, or reports a region conflict; otherwise it writes AllPT.
 * WritePatchList adds a timestamped line to PtLst.txt in the Path folder of each listed key.
 */
#include <gtest/gtest.h>

#include <string>

#include "installer/Unt_Main.h"
#include "installer/host/host_facts.h"
#include "installer/host/product_key_rules.h"
#include "installer/messages.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"
#include "vcl/string_list.h"

namespace {

using testing_support::GetRegString;
using testing_support::RegKeyPresent;
using testing_support::RegValueExists;
using testing_support::SetRegString;

// A product key before the run: absent, or present with NoInstallPatchs and AppAreaName (nullptr: no value).
struct KeyBefore {
  // When false, the key is not created and the other two fields are not used.
  bool exists;
  const char* noInstallPatchs;
  const char* appAreaName;
};
// Its values afterwards (nullptr: no value).
struct KeyAfter {
  const char* appAreaName;
  const char* areaPT;
  const char* allPT;
};

// A product key that does not exist before the run.
constexpr KeyBefore kAbsent{false, nullptr, nullptr};
// The region being installed for, compared exactly against each key's AppAreaName.
constexpr char kRegion[] = "R";
constexpr char kPackage[] = "Pkg1";

enum class Outcome { kGoesOn, kNotInstalled, kRegionConflict };

// A null expectation means the value must be absent, not merely empty.
void ExpectValue(const std::string& key, const char* valueName, const char* expected) {
  SCOPED_TRACE(valueName);
  if (!expected) {
    EXPECT_FALSE(RegValueExists(key, valueName));
  } else {
    EXPECT_EQ(GetRegString(key, valueName), expected);
  }
}

// Template cases: a quiet key keeps its AppAreaName, even another region's, and still gets AreaPT.
// A non-quiet key with an empty or missing AppAreaName receives the region and AreaPT. A non-quiet
// key of another region stops the run with a conflict and is not written. The last existing key
// decides QuietMode, as the "first quiet, second not" case shows. Patch cases write AllPT to every
// existing key and never check the region.
TEST(CheckProductKeys, QuietModeRegionRuleAndWrites) {
  const struct {
    const char* why;
    bool templateMode;
    KeyBefore first, second;
    Outcome outcome;
    const char* conflictingRegion;
    bool quiet;
    KeyAfter firstAfter, secondAfter;
  } kCases[] = {
      {"no product key exists", true, kAbsent, kAbsent, Outcome::kNotInstalled, nullptr, false, {}, {}},
      {"missing key, then an existing one that decides quiet mode", true, kAbsent, {true, "1", nullptr},
       Outcome::kGoesOn, nullptr, true, {}, {nullptr, kPackage, nullptr}},
      {"template, empty AppAreaName, quiet off", true, {true, nullptr, ""}, kAbsent, Outcome::kGoesOn, nullptr, false,
       {kRegion, kPackage, nullptr}, {}},
      {"template, no AppAreaName, quiet off", true, {true, "0", nullptr}, kAbsent, Outcome::kGoesOn, nullptr, false,
       {kRegion, kPackage, nullptr}, {}},
      {"template, other region but quiet: no conflict", true, {true, "1", "Other"}, kAbsent, Outcome::kGoesOn,
       nullptr, true, {"Other", kPackage, nullptr}, {}},
      {"template, first matching, second another region", true, {true, nullptr, kRegion}, {true, nullptr, "Other"},
       Outcome::kRegionConflict, "Other", false, {kRegion, kPackage, nullptr}, {"Other", nullptr, nullptr}},
      {"template, first empty, second another region", true, {true, nullptr, nullptr}, {true, nullptr, "Other"},
       Outcome::kRegionConflict, "Other", false, {kRegion, kPackage, nullptr}, {"Other", nullptr, nullptr}},
      {"a trailing blank is a conflict", true, {true, nullptr, "R "}, kAbsent, Outcome::kRegionConflict, "R ", false,
       {"R ", nullptr, nullptr}, {}},
      {"first quiet, second not: quiet off, rule applied to the second", true, {true, "1", "Other"},
       {true, "0", nullptr}, Outcome::kGoesOn, nullptr, false, {"Other", kPackage, nullptr},
       {kRegion, kPackage, nullptr}},
      {"patch package: ALLPT on every existing key, whatever region and quiet mode", false, {true, "1", "Other"},
       {true, nullptr, "X"}, Outcome::kGoesOn, nullptr, false, {"Other", nullptr, kPackage},
       {"X", nullptr, kPackage}},
      {"patch package, NoInstallPatchs Y: quiet", false, {true, "Y", nullptr}, kAbsent, Outcome::kGoesOn, nullptr,
       true, {nullptr, nullptr, kPackage}, {}},
      {"patch package, NoInstallPatchs ' 1': not quiet", false, {true, " 1", nullptr}, kAbsent, Outcome::kGoesOn,
       nullptr, false, {nullptr, nullptr, kPackage}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // A fresh scratch key for each case, so no value carries over from an earlier case.
    testing_support::ScratchHklmKey root;
    const std::string first = root / "Product1", second = root / "Product2";
    for (const auto& [key, before] : {std::pair(first, c.first), std::pair(second, c.second)}) {
      if (!before.exists) continue;
      // Writing Path creates the key even when the case gives no other value.
      SetRegString(key, "Path", "");
      if (before.noInstallPatchs) SetRegString(key, host::kNoInstallPatchs, before.noInstallPatchs);
      if (before.appAreaName) SetRegString(key, host::kAppAreaName, before.appAreaName);
    }
    TfrmMain form;
    std::string error = "stale";
    // The two keys are passed as one comma-separated string, first then second.
    form.CheckProductKeys(kRegion, kPackage, first + "," + second, c.templateMode, error);

    switch (c.outcome) {
      case Outcome::kGoesOn: EXPECT_EQ(error, ""); break;
      case Outcome::kNotInstalled: EXPECT_EQ(error, msg::kNotInstalled); break;
      // The conflict text names the key's region first and the installing region second.
      case Outcome::kRegionConflict: EXPECT_EQ(error, host::RegionConflictText(c.conflictingRegion, kRegion)); break;
    }
    EXPECT_EQ(form.QuietMode, c.quiet);
    for (const auto& [key, before, after] :
         {std::tuple(first, c.first, c.firstAfter), std::tuple(second, c.second, c.secondAfter)}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(RegKeyPresent(key), before.exists);  // never creates a product key
      if (!before.exists) continue;
      ExpectValue(key, host::kAppAreaName, after.appAreaName);
      ExpectValue(key, host::kAreaPT, after.areaPT);
      ExpectValue(key, host::kAllPT, after.allPT);
    }
  }
}

// An empty list names no key, so the result is "not installed".
TEST(CheckProductKeys, EmptyListMeansNotInstalled) {
  TfrmMain form;
  std::string error;
  form.CheckProductKeys(kRegion, kPackage, "", false, error);
  EXPECT_EQ(error, msg::kNotInstalled);
}

// NoInstallPatchs stored as a DWORD is not converted; reading it raises.
TEST(CheckProductKeys, AValueThatIsNoStringRaises) {
  testing_support::ScratchHklmKey root;
  testing_support::SetRegDword(root.path(), host::kNoInstallPatchs, 1);
  TfrmMain form;
  std::string error;
  EXPECT_THROW(form.CheckProductKeys(kRegion, kPackage, root.path(), false, error), vcl::ERegistryException);
}

// Of the five listed keys, only A and B point at a folder that exists. NoSuchKey is passed over
// and not created, C's missing folder gets no file, and D's empty Path writes nothing. A and B
// share one folder, which therefore gets two lines.
TEST(WritePatchList, OneLinePerKeyWhoseFolderExists) {
  testing_support::ScratchHklmKey root;
  testing_support::ScratchDir dir;
  // Path is stored without the scratch folder's trailing backslash, so the method must add one
  // before PtLst.txt.
  const std::string folder = dir.path().substr(0, dir.path().size() - 1);
  SetRegString(root / "A", host::kPath, folder);
  SetRegString(root / "B", host::kPath, folder);
  SetRegString(root / "C", host::kPath, dir / "Missing");
  SetRegString(root / "D", host::kPath, "");
  TfrmMain form;
  // RegKeys and PatchName are set directly on the form, giving WritePatchList its key list and
  // package name.
  form.RegKeys = root / "A" + "," + root / "NoSuchKey" + "," + root / "C" + "," + root / "D" + "," + root / "B";
  form.PatchName = kPackage;
  form.WritePatchList();

  vcl::TStringList lines;
  lines.SetText(testing_support::ReadFileBytes(dir / "PtLst.txt"));
  ASSERT_EQ(lines.Count(), 2);
  for (const std::string& line : lines.Items()) {
    // A 19-character timestamp plus four blanks makes 23 characters before the package name.
    ASSERT_GE(line.size(), 23u);
    EXPECT_EQ(line.substr(19), std::string("    ") + kPackage);  // "YYYY-MM-DD HH:MM:SS" then four blanks
  }
  EXPECT_FALSE(RegKeyPresent(root / "NoSuchKey"));
  EXPECT_EQ(testing_support::ReadFileBytes(dir / "Missing\\PtLst.txt"), "");
}

}  // namespace
