// The package name rule of template packages: the package file's name without folder and extension.
#pragma once

#include <string>
#include <string_view>

namespace pkg {

// The text after the last backslash or colon, without the text from its last full stop on.
std::string PackageBaseName(std::string_view packagePath);

}  // namespace pkg
