// The class library's binary form format: the signature "TPF0", then one object record (flags,
// class name, object name, properties, child objects). Read into a tree and written from one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/exceptions.h"

namespace vcl {

// A damaged form stream; the message says what and where.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

enum class ValueType : unsigned char {
  Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, Extended = 5, String = 6, Ident = 7,
  False = 8, True = 9, Binary = 10, Set = 11, LString = 12, Nil = 13, Collection = 14, Single = 15,
  Currency = 16, Date = 17, WString = 18, Int64 = 19, Utf8String = 20, Double = 21,
};

// One stored value. Integers (Int8 to Int64) are in `integer`; every other type keeps its bytes
// after the type byte and any length field: the characters of String, Ident, LString and
// Utf8String, UTF-16LE code units of WString, the block of Binary, the fixed-size bytes of
// Extended, Single, Currency, Date and Double, and the encoded items with their terminators of
// List, Set and Collection.
struct FormValue {
  ValueType type = ValueType::Null;
  std::int64_t integer = 0;
  std::string data;
};

struct FormProperty {
  std::string name;
  FormValue value;
};

struct FormObject {
  // Flag bits of the prefix byte 0xF0 | flags (0: no prefix); with bit 2 (child position) the
  // position follows as an integer value.
  unsigned flags = 0;
  FormValue childPos;
  std::string className;
  std::string name;
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;
};

constexpr unsigned kFlagChildPos = 2;
// Objects, and lists inside values, nest no deeper than this.
constexpr int kMaxFormNesting = 64;

// Reads a form stream: the signature and the root object. Bytes after the root object are left
// alone; `consumed` (when given) receives the length up to its end. EReadError when the stream is
// truncated, a length runs past its end, a value type is unknown or nesting is too deep.
FormObject ReadFormStream(std::string_view stream, std::size_t* consumed = nullptr);

// The signature and the root object, each value encoded as its type requires; the bytes of List,
// Set and Collection values as they are. vcl::Exception for what the format cannot hold (a short
// string over 255 bytes, an odd number of UTF-16 bytes, an integer outside its type, a fixed-size
// value of the wrong size).
std::string WriteFormStream(const FormObject& root);

// Values for the writer.
FormValue IntValue(ValueType type, std::int64_t value);
FormValue TextValue(ValueType type, std::string bytes);  // String, Ident, LString, Utf8String, WString, Binary
FormValue BoolValue(bool value);
FormValue SetValue(const std::vector<std::string>& elements);

// Bytes of the value of a fixed-size type (Int8 to Int64, Extended, Single, Currency, Date, Double);
// 0 for the other types.
int FixedValueSize(ValueType type);
bool IsIntegerType(ValueType type);

// Integer of an Int8 to Int64 value; EReadError for other types.
std::int64_t IntegerOf(const FormValue& value);

// Code page 936 text to UTF-16LE bytes and to UTF-8, and back (WString and Utf8String values).
std::string Utf16Bytes(std::string_view text);
std::string Utf8Bytes(std::string_view text);
// Text of a String, LString, WString or Utf8String value; EReadError for other types or broken text.
std::string TextOf(const FormValue& value);

}  // namespace vcl
