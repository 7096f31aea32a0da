// The stand-in's catalogs on disk, and the SQLite ODBC connection string that reaches one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::standin {

struct CatalogTarget {
  std::string instanceFolder;  // Windows path, with a trailing backslash
  std::wstring odbcStringW;    // Driver={SQLite3};Database=<Unix path>;NoCreat=1
};
// Raises vcl::EDatabaseError when the instance does not answer; a missing catalog file is left to the
// driver, which refuses to connect (NoCreat=1).
CatalogTarget ResolveCatalog(std::string_view dataSource, std::string_view catalog);
// The catalogs of an instance folder: its "*.db" files' names without the extension.
std::vector<std::string> ListCatalogs(const std::string& instanceFolder);
// The Unix path of a Windows path under Wine (kernel32's wine_get_unix_file_name), UTF-8; empty
// when there is none (not running under Wine).
std::string UnixPath(const std::string& windowsPath);

}  // namespace db::standin
