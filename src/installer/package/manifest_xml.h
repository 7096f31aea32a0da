// Parses the manifest's bytes into an XmlNode tree of code-page-936 text. The encoding is ours to
// handle: a declaration naming GB2312, GBK, GB18030 or CP936 (any case) keeps the bytes as they
// stand; UTF-8 or no declaration, and UTF-16 with a byte-order mark, are converted; any other
// encoding is refused. Character and entity references are decoded here. Pure code: the caller
// composes the user's text from the kind and the detail.
#pragma once

#include <string>
#include <string_view>

#include "installer/package/xml_node.h"

namespace pkg {

struct ManifestParse {
  enum class Kind { kOk, kUnsupportedEncoding, kMalformed };
  Kind kind = Kind::kOk;
  // kUnsupportedEncoding: the declared encoding's name as written; kMalformed: the reason in ASCII.
  std::string detail;
};

// Deeper nesting of elements is refused (the tree is built recursively).
inline constexpr int kMaxManifestDepth = 256;

// On success `document`'s children are the top-level nodes (the XML declaration is none).
ManifestParse ParseManifest(std::string_view bytes, XmlNode& document);

}  // namespace pkg
