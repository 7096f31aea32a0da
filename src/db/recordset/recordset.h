// ADO's saved recordsets, the template data files: the binary Advanced Data TableGram form and the
// XML form, told apart by content. Columns in order with their ADO data types, rows in stored order,
// NULL apart from empty text, text in code page 936.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs {

// ADO's DataTypeEnum numbers that the reader gives columns.
enum AdoType : int {
  adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6, adDate = 7, adBSTR = 8,
  adBoolean = 11, adDecimal = 14, adTinyInt = 16, adUnsignedTinyInt = 17, adUnsignedSmallInt = 18,
  adUnsignedInt = 19, adBigInt = 20, adUnsignedBigInt = 21, adFileTime = 64, adGUID = 72,
  adBinary = 128, adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133, adDBTime = 134,
  adDBTimeStamp = 135, adVarNumeric = 139, adVarChar = 200, adLongVarChar = 201, adVarWChar = 202,
  adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205,
};

// What a column's values hold: bytes of text or binary, or the canonical text of a number, date,
// time or GUID.
enum class ValueKind {
  kText,       // code-page-936 text, kept as stored (fixed-length text keeps its padding)
  kWideText,   // adLongVarWChar: UTF-16LE bytes, not narrowed to code page 936
  kInteger,    // "-12", "18446744073709551615"
  kDecimal,    // numeric, decimal, currency: "-0.05", "0.0000"; numeric and decimal keep their scale,
               // currency drops trailing zeros ("1234.5"); always a digit before the point
  kFloat,      // single, double: the shortest text that reads back as the same number ("3.14159", "1e+300")
  kBoolean,    // "1" or "0"
  kTimestamp,  // adDBTimeStamp, adDate, adFileTime: "YYYY-MM-DD HH:MM:SS", then ".fffffffff" when not zero
  kDate,       // adDBDate: "YYYY-MM-DD"
  kTime,       // adDBTime: "HH:MM:SS"
  kGuid,       // adGUID: "{01234567-89AB-CDEF-0123-456789ABCDEF}"
  kBinary,     // adBinary, adVarBinary, adLongVarBinary: the raw bytes
};

// The kind of an ADO type's values (kWideText for adLongVarWChar, kText for the other text types).
ValueKind KindOf(int adoType);

struct Column {
  std::string name;  // the column's real name (not the XML alias), code page 936
  int adoType = 0;   // DataTypeEnum
  ValueKind kind = ValueKind::kText;
  std::uint32_t definedSize = 0;  // characters for text, bytes otherwise; 4294967295 = unlimited
  bool mayBeNull = false;
};

// One value of a row: nullopt is NULL; an empty string is empty text.
using Value = std::optional<std::string>;
using Row = std::vector<Value>;  // one value per column, in column order

struct Recordset {
  std::vector<Column> columns;  // visible columns in ordinal order
  std::vector<Row> rows;        // in stored order
};

// Reads the recordset that a whole file holds, choosing the form by content. Pending changes are
// applied as ADO shows such a recordset: deleted rows are left out, changed rows carry their new
// values, inserted rows are in; all in the order of the file, apart from the deleted rows.
// nullopt when the content is neither form, is damaged, or holds what a flat recordset cannot
// (hierarchical recordsets, unsupported types); `error` then says what and where.
std::optional<Recordset> ReadSavedRecordset(std::string_view content, std::string& error);

}  // namespace rs
