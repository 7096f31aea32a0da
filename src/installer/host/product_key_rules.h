// The rules of the product keys' values: when NoInstallPatchs switches quiet mode on, and the text of
// a region conflict.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Compared with "1" byte by byte as unsigned codes: set when equal or sorting after it, that is when
// the text is not empty and its first byte is 0x31 or above.
bool NoInstallPatchsSet(std::string_view value);

// The message when the host's recorded region differs from the package's.
std::string RegionConflictText(std::string_view appAreaName, std::string_view areaName);

}  // namespace host
