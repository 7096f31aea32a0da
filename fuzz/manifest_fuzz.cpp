// The input as a whole package (trailer, then the manifest it points at) and as a manifest of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "installer/package/manifest_xml.h"
#include "installer/package/trailer.h"

namespace {

int Depth(const pkg::XmlNode& node) {
  int deepest = 0;
  for (const pkg::XmlNode& child : node.children) deepest = std::max(deepest, Depth(child));
  return deepest + (node.kind == pkg::XmlNode::Kind::kElement ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  pkg::XmlNode document;
  const pkg::ManifestSpan span = pkg::FindManifest(input);
  if (span.fits) {
    if (span.offset + span.length + pkg::kTrailerSize != input.size()) __builtin_trap();
    pkg::ParseManifest(input.substr(span.offset, static_cast<std::size_t>(span.length)), document);
  }
  const pkg::ManifestParse parse = pkg::ParseManifest(input, document);
  if (parse.kind != pkg::ManifestParse::Kind::kOk && !document.children.empty()) __builtin_trap();
  // the document node is an element of ours too: one level more than the manifest nests
  if (Depth(document) > pkg::kMaxManifestDepth + 1) __builtin_trap();
  return 0;
}
