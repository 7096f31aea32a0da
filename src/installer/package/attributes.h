// Reading manifest attributes by kind: text (must be present), flag (exactly "1"; never fails) and
// number (plain decimal within the 32-bit signed range). A failure sets the manifest error text.
#pragma once

#include <string>
#include <string_view>

#include "installer/package/xml_node.h"

namespace pkg {

// False, with the error text set, when the attribute is missing.
bool ReadText(const XmlNode& element, std::string_view attribute, std::string& value, std::string& error);
bool ReadFlag(const XmlNode& element, std::string_view attribute);
// False, with the error text set, when the attribute is missing or not a number.
bool ReadNumber(const XmlNode& element, std::string_view attribute, int& value, std::string& error);
// Plain decimal digits with an optional minus sign, within the 32-bit signed range.
bool ParseNumber(std::string_view text, int& value);

// "补丁包清单错误：" + detail
std::string ManifestError(std::string_view detail);
std::string MissingElementError(std::string_view elementName);
// "补丁包清单错误：元素" + element + "的属性" + attribute + detail
std::string AttributeError(const XmlNode& element, std::string_view attribute, std::string_view detail);

}  // namespace pkg
