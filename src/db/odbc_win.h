// ODBC handles owned in RAII, and the calls that the data layer makes through them: wide entry points
// only (Wine's ODBC has no A variants). Failures raise vcl::EDatabaseError with the driver's message.
#pragma once

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "db/ado.h"
#include "win/unique_handle.h"

namespace db::odbc {

template <SQLSMALLINT kType>
struct SqlTraits {
  using Handle = SQLHANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::SQLFreeHandle(kType, h); }
};
using UniqueSqlEnv = win::UniqueAny<SqlTraits<SQL_HANDLE_ENV>>;
using UniqueSqlDbc = win::UniqueAny<SqlTraits<SQL_HANDLE_DBC>>;
using UniqueSqlStmt = win::UniqueAny<SqlTraits<SQL_HANDLE_STMT>>;

// A connection handle that is disconnected before it is freed. A handle that the driver does not let
// go (a transaction still open) is never freed: it stays connected until the program ends.
class DbConnection {
 public:
  DbConnection() = default;
  ~DbConnection() { Disconnect(); }
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Allocates a handle on `env`, sets the login time-out and connects without prompting.
  void Connect(SQLHENV env, const std::wstring& odbcStringW, int loginTimeoutSeconds);
  // Afterwards the object is not connected either way. False: the driver refused the disconnect and
  // the connection, with its transaction and locks, stays open on the abandoned handle.
  bool Disconnect() noexcept;
  bool connected() const { return connected_; }
  SQLHDBC get() const { return dbc_.get(); }
  // Changes with every connect: statements allocated under an older one were freed by the disconnect.
  unsigned generation() const { return generation_; }

 private:
  UniqueSqlDbc dbc_;
  bool connected_ = false;
  unsigned generation_ = 0;
};

// An ODBC 3 environment.
UniqueSqlEnv NewEnvironment();

// The driver's message for a failed call on `handle` (its first diagnostic record), code page 936.
std::string DiagMessage(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc);
// Raises EDatabaseError with DiagMessage unless `rc` is a success.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);

// Rows held on the client: every value as text, NULL as nullopt.
struct Rowset {
  std::vector<Column> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

// Sends one statement text. With `rowset`, the rows of its first result that has columns are fetched
// into it; without, every result is read through. Returns whether a result had columns.
bool ExecDirect(SQLHDBC dbc, const std::wstring& textW, Rowset* rowset);
// Fetches every row of an executed statement.
void FetchAll(SQLHSTMT stmt, Rowset& rowset);

}  // namespace db::odbc
