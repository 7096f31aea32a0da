// Where the SQL Server stand-in keeps its instances: the folder that the environment variable
// SETUP_STANDIN_ROOT names (a Windows path) holds one folder per instance, "default" for the local
// default instance (Data Source ".") and the instance name for a named one (".\QxSrvDB" ->
// "QxSrvDB"); each holds one SQLite file per catalog, "<catalog>.db", found without regard to case.
// A missing instance folder is an instance that does not answer; a missing catalog file a refused login.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db::standin {

inline constexpr char kRootVariable[] = "SETUP_STANDIN_ROOT";
inline constexpr char kDefaultInstanceFolder[] = "default";
inline constexpr char kCatalogExtension[] = ".db";

// The instance folder's name for a Data Source; nullopt for a source that is not a local instance.
std::optional<std::string> InstanceFolderName(std::string_view dataSource);

}  // namespace db::standin
