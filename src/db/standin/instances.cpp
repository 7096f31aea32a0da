// The stand-in's instance folder names.
#include "db/standin/instances.h"

namespace db::standin {

// Only "." (giving "default") and ".\<name>" (giving the name) count. A bare ".\", a name of "."
// or "..", a name with path or reserved characters, and any other source give nullopt.
std::optional<std::string> InstanceFolderName(std::string_view dataSource) {
  if (dataSource == ".") return std::string(kDefaultInstanceFolder);
  if (dataSource.size() > 2 && dataSource.substr(0, 2) == ".\\") {
    const std::string_view name = dataSource.substr(2);
    if (name.find_first_of("\\/:*?\"<>|") != std::string_view::npos || name == "." || name == "..") return std::nullopt;
    return std::string(name);
  }
  return std::nullopt;
}

}  // namespace db::standin
