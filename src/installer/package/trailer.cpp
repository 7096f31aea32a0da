// Finds the manifest through the 8-byte length trailer.
#include "installer/package/trailer.h"

namespace pkg {

ManifestSpan FindManifest(std::string_view package) {
  ManifestSpan span;
  if (package.size() < kTrailerSize) return span;
  const std::size_t end = package.size() - kTrailerSize;
  for (std::size_t i = 0; i < kTrailerSize; ++i)
    span.length |= std::uint64_t{static_cast<unsigned char>(package[end + i])} << (8 * i);
  // compared in 64 bits: size_t has 32 on i686, and a length with its highest bit set is no fit either
  span.fits = span.length <= std::uint64_t{end};
  if (span.fits) span.offset = end - static_cast<std::size_t>(span.length);
  return span;
}

}  // namespace pkg
