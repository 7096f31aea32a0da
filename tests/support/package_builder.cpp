// In-memory patch packages for tests.
#include "support/package_builder.h"

namespace testing_support {

std::string PackageBuilder::DefaultImage() { return std::string("MZ") + std::string(62, '\x90'); }

PackageBuilder::PackageBuilder(std::string image) : body_(std::move(image)) {}

std::size_t PackageBuilder::AddSegment(std::string_view bytes) {
  const std::size_t position = body_.size();
  body_.append(bytes);
  return position;
}

std::string PackageBuilder::Build(std::string_view manifest) const { return Build(manifest, manifest.size()); }

std::string PackageBuilder::Build(std::string_view manifest, std::uint64_t trailerLength) const {
  return body_ + std::string(manifest) + Trailer(trailerLength);
}

std::string Trailer(std::uint64_t length) {
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return bytes;
}

std::string GbManifest(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n" + std::string(body);
}

}  // namespace testing_support
