// The package's last 8 bytes: the manifest's length, an unsigned little-endian 64-bit number. The
// manifest is the bytes that end where the trailer begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pkg {

inline constexpr std::size_t kTrailerSize = 8;

struct ManifestSpan {
  std::uint64_t length = 0;  // the trailer's value
  bool fits = false;         // the length is at most the package's size minus 8
  std::size_t offset = 0;    // where the manifest starts, when it fits
};

// A package shorter than the trailer holds no length that fits.
ManifestSpan FindManifest(std::string_view package);

}  // namespace pkg
