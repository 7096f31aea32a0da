// The XML form with files written here: NULL against empty text, raw control characters, references,
// aliased names, types, value texts, pending changes, encodings and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "db/recordset/recordset.h"

namespace {

using namespace std::string_literals;

// A document as ADO writes it around the given column definitions and data section.
std::string Document(std::string_view columns, std::string_view data) {
  return std::string(
             "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
             "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
             "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n\txmlns:z='#RowsetSchema'>\r\n"
             "<s:Schema id='RowsetSchema'>\r\n\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n") +
         std::string(columns) + "\t\t<s:extends type='rs:rowbase'/>\r\n\t</s:ElementType>\r\n</s:Schema>\r\n<rs:data>\r\n" +
         std::string(data) + "</rs:data>\r\n</xml>";
}

// One nullable column T of the given s:datatype attributes.
std::string OneColumn(std::string_view datatype) {
  return "\t\t<s:AttributeType name='T' rs:number='1' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype " +
         std::string(datatype) + "/>\r\n\t\t</s:AttributeType>\r\n";
}

rs::Recordset Read(const std::string& content) {
  std::string error;
  std::optional<rs::Recordset> recordset = rs::ReadSavedRecordset(content, error);
  EXPECT_TRUE(recordset) << error;
  return recordset.value_or(rs::Recordset{});
}

// The value of T in the document's only row; "<error>" when the file is refused.
rs::Value ReadValue(std::string_view datatype, std::string_view row) {
  std::string error;
  const auto recordset = rs::ReadSavedRecordset(Document(OneColumn(datatype), row), error);
  if (!recordset) return "<error>";
  EXPECT_EQ(recordset->rows.size(), 1u);
  return recordset->rows.at(0).at(0);
}

constexpr std::string_view kVarChar = "dt:type='string' rs:dbtype='str' dt:maxLength='60'";
constexpr std::string_view kVarWChar = "dt:type='string' dt:maxLength='60'";

TEST(XmlRecordset, TextValues) {
  const struct { const char* why; std::string_view datatype; std::string row; rs::Value value; } kCases[] = {
      {"a missing attribute is NULL", kVarChar, "<z:row/>", std::nullopt},
      {"an empty attribute is empty text", kVarChar, "<z:row T=''/>", ""},
      {"forcenull is NULL", kVarWChar, "<z:row rs:forcenull='T'/>", std::nullopt},
      {"raw TAB, CR, LF and control characters are kept", kVarChar,
       "<z:row T='a\tb\r\nc\x01\x1f\0d'/>"s, "a\tb\r\nc\x01\x1f\0d"s},
      {"references are resolved", kVarWChar, "<z:row T='&#x27;&amp;&lt;&#65;&quot;&#x3e;'/>", "'&<A\">"},
      {"double quotes around the value", kVarChar, "<z:row T=\"it's\"/>", "it's"},
      {"UTF-8 becomes code page 936", kVarWChar, "<z:row T='\xe8\xa1\xa5\xe4\xb8\x81'/>", "\xb2\xb9\xb6\xa1"},  // 补丁
      {"narrow columns too", kVarChar, "<z:row T='\xe8\xa1\xa5'/>", "\xb2\xb9"},
      {"a character code page 936 lacks becomes '?'", kVarWChar, "<z:row T='\xed\x95\x9c'/>", "?"},  // 한
      {"long wide text stays UTF-16LE", "dt:type='string' dt:maxLength='1073741823' rs:long='true'",
       "<z:row T='\xed\x95\x9c a'/>", "\x5c\xd5 \0a\0"s},  // 한 = U+D55C
      {"fixed-length text keeps its blanks", "dt:type='string' rs:dbtype='str' dt:maxLength='6' rs:fixedlength='true'",
       "<z:row T=' 4403 '/>", " 4403 "},
      {"text that is not UTF-8 is refused", kVarWChar, "<z:row T='\xff'/>", "<error>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ReadValue(c.datatype, c.row), c.value);
  }
}

TEST(XmlRecordset, AdoTypesFromTheSchema) {
  const struct { std::string_view datatype; int adoType; rs::ValueKind kind; std::uint32_t size; } kCases[] = {
      {"dt:type='string' rs:dbtype='str' dt:maxLength='6' rs:fixedlength='true'", rs::adChar, rs::ValueKind::kText, 6},
      {"dt:type='string' rs:dbtype='str' dt:maxLength='60'", rs::adVarChar, rs::ValueKind::kText, 60},
      {"dt:type='string' rs:dbtype='str' dt:maxLength='2147483647' rs:long='true'", rs::adLongVarChar, rs::ValueKind::kText, 2147483647},
      {"dt:type='string' dt:maxLength='12' rs:fixedlength='true'", rs::adWChar, rs::ValueKind::kText, 12},
      {"dt:type='string' dt:maxLength='60'", rs::adVarWChar, rs::ValueKind::kText, 60},
      {"dt:type='string' dt:maxLength='1073741823' rs:long='true'", rs::adLongVarWChar, rs::ValueKind::kWideText, 1073741823},
      {"rs:precision='0'", rs::adLongVarWChar, rs::ValueKind::kWideText, 4294967295u},  // no type at all
      {"dt:type='bin.hex' dt:maxLength='8' rs:fixedlength='true'", rs::adBinary, rs::ValueKind::kBinary, 8},
      {"dt:type='bin.hex' dt:maxLength='300'", rs::adVarBinary, rs::ValueKind::kBinary, 300},
      {"dt:type='bin.hex'", rs::adLongVarBinary, rs::ValueKind::kBinary, 4294967295u},
      {"dt:type='int' dt:maxLength='4'", rs::adInteger, rs::ValueKind::kInteger, 4},
      {"dt:type='i4'", rs::adInteger, rs::ValueKind::kInteger, 4},
      {"dt:type='i2'", rs::adSmallInt, rs::ValueKind::kInteger, 2},
      {"dt:type='i1'", rs::adTinyInt, rs::ValueKind::kInteger, 1},
      {"dt:type='ui1'", rs::adUnsignedTinyInt, rs::ValueKind::kInteger, 1},
      {"dt:type='ui2'", rs::adUnsignedSmallInt, rs::ValueKind::kInteger, 2},
      {"dt:type='ui4'", rs::adUnsignedInt, rs::ValueKind::kInteger, 4},
      {"dt:type='i8'", rs::adBigInt, rs::ValueKind::kInteger, 8},
      {"dt:type='ui8'", rs::adUnsignedBigInt, rs::ValueKind::kInteger, 8},
      {"dt:type='r4'", rs::adSingle, rs::ValueKind::kFloat, 4},
      {"dt:type='float'", rs::adDouble, rs::ValueKind::kFloat, 8},
      {"dt:type='boolean' dt:maxLength='2'", rs::adBoolean, rs::ValueKind::kBoolean, 2},
      {"dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='2'", rs::adNumeric, rs::ValueKind::kDecimal, 19},
      {"dt:type='number' rs:dbtype='decimal'", rs::adDecimal, rs::ValueKind::kDecimal, 16},
      {"dt:type='number' rs:dbtype='currency'", rs::adCurrency, rs::ValueKind::kDecimal, 8},
      {"dt:type='number' rs:dbtype='varnumeric'", rs::adVarNumeric, rs::ValueKind::kDecimal, 4294967295u},
      {"dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16'", rs::adDBTimeStamp, rs::ValueKind::kTimestamp, 16},
      {"dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'", rs::adDate, rs::ValueKind::kTimestamp, 8},
      {"dt:type='dateTime' rs:dbtype='filetime'", rs::adFileTime, rs::ValueKind::kTimestamp, 8},
      {"dt:type='date'", rs::adDBDate, rs::ValueKind::kDate, 6},
      {"dt:type='time'", rs::adDBTime, rs::ValueKind::kTime, 6},
      {"dt:type='uuid'", rs::adGUID, rs::ValueKind::kGuid, 16},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.datatype);
    const rs::Recordset recordset = Read(Document(OneColumn(c.datatype), ""));
    ASSERT_EQ(recordset.columns.size(), 1u);
    EXPECT_EQ(recordset.columns[0].adoType, c.adoType);
    EXPECT_EQ(recordset.columns[0].kind, c.kind);
    EXPECT_EQ(recordset.columns[0].definedSize, c.size);
  }
}

TEST(XmlRecordset, ValuesInTheirCanonicalText) {
  const struct { std::string_view datatype; const char* text; rs::Value value; } kCases[] = {
      {"dt:type='number' rs:dbtype='numeric' rs:scale='4'", ".0000", "0.0000"},
      {"dt:type='number' rs:dbtype='numeric' rs:scale='2'", "-.05", "-0.05"},
      {"dt:type='number' rs:dbtype='numeric' rs:scale='2'", "1234.5", "1234.50"},
      {"dt:type='number' rs:dbtype='decimal'", "-1.2345", "-1.2345"},
      {"dt:type='number' rs:dbtype='currency'", "-922337203685477.5808", "-922337203685477.5808"},
      {"dt:type='number' rs:dbtype='currency'", "1.0100", "1.01"},
      {"dt:type='number' rs:dbtype='numeric'", "1.2.3", "<error>"},
      {"dt:type='int'", "-2147483648", "-2147483648"},
      {"dt:type='int'", "2147483648", "<error>"},
      {"dt:type='int'", "12a", "<error>"},
      {"dt:type='i1'", "-128", "-128"},
      {"dt:type='ui1'", "-1", "<error>"},
      {"dt:type='ui8'", "18446744073709551615", "18446744073709551615"},
      {"dt:type='r4'", "3.4028231E+38", "3.402823e+38"},
      {"dt:type='float'", "4.9406564584124654E-324", "5e-324"},
      {"dt:type='float'", "-12345.25", "-12345.25"},
      {"dt:type='float'", "inf", "<error>"},
      {"dt:type='boolean'", "True", "1"},
      {"dt:type='boolean'", "False", "0"},
      {"dt:type='boolean'", "maybe", "<error>"},
      {"dt:type='dateTime' rs:dbtype='timestamp'", "2009-06-30T23:59:59.997000000", "2009-06-30 23:59:59.997000000"},
      {"dt:type='dateTime' rs:dbtype='timestamp'", "0100-01-01T00:00:00", "0100-01-01 00:00:00"},
      {"dt:type='dateTime' rs:dbtype='timestamp'", "2009-02-29T00:00:00", "<error>"},
      {"dt:type='dateTime' rs:dbtype='variantdate'", "1899-12-30T11:25:04", "1899-12-30 11:25:04"},
      {"dt:type='date'", "1999-12-31", "1999-12-31"},
      {"dt:type='time'", "23:59:58", "23:59:58"},
      {"dt:type='time'", "24:00:00", "<error>"},
      {"dt:type='uuid'", "{01234567-89ab-CDEF-0123-456789abcdef}", "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
      {"dt:type='bin.hex'", "0001\r\n\t\tff", std::string("\x00\x01\xff", 3)},
      {"dt:type='bin.hex'", "001", "<error>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.datatype) + " " + c.text);
    EXPECT_EQ(ReadValue(c.datatype, "<z:row T='" + std::string(c.text) + "'/>"), c.value);
  }
}

TEST(XmlRecordset, AliasedNamesHiddenColumnsAndOrder) {
  const std::string columns =
      "<s:AttributeType name='c1' rs:name='\xe5\xa4\x87\xe6\xb3\xa8 \xe8\xaf\xb4\xe6\x98\x8e' rs:number='3'>"  // 备注 说明
      "<s:datatype dt:type='string' dt:maxLength='9'/></s:AttributeType>\r\n"
      "<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int' rs:maybenull='false'/></s:AttributeType>\r\n"
      "<s:AttributeType name='KEY' rs:number='2' rs:hidden='true'><s:datatype dt:type='int'/></s:AttributeType>\r\n";
  const rs::Recordset recordset = Read(Document(columns, "<z:row c1='x' KEY='7' ID='1' other='ignored'/>\r\n"));
  ASSERT_EQ(recordset.columns.size(), 2u);
  EXPECT_EQ(recordset.columns[0].name, "ID");
  EXPECT_FALSE(recordset.columns[0].mayBeNull);
  EXPECT_EQ(recordset.columns[1].name, "\xb1\xb8\xd7\xa2 \xcb\xb5\xc3\xf7");  // 备注 说明
  EXPECT_TRUE(recordset.columns[1].mayBeNull);
  EXPECT_EQ(recordset.rows, (std::vector<rs::Row>{{"1", "x"}}));
}

TEST(XmlRecordset, ColumnsDeclaredBesideTheRowType) {
  std::string content = Document("<s:attribute type='N'/>\r\n", "<z:row N='5'/>\r\n");
  content.insert(content.find("\t<s:ElementType"), "<s:AttributeType name='N'><s:datatype dt:type='i2'/></s:AttributeType>\r\n");
  const rs::Recordset recordset = Read(content);
  ASSERT_EQ(recordset.columns.size(), 1u);
  EXPECT_EQ(recordset.columns[0].adoType, rs::adSmallInt);
  EXPECT_EQ(recordset.rows, (std::vector<rs::Row>{{"5"}}));
}

TEST(XmlRecordset, PendingChangesAsAdoShowsThem) {
  const std::string columns =
      "<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>\r\n"
      "<s:AttributeType name='A' rs:number='2' rs:nullable='true'><s:datatype dt:type='string' dt:maxLength='9'/>"
      "</s:AttributeType>\r\n"
      "<s:AttributeType name='B' rs:number='3' rs:nullable='true'><s:datatype dt:type='string' dt:maxLength='9'/>"
      "</s:AttributeType>\r\n";
  const std::string data =
      "<rs:update><rs:original><z:row ID='1' A='a1' B='b1'/></rs:original><z:row A='new'/></rs:update>\r\n"
      "<rs:update><rs:original><z:row ID='2' A='a2' B='b2'/></rs:original>"
      "<z:row B='' rs:forcenull='A'/></rs:update>\r\n"
      "<z:row ID='3' A='a3'/>\r\n"
      "<rs:insert><z:row ID='4' B='b4'/><z:row ID='5'/></rs:insert>\r\n"
      "<rs:delete><z:row ID='6' A='gone'/></rs:delete>\r\n";
  const std::vector<rs::Row> expected = {
      {"1", "new", "b1"}, {"2", std::nullopt, ""}, {"3", "a3", std::nullopt}, {"4", std::nullopt, "b4"},
      {"5", std::nullopt, std::nullopt}};
  EXPECT_EQ(Read(Document(columns, data)).rows, expected);
}

// UTF-16 with a byte-order mark, as a recordset saved through a stream arrives.
std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

TEST(XmlRecordset, EncodingsAndPrefixes) {
  std::string renamed = Document(OneColumn(kVarWChar), "<z:row T='&#x8865;x'/>");  // 补
  for (const auto& [from, to] : {std::pair{"<s:", "<q:"}, {"</s:", "</q:"}, {"xmlns:s=", "xmlns:q="}, {"z:row", "r:row"}, {"xmlns:z=", "xmlns:r="}})
    for (std::size_t at; (at = renamed.find(from)) != std::string::npos;) renamed.replace(at, std::strlen(from), to);
  const struct { const char* why; std::string content; } kCases[] = {
      {"UTF-8", Document(OneColumn(kVarWChar), "<z:row T='\xe8\xa1\xa5x'/>")},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + Document(OneColumn(kVarWChar), "<z:row T='\xe8\xa1\xa5x'/>")},
      {"UTF-16LE", Utf16(Document(OneColumn(kVarWChar), "<z:row T='&#x8865;x'/>"), false)},
      {"UTF-16BE", Utf16(Document(OneColumn(kVarWChar), "<z:row T='&#x8865;x'/>"), true)},
      {"other prefixes, the same namespaces", renamed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Read(c.content).rows, (std::vector<rs::Row>{{"\xb2\xb9x"}}));
  }
  std::string wide = Utf16(Document(OneColumn(kVarWChar), "<z:row T='x'/>"), false);
  wide.replace(wide.find("x\0'", 0, 3), 2, "\x00\xD8", 2);  // a lone surrogate
  std::string error;
  EXPECT_FALSE(rs::ReadSavedRecordset(wide, error));
  EXPECT_NE(error.find("UTF-16"), std::string::npos) << error;
}

std::string Repeat(std::string_view text, int times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

TEST(XmlRecordset, DamagedFilesAreRefusedWithAReason) {
  const std::string column = OneColumn(kVarChar);
  const std::string good = Document(column, "<z:row T='x'/>");
  const struct { const char* why; std::string content; const char* reason; } kCases[] = {
      {"empty file", "", "empty"},
      {"neither form", "hello world", "neither"},
      {"not a recordset root", "<html/>", "root element"},
      {"no schema", "<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>", "no schema"},
      {"no data section", good.substr(0, good.find("<rs:data>")) + "</xml>", "no rs:data"},
      {"unclosed element", good.substr(0, good.size() - 6), "not closed"},
      {"mismatched end tag", Document(column, "<rs:insert></rs:delete>"), "does not match"},
      {"bad reference", Document(column, "<z:row T='&bogus;'/>"), "bad reference"},
      {"undeclared prefix", Document(column, "<y:row T='x'/>"), "undeclared prefix"},
      {"unknown element in the data", Document(column, "<rs:other/>"), "unexpected <other>"},
      {"hierarchical recordset", Document(column + "<s:ElementType name='child'/>", ""), "hierarchical"},
      {"unknown data type", Document(OneColumn("dt:type='fixed.14.4'"), ""), "unsupported data type 'fixed.14.4'"},
      {"no columns", Document("", ""), "no columns"},
      {"hidden columns only", Document("<s:AttributeType name='K' rs:hidden='true'/>", ""), "no columns"},
      {"a column twice in a row", Document(column, "<z:row T='a' T='b'/>"), "twice"},
      {"a value that does not fit", Document(OneColumn("dt:type='i2'"), "<z:row T='40000'/>"), "column 'T'"},
      {"malformed attribute", Document(column, "<z:row T=x/>"), "without quotes"},
      {"DOCTYPE", "<!DOCTYPE xml><xml/>", "unsupported markup"},
      {"too deep", Document(column, Repeat("<rs:insert>", 100)),
       "nested too deep"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string error;
    EXPECT_FALSE(rs::ReadSavedRecordset(c.content, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
