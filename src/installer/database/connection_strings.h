// The connection strings of a pass (the system catalog, one account set's catalog) and the quoting
// of text values in statements.
#pragma once

#include <string>
#include <string_view>

#include "installer/host/host_facts.h"

namespace database {

inline constexpr char kCatalogPrefix[] =
    "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=";
inline constexpr char kDataSource[] = ";Data Source=";

inline std::string AccountConnectionString(std::string_view catalog, std::string_view server) {
  return std::string(kCatalogPrefix).append(catalog).append(kDataSource).append(server);
}
inline std::string SystemConnectionString(std::string_view server) {
  return AccountConnectionString(host::kSystemCatalog, server);
}

// The text in single quotes, each single quote inside doubled.
inline std::string QuotedStr(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

}  // namespace database
