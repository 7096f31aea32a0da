// The component's record in the form stream: its stored properties, read in their stored order and
// written in the order the form writer uses.
#include "save_object/SaveObjectUnit.h"
#include "vcl/form_stream.h"

namespace {

constexpr char kClassName[] = "TSaveObject";
constexpr char kDataProperty[] = "DataObject.QZRComponent";

bool IsInt32(const vcl::FormValue& value) {
  return value.type == vcl::ValueType::Int8 || value.type == vcl::ValueType::Int16 ||
         value.type == vcl::ValueType::Int32;
}

void ApplyProperty(TSaveObject& object, const vcl::FormProperty& property) {
  const vcl::FormValue& value = property.value;
  if (property.name == "ComponentCNName") {
    object.SetComponentCNName(vcl::TextOf(value));
  } else if (property.name == kDataProperty) {
    if (value.type != vcl::ValueType::Binary) throw vcl::EReadError("Invalid property value");
    object.DataObject.ReadData(value.data);
  } else if (property.name == "ObjectPath") {
    object.ObjectPath = vcl::TextOf(value);
  } else if (property.name == "ObjectSize") {
    if (!IsInt32(value)) throw vcl::EReadError("Invalid property value");
    object.ObjectSize = static_cast<int>(value.integer);
  } else if (property.name == "StringData1") {
    object.StringData1 = vcl::TextOf(value);
  } else if (property.name == "StringData2") {
    object.StringData2 = vcl::TextOf(value);
  } else if (property.name == "Left" || property.name == "Top") {
    if (!IsInt32(value)) throw vcl::EReadError("Invalid property value");  // the designer's place
  } else {
    throw vcl::EReadError("Property " + property.name + " does not exist");
  }
}

}  // namespace

void ReadSaveObject(TSaveObject& object, const vcl::FormObject& record) {
  if (record.className != kClassName) throw vcl::EReadError("Class " + record.className + " not found");
  for (const vcl::FormProperty& property : record.properties) {
    try {
      ApplyProperty(object, property);
    } catch (const vcl::Exception& e) {
      throw vcl::EReadError("Error reading " + record.name + "." + property.name + ": " + e.Message());
    }
  }
}

vcl::FormObject WriteSaveObject(const TSaveObject& object, const std::string& name, int left, int top) {
  using vcl::ValueType;
  vcl::FormObject record;
  record.className = kClassName;
  record.name = name;
  record.properties = {
      {"ComponentCNName", vcl::TextValue(ValueType::WString, vcl::Utf16Bytes(object.ComponentCNName()))},
      {kDataProperty, vcl::TextValue(ValueType::Binary, object.DataObject.WriteData())},
      {"ObjectPath", vcl::TextValue(ValueType::Utf8String, vcl::Utf8Bytes(object.ObjectPath))},
      {"ObjectSize", vcl::IntValue(ValueType::Int32, object.ObjectSize)},
      {"Left", vcl::IntValue(ValueType::Int16, left)},
      {"Top", vcl::IntValue(ValueType::Int16, top)},
  };
  return record;
}
