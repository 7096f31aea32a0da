// Stand-in instances for tests: folders and SQLite catalogs under a scratch root.
#include "support/standin.h"

#include <windows.h>

#include "db/odbc_win.h"
#include "db/standin/instances.h"
#include "db/standin/instances_win.h"
#include "win/file.h"
#include "win/text.h"

namespace testing_support {
namespace {

std::wstring FromUtf8(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// A direct SQLite connection to one file (created when missing).
struct Direct {
  db::odbc::UniqueSqlEnv env = db::odbc::NewEnvironment();
  db::odbc::DbConnection dbc;
  explicit Direct(const std::string& file) {
    dbc.Connect(env.get(), L"Driver={SQLite3};Database=" + FromUtf8(db::standin::UnixPath(file)), 5);
  }
};

}  // namespace

StandinRoot::StandinRoot() {
  ::SetEnvironmentVariableW(win::Wide(db::standin::kRootVariable).c_str(), win::Wide(dir_.path()).c_str());
}

StandinRoot::~StandinRoot() { ::SetEnvironmentVariableW(win::Wide(db::standin::kRootVariable).c_str(), nullptr); }

std::string StandinRoot::AddInstance(const std::string& dataSource) {
  const std::string folder = dir_.path() + db::standin::InstanceFolderName(dataSource).value() + "\\";
  win::ForceDirectories(folder);
  return folder;
}

std::string StandinRoot::CatalogFile(const std::string& dataSource, const std::string& catalog) const {
  return dir_.path() + db::standin::InstanceFolderName(dataSource).value() + "\\" + catalog + db::standin::kCatalogExtension;
}

void StandinRoot::CreateCatalog(const std::string& dataSource, const std::string& catalog,
                                const std::vector<std::string>& sql) {
  AddInstance(dataSource);
  Direct direct(CatalogFile(dataSource, catalog));
  for (const std::string& statement : sql) db::odbc::ExecDirect(direct.dbc.get(), win::Wide(statement), nullptr);
}

void StandinRoot::Exec(const std::string& dataSource, const std::string& catalog, const std::vector<std::string>& sql) {
  if (!win::FileExists(CatalogFile(dataSource, catalog))) throw std::runtime_error("no catalog " + catalog);
  CreateCatalog(dataSource, catalog, sql);
}

Rows StandinRoot::Query(const std::string& dataSource, const std::string& catalog, const std::string& sql) {
  if (!win::FileExists(CatalogFile(dataSource, catalog))) throw std::runtime_error("no catalog " + catalog);
  Direct direct(CatalogFile(dataSource, catalog));
  db::odbc::Rowset rowset;
  db::odbc::ExecDirect(direct.dbc.get(), win::Wide(sql), &rowset);
  return rowset.rows;
}

std::string OleDbString(const std::string& catalog, const std::string& dataSource) {
  return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=" + catalog +
         ";Data Source=" + dataSource;
}

}  // namespace testing_support
