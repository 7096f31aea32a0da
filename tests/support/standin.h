// SQL Server stand-in instances for tests: a root folder in a scratch folder, named by
// SETUP_STANDIN_ROOT while the object lives, with instance folders and SQLite catalogs made on demand
// and read back directly through the SQLite ODBC driver.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace testing_support {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

class StandinRoot {
 public:
  StandinRoot();   // an empty root: no instance answers
  ~StandinRoot();  // the variable is removed
  StandinRoot(const StandinRoot&) = delete;
  StandinRoot& operator=(const StandinRoot&) = delete;

  const std::string& path() const { return dir_.path(); }
  // The folder of an instance: "." -> <root>\default\, ".\X" -> <root>\X\ (created).
  std::string AddInstance(const std::string& dataSource);
  // Creates <catalog>.db in the instance (and the instance) and runs `sql` in it, statement by statement.
  void CreateCatalog(const std::string& dataSource, const std::string& catalog, const std::vector<std::string>& sql = {});
  // Runs statements on an existing catalog, straight through the driver (no stand-in rewriting).
  void Exec(const std::string& dataSource, const std::string& catalog, const std::vector<std::string>& sql);
  // The rows of a query on an existing catalog.
  Rows Query(const std::string& dataSource, const std::string& catalog, const std::string& sql);
  std::string CatalogFile(const std::string& dataSource, const std::string& catalog) const;

 private:
  ScratchDir dir_;
};

// The OLE DB connection string of the system for a catalog of a server.
std::string OleDbString(const std::string& catalog, const std::string& dataSource);

}  // namespace testing_support
