// The data layer in place of the ADO components: a connection that takes the system's OLE DB
// connection strings unchanged, and a query whose rowset is held whole on the client. Failures raise
// vcl::EDatabaseError carrying the database layer's own message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/parameter.h"
#include "vcl/string_list.h"

namespace db {

class TADOConnection {
 public:
  TADOConnection();
  ~TADOConnection();
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;

  // "Provider=SQLOLEDB.1;...;Initial Catalog=X;Data Source=Y", code page 936.
  std::string ConnectionString;
  // Seconds; a setting that stays, across disconnects and new connection strings, until set again.
  int ConnectionTimeout = 15;

  void Open();          // connects with ConnectionString and ConnectionTimeout
  void Close();         // nothing happens when not connected
  bool Connected() const;
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  // Sends the text as one command; rows that it returns are ignored.
  void Execute(const std::string& commandText);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

struct Column {
  std::string name;
  int sqlType = 0;  // the ODBC SQL data type of the result column
};

class TADOQuery {
 public:
  TADOQuery();
  ~TADOQuery();
  TADOQuery(const TADOQuery&) = delete;
  TADOQuery& operator=(const TADOQuery&) = delete;

  // A connection string of its own (a connection of its own, opened by Open) ...
  std::string ConnectionString;
  // ... or a shared connection; when set it takes precedence.
  TADOConnection* Connection = nullptr;
  // The command: its lines, each followed by CR LF, sent as one text.
  vcl::TStringList SQL;

  void Open();     // runs SQL and fetches every row onto the client; the cursor stands on the first row
  void Close();    // drops the rowset (and the query's own connection)
  bool Active() const;
  void ExecSQL();  // runs SQL without a rowset

  int RecordCount() const;
  void First();
  void Next();
  bool Eof() const;

  const std::vector<Column>& Columns() const;
  bool HasField(std::string_view name) const;  // names compared without regard to case
  // The current row's value as text; nullopt for NULL and when there is no row. Past the last row the
  // cursor stays on it. Raises EDatabaseError for an unknown field.
  std::optional<std::string> Field(std::string_view name) const;
  // As Field, with NULL read as the empty text.
  std::string FieldAsString(std::string_view name) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A statement with parameter markers (?) prepared once on an open connection and executed many times,
// each time with one value per marker, in order, each bound as the ODBC C type of its parameter type
// (parameter.h); the server converts it to the column's type. The connection must outlive the
// command. Failures raise EDatabaseError with the layer's message; a faulty statement may be refused
// by the constructor or, where the driver defers the prepare, by the first Execute. `places`, one per
// marker, say where each value goes ("column C of table T") in the message of a value refused
// before it is sent.
class PreparedCommand {
 public:
  PreparedCommand(TADOConnection& connection, const std::string& commandText, std::vector<std::string> places = {});
  ~PreparedCommand();
  PreparedCommand(const PreparedCommand&) = delete;
  PreparedCommand& operator=(const PreparedCommand&) = delete;

  void Execute(const std::vector<Parameter>& values);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace db
