// The connection's state behind TADOConnection, shared by the data layer's own files.
#pragma once

#include <string>

#include "db/ado.h"
#include "db/odbc_win.h"
#include "vcl/exceptions.h"

namespace db {

inline constexpr char kEmptyCommand[] = "Command text was not set for the command object.";
inline constexpr char kNotConnected[] = "Connection is closed.";
inline constexpr char kNoResultSet[] = "CommandText does not return a result set";
inline constexpr char kNoTransaction[] = "No transaction is active.";
inline constexpr char kTransactionMayBeOpen[] =
    " (the connection could not be closed: the transaction may still be open)";

struct TADOConnection::Impl {
  odbc::UniqueSqlEnv env;
  odbc::DbConnection dbc;
  bool inTransaction = false;
#ifdef SETUP_SQL_STANDIN
  std::string instanceFolder;
#endif

  SQLHDBC Handle() const {
    if (!dbc.connected()) throw vcl::EDatabaseError(kNotConnected);
    return dbc.get();
  }
  void SetAutoCommit(bool on) {
    odbc::Check(::SQLSetConnectAttrW(Handle(), SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0),
          SQL_HANDLE_DBC, dbc.get());
  }
  // Ends the transaction before autocommit goes back on, since switching it on commits an open one.
  // A failed commit is rolled back; when the rollback fails too, the connection is closed, and the
  // server rolls the transaction back on the disconnect. A disconnect that fails as well leaves the
  // connection closed to this program but open on the server, which the message says.
  void EndTransaction(SQLSMALLINT completion) {
    if (!inTransaction) throw vcl::EDatabaseError(kNoTransaction);  // ended already, perhaps by a failed commit
    SQLRETURN rc = ::SQLEndTran(SQL_HANDLE_DBC, Handle(), completion);
    const std::string message = SQL_SUCCEEDED(rc) ? std::string() : odbc::DiagMessage(SQL_HANDLE_DBC, dbc.get(), rc);
    if (!SQL_SUCCEEDED(rc) && completion == SQL_COMMIT) rc = ::SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_ROLLBACK);
    inTransaction = false;
    if (!SQL_SUCCEEDED(rc)) throw vcl::EDatabaseError(dbc.Disconnect() ? message : message + kTransactionMayBeOpen);
    SetAutoCommit(true);
    if (!message.empty()) throw vcl::EDatabaseError(message);
  }
  // Sends a command; with `rowset`, its rows are fetched (EDatabaseError when it returns none).
  void Run(const std::string& text, odbc::Rowset* rowset);
};

}  // namespace db
