// The ODBC calls of the data layer: connecting, diagnostics, executing a text and fetching its rows.
#include "db/odbc_win.h"

#include "vcl/exceptions.h"
#include "win/text.h"

namespace db::odbc {

UniqueSqlEnv NewEnvironment() {
  UniqueSqlEnv env;
  const SQLRETURN rc = ::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, env.put());
  // A failed allocation has no handle to ask for diagnostics, hence the fixed message.
  if (!SQL_SUCCEEDED(rc)) throw vcl::EDatabaseError("ODBC environment could not be allocated");
  // The ODBC 3 version is set on the environment before any connection handle is allocated from
  // it.
  Check(::SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        SQL_HANDLE_ENV, env.get());
  return env;
}

void DbConnection::Connect(SQLHENV env, const std::wstring& odbcStringW, int loginTimeoutSeconds) {
  // Any earlier connection is dropped first; its result is not checked.
  Disconnect();
  Check(::SQLAllocHandle(SQL_HANDLE_DBC, env, dbc_.put()), SQL_HANDLE_ENV, env);
  // The login timeout is set on the new handle before connecting, where it applies.
  Check(::SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0),
        SQL_HANDLE_DBC, dbc_.get());
  // A copy, since the call takes a non-const buffer.
  std::wstring text = odbcStringW;
  SQLWCHAR completed[1024];
  SQLSMALLINT completedLength = 0;
  const SQLRETURN rc = ::SQLDriverConnectW(dbc_.get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                                           completed, 1024, &completedLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    const std::string message = DiagMessage(SQL_HANDLE_DBC, dbc_.get(), rc);
    // The handle is freed on failure, leaving the object unconnected.
    dbc_.reset();
    throw vcl::EDatabaseError(message);
  }
  connected_ = true;
  ++generation_;
}

bool DbConnection::Disconnect() noexcept {
  // An object that is not connected counts as closed.
  const bool closed = !connected_ || SQL_SUCCEEDED(::SQLDisconnect(dbc_.get()));
  connected_ = false;
  if (closed)
    dbc_.reset();
  else
    (void)dbc_.release();  // a connected handle cannot be freed: it is left to the program's end
  return closed;
}

std::string DiagMessage(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
  SQLWCHAR state[6] = {};
  SQLWCHAR text[2048] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // Only the first diagnostic record is read.
  const SQLRETURN got = ::SQLGetDiagRecW(type, handle, 1, state, &native, text, 2048, &length);
  if (SQL_SUCCEEDED(got) && length > 0)
    return win::Narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(text), std::min<SQLSMALLINT>(length, 2047)));
  return "ODBC call failed (" + win::IntToStr(rc) + ")";
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
  if (!SQL_SUCCEEDED(rc)) throw vcl::EDatabaseError(DiagMessage(type, handle, rc));
}

namespace {

// The value is read in parts of up to 1023 characters; SQL_SUCCESS_WITH_INFO means more remains
// and loops, SQL_SUCCESS ends after appending.
std::optional<std::string> GetText(SQLHSTMT stmt, SQLUSMALLINT column) {
  std::wstring value;
  SQLWCHAR buffer[1024];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = ::SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt);
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    constexpr SQLLEN kRoom = sizeof(buffer) - sizeof(SQLWCHAR);
    // Each part ends with a terminator, hence one character less. For 3000 characters: indicator
    // 6000 exceeds 2046, so 1023 are appended; the next call reports 1977 left, and so on until
    // SQL_SUCCESS.
    const SQLLEN bytes = (indicator == SQL_NO_TOTAL || indicator > kRoom) ? kRoom : indicator;
    value.append(reinterpret_cast<const wchar_t*>(buffer), static_cast<std::size_t>(bytes) / sizeof(SQLWCHAR));
    if (rc == SQL_SUCCESS) break;
  }
  return win::Narrow(value);
}

}  // namespace

void FetchAll(SQLHSTMT stmt, Rowset& rowset) {
  SQLSMALLINT count = 0;
  Check(::SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
  rowset.columns.clear();
  rowset.rows.clear();
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Check(::SQLDescribeColW(stmt, i, name, 256, &nameLength, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, stmt);
    rowset.columns.push_back(
        {win::Narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(name), std::min<SQLSMALLINT>(nameLength, 255))),
         type});
  }
  for (;;) {
    const SQLRETURN rc = ::SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt);
    auto& row = rowset.rows.emplace_back();
    // Every column is read as text, whatever its type, in ascending order as SQLGetData expects.
    for (SQLUSMALLINT i = 1; i <= count; ++i) row.push_back(GetText(stmt, i));
  }
}

bool ExecDirect(SQLHDBC dbc, const std::wstring& textW, Rowset* rowset) {
  UniqueSqlStmt stmt;
  Check(::SQLAllocHandle(SQL_HANDLE_STMT, dbc, stmt.put()), SQL_HANDLE_DBC, dbc);
  std::wstring text = textW;
  const SQLRETURN rc = ::SQLExecDirectW(stmt.get(), reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
  // SQL_NO_DATA here, such as a statement that touched no rows, is not an error.
  if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, stmt.get());
  // With a rowset: the first result that has columns (results before it, row counts, are passed
  // over). Without: every result is drained, so that a failure of a later statement is seen.
  for (;;) {
    SQLSMALLINT count = 0;
    Check(::SQLNumResultCols(stmt.get(), &count), SQL_HANDLE_STMT, stmt.get());
    if (count > 0 && rowset) {
      FetchAll(stmt.get(), *rowset);
      return true;
    }
    const SQLRETURN more = ::SQLMoreResults(stmt.get());
    // Without a rowset this reports whether the last result had columns.
    if (more == SQL_NO_DATA) return count > 0;
    Check(more, SQL_HANDLE_STMT, stmt.get());
  }
}

}  // namespace db::odbc
