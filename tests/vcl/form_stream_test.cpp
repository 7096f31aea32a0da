#include "vcl/form_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vcl::ValueType;

std::string S(std::string_view s) { return std::string(1, static_cast<char>(s.size())) + std::string(s); }
std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string T(ValueType t) { return std::string(1, static_cast<char>(t)); }

// One property of every value type, a child with the child-position flag, and a grandchild.
std::string EveryValueType() {
  std::string p;
  p += S("Null") + T(ValueType::Null);
  p += S("List") + T(ValueType::List) + T(ValueType::Int8) + "\x05" + T(ValueType::List) + T(ValueType::True) +
       std::string(1, '\0') + std::string(1, '\0');
  p += S("I8") + T(ValueType::Int8) + "\xF4";
  p += S("I16") + T(ValueType::Int16) + "\x34\x12";
  p += S("I32") + T(ValueType::Int32) + "\xFE\xFF\xFF\xFF";
  p += S("Ext") + T(ValueType::Extended) + std::string(10, '\x01');
  p += S("Str") + T(ValueType::String) + S("abc");
  p += S("Id") + T(ValueType::Ident) + S("clBtnFace");
  p += S("F") + T(ValueType::False);
  p += S("Tr") + T(ValueType::True);
  p += S("Bin") + T(ValueType::Binary) + Le32(3) + std::string("\0\xFF\x7F", 3);
  p += S("Set") + T(ValueType::Set) + S("fsBold") + S("fsItalic") + std::string(1, '\0');
  p += S("LStr") + T(ValueType::LString) + Le32(2) + "xy";
  p += S("Nil") + T(ValueType::Nil);
  p += S("Coll") + T(ValueType::Collection) + T(ValueType::List) + S("Width") + T(ValueType::Int8) + "\x40" +
       std::string(1, '\0') + T(ValueType::Int8) + "\x01" + T(ValueType::List) + std::string(1, '\0') +
       std::string(1, '\0');
  p += S("Sgl") + T(ValueType::Single) + std::string(4, '\x02');
  p += S("Cur") + T(ValueType::Currency) + std::string(8, '\x03');
  p += S("Date") + T(ValueType::Date) + std::string(8, '\x04');
  p += S("WStr") + T(ValueType::WString) + Le32(2) + std::string("\x8B\x5B\x53\x4F", 4);  // 宋体
  p += S("I64") + T(ValueType::Int64) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8);
  p += S("U8") + T(ValueType::Utf8String) + Le32(3) + "\xE5\xAE\x8B";  // 宋
  p += S("Dbl") + T(ValueType::Double) + std::string(8, '\x05');
  const std::string grandchild = S("TLabel") + S("lbl2") + std::string(2, '\0');
  const std::string child = std::string("\xF2") + T(ValueType::Int8) + "\x01" + S("TPanel") + S("pnl1") +
                            S("Left") + T(ValueType::Int16) + std::string("\x10\x00", 2) + std::string(1, '\0') + grandchild +
                            std::string(1, '\0');
  return "TPF0" + S("TfrmMain") + S("frmMain") + p + std::string(1, '\0') + child + std::string(1, '\0');
}

TEST(ReadFormStream, EveryValueTypeReadAndWrittenBack) {
  const std::string stream = EveryValueType();
  std::size_t consumed = 0;
  const vcl::FormObject form = vcl::ReadFormStream(stream + "trailing", &consumed);
  EXPECT_EQ(consumed, stream.size());
  EXPECT_EQ(form.className, "TfrmMain");
  EXPECT_EQ(form.name, "frmMain");
  ASSERT_EQ(form.properties.size(), 22u);
  EXPECT_EQ(vcl::IntegerOf(form.properties[2].value), -12);
  EXPECT_EQ(vcl::IntegerOf(form.properties[3].value), 0x1234);
  EXPECT_EQ(vcl::IntegerOf(form.properties[4].value), -2);
  EXPECT_EQ(form.properties[6].value.data, "abc");
  EXPECT_EQ(form.properties[10].value.data, std::string("\0\xFF\x7F", 3));
  EXPECT_EQ(vcl::IntegerOf(form.properties[19].value), 0x7FFFFFFFFFFFFFFF);
  EXPECT_EQ(vcl::TextOf(form.properties[18].value), "宋体");
  EXPECT_EQ(vcl::TextOf(form.properties[20].value), "宋");
  ASSERT_EQ(form.children.size(), 1u);
  EXPECT_EQ(form.children[0].flags, vcl::kFlagChildPos);
  EXPECT_EQ(vcl::IntegerOf(form.children[0].childPos), 1);
  ASSERT_EQ(form.children[0].children.size(), 1u);
  EXPECT_EQ(form.children[0].children[0].name, "lbl2");
  EXPECT_EQ(vcl::WriteFormStream(form), stream);
}

std::string Nested(int depth) {
  std::string s = "TPF0";
  for (int i = 0; i < depth; ++i) s += S("TPanel") + S("p") + std::string(1, '\0');
  return s + std::string(static_cast<std::size_t>(depth), '\0');
}

std::string NestedLists(int depth) {
  return "TPF0" + S("T") + S("n") + S("L") + std::string(static_cast<std::size_t>(depth), '\x01') +
         std::string(static_cast<std::size_t>(depth), '\0') + std::string(2, '\0');
}

TEST(ReadFormStream, DamagedStreamsRaise) {
  const std::string head = "TPF0" + S("TfrmMain") + S("frmMain");
  const struct {
    const char* why;
    std::string stream;
  } kCases[] = {
      {"empty", ""},
      {"wrong signature", "TPF1" + S("T") + S("n") + std::string(2, '\0')},
      {"unknown value type 0x16", head + S("X") + "\x16"},
      {"unknown value type 0xFF", head + S("X") + "\xFF"},
      {"block length past the end", head + S("X") + T(ValueType::Binary) + Le32(100) + "abc"},
      {"block length 0xFFFFFFFF", head + S("X") + T(ValueType::Binary) + Le32(0xFFFFFFFF) + "abc"},
      {"wide string count past the end", head + S("X") + T(ValueType::WString) + Le32(0x80000001) + "ab"},
      {"utf-8 length past the end", head + S("X") + T(ValueType::Utf8String) + Le32(5) + "abc"},
      {"short string past the end", head + S("X") + T(ValueType::String) + "\x09" + "abc"},
      {"class name past the end", "TPF0\x20TfrmMain"},
      {"list without terminator", head + S("X") + T(ValueType::List) + T(ValueType::True)},
      {"unknown type inside a list", head + S("X") + T(ValueType::List) + "\x40" + std::string(1, '\0')},
      {"set without terminator", head + S("X") + T(ValueType::Set) + S("a")},
      {"collection item without list marker", head + S("X") + T(ValueType::Collection) + T(ValueType::True)},
      {"child position not an integer", "TPF0\xF2" + T(ValueType::String) + S("a") + S("T") + S("n") +
                                            std::string(2, '\0')},
      {"no end of children", head + std::string(1, '\0')},
      {"objects nested too deep", Nested(vcl::kMaxFormNesting + 2)},
      {"lists nested too deep", NestedLists(vcl::kMaxFormNesting + 2)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(vcl::ReadFormStream(c.stream), vcl::EReadError);
  }
  EXPECT_NO_THROW(vcl::ReadFormStream(Nested(vcl::kMaxFormNesting)));
  EXPECT_NO_THROW(vcl::ReadFormStream(NestedLists(vcl::kMaxFormNesting)));
}

TEST(ReadFormStream, EveryTruncationRaises) {
  const std::string stream = EveryValueType();
  for (std::size_t length = 0; length < stream.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_THROW(vcl::ReadFormStream(std::string_view(stream).substr(0, length)), vcl::EReadError);
  }
}

TEST(ReadFormStream, MessageNamesTheFault) {
  try {
    vcl::ReadFormStream("TPF0" + S("T") + S("n") + S("X") + "\x42");
    FAIL() << "no exception";
  } catch (const vcl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Invalid stream format: unknown value type 0x42 at offset 10");
  }
}

TEST(WriteFormStream, ClassNamesThatNeedTheFlagsPrefix) {
  const struct {
    const char* why;
    std::string className;
    std::string head;  // the object's first bytes
  } kCases[] = {
      {"240 bytes and more", std::string(0xF5, 'T'), "\xF0\xF5"},
      {"empty", "", std::string("\xF0\x00", 2)},
      {"ordinary", "TPanel", "\x06T"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    vcl::FormObject form;
    form.name = "n";
    vcl::FormObject child;
    child.className = c.className;
    form.children.push_back(child);
    const std::string stream = vcl::WriteFormStream(form);
    EXPECT_EQ(stream.substr(9, 2), c.head);
    const vcl::FormObject back = vcl::ReadFormStream(stream);
    ASSERT_EQ(back.children.size(), 1u);
    EXPECT_EQ(back.children[0].className, c.className);
    EXPECT_EQ(back.children[0].flags, 0u);
  }
}

TEST(WriteFormStream, RefusesWhatTheFormatCannotHold) {
  const struct {
    const char* why;
    vcl::FormValue value;
  } kCases[] = {
      {"short string over 255 bytes", vcl::TextValue(ValueType::String, std::string(256, 'a'))},
      {"odd number of UTF-16 bytes", vcl::TextValue(ValueType::WString, "abc")},
      {"int8 out of range", vcl::IntValue(ValueType::Int8, 128)},
      {"int16 out of range", vcl::IntValue(ValueType::Int16, -32769)},
      {"int32 out of range", vcl::IntValue(ValueType::Int32, 0x80000000LL)},
      {"double of 4 bytes", vcl::TextValue(ValueType::Double, "abcd")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    vcl::FormObject form;
    form.className = "T";
    form.properties.push_back({"X", c.value});
    EXPECT_THROW(vcl::WriteFormStream(form), vcl::Exception);
  }
}

TEST(FormText, Cp936ThroughUtf16AndUtf8) {
  const std::string text = "C:\\补丁\\RVC_Compress.exe";
  EXPECT_EQ(vcl::TextOf(vcl::TextValue(ValueType::WString, vcl::Utf16Bytes(text))), text);
  EXPECT_EQ(vcl::TextOf(vcl::TextValue(ValueType::Utf8String, vcl::Utf8Bytes(text))), text);
  EXPECT_EQ(vcl::Utf8Bytes("补"), "\xE8\xA1\xA5");
  EXPECT_EQ(vcl::Utf16Bytes("补"), "\x65\x88");
  EXPECT_THROW(vcl::TextOf(vcl::TextValue(ValueType::WString, std::string("\x00\xD8", 2))), vcl::EReadError);
  EXPECT_THROW(vcl::TextOf(vcl::IntValue(ValueType::Int8, 1)), vcl::EReadError);
}

}  // namespace
