#include "installer/package/attributes.h"

#include <gtest/gtest.h>

#include <climits>

#include "installer/messages.h"
#include "installer/package/manifest_xml.h"

namespace {

// The one element of `xml`, parsed as a manifest.
pkg::XmlNode Element(const std::string& xml) {
  pkg::XmlNode document;
  EXPECT_EQ(pkg::ParseManifest(xml, document).kind, pkg::ManifestParse::Kind::kOk) << xml;
  return document.children.empty() ? pkg::XmlNode{} : document.children.front();
}

TEST(ReadFlag, OnlyExactlyOne) {
  const struct {
    const char* why;
    const char* xml;
    bool flag;
  } kCases[] = {
      {"1", R"(<Product pt_ismodel="1"/>)", true},
      {"01", R"(<Product pt_ismodel="01"/>)", false},
      {"true", R"(<Product pt_ismodel="true"/>)", false},
      {"leading blank", R"(<Product pt_ismodel=" 1"/>)", false},
      {"trailing blank", R"(<Product pt_ismodel="1 "/>)", false},
      {"empty", R"(<Product pt_ismodel=""/>)", false},
      {"missing", R"(<Product/>)", false},
      {"other case of the name", R"(<Product PT_ISMODEL="1"/>)", false},
      {"character reference for 1", R"(<Product pt_ismodel="&#49;"/>)", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pkg::ReadFlag(Element(c.xml), "pt_ismodel"), c.flag);
  }
}

TEST(ReadText, UnchangedAndPresent) {
  const pkg::XmlNode key = Element(R"(<Key name=" c01 " val="" />)");
  std::string value, error;
  ASSERT_TRUE(pkg::ReadText(key, "name", value, error));
  EXPECT_EQ(value, " c01 ");
  ASSERT_TRUE(pkg::ReadText(key, "val", value, error));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(error.empty());

  EXPECT_FALSE(pkg::ReadText(key, "path", value, error));
  EXPECT_EQ(error, pkg::ManifestError(std::string(msg::kElementPrefix) + "Key" + msg::kMissingAttribute + "path"));
}

TEST(ReadText, ACommentIsAnElementWithoutAttributes) {
  pkg::XmlNode document;
  ASSERT_EQ(pkg::ParseManifest("<Keys><!-- old key --></Keys>", document).kind, pkg::ManifestParse::Kind::kOk);
  const pkg::XmlNode& comment = document.children.at(0).children.at(0);
  std::string value, error;
  EXPECT_FALSE(pkg::ReadText(comment, "name", value, error));
  EXPECT_EQ(error,
            pkg::ManifestError(std::string(msg::kElementPrefix) + "#comment" + msg::kMissingAttribute + "name"));
}

TEST(ParseNumber, PlainDecimalWithin32Bits) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } kCases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"-5", true, -5},
      {"007", true, 7},
      {"000000000005", true, 5},
      {"-000000000002147483648", true, INT_MIN},
      {"0000000000002147483647", true, INT_MAX},
      {"0000000000002147483648", false, 0},
      {"99999999999999999999999", false, 0},
      {"99999999999999999999999x", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"+1", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    EXPECT_EQ(pkg::ParseNumber(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ReadNumber, NamesTheBadValue) {
  const pkg::XmlNode files = Element(R"(<Files count="12x"/>)");
  int value = 0;
  std::string error;
  EXPECT_FALSE(pkg::ReadNumber(files, "count", value, error));
  EXPECT_EQ(error, pkg::ManifestError(std::string(msg::kElementPrefix) + "Files" + msg::kAttributePrefix + "count" +
                                      msg::kNotANumber + "12x"));
  error.clear();
  EXPECT_FALSE(pkg::ReadNumber(Element("<Files/>"), "count", value, error));
  EXPECT_EQ(error, pkg::ManifestError(std::string(msg::kElementPrefix) + "Files" + msg::kMissingAttribute + "count"));
  error.clear();
  EXPECT_TRUE(pkg::ReadNumber(Element(R"(<Files count="3"/>)"), "count", value, error));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(error.empty());
}

}  // namespace
