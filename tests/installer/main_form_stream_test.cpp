/*
 * Tests WriteMainForm and ReadMainForm, which turn a TSaveObject carrying a block of bytes into
 * the main form's stream and back. Carrying builds the object. WithProperty reads a written stream
 * into a generic FormObject, changes one property of its last child (svbjct1) and writes it again,
 * so tests can hand the reader altered records. The tests cover exact round trips, the byte layout
 * of the record, designer controls that are passed over, fields that are only informational, and
 * damaged records that raise EReadError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/main_form.h"
#include "vcl/form_stream.h"

namespace {

// Four bytes, lowest first; Le32(2) gives 02 00 00 00.
std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// No owner is given; ObjectSize is set to the byte count, as the reader will check in the
// round-trip test.
TSaveObject Carrying(const std::string& bytes, const std::string& path) {
  TSaveObject object(nullptr);
  object.DataObject.ReadData(bytes);
  object.ObjectPath = path;
  object.ObjectSize = static_cast<int>(bytes.size());
  return object;
}

// Values 0 to 255, so NUL and high bytes must survive the trip.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(MainForm, CarriedBytesComeBackUnchanged) {
  const struct {
    const char* why;
    std::string bytes;
  } kCases[] = {
      {"empty block", ""},
      {"every byte value", AllBytes()},
      {"program-sized block", std::string(1 << 20, '\x90') + "MZ"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    int owner = 0;
    // A path with non-ASCII characters checks that text is encoded and decoded without loss.
    const std::string stream = WriteMainForm(Carrying(c.bytes, "C:\\补丁\\RVC_Compress.exe"));
    const auto svbjct1 = ReadMainForm(stream, &owner);
    ASSERT_TRUE(svbjct1);
    EXPECT_TRUE(svbjct1->DataObject.Store().Bytes() == c.bytes);
    EXPECT_EQ(svbjct1->DataObject.WriteData(), c.bytes);
    EXPECT_EQ(svbjct1->ObjectPath, "C:\\补丁\\RVC_Compress.exe");
    EXPECT_EQ(svbjct1->ObjectSize, static_cast<int>(c.bytes.size()));
    EXPECT_EQ(svbjct1->ComponentCNName(), TSaveObject::kComponentCNName);
  }
}

// The record of svbjct1 byte for byte: property names, value types and values in the writer's order.
TEST(MainForm, StoredRecordLayout) {
  // Each property is a length-prefixed name followed by a value-type byte: 0x12 wide string with
  // its UTF-16 unit count, 0x0A binary with its byte count, 0x14 UTF-8 string, 0x04 Int32, 0x03
  // Int16 (Left 0x18 = 24, Top 0x48 = 72). Two zero bytes end the property list and then the child
  // list.
  const std::string stream = WriteMainForm(Carrying("ab", "x"));
  const std::string cnName = vcl::Utf16Bytes(TSaveObject::kComponentCNName);
  const std::string expected = std::string("\x0BTSaveObject\x07svbjct1") +
                               "\x0F" "ComponentCNName\x12" + Le32(static_cast<std::uint32_t>(cnName.size() / 2)) +
                               cnName + "\x17" "DataObject.QZRComponent\x0A" + Le32(2) + "ab" +
                               "\x0AObjectPath\x14" + Le32(1) + "x" + "\x0AObjectSize\x04" + Le32(2) +
                               "\x04Left\x03" + std::string("\x18\x00", 2) + "\x03Top\x03" +
                               std::string("\x48\x00", 2) + std::string(2, '\0');
  // The form header and the other children come first, so the record is found by its class name.
  const std::size_t at = stream.find("\x0BTSaveObject");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(stream.substr(at, expected.size()), expected);
  EXPECT_EQ(cnName.size() / 2, 19u);  // 保存文件对象数据到dfm中，以方便使用
}

// The reader passes over the form's own properties and the TLabel and TButton children, and takes
// only svbjct1, which is written last.
TEST(MainForm, DesignerControlsPassedOver) {
  const std::string stream = WriteMainForm(Carrying("payload", "p"));
  const vcl::FormObject form = vcl::ReadFormStream(stream);
  EXPECT_EQ(form.className, "TfrmMain");
  EXPECT_EQ(form.name, "frmMain");
  std::vector<std::string> names;
  for (const auto& child : form.children) names.push_back(child.className + " " + child.name);
  EXPECT_EQ(names, (std::vector<std::string>{"TLabel lbl1", "TButton btn1", "TSaveObject svbjct1"}));
  EXPECT_GT(form.properties.size(), 10u);
  int owner = 0;
  EXPECT_EQ(ReadMainForm(stream, &owner)->DataObject.WriteData(), "payload");
}

// Rewrites one property of svbjct1 in a written form and reads it back.
std::string WithProperty(const std::string& name, const vcl::FormValue& value) {
  // children.back() is svbjct1, as the child order in DesignerControlsPassedOver shows; a name not
  // already present is appended.
  vcl::FormObject form = vcl::ReadFormStream(WriteMainForm(Carrying("1234", "p")));
  auto& props = form.children.back().properties;
  const auto it = std::find_if(props.begin(), props.end(), [&](const auto& p) { return p.name == name; });
  if (it == props.end()) {
    props.push_back({name, value});
  } else {
    it->value = value;
  }
  return vcl::WriteFormStream(form);
}

// ComponentCNName always reads back as the fixed text, whatever is stored. ObjectSize is taken as
// stored, 999, while the data still holds 4 bytes. StringData1 is accepted and read back.
TEST(MainForm, InformationalFieldsChangeNothing) {
  int owner = 0;
  const auto other = ReadMainForm(WithProperty("ComponentCNName", vcl::TextValue(vcl::ValueType::WString,
                                                                                   vcl::Utf16Bytes("别的文字"))),
                                  &owner);
  EXPECT_EQ(other->ComponentCNName(), TSaveObject::kComponentCNName);
  const auto size = ReadMainForm(WithProperty("ObjectSize", vcl::IntValue(vcl::ValueType::Int32, 999)), &owner);
  EXPECT_EQ(size->ObjectSize, 999);
  EXPECT_EQ(size->DataObject.Store().Size(), 4u);
  const auto data = ReadMainForm(WithProperty("StringData1", vcl::TextValue(vcl::ValueType::String, "s")), &owner);
  EXPECT_EQ(data->StringData1, "s");
}

// Each case raises EReadError: svbjct1 missing or of another class, an unknown property, a
// property stored with the wrong value type (even Int64 for the size), a broken UTF-8 path, or a
// stream cut off at 100 bytes.
TEST(MainForm, DamagedRecordsRaise) {
  using vcl::ValueType;
  vcl::FormObject noComponent = vcl::ReadFormStream(WriteMainForm(Carrying("1", "p")));
  noComponent.children.pop_back();
  vcl::FormObject otherClass = vcl::ReadFormStream(WriteMainForm(Carrying("1", "p")));
  otherClass.children.back().className = "TImage";
  const struct {
    const char* why;
    std::string stream;
  } kCases[] = {
      {"no svbjct1", vcl::WriteFormStream(noComponent)},
      {"svbjct1 of another class", vcl::WriteFormStream(otherClass)},
      {"unknown property", WithProperty("Colour", vcl::IntValue(ValueType::Int8, 1))},
      {"size as text", WithProperty("ObjectSize", vcl::TextValue(ValueType::String, "4"))},
      {"size as 64-bit integer", WithProperty("ObjectSize", vcl::IntValue(ValueType::Int64, 4))},
      {"bytes as text", WithProperty("DataObject.QZRComponent", vcl::TextValue(ValueType::String, "1234"))},
      {"path as integer", WithProperty("ObjectPath", vcl::IntValue(ValueType::Int8, 1))},
      {"broken UTF-8 path", WithProperty("ObjectPath", vcl::TextValue(ValueType::Utf8String, "\xC3"))},
      {"truncated stream", WriteMainForm(Carrying("1234", "p")).substr(0, 100)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    int owner = 0;
    EXPECT_THROW(ReadMainForm(c.stream, &owner), vcl::EReadError);
  }
}

TEST(MainForm, ErrorNamesComponentAndProperty) {
  int owner = 0;
  try {
    ReadMainForm(WithProperty("Colour", vcl::IntValue(vcl::ValueType::Int8, 1)), &owner);
    // Reached only if the reader accepted the unknown property.
    FAIL() << "no exception";
  } catch (const vcl::EReadError& e) {
    // The message names the component and the property, then gives the reason.
    EXPECT_EQ(e.Message(), "Error reading svbjct1.Colour: Property Colour does not exist");
  }
}

}  // namespace
