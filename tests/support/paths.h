// Where tests find the project's sources and its fixtures, in the form the running build uses
// (under Wine a Unix path is reached through drive Z:).
#pragma once

#include <string>

namespace testing_support {

// <source>/tests/fixtures/<relative>, with '/' in `relative`.
std::string FixturePath(const std::string& relative);
// <source>/<relative>.
std::string SourcePath(const std::string& relative);
// Folder of the running test binary and the helper programs, with a trailing separator.
std::string BinaryDir();

}  // namespace testing_support
