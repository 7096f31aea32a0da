#include "installer/package/trailer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/package_builder.h"

namespace {

using testing_support::PackageBuilder;
using testing_support::Trailer;

TEST(FindManifest, LengthAgainstThePackageSize) {
  const PackageBuilder builder;  // a 64-byte image
  const std::string manifest = "<RVSPatch/>";
  const std::uint64_t image = builder.Body().size();
  const struct {
    const char* why;
    std::string package;
    std::uint64_t length;
    bool fits;
    std::size_t offset;
  } kCases[] = {
      {"manifest after the image", builder.Build(manifest), manifest.size(), true, 64},
      {"length 0: nothing to read", builder.Build(manifest, 0), 0, true, 64 + manifest.size()},
      {"exactly the size minus 8: the manifest starts at byte 0", builder.Build(manifest, image + manifest.size()),
       image + manifest.size(), true, 0},
      {"one more than the size minus 8", builder.Build(manifest, image + manifest.size() + 1),
       image + manifest.size() + 1, false, 0},
      {"highest bit set", builder.Build(manifest, 0x8000000000000000ull | manifest.size()),
       0x8000000000000000ull | manifest.size(), false, 0},
      {"high dword must not wrap on i686", builder.Build(manifest, 0x100000000ull + manifest.size()),
       0x100000000ull + manifest.size(), false, 0},
      {"a trailer alone holding 0", Trailer(0), 0, true, 0},
      {"shorter than a trailer", std::string(7, '\0'), 0, false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const pkg::ManifestSpan span = pkg::FindManifest(c.package);
    EXPECT_EQ(span.length, c.length);
    EXPECT_EQ(span.fits, c.fits);
    if (c.fits) {
      EXPECT_EQ(span.offset, c.offset);
    }
  }
}

TEST(FindManifest, ReadsAllEightBytesLittleEndian) {
  const std::string package = std::string(16, 'x') + std::string("\x08\x00\x00\x00\x00\x00\x00\x00", 8);
  EXPECT_EQ(pkg::FindManifest(package).length, 8u);
  EXPECT_EQ(pkg::FindManifest(std::string(300, 'x') + Trailer(0x0102)).length, 0x0102u);
  EXPECT_EQ(pkg::FindManifest(std::string(8, '\xff')).length, ~std::uint64_t{0});
}

}  // namespace
