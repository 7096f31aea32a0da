// The connection strings of a pass: the system catalog and one account set's catalog.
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

}  // namespace database
