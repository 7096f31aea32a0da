#include "installer/package/manifest_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "gcc12_restrict.h"

namespace {

using Kind = pkg::ManifestParse::Kind;

// 税 in code page 936 and in UTF-8.
constexpr char kTaxGb[] = "\xcb\xb0";
constexpr char kTaxUtf8[] = "\xe7\xa8\x8e";

std::string Utf16(std::u16string_view text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xff\xfe" : "\xfe\xff";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}

std::string WithProduct(std::string_view declaration, std::string_view value) {
  return std::string(declaration) + "<RVSPatch><Product a=\"" + std::string(value) + "\"/></RVSPatch>";
}

TEST(ParseManifest, EncodingsAndReferences) {
  const struct {
    const char* why;
    std::string bytes;
    Kind kind;
    std::string value;  // Product@a when parsed, else a part of the detail
  } kCases[] = {
      {"GB2312: bytes as they stand", WithProduct(R"(<?xml version="1.0" encoding="GB2312"?>)", kTaxGb), Kind::kOk,
       kTaxGb},
      {"gbk in lower case", WithProduct(R"(<?xml version="1.0" encoding="gbk"?>)", kTaxGb), Kind::kOk, kTaxGb},
      {"GB18030", WithProduct(R"(<?xml version="1.0" encoding="Gb18030"?>)", kTaxGb), Kind::kOk, kTaxGb},
      {"CP936 in single quotes", WithProduct("<?xml version='1.0' encoding='cp936'?>", kTaxGb), Kind::kOk, kTaxGb},
      {"trail bytes 5C and 7C stay", WithProduct(R"(<?xml version="1.0" encoding="GB2312"?>)", "\x81\x5c\xb0\x7c"),
       Kind::kOk, "\x81\x5c\xb0\x7c"},
      {"UTF-8 converted", WithProduct(R"(<?xml version="1.0" encoding="UTF-8"?>)", kTaxUtf8), Kind::kOk, kTaxGb},
      {"no declaration: UTF-8", WithProduct("", kTaxUtf8), Kind::kOk, kTaxGb},
      {"declaration without encoding: UTF-8", WithProduct(R"(<?xml version="1.0"?>)", kTaxUtf8), Kind::kOk, kTaxGb},
      {"UTF-8 with byte-order mark", "\xef\xbb\xbf" + WithProduct("", kTaxUtf8), Kind::kOk, kTaxGb},
      {"UTF-16LE with byte-order mark",
       Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><RVSPatch><Product a=\"\u7a0e\"/></RVSPatch>", true),
       Kind::kOk, kTaxGb},
      {"UTF-16BE with byte-order mark", Utf16(u"<RVSPatch><Product a=\"\u7a0e\"/></RVSPatch>", false), Kind::kOk,
       kTaxGb},
      {"unknown encoding", WithProduct(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", "x"),
       Kind::kUnsupportedEncoding, "ISO-8859-1"},
      {"UTF-16 declared without a byte-order mark", WithProduct(R"(<?xml version="1.0" encoding="UTF-16"?>)", "x"),
       Kind::kUnsupportedEncoding, "UTF-16"},
      {"GB2312 bytes without a declaration", WithProduct("", "\xb2\xb9"), Kind::kMalformed, "UTF-8"},  // 补
      {"UTF-16 of odd length", Utf16(u"<a/>", true) + "x", Kind::kMalformed, "UTF-16"},
      {"unpaired surrogate", Utf16(u"<a b=\"\xd800\"/>", true), Kind::kMalformed, "UTF-16"},
      {"malformed declaration", WithProduct("<?xml version=1.0?>", "x"), Kind::kMalformed, "declaration"},
      {"predefined entities", WithProduct("", "&lt;&gt;&amp;&quot;&apos;"), Kind::kOk, "<>&\"'"},
      {"character references", WithProduct("", "&#31246;&#x7a0e;&#X41;&#x41;&#65;"), Kind::kMalformed, "&#X41;"},
      {"decimal and hex references", WithProduct("", "&#31246;&#x7A0E;&#x41;&#65;"), Kind::kOk,
       std::string(kTaxGb) + kTaxGb + "AA"},
      {"reference beyond code page 936", WithProduct("", "&#x0E01;"), Kind::kOk, "?"},  // Thai ko kai
      {"references decoded into GB2312 text", WithProduct(R"(<?xml version="1.0" encoding="GB2312"?>)",
                                                          std::string(kTaxGb) + "&amp;&#x7a0e;"),
       Kind::kOk, std::string(kTaxGb) + "&" + kTaxGb},
      {"unknown entity", WithProduct("", "&nbsp;"), Kind::kMalformed, "&nbsp;"},
      {"reference to NUL", WithProduct("", "&#0;"), Kind::kMalformed, "&#0;"},
      {"empty reference", WithProduct("", "&;"), Kind::kMalformed, "&;"},
      {"empty character reference", WithProduct("", "&#;&#x;"), Kind::kMalformed, "&#;"},
      {"reference past Unicode", WithProduct("", "&#x110000;"), Kind::kMalformed, "&#x110000;"},
      {"bare ampersand", WithProduct("", "a & b"), Kind::kMalformed, "'&'"},
      {"tab and line break in a value become blanks", WithProduct("", "a\tb\r\nc\nd"), Kind::kOk, "a b c d"},
      {"a referenced line break stays", WithProduct("", "a&#10;b"), Kind::kOk, "a\nb"},
      {"'<' in a value", WithProduct("", "a<b"), Kind::kMalformed, "'<'"},
      {"NUL byte", WithProduct("", std::string("a\0b", 3)), Kind::kMalformed, "NUL"},
      {"element not closed", "<RVSPatch><Product a=\"1\">\n</RVSPatch>", Kind::kMalformed, "line 2"},
      {"two root elements", "<RVSPatch/><RVSPatch/>", Kind::kMalformed, "root"},
      {"attribute given twice", "<RVSPatch><Product a=\"1\" a=\"2\"/></RVSPatch>", Kind::kMalformed, "twice"},
      {"text outside the root", "<RVSPatch/>x", Kind::kMalformed, "expected <"},
      {"empty manifest text", "", Kind::kOk, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    pkg::XmlNode document;
    const pkg::ManifestParse parse = pkg::ParseManifest(c.bytes, document);
    EXPECT_EQ(parse.kind, c.kind) << parse.detail;
    if (parse.kind != c.kind) continue;
    if (c.kind != Kind::kOk) {
      EXPECT_NE(parse.detail.find(c.value), std::string::npos) << parse.detail;
      EXPECT_TRUE(document.children.empty());
      continue;
    }
    if (c.bytes.empty()) {
      EXPECT_TRUE(document.children.empty());
      continue;
    }
    const pkg::XmlNode* root = document.FirstElement("RVSPatch");
    ASSERT_NE(root, nullptr);
    const pkg::XmlNode* product = root->FirstElement("Product");
    ASSERT_NE(product, nullptr);
    ASSERT_NE(product->Attribute("a"), nullptr);
    EXPECT_EQ(*product->Attribute("a"), c.value);
  }
}

// Kinds and names of a node's children, e.g. "E:Key C P:pi T".
std::string Shape(const pkg::XmlNode& node) {
  std::string shape;
  for (const pkg::XmlNode& child : node.children) {
    if (!shape.empty()) shape += ' ';
    switch (child.kind) {
      case pkg::XmlNode::Kind::kElement: shape += "E:" + child.name; break;
      case pkg::XmlNode::Kind::kComment: shape += "C"; break;
      case pkg::XmlNode::Kind::kProcessingInstruction: shape += "P:" + child.name; break;
      case pkg::XmlNode::Kind::kText: shape += "T:" + child.value; break;
    }
  }
  return shape;
}

TEST(ParseManifest, CommentsAndInstructionsAreNodesWhiteSpaceIsNot) {
  pkg::XmlNode document;
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<!-- top -->\r\n<RVSPatch>\r\n  <Keys>\r\n"
      "    <Key name=\"a\"/>\r\n    <!-- old -->\r\n    <?note x?>\r\n    <Other/>\r\n"
      "    <![CDATA[<raw>]]>\r\n  </Keys>\r\n  <Files> x &amp; y </Files>\r\n</RVSPatch>\r\n";
  ASSERT_EQ(pkg::ParseManifest(xml, document).kind, Kind::kOk);
  EXPECT_EQ(Shape(document), "C E:RVSPatch");
  const pkg::XmlNode& root = *document.FirstElement("RVSPatch");
  EXPECT_EQ(Shape(root), "E:Keys E:Files");
  EXPECT_EQ(Shape(*root.FirstElement("Keys")), "E:Key C P:note E:Other T:<raw>");
  EXPECT_EQ(Shape(*root.FirstElement("Files")), "T: x & y ");
}

TEST(ParseManifest, IndentationAndLineBreaksReadAsOneLine) {
  const std::string oneLine =
      R"(<?xml version="1.0" encoding="GB2312"?><RVSPatch><Product pd_name="N" regkey="K"><Keys>)"
      R"(<Key name="c01" val="V" path=""/></Keys><Files count="0"></Files></Product></RVSPatch>)";
  const std::string indented =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<RVSPatch>\r\n\t<Product pd_name=\"N\"\r\n"
      "\t         regkey=\"K\">\r\n\t\t<Keys>\r\n\t\t\t<Key name=\"c01\" val=\"V\" path=\"\"/>\r\n\t\t</Keys>\n"
      "\t\t<Files count=\"0\">\n\t\t</Files>\n\t</Product>\n</RVSPatch>\n";
  pkg::XmlNode a, b;
  ASSERT_EQ(pkg::ParseManifest(oneLine, a).kind, Kind::kOk);
  ASSERT_EQ(pkg::ParseManifest(indented, b).kind, Kind::kOk);
  const auto flatten = [](const pkg::XmlNode& node, auto& self) -> std::string {
    SETUP_GCC12_RESTRICT_BEGIN
    std::string out = "[" + Shape(node);
    SETUP_GCC12_RESTRICT_END
    for (const auto& [name, value] : node.attributes) out += " " + name + "=" + value;
    for (const pkg::XmlNode& child : node.children) out += self(child, self);
    return out + "]";
  };
  EXPECT_EQ(flatten(a, flatten), flatten(b, flatten));
  EXPECT_EQ(flatten(a, flatten),
            "[E:RVSPatch[E:Product[E:Keys E:Files pd_name=N regkey=K[E:Key[ name=c01 val=V path=]][ count=0]]]]");
}

TEST(ParseManifest, NestingIsBounded) {
  const auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a x='>'><!-- <b> --><![CDATA[<c>]]>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml;
  };
  pkg::XmlNode document;
  EXPECT_EQ(pkg::ParseManifest(nested(pkg::kMaxManifestDepth), document).kind, Kind::kOk);
  const pkg::ManifestParse deep = pkg::ParseManifest(nested(pkg::kMaxManifestDepth + 1), document);
  EXPECT_EQ(deep.kind, Kind::kMalformed);
  EXPECT_NE(deep.detail.find("nested"), std::string::npos);
  EXPECT_EQ(pkg::ParseManifest(std::string(100000, '<'), document).kind, Kind::kMalformed);
}

// Closing tags inside a document type's internal subset once counted against the nesting: a manifest
// nested 200,000 deep behind one then overflowed the stack. A manifest has no use for a document type.
TEST(ParseManifest, DocumentTypeIsRefused) {
  constexpr int kDeep = 200000;
  std::string crafted = "<!DOCTYPE r [";
  for (int i = 0; i < kDeep; ++i) crafted += "</x>";
  crafted += "]>";
  for (int i = 0; i < kDeep; ++i) crafted += "<a>";
  for (int i = 0; i < kDeep; ++i) crafted += "</a>";
  const struct {
    const char* why;
    std::string bytes;
  } kCases[] = {
      {"closing tags in the internal subset, then deep nesting", crafted},
      {"a plain document type", R"(<?xml version="1.0" encoding="GB2312"?><!DOCTYPE RVSPatch><RVSPatch/>)"},
      {"in lower case, after a comment", "<!-- c --><!doctype RVSPatch [<!ELEMENT RVSPatch EMPTY>]><RVSPatch/>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    pkg::XmlNode document;
    const pkg::ManifestParse parsed = pkg::ParseManifest(c.bytes, document);
    EXPECT_EQ(parsed.kind, Kind::kMalformed);
    EXPECT_NE(parsed.detail.find("document type"), std::string::npos) << parsed.detail;
  }
  pkg::XmlNode document;
  EXPECT_EQ(pkg::ParseManifest("<RVSPatch><!-- <!DOCTYPE x> --></RVSPatch>", document).kind, Kind::kOk);
}

}  // namespace
