#include <gtest/gtest.h>

#include <string>

#include "installer/Unt_Main.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "support/package_builder.h"
#include "support/scratch.h"
#include "win/file.h"

namespace {

using testing_support::GbManifest;
using testing_support::GetRegString;
using testing_support::PackageBuilder;
using testing_support::RegValueExists;
using testing_support::SetRegString;

std::string ProductAttributes(const std::string& regKey, const std::string& isModel = "0") {
  return "pd_name=\"\xcb\xb0\xce\xf1\" pd_version=\"3.1\" soft_version=\"V3.1.2\" pd_type=\"7\" area_code=\"110\" "
         "area_name=\"\xb1\xb1\xbe\xa9\" pt_ismodel=\"" +  // 税务, 北京
         isModel + "\" pt_name=\"PT9\" regkey=\"" + regKey + "\"";
}

std::string Manifest(const std::string& productAttributes, const std::string& inside = "") {
  return GbManifest("<RVSPatch>\r\n  <Product " + productAttributes + ">\r\n" + inside + "  </Product>\r\n</RVSPatch>\r\n");
}

std::string MissingAttribute(const char* element, const char* attribute) {
  return pkg::ManifestError(std::string(msg::kElementPrefix) + element + msg::kMissingAttribute + attribute);
}

TEST(ReadPackage, TrailerAndDocument) {
  const std::string good = Manifest(ProductAttributes("K"));
  const PackageBuilder builder;
  const std::size_t image = builder.Body().size();
  const auto tooLong = [](std::uint64_t length, std::size_t size) {
    return pkg::ManifestError(std::string(msg::kTrailerTooLong) + std::to_string(length) + msg::kTrailerBeyond +
                              std::to_string(size) + msg::kTrailerMinus8);
  };
  const std::uint64_t highBit = 0x8000000000000000ull | good.size();
  const struct {
    const char* why;
    std::string package;
    bool product;
    std::string error;
  } kCases[] = {
      {"a manifest after the image", builder.Build(good), true, ""},
      {"length 0: the run ends as a success", builder.Build(good, 0), false, ""},
      {"exactly the size minus 8", PackageBuilder("").Build(good), true, ""},
      {"exactly the size minus 8 with an image: the image is read too", builder.Build(good, image + good.size()),
       false, pkg::ManifestError(std::string(msg::kXmlInvalid) + "invalid UTF-8 text")},
      {"one more than the size minus 8", builder.Build(good, image + good.size() + 1), false,
       tooLong(image + good.size() + 1, image + good.size() + 8)},
      {"highest bit set", builder.Build(good, highBit), false, tooLong(highBit, image + good.size() + 8)},
      {"unknown encoding", builder.Build("<?xml version=\"1.0\" encoding=\"Big5\"?><RVSPatch/>"), false,
       pkg::ManifestError(std::string(msg::kXmlEncoding) + "Big5")},
      {"text that does not parse", builder.Build(GbManifest("<RVSPatch><Product></RVSPatch>")), false,
       pkg::ManifestError(std::string(msg::kXmlInvalid) + "invalid closing tag name (line 2)")},
      {"no RVSPatch", builder.Build(GbManifest("<Patch><Product/></Patch>")), false,
       pkg::MissingElementError("RVSPatch")},
      {"RVSPatch in another case", builder.Build(GbManifest("<rvspatch><Product/></rvspatch>")), false,
       pkg::MissingElementError("RVSPatch")},
      {"no Product", builder.Build(GbManifest("<RVSPatch><!-- x --><product/></RVSPatch>")), false,
       pkg::MissingElementError("Product")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    TfrmMain form;
    form.PackageStream->Assign(c.package);
    pkg::XmlNode document;
    std::string error;
    const pkg::XmlNode* product = form.ReadPackage(document, error);
    EXPECT_EQ(product != nullptr, c.product);
    EXPECT_EQ(error, c.error);
    if (product) {
      EXPECT_EQ(*product->Attribute("pt_name"), "PT9");
    }
  }
}

TEST(ReadPackage, TheFirstProductIsUsed) {
  TfrmMain form;
  form.PackageStream->Assign(
      PackageBuilder().Build(GbManifest("<RVSPatch><Product pt_name=\"A\"/><Product pt_name=\"B\"/></RVSPatch>")));
  pkg::XmlNode document;
  std::string error;
  const pkg::XmlNode* product = form.ReadPackage(document, error);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(*product->Attribute("pt_name"), "A");
}

// The Product element of `manifest`.
pkg::XmlNode ProductOf(const std::string& manifest) {
  TfrmMain form;
  form.PackageStream->Assign(PackageBuilder().Build(manifest));
  pkg::XmlNode document;
  std::string error;
  const pkg::XmlNode* product = form.ReadPackage(document, error);
  EXPECT_EQ(error, "");
  return product ? *product : pkg::XmlNode{};
}

TEST(LoadProduct, FieldsPackageKindAndName) {
  testing_support::ScratchHklmKey productKey;
  const struct {
    const char* why;
    std::string isModel;
    bool templateMode;
    const char* patchName;
  } kCases[] = {
      {"1: template package named after its file", "1", true, "Upd.1"},
      {"01: patch package", "01", false, "PT9"},
      {"true: patch package", "true", false, "PT9"},
      {"leading blank: patch package", " 1", false, "PT9"},
      {"empty: patch package", "", false, "PT9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    TfrmMain form;
    form.PackageFileName = "C:\\Patches\\Upd.1.exe";
    std::string error = "stale";
    form.LoadProduct(ProductOf(Manifest(ProductAttributes(productKey.path(), c.isModel))), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(form.TemplateMode, c.templateMode);
    EXPECT_EQ(form.PatchName, c.patchName);
    EXPECT_EQ(form.ProductName, "\xcb\xb0\xce\xf1");
    EXPECT_EQ(form.ProductVersion, "3.1");
    EXPECT_EQ(form.ProductSoftVersion, "V3.1.2");
    EXPECT_EQ(form.ProductType, "7");
    EXPECT_EQ(form.AreaCode, "110");
    EXPECT_EQ(form.AreaName, "\xb1\xb1\xbe\xa9");
    EXPECT_EQ(form.RegKeys, productKey.path());
    // the package name reached the product key check
    EXPECT_EQ(GetRegString(productKey.path(), c.templateMode ? host::kAreaPT : host::kAllPT), c.patchName);
  }
}

TEST(LoadProduct, MissingFlagIsPatchMode) {
  testing_support::ScratchHklmKey productKey;
  std::string attributes = ProductAttributes(productKey.path());
  attributes.replace(attributes.find("pt_ismodel=\"0\""), 14, "");
  TfrmMain form;
  std::string error;
  form.LoadProduct(ProductOf(Manifest(attributes)), error);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(form.TemplateMode);
  EXPECT_EQ(form.PatchName, "PT9");
}

TEST(LoadProduct, EveryTextAttributeMustBePresent) {
  testing_support::ScratchHklmKey productKey;
  for (const char* attribute :
       {"pd_name", "pd_version", "pd_type", "area_code", "area_name", "pt_name", "soft_version", "regkey"}) {
    SCOPED_TRACE(attribute);
    std::string attributes = ProductAttributes(productKey.path());
    const std::size_t at = attributes.find(std::string(attribute) + "=\"");
    attributes.erase(at, attributes.find('"', attributes.find('"', at) + 1) + 1 - at);
    TfrmMain form;
    std::string error;
    form.LoadProduct(ProductOf(Manifest(attributes)), error);
    EXPECT_EQ(error, MissingAttribute("Product", attribute));
    EXPECT_FALSE(RegValueExists(productKey.path(), host::kAllPT));  // the product keys were not reached
  }
}

TEST(LoadProduct, NoProductKeyEndsTheRun) {
  testing_support::ScratchHklmKey root;
  TfrmMain form;
  std::string error;
  form.LoadProduct(ProductOf(Manifest(ProductAttributes(root / "Missing"))), error);
  EXPECT_EQ(error, msg::kNotInstalled);
}

class LoadKeys : public ::testing::Test {
 protected:
  LoadKeys() : host_(dir_ / "Host") {  // an installation folder, named without a trailing backslash
    win::ForceDirectories(host_);
    SetRegString(reg_ / "Install1", host::kPath, host_);
  }
  // Runs LoadKeys on a Keys element that holds `keys`; the error text.
  std::string Run(const std::string& keys) {
    const pkg::XmlNode product = ProductOf(Manifest(ProductAttributes("K"), "<Keys>\r\n" + keys + "</Keys>\r\n"));
    const pkg::XmlNode* element = product.FirstElement("Keys");
    EXPECT_NE(element, nullptr);
    std::string error;
    if (element) form_.LoadKeys(*element, error);
    return error;
  }
  static std::string Key(const std::string& name, const std::string& installKey, const std::string& path) {
    return "    <Key name=\"" + name + "\" val=\"" + installKey + "\" path=\"" + path + "\"/>\r\n";
  }

  testing_support::ScratchHklmKey reg_;
  testing_support::ScratchDir dir_;
  const std::string host_;
  TfrmMain form_;
};

TEST_F(LoadKeys, KeyFolderConstruction) {
  const struct {
    const char* why;
    const char* basePath;  // value Path of the installation key; nullptr: the folder as made
    const char* path;
    const char* keyFolder;  // after host_
  } kCases[] = {
      {"empty path: key folder is the base folder", nullptr, "", "\\"},
      {"Tax", nullptr, "Tax", "\\Tax\\"},
      {"Tax and a backslash", nullptr, "Tax\\", "\\Tax\\"},
      {"a backslash and Tax: appended unchanged", nullptr, "\\Tax", "\\\\Tax\\"},
      {"base folder recorded with its backslash", "\\", "Tax", "\\Tax\\"},
      {"Chinese sub-folder", nullptr, "\xcb\xb0\xce\xf1", "\\\xcb\xb0\xce\xf1\\"},  // 税务
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    SetRegString(reg_ / "Install1", host::kPath, host_ + (c.basePath ? c.basePath : ""));
    form_.KeyFolders->Clear();
    form_.KeyRegKeys->Clear();
    EXPECT_EQ(Run(Key("c01", reg_ / "Install1", c.path)), "");
    EXPECT_EQ(form_.KeyFolders->Values("KEYc01"), host_ + "\\");
    EXPECT_EQ(form_.KeyFolders->Values("C01"), host_ + c.keyFolder);
    EXPECT_EQ(form_.KeyRegKeys->Values("c01"), reg_ / "Install1");
    EXPECT_EQ(form_.KeyFolders->Count(), 2);
    EXPECT_EQ(form_.KeyRegKeys->Count(), 1);
  }
}

TEST_F(LoadKeys, ATrailByte5CIsNoBackslash) {
  const std::string base = dir_ / "H\x81\x5c";  // 乗 = 81 5C
  win::ForceDirectories(base);
  SetRegString(reg_ / "Install2", host::kPath, base);
  EXPECT_EQ(Run(Key("a", reg_ / "Install2", "") + Key("b", reg_ / "Install2", "T\x81\x5c")), "");
  EXPECT_EQ(form_.KeyFolders->Values("KEYa"), base + "\\");
  EXPECT_EQ(form_.KeyFolders->Values("a"), base + "\\");
  EXPECT_EQ(form_.KeyFolders->Values("b"), base + "\\T\x81\x5c\\");
}

TEST_F(LoadKeys, SameNameInAnotherCaseTheLaterWins) {
  win::ForceDirectories(dir_ / "Host2");
  SetRegString(reg_ / "Install2", host::kPath, dir_ / "Host2");
  EXPECT_EQ(Run(Key("c01", reg_ / "Install1", "A") + Key("C01", reg_ / "Install2", "B")), "");
  EXPECT_EQ(form_.KeyFolders->Count(), 2);
  EXPECT_EQ(form_.KeyRegKeys->Count(), 1);
  EXPECT_EQ(form_.KeyFolders->Values("c01"), dir_ / "Host2\\B\\");
  EXPECT_EQ(form_.KeyFolders->Values("KEYc01"), dir_ / "Host2\\");
  EXPECT_EQ(form_.KeyRegKeys->Values("c01"), reg_ / "Install2");
}

TEST_F(LoadKeys, KeyXAndXShareAnEntry) {
  const struct {
    const char* why;
    std::string keys;
    std::string shared;
  } kCases[] = {
      {"X first: KEYX's key folder set last", Key("X", reg_ / "Install1", "A") + Key("KEYX", reg_ / "Install1", "B"),
       host_ + "\\B\\"},
      {"KEYX first: X's base folder set last", Key("KEYX", reg_ / "Install1", "B") + Key("X", reg_ / "Install1", "A"),
       host_ + "\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    form_.KeyFolders->Clear();
    EXPECT_EQ(Run(c.keys), "");
    EXPECT_EQ(form_.KeyFolders->Values("KEYX"), c.shared);
    EXPECT_EQ(form_.KeyFolders->Count(), 3);  // X, KEYX, KEYKEYX
  }
}

TEST_F(LoadKeys, KeysWithoutAnInstallationAreSkipped) {
  SetRegString(reg_ / "NoPath", "Other", "x");
  SetRegString(reg_ / "EmptyPath", host::kPath, "");
  SetRegString(reg_ / "NoFolder", host::kPath, dir_ / "Missing");
  EXPECT_EQ(Run(Key("a", reg_ / "NoPath", "") + Key("b", reg_ / "EmptyPath", "") + Key("c", reg_ / "NoFolder", "") +
                Key("d", reg_ / "NoSuchKey", "") + Key("e", reg_ / "Install1", "")),
            "");
  EXPECT_EQ(form_.KeyFolders->Count(), 2);
  EXPECT_EQ(form_.KeyFolders->Values("e"), host_ + "\\");
  EXPECT_EQ(form_.KeyRegKeys->Count(), 1);
}

TEST_F(LoadKeys, EveryChildMustCarryAllThreeAttributes) {
  const struct {
    const char* why;
    std::string keys;
    std::string error;
  } kCases[] = {
      {"no path, even when the folder is missing", "<Key name=\"a\" val=\"" + reg_ / "NoSuchKey" + "\"/>",
       MissingAttribute("Key", "path")},
      {"no name", "<Key val=\"v\" path=\"\"/>", MissingAttribute("Key", "name")},
      {"no val", "<Key name=\"a\" path=\"\"/>", MissingAttribute("Key", "val")},
      {"a comment is taken as a Key", Key("a", reg_ / "Install1", "") + "<!-- old key -->",
       MissingAttribute("#comment", "name")},
      {"text is taken as a Key", "x", MissingAttribute("#text", "name")},
      {"an element of another name is taken as a Key", "<Note/>", MissingAttribute("Note", "name")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Run(c.keys), c.error);
  }
}

TEST_F(LoadKeys, OtherNamesAreKeysToo) {
  EXPECT_EQ(Run("<Other name=\"z\" val=\"" + reg_ / "Install1" + "\" path=\"\"/>"), "");
  EXPECT_EQ(form_.KeyFolders->Values("z"), host_ + "\\");
}

}  // namespace
