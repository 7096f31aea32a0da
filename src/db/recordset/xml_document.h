// The XML dialect of saved recordsets as a small element tree: ADO writes TAB, CR, LF and other control
// characters raw inside attribute values, which an XML 1.0 parser would refuse or normalise, so the
// values are kept as written, with only character and entity references resolved. UTF-8 in and out.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs::xml {

// The namespaces of the form, known by their URIs; prefixes are the writer's choice.
enum class Ns { kNone, kSchema, kDataType, kRowset, kRowsetSchema, kOther };

struct Attribute {
  Ns ns = Ns::kNone;
  std::string_view qname;  // as written, e.g. "rs:name"
  std::string_view local;  // "name"
  std::string_view value;  // UTF-8, references resolved (in the text or in Document::resolved)
};

struct Element {
  Ns ns = Ns::kNone;
  std::string_view local;
  std::size_t offset = 0;  // of its '<' in the document
  std::vector<Attribute> attributes;
  std::vector<Element> children;

  bool Is(Ns n, std::string_view name) const { return ns == n && local == name; }
  // The first attribute of that namespace and local name; nullptr when there is none.
  const Attribute* Find(Ns n, std::string_view name) const;
};

struct Document {
  Element root;
  std::deque<std::string> resolved;  // the attribute values that held references, resolved
};

// Parses a whole document (UTF-8, without byte-order mark); the tree refers to `text`, which must
// outlive it. Comments and processing instructions are skipped, text between elements is ignored.
// nullopt with `error` for anything malformed: unclosed or mismatched elements, bad references,
// undeclared prefixes.
std::optional<Document> ParseDocument(std::string_view text, std::string& error);

// UTF-16 text (after its byte-order mark) as UTF-8; nullopt for an odd length or a broken surrogate pair.
std::optional<std::string> Utf8FromUtf16(std::string_view bytes, bool bigEndian);

// "line N" of an offset, for messages.
std::string LineOf(std::string_view text, std::size_t offset);

}  // namespace rs::xml
