// Patch packages made in memory for tests: an image, the segments back to back, the manifest and the
// 8-byte little-endian length trailer.
//
//   PackageBuilder builder;                                 // a small fake image
//   const std::size_t position = builder.AddSegment(rar);   // absolute offset for File@position
//   const std::string package = builder.Build(GbManifest("<RVSPatch>...</RVSPatch>"));
//   builder.Build(manifest, 0) gives a trailer of 0 (the manifest's bytes stay in the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

class PackageBuilder {
 public:
  explicit PackageBuilder(std::string image = DefaultImage());
  // Appends one segment; returns its offset from the start of the package.
  std::size_t AddSegment(std::string_view bytes);
  // Image, segments, manifest and a trailer holding the manifest's length.
  std::string Build(std::string_view manifest) const;
  // The same with `trailerLength` in the trailer, whatever the manifest's length.
  std::string Build(std::string_view manifest, std::uint64_t trailerLength) const;
  // Image and segments so far.
  const std::string& Body() const { return body_; }

  static std::string DefaultImage();

 private:
  std::string body_;
};

// The 8 bytes of a trailer.
std::string Trailer(std::uint64_t length);

// `body` after the declaration that a builder writes: version 1.0, encoding GB2312, then CR LF.
std::string GbManifest(std::string_view body);

}  // namespace testing_support
