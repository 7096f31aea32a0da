// The install sequence up to the key maps: host programs, the package, the manifest, the product keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/host/product_key_rules.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "install_package_fixture.h"
#include "support/package_builder.h"
#include "vcl/application.h"
#include "win/text.h"

namespace {

using testing_support::FakeHostProgram;
using testing_support::GetRegString;
using testing_support::PackageBuilder;
using testing_support::RegValueExists;
using testing_support::SetRegString;

using install_test::InstallPackageSteps;

TEST_F(InstallPackageSteps, TrailerOfZeroEndsAsSuccessAfterHostProgramsEnded) {
  FakeHostProgram mainClient(dir_, host::kMainClient, FakeHostProgram::Mode::kNoWindow);
  EXPECT_EQ(Install(PackageBuilder().Build(Manifest(), 0)), "");
  EXPECT_EQ(vcl::Application.Title(), "Upd.1");
  EXPECT_EQ(boxes_.boxes().size(), 1u);  // the question
  ASSERT_TRUE(mainClient.WaitForEnd(5000));
  EXPECT_FALSE(form_.TemplateMode);
  EXPECT_FALSE(form_.QuietMode);
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAllPT));
  EXPECT_EQ(form_.KeyFolders->Count(), 0);
}

TEST_F(InstallPackageSteps, RefusalEndsSilentlyWithNothingRead) {
  FakeHostProgram mainClient(dir_, host::kMainClient, FakeHostProgram::Mode::kNoWindow);
  boxes_.set_answer(IDNO);
  EXPECT_EQ(Install(PackageBuilder().Build(Manifest())), "");
  EXPECT_TRUE(form_.QuietMode);
  EXPECT_TRUE(mainClient.Running());
  EXPECT_EQ(form_.PackageStream->Size(), 0u);
  EXPECT_FALSE(RegValueExists(ProductKey(), host::kAllPT));
}

TEST_F(InstallPackageSteps, ManifestErrorsEndTheRunWithTheirText) {
  const std::string good = Manifest();
  std::string noKeys = good;
  noKeys.replace(noKeys.find("<Keys>"), noKeys.find("</Keys>") + 7 - noKeys.find("<Keys>"), "");
  std::string noPdType = good;
  noPdType.replace(noPdType.find("pd_type=\"T\""), 11, "");
  const std::string badKey = Manifest("0", "R", "<Key name=\"c01\" val=\"" + reg_ / "Nothing" + "\"/>");
  const std::string commentKey = Manifest("0", "R", "<!-- c01 -->");
  const std::string unclosed = good.substr(0, good.rfind("</RVSPatch>"));
  const std::size_t image = PackageBuilder().Body().size();
  const struct {
    const char* why;
    std::string package;
    std::string error;
    bool productKeyWritten;
  } kCases[] = {
      {"trailer one past the size minus 8", PackageBuilder().Build(good, image + good.size() + 1),
       pkg::ManifestError(std::string(msg::kTrailerTooLong) + std::to_string(image + good.size() + 1) +
                          msg::kTrailerBeyond + std::to_string(image + good.size() + 8) + msg::kTrailerMinus8),
       false},
      {"text that does not parse", PackageBuilder().Build(unclosed),
       pkg::ManifestError(std::string(msg::kXmlInvalid) + "unexpected end of data (line " +
                          std::to_string(std::count(unclosed.begin(), unclosed.end(), '\n') + 1) + ")"),
       false},
      {"unknown encoding", PackageBuilder().Build("<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\r\n<RVSPatch/>"),
       pkg::ManifestError(std::string(msg::kXmlEncoding) + "EUC-KR"), false},
      {"a Product attribute missing", PackageBuilder().Build(noPdType),
       pkg::ManifestError(std::string(msg::kElementPrefix) + "Product" + msg::kMissingAttribute + "pd_type"), false},
      {"no Keys: the product key is already recorded", PackageBuilder().Build(noKeys),
       pkg::MissingElementError("Keys"), true},
      {"a Key without path", PackageBuilder().Build(badKey),
       pkg::ManifestError(std::string(msg::kElementPrefix) + "Key" + msg::kMissingAttribute + "path"), true},
      {"a comment under Keys", PackageBuilder().Build(commentKey),
       pkg::ManifestError(std::string(msg::kElementPrefix) + "#comment" + msg::kMissingAttribute + "name"), true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, win::Wide(ProductKey()).c_str(), win::Wide(host::kAllPT).c_str());
    TfrmMain form;
    EXPECT_EQ(Install(c.package, form), c.error);
    EXPECT_EQ(RegValueExists(ProductKey(), host::kAllPT), c.productKeyWritten);
  }
}

TEST_F(InstallPackageSteps, ProductKeyFailuresEndTheRun) {
  {
    SCOPED_TRACE("region conflict");
    SetRegString(ProductKey(), host::kAppAreaName, "Other");
    EXPECT_EQ(Install(PackageBuilder().Build(Manifest("1", "R"))), host::RegionConflictText("Other", "R"));
    EXPECT_FALSE(RegValueExists(ProductKey(), host::kAreaPT));
    EXPECT_EQ(form_.KeyFolders->Count(), 0);
  }
  {
    SCOPED_TRACE("no product key");
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, win::Wide(ProductKey()).c_str());
    TfrmMain form;
    EXPECT_EQ(Install(PackageBuilder().Build(Manifest()), form), msg::kNotInstalled);
    EXPECT_FALSE(testing_support::RegKeyPresent(ProductKey()));
  }
}

TEST_F(InstallPackageSteps, AGoodManifestFillsTheRunState) {
  const std::string error = Install(PackageBuilder().Build(Manifest("1", "R")));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(form_.TemplateMode);
  EXPECT_EQ(form_.PatchName, "Upd.1");
  EXPECT_EQ(GetRegString(ProductKey(), host::kAreaPT), "Upd.1");
  EXPECT_EQ(GetRegString(ProductKey(), host::kAppAreaName), "R");
  EXPECT_EQ(form_.KeyFolders->Values("c01"), dir_ / "Host\\Tax\\");
  EXPECT_EQ(form_.KeyFolders->Values("KEYc01"), dir_ / "Host\\");
  EXPECT_EQ(form_.KeyRegKeys->Values("c01"), InstallKey());
  EXPECT_TRUE(boxes_.boxes().empty());  // no host program ran: no question
}

}  // namespace
