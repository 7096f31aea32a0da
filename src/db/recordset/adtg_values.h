// Values of the ADTG form: little-endian fixed-size fields, length-prefixed text and binary.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rs {

// The canonical text of a fixed-size value; `bytes` holds FixedWidth(adoType) bytes. nullopt when
// the value is out of its type's range (a month 13, a NaN).
std::optional<std::string> AdtgFixedValue(int adoType, const unsigned char* bytes);

// Decimal digits of a little-endian unsigned magnitude of `size` bytes (no leading zeros; "" for 0).
std::string MagnitudeDigits(const unsigned char* bytes, std::size_t size);

}  // namespace rs
