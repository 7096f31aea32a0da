// Messages of the platform exceptions, in the class library's wording.
#include "vcl/exceptions.h"

#include <climits>

#include "gcc12_restrict.h"

namespace vcl {

EFOpenError::EFOpenError(std::string_view fileName, std::string_view systemText)
    : Exception("Cannot open file \"" + std::string(fileName) + "\". " + std::string(systemText)) {}

EFCreateError::EFCreateError(std::string_view fileName, std::string_view systemText)
    : Exception("Cannot create file \"" + std::string(fileName) + "\". " + std::string(systemText)) {}

EWriteError::EWriteError(std::string_view fileName, std::string_view systemText)
    : Exception("Cannot write file \"" + std::string(fileName) + "\". " + std::string(systemText)) {}

EIniFileException::EIniFileException(std::string_view fileName)
    : Exception("Unable to write to " + std::string(fileName)) {}

ERegistryException ERegistryException::InvalidType(std::string_view valueName) {
  return ERegistryException("Invalid data type for '" + std::string(valueName) + "'");
}

ERegistryException ERegistryException::SetDataFailed(std::string_view valueName) {
  return ERegistryException("Failed to set data for '" + std::string(valueName) + "'");
}

EConvertError EConvertError::InvalidInteger(std::string_view text) {
  SETUP_GCC12_RESTRICT_BEGIN
  return EConvertError("'" + std::string(text) + "' is not a valid integer value");
  SETUP_GCC12_RESTRICT_END
}

int StrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) throw EConvertError::InvalidInteger(text);
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw EConvertError::InvalidInteger(text);
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) throw EConvertError::InvalidInteger(text);
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) throw EConvertError::InvalidInteger(text);
  return static_cast<int>(value);
}

}  // namespace vcl
