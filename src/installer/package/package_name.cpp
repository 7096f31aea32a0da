// The package file's base name.
#include "installer/package/package_name.h"

#include "win/text.h"

namespace pkg {

std::string PackageBaseName(std::string_view packagePath) {
  const std::string name = win::ExtractFileName(packagePath);
  return name.substr(0, name.size() - win::ExtractFileExt(name).size());
}

}  // namespace pkg
