// TADOConnection and TADOQuery over ODBC. The release build reaches SQL Server through the
// "SQL Server" driver with integrated security; the test build (SETUP_SQL_STANDIN) reaches the
// stand-in's SQLite files through the same calls, one statement per call.
#include "db/ado.h"

#include "db/connection_string.h"
#include "db/connection_impl_win.h"
#include "db/odbc_win.h"
#include "vcl/exceptions.h"
#include "win/text.h"
#ifdef SETUP_SQL_STANDIN
#include "db/standin/instances_win.h"
#include "db/standin/statements.h"
#endif

namespace db {

void TADOConnection::Impl::Run(const std::string& text, odbc::Rowset* rowset) {
  // Empty text is refused before Handle is asked, so it gives kEmptyCommand even on a closed
  // connection.
  if (text.empty()) throw vcl::EDatabaseError(kEmptyCommand);
  const SQLHDBC handle = Handle();
  bool columns = false;
#ifdef SETUP_SQL_STANDIN
  for (const standin::Step& step : standin::TranslateCommand(text, standin::ListCatalogs(instanceFolder))) {
    if (!step.unlessRows.empty()) {
      odbc::Rowset probe;
      odbc::ExecDirect(handle, win::Wide(step.unlessRows), &probe);
      // A probe that returns any row skips its step.
      if (!probe.rows.empty()) continue;
    }
    // ExecDirect is evaluated before `|| columns`, so every step runs even after columns were
    // found.
    columns = odbc::ExecDirect(handle, win::Wide(step.sql), columns ? nullptr : rowset) || columns;
  }
#else
  columns = odbc::ExecDirect(handle, win::Wide(text), rowset);
#endif
  // Execute passes nullptr and never reaches this; a query whose text returns no result with
  // columns does.
  if (rowset && !columns) throw vcl::EDatabaseError(kNoResultSet);
}

TADOConnection::TADOConnection() : impl_(std::make_unique<Impl>()) {}
TADOConnection::~TADOConnection() = default;

void TADOConnection::Open() {
  // Already connected: a changed ConnectionString or ConnectionTimeout takes effect only after
  // Close.
  if (impl_->dbc.connected()) return;
#ifdef SETUP_SQL_STANDIN
  // Missing entries are resolved as empty names.
  standin::CatalogTarget target =
      standin::ResolveCatalog(ConnectionStringValue(ConnectionString, "Data Source").value_or(""),
                              ConnectionStringValue(ConnectionString, "Initial Catalog").value_or(""));
  // Kept for Run, which lists the instance's catalogs on each command.
  impl_->instanceFolder = target.instanceFolder;
  const std::wstring odbcStringW = target.odbcStringW;
#else
  const std::wstring odbcStringW = win::Wide(SqlServerOdbcString(ConnectionString));
#endif
  // The environment is allocated once and reused by every later connect.
  if (!impl_->env) impl_->env = odbc::NewEnvironment();
  impl_->dbc.Connect(impl_->env.get(), odbcStringW, ConnectionTimeout);
}

void TADOConnection::Close() {
  if (!impl_->dbc.connected()) return;
  if (impl_->inTransaction) {  // a disconnect inside a transaction would fail: its work is dropped
    ::SQLEndTran(SQL_HANDLE_DBC, impl_->dbc.get(), SQL_ROLLBACK);
    impl_->inTransaction = false;
  }
  impl_->dbc.Disconnect();
}

bool TADOConnection::Connected() const { return impl_->dbc.connected(); }

void TADOConnection::BeginTrans() {
  // If this throws, for example on a closed connection, inTransaction stays false.
  impl_->SetAutoCommit(false);
  impl_->inTransaction = true;
}
void TADOConnection::CommitTrans() { impl_->EndTransaction(SQL_COMMIT); }
void TADOConnection::RollbackTrans() { impl_->EndTransaction(SQL_ROLLBACK); }

void TADOConnection::Execute(const std::string& commandText) { impl_->Run(commandText, nullptr); }

struct TADOQuery::Impl {
  TADOConnection own;
  odbc::Rowset rowset;
  bool active = false;
  std::size_t row = 0;  // past the last row, the cursor stays on it with eof set, as the datasets do
  bool eof = true;

  // A shared Connection wins; otherwise the own connection is reused while its string matches and
  // reconnected when it differs.
  TADOConnection& Connect(TADOQuery& query) {
    TADOConnection& connection = query.Connection ? *query.Connection : own;
    if (!query.Connection) {
      if (own.Connected() && own.ConnectionString != query.ConnectionString) own.Close();
      own.ConnectionString = query.ConnectionString;
    }
    connection.Open();
    return connection;
  }
  // Returns columns.size() for an unknown name; with duplicate names the first wins.
  std::size_t ColumnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < rowset.columns.size(); ++i)
      if (win::SameTextAscii(rowset.columns[i].name, name)) return i;
    return rowset.columns.size();
  }
};

TADOQuery::TADOQuery() : impl_(std::make_unique<Impl>()) {}
TADOQuery::~TADOQuery() = default;

void TADOQuery::Open() {
  // Close also closes the own connection, so a query without a shared Connection reconnects on
  // each Open.
  Close();
  // Rows land in a local first: when Run throws, the query stays closed and empty.
  odbc::Rowset rowset;
  impl_->Connect(*this).impl().Run(SQL.Text(), &rowset);
  impl_->rowset = std::move(rowset);
  impl_->active = true;
  First();
}

void TADOQuery::Close() {
  impl_->active = false;
  impl_->rowset = odbc::Rowset();
  impl_->row = 0;
  impl_->eof = true;
  // A shared Connection is left open.
  impl_->own.Close();
}

bool TADOQuery::Active() const { return impl_->active; }
// Any open rowset is kept unchanged.
void TADOQuery::ExecSQL() { impl_->Connect(*this).Execute(SQL.Text()); }

int TADOQuery::RecordCount() const { return static_cast<int>(impl_->rowset.rows.size()); }
void TADOQuery::First() {
  impl_->row = 0;
  impl_->eof = impl_->rowset.rows.empty();
}
void TADOQuery::Next() {
  // With 3 rows the cursor goes 0, 1, 2; the next call keeps it on 2 and sets eof.
  if (impl_->row + 1 < impl_->rowset.rows.size())
    ++impl_->row;
  else
    impl_->eof = true;
}
bool TADOQuery::Eof() const { return impl_->eof; }

const std::vector<Column>& TADOQuery::Columns() const { return impl_->rowset.columns; }
bool TADOQuery::HasField(std::string_view name) const { return impl_->ColumnIndex(name) < impl_->rowset.columns.size(); }

std::optional<std::string> TADOQuery::Field(std::string_view name) const {
  const std::size_t column = impl_->ColumnIndex(name);
  // A closed query has no columns, so every name raises here.
  if (column >= impl_->rowset.columns.size()) throw vcl::EDatabaseError("Field '" + std::string(name) + "' not found");
  if (impl_->rowset.rows.empty()) return std::nullopt;  // no row: every field reads as NULL
  // Row is always below rows.size(): Next never moves past the last row.
  return impl_->rowset.rows[impl_->row][column];
}

std::string TADOQuery::FieldAsString(std::string_view name) const { return Field(name).value_or(std::string()); }

}  // namespace db
