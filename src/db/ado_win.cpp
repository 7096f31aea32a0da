// Placeholder until the data layer lands.
#include <stdexcept>

#include "db/ado.h"
#include "vcl/exceptions.h"

struct db::TADOConnection::Impl {};
struct db::TADOQuery::Impl {};
namespace db {
TADOConnection::TADOConnection() : impl_(std::make_unique<Impl>()) {}
TADOConnection::~TADOConnection() = default;
void TADOConnection::Open() { throw vcl::EDatabaseError("no data layer"); }
void TADOConnection::Close() {}
bool TADOConnection::Connected() const { return false; }
void TADOConnection::BeginTrans() {}
void TADOConnection::CommitTrans() {}
void TADOConnection::RollbackTrans() {}
void TADOConnection::Execute(const std::string&) { throw vcl::EDatabaseError("no data layer"); }
TADOQuery::TADOQuery() : impl_(std::make_unique<Impl>()) {}
TADOQuery::~TADOQuery() = default;
void TADOQuery::Open() { throw vcl::EDatabaseError("no data layer"); }
void TADOQuery::Close() {}
bool TADOQuery::Active() const { return false; }
void TADOQuery::ExecSQL() { throw vcl::EDatabaseError("no data layer"); }
int TADOQuery::RecordCount() const { return 0; }
void TADOQuery::First() {}
void TADOQuery::Next() {}
bool TADOQuery::Eof() const { return true; }
const std::vector<Column>& TADOQuery::Columns() const {
  static const std::vector<Column> none;
  return none;
}
bool TADOQuery::HasField(std::string_view) const { return false; }
std::optional<std::string> TADOQuery::Field(std::string_view) const { return std::nullopt; }
std::string TADOQuery::FieldAsString(std::string_view) const { return std::string(); }
}  // namespace db
