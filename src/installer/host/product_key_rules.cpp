// Quiet-mode value and region conflict text.
#include "installer/host/product_key_rules.h"

#include "installer/messages.h"

namespace host {

bool NoInstallPatchsSet(std::string_view value) { return !value.empty() && static_cast<unsigned char>(value[0]) >= 0x31; }

std::string RegionConflictText(std::string_view appAreaName, std::string_view areaName) {
  std::string text(msg::kRegionPrefix);
  text.append(appAreaName).append(msg::kRegionMiddle).append(areaName).append(msg::kRegionSuffix);
  return text;
}

}  // namespace host
