// The builder's manifest reads back through the installer's own manifest parser.
#include <gtest/gtest.h>

#include "installer/package/manifest_xml.h"
#include "mkpatch/package_builder.h"
#include "mkpatch/stored_rar.h"

namespace {

void ExpectSameTree(const pkg::XmlNode& built, const pkg::XmlNode& parsed) {
  SCOPED_TRACE(built.name);
  EXPECT_EQ(parsed.kind, pkg::XmlNode::Kind::kElement);
  EXPECT_EQ(parsed.name, built.name);
  EXPECT_EQ(parsed.attributes, built.attributes);
  ASSERT_EQ(parsed.children.size(), built.children.size());
  for (std::size_t i = 0; i < built.children.size(); ++i) ExpectSameTree(built.children[i], parsed.children[i]);
}

TEST(BuilderManifest, ReadsBackThroughTheManifestParser) {
  mkpatch::Package p;
  p.image = "MZ";
  p.product = {"\xcb\xb0\xce\xf1 <V3> & \"more\"", "3.1", "3.1.0", "1", "0101", "\xb1\xb1\xbe\xa9", true,  // 税务, 北京
               "P\t1\r\n", "SOFTWARE\\A,\"SOFTWARE\\B C\""};
  p.keys = {{"c01", "SOFTWARE\\T\\c01", "Tax"}, {"\xd5\xcb\xcc\xd7", "SOFTWARE\\T\\x", ""}};  // 账套
  mkpatch::PayloadFile f;
  f.name = "\xb2\xb9\xb6\xa1 1.sql";  // 补丁 1.sql
  f.isrun = f.isscript = true;
  f.path = "\\sql dir";
  f.key = "c01, \xd5\xcb\xcc\xd7";
  f.segment = mkpatch::StoredRar(f.name, "go", 0);
  p.files = {f};
  std::string error;
  const auto built = mkpatch::BuildPackage(p, error);
  ASSERT_TRUE(built) << error;

  pkg::XmlNode document;
  const pkg::ManifestParse parse = pkg::ParseManifest(mkpatch::ManifestText(built->root), document);
  ASSERT_EQ(parse.kind, pkg::ManifestParse::Kind::kOk) << parse.detail;
  ASSERT_EQ(document.children.size(), 1u);
  ExpectSameTree(built->root, document.children[0]);
}

}  // namespace
