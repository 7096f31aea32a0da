// Writing a binary form stream from a tree, and the text forms of its string values.
#include <limits>

#include "vcl/form_stream.h"
#include "win/text.h"

namespace vcl {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw Exception("Cannot write form stream: " + what); }

void PutLe(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutShortString(std::string& out, std::string_view text) {
  if (text.size() > 255) Fail("short string longer than 255 bytes");
  out += static_cast<char>(text.size());
  out += text;
}

void PutLength(std::string& out, std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) Fail("value too long");
  PutLe(out, length, 4);
}

void PutInteger(std::string& out, std::int64_t value, int size) {
  if (size < 8) {
    const std::int64_t limit = std::int64_t{1} << (size * 8 - 1);
    if (value < -limit || value >= limit) Fail("integer outside its type");
  }
  PutLe(out, static_cast<std::uint64_t>(value), size);
}

void PutValue(std::string& out, const FormValue& value) {
  out += static_cast<char>(value.type);
  const int fixedSize = FixedValueSize(value.type);
  if (IsIntegerType(value.type)) return PutInteger(out, value.integer, fixedSize);
  if (fixedSize != 0) {
    if (value.data.size() != static_cast<std::size_t>(fixedSize)) Fail("number of the wrong size");
    out += value.data;
    return;
  }
  switch (value.type) {
    case ValueType::String:
    case ValueType::Ident: PutShortString(out, value.data); break;
    case ValueType::Binary:
    case ValueType::LString:
    case ValueType::Utf8String:
      PutLength(out, value.data.size());
      out += value.data;
      break;
    case ValueType::WString:
      if (value.data.size() % 2 != 0) Fail("odd number of UTF-16 bytes");
      PutLength(out, value.data.size() / 2);
      out += value.data;
      break;
    case ValueType::List:
    case ValueType::Set:
    case ValueType::Collection:
      out += value.data;
      break;
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil:
      break;
    default:
      Fail("unknown value type");
  }
}

void PutObject(std::string& out, const FormObject& object) {
  if (object.flags > 0x0F) Fail("flags outside 0 to 15");
  // an empty class name, or one of 240 or more bytes, needs the prefix: else its length byte would
  // read as the end of the list or as a prefix
  if (object.flags != 0 || object.className.empty() || object.className.size() >= 0xF0) {
    out += static_cast<char>(0xF0 | object.flags);
    if (object.flags & kFlagChildPos) PutValue(out, object.childPos);
  }
  PutShortString(out, object.className);
  PutShortString(out, object.name);
  for (const FormProperty& property : object.properties) {
    if (property.name.empty()) Fail("empty property name");
    PutShortString(out, property.name);
    PutValue(out, property.value);
  }
  out += '\0';
  for (const FormObject& child : object.children) PutObject(out, child);
  out += '\0';
}

// Code points of the wide form of code page 936 text (UTF-16 on Windows, UTF-32 elsewhere).
template <class Sink>
void ForEachCodePoint(std::string_view text, Sink sink) {
  const std::wstring wide = win::Wide(text);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = static_cast<char32_t>(wide[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char32_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    sink(cp);
  }
}

}  // namespace

std::string WriteFormStream(const FormObject& root) {
  std::string out = "TPF0";
  PutObject(out, root);
  return out;
}

FormValue IntValue(ValueType type, std::int64_t value) {
  FormValue v;
  v.type = type;
  v.integer = value;
  return v;
}

FormValue TextValue(ValueType type, std::string bytes) {
  FormValue v;
  v.type = type;
  v.data = std::move(bytes);
  return v;
}

FormValue BoolValue(bool value) { return TextValue(value ? ValueType::True : ValueType::False, ""); }

FormValue SetValue(const std::vector<std::string>& elements) {
  std::string data;
  for (const std::string& element : elements) {
    if (element.empty()) Fail("empty set element");
    PutShortString(data, element);
  }
  data += '\0';
  return TextValue(ValueType::Set, std::move(data));
}

std::string Utf16Bytes(std::string_view text) {
  std::string out;
  const auto unit = [&out](char32_t u) { PutLe(out, u, 2); };
  ForEachCodePoint(text, [&](char32_t cp) {
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  });
  return out;
}

std::string Utf8Bytes(std::string_view text) {
  std::string out;
  ForEachCodePoint(text, [&out](char32_t cp) { win::AppendUtf8(out, cp); });
  return out;
}

std::string TextOf(const FormValue& value) {
  std::optional<std::string> text;
  switch (value.type) {
    case ValueType::String:
    case ValueType::LString:
      return value.data;
    case ValueType::Utf8String:
      text = win::NarrowFromUtf8(value.data);
      break;
    case ValueType::WString: {
      std::u16string units;
      for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(value.data[i]) |
                                       (static_cast<unsigned char>(value.data[i + 1]) << 8));
      text = win::NarrowFromUtf16(units);
      break;
    }
    default:
      throw EReadError("Invalid property value: not a string");
  }
  if (!text) throw EReadError("Invalid property value: broken text");
  return *text;
}

}  // namespace vcl
