// Each parameter type bound as the ODBC C type of its value: integers, doubles, bits, date and time
// structures, GUIDs, bytes; decimals as their text, text as wide text.
#include "db/bound_value_win.h"

#include <algorithm>
#include <cstring>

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

struct Types {
  SQLSMALLINT cType, sqlType;
  SQLULEN columnSize;
  SQLSMALLINT decimalDigits;
};

Types TypesOf(ParamType type) {
  switch (type) {
    case ParamType::kText: case ParamType::kWideText: return {SQL_C_WCHAR, SQL_WVARCHAR, 1, 0};
    case ParamType::kInteger: return {SQL_C_SBIGINT, SQL_BIGINT, 19, 0};
    case ParamType::kUnsigned: return {SQL_C_UBIGINT, SQL_DECIMAL, 20, 0};  // beyond bigint: decimal(20)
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

[[noreturn]] void Refuse(const std::string& text) {
  throw vcl::EDatabaseError("Parameter value \"" + text + "\" is not of its type");
}

template <class T>
T Valid(const std::optional<T>& value, const std::string& text) {
  if (!value) Refuse(text);
  return *value;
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

BoundValue Bind(const Parameter& parameter) {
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
      if (text.size() % 2 != 0) Refuse(text);
      v.wide.resize(text.size() / 2);
      std::memcpy(v.wide.data(), text.data(), text.size());
      SetLength(v, v.wide.size(), text.size(), kLongTextAbove, SQL_WLONGVARCHAR);
      break;
    case ParamType::kBinary:
      v.bytes = text;
      SetLength(v, text.size(), text.size(), kLongBinaryAbove, SQL_LONGVARBINARY);
      break;
    case ParamType::kDecimal: {
      const DecimalShape shape = Valid(ParseDecimal(text), text);
      v.bytes = text;
      v.indicator = v.bufferLength = static_cast<SQLLEN>(text.size());
      v.columnSize = shape.precision;
      v.decimalDigits = static_cast<SQLSMALLINT>(shape.scale);
      break;
    }
    case ParamType::kInteger: v.scalar.integer = Valid(ParseInteger(text), text); break;
    case ParamType::kUnsigned: v.scalar.unsignedInteger = Valid(ParseUnsigned(text), text); break;
    case ParamType::kSingle: case ParamType::kDouble: v.scalar.real = Valid(ParseFloat(parameter.type, text), text); break;
    case ParamType::kBoolean: v.scalar.bit = Valid(ParseUnsigned(text), text) != 0; break;
    case ParamType::kDate: case ParamType::kTime: case ParamType::kTimestamp: {
      const DateTimeParts p = Valid(ParseDateTime(parameter.type, text), text);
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
      const GuidParts g = Valid(ParseGuid(text), text);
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
