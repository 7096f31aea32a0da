// A parameterised statement prepared once per connection and executed row by row, each value bound
// as its own type.
#include "db/ado.h"
#include "db/bound_value_win.h"
#include "db/connection_impl_win.h"
#include "db/odbc_win.h"
#include "win/text.h"
#ifdef SETUP_SQL_STANDIN
#include "db/standin/instances_win.h"
#include "db/standin/statements.h"
#endif

namespace db {

// It must not outlive the connection's Impl it refers to. `generation` records which connect the
// statement was prepared under, and `places` gives Bind an extra text per parameter position, an
// empty one past its end.
struct PreparedCommand::Impl {
  TADOConnection::Impl& connection;
  unsigned generation = 0;
  odbc::UniqueSqlStmt stmt;
  std::vector<std::string> places;

  Impl(TADOConnection::Impl& c, std::vector<std::string> p) : connection(c), places(std::move(p)) {}
  // release() gives up the handle without freeing it, so a statement already freed by a disconnect
  // is not freed a second time. In every other case UniqueSqlStmt frees it.
  ~Impl() {
    // a disconnect since the prepare freed the statement already
    if (!connection.dbc.connected() || connection.dbc.generation() != generation) (void)stmt.release();
  }
};

PreparedCommand::PreparedCommand(TADOConnection& connection, const std::string& commandText,
                                 std::vector<std::string> places)
    : impl_(std::make_unique<Impl>(connection.impl(), std::move(places))) {
  if (commandText.empty()) throw vcl::EDatabaseError(kEmptyCommand);
  const SQLHDBC dbc = impl_->connection.Handle();
  std::string text = commandText;
#ifdef SETUP_SQL_STANDIN
  const std::vector<standin::Step> steps = standin::TranslateCommand(text, {});
  if (steps.size() != 1 || !steps[0].unlessRows.empty())
    throw vcl::EDatabaseError("SQL Server stand-in: a prepared command must be one statement");
  text = steps[0].sql;
#endif
  // The generation is recorded before the handle is allocated, so Execute and the destructor
  // compare against the connect that owns it.
  impl_->generation = impl_->connection.dbc.generation();
  // An allocation failure is read from the connection handle, because the statement handle is not
  // valid yet.
  odbc::Check(::SQLAllocHandle(SQL_HANDLE_STMT, dbc, impl_->stmt.put()), SQL_HANDLE_DBC, dbc);
  std::wstring textW = win::Wide(text);
  odbc::Check(::SQLPrepareW(impl_->stmt.get(), reinterpret_cast<SQLWCHAR*>(textW.data()), SQL_NTS), SQL_HANDLE_STMT,
              impl_->stmt.get());
}

PreparedCommand::~PreparedCommand() = default;

void PreparedCommand::Execute(const std::vector<Parameter>& values) {
  // A reconnect since the prepare has freed the statement, so a changed generation counts as not
  // connected.
  if (!impl_->connection.dbc.connected() || impl_->connection.dbc.generation() != impl_->generation)
    throw vcl::EDatabaseError(kNotConnected);
  const SQLHSTMT stmt = impl_->stmt.get();
  ::SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  // The reset above drops bindings that point into the previous call's buffers, which died when
  // that call returned.
  std::vector<odbc::BoundValue> bound;
  bound.reserve(values.size());  // the buffers stay where they are bound
  for (std::size_t i = 0; i < values.size(); ++i) {
    odbc::BoundValue& v =
        bound.emplace_back(odbc::Bind(values[i], i < impl_->places.size() ? impl_->places[i] : std::string_view()));
    // Parameter numbers start at 1. The driver keeps the pointers to v.Data() and v.indicator and
    // reads them at SQLExecute, which is why no reallocation of `bound` may move them.
    odbc::Check(::SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, v.cType, v.sqlType,
                                   v.columnSize, v.decimalDigits, v.Data(), v.bufferLength, &v.indicator),
                SQL_HANDLE_STMT, stmt);
  }
  const SQLRETURN rc = ::SQLExecute(stmt);
  // SQL_NO_DATA, which ODBC 3 returns when a searched update or delete touches no rows, counts as
  // success. SQL_CLOSE then closes any result, so the next Execute can run.
  if (rc != SQL_NO_DATA) odbc::Check(rc, SQL_HANDLE_STMT, stmt);
  ::SQLFreeStmt(stmt, SQL_CLOSE);
}

}  // namespace db
