// A parameter value held in the buffer that ODBC reads it from, with the C type and the SQL type that
// it is bound as.
#pragma once

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

#include "db/parameter.h"

namespace db::odbc {

struct BoundValue {
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT decimalDigits = 0;
  SQLLEN bufferLength = 0;
  SQLLEN indicator = SQL_NULL_DATA;
  std::wstring wide;  // kText, kWideText
  std::string bytes;  // kBinary, kDecimal, kUnsigned beyond SQLBIGINT
  union {
    SQLBIGINT integer;
    SQLDOUBLE real;
    SQLCHAR bit;
    SQL_DATE_STRUCT date;
    SQL_TIME_STRUCT time;
    SQL_TIMESTAMP_STRUCT timestamp;
    SQLGUID guid;
  } scalar{};

  // The buffer; valid while the value stays where it is.
  SQLPOINTER Data();
};

// The value and its types. Raises vcl::EDatabaseError, naming the value and, when given, its `place`
// ("column C of table T"), when its text is not of its type's form or is a decimal of more digits
// than SQL Server keeps (38).
BoundValue Bind(const Parameter& parameter, std::string_view place = {});

}  // namespace db::odbc
