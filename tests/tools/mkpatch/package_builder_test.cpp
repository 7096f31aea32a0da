#include "mkpatch/package_builder.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "mkpatch/stored_rar.h"

namespace {

std::vector<std::string> AttributeNames(const pkg::XmlNode& node) {
  std::vector<std::string> names;
  for (const auto& [name, value] : node.attributes) names.push_back(name);
  return names;
}

mkpatch::Package Sample() {
  mkpatch::Package p;
  p.image = std::string("MZ\x90\0image", 9);
  p.product = {"\xcb\xb0\xce\xf1", "3.1", "3.1.0", "1", "", "", false, "P<1>&\"q\"", "SOFTWARE\\A,SOFTWARE\\B"};  // 税务
  p.keys = {{"c01", "SOFTWARE\\T\\c01", "Tax"}, {"c02", "SOFTWARE\\T\\c02", ""}};
  mkpatch::PayloadFile a;
  a.name = "a.exe";
  a.isrun = true;
  a.key = "c01,c02";
  a.segment = mkpatch::StoredRar("a.exe", "AAAA", 0);
  mkpatch::PayloadFile b;
  b.name = "b.sql";
  b.isscript = b.isrun = true;
  b.path = "\\sql";
  b.key = "c01";
  b.segment = "RAR given as is";
  p.files = {a, b};
  return p;
}

TEST(BuildPackage, ImageSegmentsManifestTrailer) {
  const mkpatch::Package p = Sample();
  std::string error;
  const auto built = mkpatch::BuildPackage(p, error);
  ASSERT_TRUE(built) << error;
  const std::string& bytes = built->bytes;

  std::uint64_t length = 0;
  for (int i = 0; i < 8; ++i) length |= std::uint64_t{static_cast<unsigned char>(bytes[bytes.size() - 8 + i])} << (8 * i);
  const std::string manifest = bytes.substr(bytes.size() - 8 - length, length);
  EXPECT_EQ(manifest, mkpatch::ManifestText(built->root));
  EXPECT_EQ(bytes.substr(0, p.image.size()), p.image);

  const pkg::XmlNode& product = built->root.children.at(0);
  const pkg::XmlNode& files = *product.FirstElement("Files");
  EXPECT_EQ(*files.Attribute("count"), "2");
  std::size_t expected = p.image.size();
  for (std::size_t i = 0; i < p.files.size(); ++i) {
    SCOPED_TRACE(p.files[i].name);
    const pkg::XmlNode& f = files.children.at(i);
    EXPECT_EQ(*f.Attribute("position"), std::to_string(expected));
    EXPECT_EQ(*f.Attribute("size"), std::to_string(p.files[i].segment.size()));
    EXPECT_EQ(bytes.substr(expected, p.files[i].segment.size()), p.files[i].segment);
    expected += p.files[i].segment.size();
  }
  EXPECT_EQ(expected + length + 8, bytes.size());
}

TEST(BuildPackage, AttributesInTheDocumentedOrder) {
  std::string error;
  const auto built = mkpatch::BuildPackage(Sample(), error);
  ASSERT_TRUE(built);
  const pkg::XmlNode& product = built->root.children.at(0);
  EXPECT_EQ(built->root.name, "RVSPatch");
  EXPECT_EQ(AttributeNames(product), (std::vector<std::string>{"pd_name", "pd_version", "soft_version", "pd_type",
                                                                "area_code", "area_name", "pt_ismodel", "pt_name", "regkey"}));
  EXPECT_EQ(AttributeNames(product.FirstElement("Keys")->children.at(0)), (std::vector<std::string>{"name", "val", "path"}));
  EXPECT_EQ(AttributeNames(product.FirstElement("Files")->children.at(0)),
            (std::vector<std::string>{"name", "isreg", "isrun", "isscript", "isindex", "isdata", "iskeypath", "path",
                                      "position", "size", "key"}));
}

TEST(ManifestText, DeclaresGb2312AndEscapes) {
  std::string error;
  const auto built = mkpatch::BuildPackage(Sample(), error);
  ASSERT_TRUE(built);
  const std::string text = mkpatch::ManifestText(built->root);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"GB2312\"?>", 0), 0u);
  EXPECT_NE(text.find("<Product pd_name=\"\xcb\xb0\xce\xf1\" pd_version=\"3.1\""), std::string::npos);
  EXPECT_NE(text.find("pt_name=\"P&lt;1&gt;&amp;&quot;q&quot;\""), std::string::npos);
  EXPECT_NE(text.find("<File name=\"b.sql\" isreg=\"0\" isrun=\"1\" isscript=\"1\" isindex=\"0\" isdata=\"0\" "
                      "iskeypath=\"0\" path=\"\\sql\" position=\"77\" size=\"15\" key=\"c01\"/>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<Key name=\"c02\" val=\"SOFTWARE\\T\\c02\" path=\"\"/>"), std::string::npos);
}

TEST(BuildPackage, Refusals) {
  mkpatch::Package unnamed = Sample();
  unnamed.files[1].name.clear();
  std::string error;
  EXPECT_FALSE(mkpatch::BuildPackage(unnamed, error));
  EXPECT_NE(error.find("no name"), std::string::npos);

  mkpatch::Package none = Sample();
  none.files.clear();
  const auto empty = mkpatch::BuildPackage(none, error);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty->root.children.at(0).FirstElement("Files")->Attribute("count"), "0");
}

}  // namespace
