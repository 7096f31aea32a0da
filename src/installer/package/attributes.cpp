// Attribute kinds of the manifest and the texts of their errors.
#include "installer/package/attributes.h"

#include <climits>

#include "installer/messages.h"
#include "installer/step_error.h"

namespace pkg {

std::string ManifestError(std::string_view detail) { return std::string(msg::kManifestError) + std::string(detail); }

std::string MissingElementError(std::string_view elementName) {
  return ManifestError(std::string(msg::kMissingElement) + std::string(elementName));
}

std::string AttributeError(const XmlNode& element, std::string_view attribute, std::string_view detail) {
  return ManifestError(std::string(msg::kElementPrefix) + std::string(element.NodeName()) + msg::kAttributePrefix +
                       std::string(attribute) + std::string(detail));
}

bool ReadText(const XmlNode& element, std::string_view attribute, std::string& value, std::string& error) {
  const std::string* found = element.Attribute(attribute);
  if (!found) {
    SetError(error, ManifestError(std::string(msg::kElementPrefix) + std::string(element.NodeName()) + msg::kMissingAttribute +
                                  std::string(attribute)));
    return false;
  }
  value = *found;
  return true;
}

bool ReadFlag(const XmlNode& element, std::string_view attribute) {
  const std::string* found = element.Attribute(attribute);
  return found && *found == "1";
}

bool ParseNumber(std::string_view text, int& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  // leading zeros are no reason to refuse: the value is judged, not the length
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
    if (number > kLimit) number = kLimit + 1;  // out of range already; keep reading for a non-digit
  }
  if (negative) number = -number;
  if (number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

bool ReadNumber(const XmlNode& element, std::string_view attribute, int& value, std::string& error) {
  std::string text;
  if (!ReadText(element, attribute, text, error)) return false;
  if (!ParseNumber(text, value)) {
    SetError(error, AttributeError(element, attribute, msg::kNotANumber + text));
    return false;
  }
  return true;
}

}  // namespace pkg
