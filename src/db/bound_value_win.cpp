// Each parameter type bound as the ODBC C type of its value: integers, doubles, bits, date and time
// structures, GUIDs, bytes; decimals, and unsigned integers beyond bigint, as their text; text as
// wide text. Only C types that every SQL Server driver converts: no unsigned 64-bit one.
#include "db/bound_value_win.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "vcl/exceptions.h"
#include "win/text.h"

namespace db::odbc {
namespace {

// The SQL Server driver sends a timestamp parameter as datetime, which keeps milliseconds, and refuses
// a fraction with more digits than the parameter's decimal digits (22008, it does not round): the
// fraction is cut to milliseconds and the parameter declared with 3 digits.
constexpr SQLSMALLINT kTimestampDigits = 3;
constexpr std::uint32_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::size_t kLongTextAbove = 4000;    // characters
constexpr std::size_t kLongBinaryAbove = 8000;  // bytes
// SQL Server's decimal holds at most 38 digits: a longer value is refused here, where its column is
// known, rather than by the server.
constexpr unsigned kMaxDecimalDigits = 38;
constexpr SQLULEN kUnsignedDigits = 20;  // 18446744073709551615

struct Types {
  SQLSMALLINT cType, sqlType;
  SQLULEN columnSize;
  SQLSMALLINT decimalDigits;
};

Types TypesOf(ParamType type) {
  switch (type) {
    case ParamType::kText: case ParamType::kWideText: return {SQL_C_WCHAR, SQL_WVARCHAR, 1, 0};
    case ParamType::kInteger: case ParamType::kUnsigned: return {SQL_C_SBIGINT, SQL_BIGINT, 19, 0};
    case ParamType::kSingle: case ParamType::kDouble: return {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0};
    case ParamType::kBoolean: return {SQL_C_BIT, SQL_BIT, 1, 0};
    case ParamType::kDecimal: return {SQL_C_CHAR, SQL_DECIMAL, 1, 0};
    case ParamType::kDate: return {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0};
    case ParamType::kTime: return {SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0};
    case ParamType::kTimestamp: return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, kTimestampDigits};
#ifdef SETUP_SQL_STANDIN
    case ParamType::kGuid: return {SQL_C_BINARY, SQL_BINARY, 16, 0};  // the SQLite driver has no SQL_C_GUID
#else
    case ParamType::kGuid: return {SQL_C_GUID, SQL_GUID, 36, 0};
#endif
    case ParamType::kBinary: return {SQL_C_BINARY, SQL_VARBINARY, 1, 0};
  }
  return {SQL_C_WCHAR, SQL_WVARCHAR, 1, 0};
}

// The message names the value, its place when known and why it is refused.
[[noreturn]] void Refuse(const std::string& text, std::string_view place, std::string_view why = "is not of its type") {
  std::string message = "Parameter value \"" + text + "\" ";
  if (!place.empty()) message.append("for ").append(place).append(" ");
  throw vcl::EDatabaseError(message.append(why));
}

template <class T>
T Valid(const std::optional<T>& value, const std::string& text, std::string_view place) {
  if (!value) Refuse(text, place);
  return *value;
}

// Decimal text, `digits` and `scale` declared.
void SetDecimalText(BoundValue& v, std::string text, SQLULEN digits, SQLSMALLINT scale) {
  v.cType = SQL_C_CHAR;
  v.sqlType = SQL_DECIMAL;
  v.bytes = std::move(text);
  v.indicator = v.bufferLength = static_cast<SQLLEN>(v.bytes.size());
  v.columnSize = digits;
  v.decimalDigits = scale;
}

// Text and binary: their length, and the long SQL type beyond `longAbove` units.
void SetLength(BoundValue& v, std::size_t units, std::size_t bytes, std::size_t longAbove, SQLSMALLINT longType) {
  v.indicator = v.bufferLength = static_cast<SQLLEN>(bytes);
  v.columnSize = std::max<SQLULEN>(1, units);
  if (units > longAbove) v.sqlType = longType;
}

}  // namespace

SQLPOINTER BoundValue::Data() {
  if (cType == SQL_C_WCHAR) return wide.data();
  if (cType == SQL_C_BINARY || cType == SQL_C_CHAR) return bytes.data();
  return &scalar;
}

BoundValue Bind(const Parameter& parameter, std::string_view place) {
  BoundValue v;
  const Types types = TypesOf(parameter.type);
  v.cType = types.cType;
  v.sqlType = types.sqlType;
  v.columnSize = types.columnSize;
  v.decimalDigits = types.decimalDigits;
  if (!parameter.value) return v;
  const std::string& text = *parameter.value;
  v.indicator = 0;  // fixed-size C types: their size is known
  switch (parameter.type) {
    case ParamType::kText:
      v.wide = win::Wide(text);
      SetLength(v, v.wide.size(), v.wide.size() * sizeof(wchar_t), kLongTextAbove, SQL_WLONGVARCHAR);
      break;
    case ParamType::kWideText:
      if (text.size() % 2 != 0) Refuse(text, place);
      v.wide.resize(text.size() / 2);
      std::memcpy(v.wide.data(), text.data(), text.size());
      SetLength(v, v.wide.size(), text.size(), kLongTextAbove, SQL_WLONGVARCHAR);
      break;
    case ParamType::kBinary:
      v.bytes = text;
      SetLength(v, text.size(), text.size(), kLongBinaryAbove, SQL_LONGVARBINARY);
      break;
    case ParamType::kDecimal: {
      const DecimalShape shape = Valid(ParseDecimal(text), text, place);
      if (shape.precision > kMaxDecimalDigits)
        Refuse(text, place, "has more than " + std::to_string(kMaxDecimalDigits) + " digits");
      SetDecimalText(v, text, shape.precision, static_cast<SQLSMALLINT>(shape.scale));
      break;
    }
    case ParamType::kInteger: v.scalar.integer = Valid(ParseInteger(text), text, place); break;
    case ParamType::kUnsigned: {
      const std::uint64_t value = Valid(ParseUnsigned(text), text, place);
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<SQLBIGINT>::max()))
        v.scalar.integer = static_cast<SQLBIGINT>(value);
      else
        SetDecimalText(v, std::to_string(value), kUnsignedDigits, 0);
      break;
    }
    case ParamType::kSingle: case ParamType::kDouble:
      v.scalar.real = Valid(ParseFloat(parameter.type, text), text, place);
      break;
    case ParamType::kBoolean: v.scalar.bit = Valid(ParseUnsigned(text), text, place) != 0; break;
    case ParamType::kDate: case ParamType::kTime: case ParamType::kTimestamp: {
      const DateTimeParts p = Valid(ParseDateTime(parameter.type, text), text, place);
      if (parameter.type == ParamType::kDate)
        v.scalar.date = {static_cast<SQLSMALLINT>(p.year), static_cast<SQLUSMALLINT>(p.month), static_cast<SQLUSMALLINT>(p.day)};
      else if (parameter.type == ParamType::kTime)
        v.scalar.time = {static_cast<SQLUSMALLINT>(p.hour), static_cast<SQLUSMALLINT>(p.minute), static_cast<SQLUSMALLINT>(p.second)};
      else
        v.scalar.timestamp = {static_cast<SQLSMALLINT>(p.year), static_cast<SQLUSMALLINT>(p.month),
                              static_cast<SQLUSMALLINT>(p.day), static_cast<SQLUSMALLINT>(p.hour),
                              static_cast<SQLUSMALLINT>(p.minute), static_cast<SQLUSMALLINT>(p.second),
                              p.nanoseconds / kNanosecondsPerMillisecond * kNanosecondsPerMillisecond};
      break;
    }
    case ParamType::kGuid: {
      const GuidParts g = Valid(ParseGuid(text), text, place);
      v.scalar.guid.Data1 = g.data1;
      v.scalar.guid.Data2 = g.data2;
      v.scalar.guid.Data3 = g.data3;
      std::memcpy(v.scalar.guid.Data4, g.data4.data(), g.data4.size());
      if (v.cType == SQL_C_BINARY) {  // the structure's 16 bytes
        v.bytes.assign(reinterpret_cast<const char*>(&v.scalar.guid), sizeof(v.scalar.guid));
        v.indicator = v.bufferLength = static_cast<SQLLEN>(v.bytes.size());
      }
      break;
    }
  }
  return v;
}

}  // namespace db::odbc
