// Reading a binary form stream: every value type of the format is read or passed over, and every
// length is checked against what is left of the stream before it is used.
#include "vcl/form_stream.h"

#include <cstdio>

namespace vcl {
namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view stream) : stream_(stream) {}

  std::size_t Offset() const { return pos_; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError("Invalid stream format: " + what + " at offset " + std::to_string(pos_));
  }

  unsigned char Peek() const {
    if (pos_ >= stream_.size()) Fail("unexpected end of stream");
    return static_cast<unsigned char>(stream_[pos_]);
  }
  unsigned char Byte() {
    const unsigned char b = Peek();
    ++pos_;
    return b;
  }
  std::string_view Take(std::uint64_t count, const char* what) {
    if (count > stream_.size() - pos_) Fail(std::string(what) + " runs past the end of the stream");
    const std::string_view bytes = stream_.substr(pos_, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return bytes;
  }
  std::uint64_t Unsigned(int size, const char* what) {
    const std::string_view bytes = Take(static_cast<std::uint64_t>(size), what);
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
  }
  std::int64_t Signed(int size, const char* what) {
    const std::uint64_t value = Unsigned(size, what);
    const int bits = size * 8;
    if (bits < 64 && (value >> (bits - 1)) != 0) return static_cast<std::int64_t>(value | (~std::uint64_t{0} << bits));
    return static_cast<std::int64_t>(value);
  }
  std::string ShortString(const char* what) {
    const unsigned char length = Byte();
    return std::string(Take(length, what));
  }
  // A raw span of the stream from `start` to the cursor.
  std::string Since(std::size_t start) const { return std::string(stream_.substr(start, pos_ - start)); }

 private:
  std::string_view stream_;
  std::size_t pos_ = 0;
};

}  // namespace

int FixedValueSize(ValueType type) {
  switch (type) {
    case ValueType::Int8: return 1;
    case ValueType::Int16: return 2;
    case ValueType::Int32:
    case ValueType::Single: return 4;
    case ValueType::Int64:
    case ValueType::Currency:
    case ValueType::Date:
    case ValueType::Double: return 8;
    case ValueType::Extended: return 10;
    default: return 0;
  }
}

bool IsIntegerType(ValueType type) {
  return type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32 || type == ValueType::Int64;
}

namespace {

void CheckDepth(const Cursor& in, int depth) {
  if (depth > kMaxFormNesting) in.Fail("nesting deeper than " + std::to_string(kMaxFormNesting));
}

FormValue ReadValue(Cursor& in, int depth);

// Collection items: an optional order value, a list marker, properties up to 0; a 0 ends the items.
void SkipCollectionItems(Cursor& in, int depth) {
  while (in.Peek() != 0) {
    const auto next = static_cast<ValueType>(in.Peek());
    if (next == ValueType::Int8 || next == ValueType::Int16 || next == ValueType::Int32) ReadValue(in, depth);
    if (in.Byte() != static_cast<unsigned char>(ValueType::List)) in.Fail("collection item without list marker");
    while (in.Peek() != 0) {
      if (in.ShortString("property name").empty()) in.Fail("empty property name");
      ReadValue(in, depth);
    }
    in.Byte();
  }
  in.Byte();
}

FormValue ReadValue(Cursor& in, int depth) {
  CheckDepth(in, depth);
  const unsigned char typeByte = in.Peek();
  if (typeByte > static_cast<unsigned char>(ValueType::Double)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", typeByte);
    in.Fail(std::string("unknown value type ") + hex);
  }
  in.Byte();
  FormValue value;
  value.type = static_cast<ValueType>(typeByte);
  const std::size_t start = in.Offset();
  switch (value.type) {
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil:
      break;
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
      value.integer = in.Signed(FixedValueSize(value.type), "integer");
      break;
    case ValueType::Extended:
    case ValueType::Single:
    case ValueType::Currency:
    case ValueType::Date:
    case ValueType::Double:
      value.data = std::string(in.Take(static_cast<std::uint64_t>(FixedValueSize(value.type)), "number"));
      break;
    case ValueType::String:
    case ValueType::Ident:
      value.data = in.ShortString("string");
      break;
    case ValueType::Binary:
    case ValueType::LString:
    case ValueType::Utf8String:
      value.data = std::string(in.Take(in.Unsigned(4, "length"), "string or block"));
      break;
    case ValueType::WString:
      value.data = std::string(in.Take(in.Unsigned(4, "length") * 2, "wide string"));
      break;
    case ValueType::List:
      while (in.Peek() != 0) ReadValue(in, depth + 1);
      in.Byte();
      value.data = in.Since(start);
      break;
    case ValueType::Set:
      while (!in.ShortString("set element").empty()) {
      }
      value.data = in.Since(start);
      break;
    case ValueType::Collection:
      SkipCollectionItems(in, depth + 1);
      value.data = in.Since(start);
      break;
  }
  return value;
}

FormObject ReadObject(Cursor& in, int depth) {
  CheckDepth(in, depth);
  FormObject object;
  if ((in.Peek() & 0xF0) == 0xF0) {
    object.flags = in.Byte() & 0x0F;
    if (object.flags & kFlagChildPos) {
      object.childPos = ReadValue(in, depth);
      if (!IsIntegerType(object.childPos.type)) in.Fail("child position is not an integer");
    }
  }
  object.className = in.ShortString("class name");
  object.name = in.ShortString("object name");
  while (in.Peek() != 0) {
    FormProperty property;
    property.name = in.ShortString("property name");
    property.value = ReadValue(in, depth);
    object.properties.push_back(std::move(property));
  }
  in.Byte();
  while (in.Peek() != 0) object.children.push_back(ReadObject(in, depth + 1));
  in.Byte();
  return object;
}

}  // namespace

FormObject ReadFormStream(std::string_view stream, std::size_t* consumed) {
  Cursor in(stream);
  if (in.Take(4, "signature") != "TPF0") throw EReadError("Invalid stream format: no TPF0 signature");
  FormObject root = ReadObject(in, 0);
  if (consumed) *consumed = in.Offset();
  return root;
}

std::int64_t IntegerOf(const FormValue& value) {
  if (!IsIntegerType(value.type)) throw EReadError("Invalid property value: not an integer");
  return value.integer;
}

}  // namespace vcl
