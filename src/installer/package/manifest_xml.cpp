// The manifest's encoding, well-formedness and references; RapidXML finds the structure.
#include "installer/package/manifest_xml.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <optional>

#include "win/text.h"

namespace pkg {
namespace {

using Result = ManifestParse;

Result Malformed(std::string reason) { return {Result::Kind::kMalformed, std::move(reason)}; }

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SameAsciiNoCase(std::string_view a, std::string_view b) { return win::SameTextAscii(a, b); }

// The value of the declaration's `encoding` pseudo-attribute. False when the declaration does not
// read as name="value" pairs up to "?>".
bool DeclaredEncoding(std::string_view text, std::optional<std::string>& encoding) {
  constexpr std::string_view kOpen = "<?xml";
  // A declaration starts only with "<?xml" followed by white space, so "<?xml-stylesheet" or text
  // without one returns true with `encoding` unset, and the caller then reads the bytes as UTF-8.
  if (text.substr(0, kOpen.size()) != kOpen || text.size() == kOpen.size() || !IsXmlSpace(text[kOpen.size()]))
    return true;  // no declaration
  std::size_t i = kOpen.size();
  for (;;) {
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
    // Reaching "?>" ends the scan. If the text ends first, the name read below is empty and the
    // function returns false.
    if (text.substr(i, 2) == "?>") return true;
    const std::size_t nameStart = i;
    while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '=' && text[i] != '?') ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
    if (name.empty() || i >= text.size() || text[i] != '=') return false;
    ++i;
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    const char quote = text[i++];
    // The value ends at the next quote of the same kind, so "a'b" is one value. A repeated
    // `encoding` pseudo-attribute overwrites the earlier one, so the last one wins.
    const std::size_t end = text.find(quote, i);
    if (end == std::string_view::npos) return false;
    if (name == "encoding") encoding = std::string(text.substr(i, end - i));
    i = end + 1;
  }
}

// The manifest as code-page-936 text, or the failure.
Result DecodeBytes(std::string_view bytes, std::string& text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // FF FE marks little-endian and FE FF big-endian UTF-16. The bytes after the mark are paired
  // into units: FF FE 3C 00 gives 0x003C, '<'. No declaration is consulted on this path.
  if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    if (bytes.size() % 2 != 0) return Malformed("UTF-16 text of odd length");
    const bool little = byte(0) == 0xFF;
    std::u16string units;
    for (std::size_t i = 2; i < bytes.size(); i += 2)
      units += static_cast<char16_t>(little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1));
    std::optional<std::string> narrow = win::NarrowFromUtf16(units);
    if (!narrow) return Malformed("invalid UTF-16 text");
    text = std::move(*narrow);
    return {};
  }
  // After a UTF-8 byte-order mark is stripped, the declaration still decides. A mark followed by
  // encoding="GBK" keeps the remaining bytes unchanged.
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) bytes.remove_prefix(3);

  std::optional<std::string> encoding;
  if (!DeclaredEncoding(bytes, encoding)) return Malformed("malformed XML declaration");
  if (encoding) {
    // Legacy names keep the bytes exactly as given, without checking that they are valid
    // code-page-936 text.
    for (const char* legacy : {"GB2312", "GBK", "GB18030", "CP936"}) {
      if (SameAsciiNoCase(*encoding, legacy)) {
        text.assign(bytes);
        return {};
      }
    }
    // Any other declared name, for example ISO-8859-1, is returned as written for the caller's
    // message.
    if (!SameAsciiNoCase(*encoding, "UTF-8")) return {Result::Kind::kUnsupportedEncoding, *encoding};
  }
  std::optional<std::string> narrow = win::NarrowFromUtf8(bytes);
  if (!narrow) return Malformed("invalid UTF-8 text");
  text = std::move(*narrow);
  return {};
}

std::string LineOf(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return " (line " + std::to_string(line) + ")";
}

// What the markup holds before RapidXML sees it: the deepest nesting of elements, found without
// recursion so that RapidXML's recursive descent only runs on text it can take, and where a document
// type declaration begins. Comments, CDATA, instructions and quoted attribute values are stepped over;
// what does not close is left for the parser to report.
struct MarkupScan {
  // The greatest number of open elements seen at once.
  int deepest = 0;
  // npos means the text has no document type declaration.
  std::size_t doctype = std::string_view::npos;
};

MarkupScan ScanMarkup(std::string_view text) {
  MarkupScan scan;
  int depth = 0;
  // A missing terminator yields text.size(). The loop's next find from there returns npos, which
  // ends the scan.
  const auto skipPast = [&](std::size_t from, std::string_view end) {
    const std::size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
  };
  // Each pass starts at a '<'. Every branch leaves `i` past the construct, and the loop step finds
  // the next '<'.
  for (std::size_t i = text.find('<'); i < text.size(); i = text.find('<', i)) {
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 4) == "<!--") {
      i = skipPast(i + 4, "-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      i = skipPast(i + 9, "]]>");
    } else if (rest.substr(0, 2) == "<?") {
      i = skipPast(i + 2, "?>");
    } else if (SameAsciiNoCase(rest.substr(0, 9), "<!DOCTYPE")) {
      // its internal subset nests brackets and may hold markup that the count cannot follow
      scan.doctype = i;
      return scan;
    } else if (rest.substr(0, 2) == "<!" || rest.substr(0, 2) == "</") {
      // An end tag lowers the depth but never below zero. Other "<!" declarations are skipped to
      // the next '>'.
      if (rest[1] == '/' && depth > 0) --depth;
      i = skipPast(i + 2, ">");
    } else {
      // A start tag runs to the first '>' outside quotes, so a '>' inside an attribute value does
      // not end it.
      std::size_t j = i + 1;
      char quote = 0;
      for (; j < text.size(); ++j) {
        if (quote) {
          if (text[j] == quote) quote = 0;
        } else if (text[j] == '"' || text[j] == '\'') {
          quote = text[j];
        } else if (text[j] == '>') {
          break;
        }
      }
      // "<a/>" adds no level, while an unterminated tag counts as one. For "<a><b/><c></c></a>"
      // the depth goes 1, 1, 2, 1, 0, giving `deepest` = 2.
      if (j >= text.size() || text[j - 1] != '/') scan.deepest = std::max(scan.deepest, ++depth);
      i = j;
    }
  }
  return scan;
}

// These are the characters XML allows. Surrogates, 0xFFFE, 0xFFFF and most control characters are
// excluded.
bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// One character of code point `c` in code page 936 ('?' when the code page lacks it).
std::string CharacterOf(std::uint32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  std::u16string units;
  // Code points above 0xFFFF become a surrogate pair. For 0x1F600: 0x1F600 - 0x10000 = 0xF600,
  // whose high part gives 0xD83D and low ten bits give 0xDE00.
  if (c >= 0x10000) {
    units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    units += static_cast<char16_t>(c);
  }
  return win::NarrowFromUtf16(units).value_or("?");
}

// Decodes `&name;`, `&#digits;` and `&#xhex;` into `out`. In an attribute value a literal tab or line
// break becomes a blank (line ends are already LF) and '<' is refused.
bool DecodeReferences(std::string_view raw, bool attribute, std::string& out, std::string& reason) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (attribute && c == '<') {
      reason = "'<' in an attribute value";
      return false;
    }
    if (c != '&') {
      out += (attribute && (c == '\t' || c == '\n')) ? ' ' : c;
      continue;
    }
    const std::size_t semicolon = raw.find(';', i + 1);
    // The ';' must lie within 12 bytes of the '&', so reference names longer than 11 bytes are
    // refused. "&#x10FFFF;" is 9 bytes to its ';'.
    if (semicolon == std::string_view::npos || semicolon - i > 12) {
      reason = "'&' that starts no reference";
      return false;
    }
    const std::string_view name = raw.substr(i + 1, semicolon - i - 1);
    // `i` jumps to the ';', and the loop increment steps past it.
    i = semicolon;
    static constexpr struct {
      std::string_view name;
      char c;
    } kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool known = false;
    for (const auto& e : kEntities) {
      if (name == e.name) {
        out += e.c;
        known = true;
      }
    }
    if (known) continue;
    const bool numeric = !name.empty() && name[0] == '#';
    // Only a lowercase "#x" introduces hex. "&#X41;" is read as decimal and fails on the 'X'.
    const bool hex = numeric && name.substr(0, 2) == "#x";
    const std::string_view digits = numeric ? name.substr(hex ? 2 : 1) : std::string_view();
    std::uint32_t code = 0;
    bool valid = !digits.empty();
    for (const char d : digits) {
      if (!valid) break;
      int v = -1;
      if (d >= '0' && d <= '9') v = d - '0';
      if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
      if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
      // Checking before each multiply stops accumulation once the value passes 0x10FFFF. Since the
      // prior value is at most 0x10FFFF, the last digit cannot wrap 32 bits, and IsXmlChar rejects
      // anything that ends too large.
      valid = v >= 0 && code <= 0x10FFFF;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    }
    // "&#;", an unknown name such as "&nbsp;", and "&#0;" all fail here.
    if (!valid || !IsXmlChar(code)) {
      reason = "unknown or invalid reference &" + std::string(name) + ";";
      return false;
    }
    out += CharacterOf(code);
  }
  return true;
}

using RapidNode = rapidxml::xml_node<char>;

// Parsing without string terminators leaves names and values unterminated, so the view takes its
// size from RapidXML.
std::string_view NameOf(const rapidxml::xml_base<char>& b) { return {b.name(), b.name_size()}; }
std::string_view ValueOf(const rapidxml::xml_base<char>& b) { return {b.value(), b.value_size()}; }

bool Convert(const RapidNode& from, XmlNode& to, std::string& reason);

bool ConvertChildren(const RapidNode& from, XmlNode& to, std::string& reason) {
  // Children are kept in document order. The first failing child stops the walk and leaves `to`
  // partly filled; ParseManifest clears it in that case.
  for (const RapidNode* child = from.first_node(); child; child = child->next_sibling()) {
    XmlNode node;
    switch (child->type()) {
      case rapidxml::node_element:
      case rapidxml::node_data:
      case rapidxml::node_cdata:
      case rapidxml::node_comment:
      case rapidxml::node_pi:
        if (!Convert(*child, node, reason)) return false;
        to.children.push_back(std::move(node));
        break;
      default:  // the declaration and a document type are no nodes of ours
        break;
    }
  }
  return true;
}

bool Convert(const RapidNode& from, XmlNode& to, std::string& reason) {
  switch (from.type()) {
    case rapidxml::node_element:
      to.kind = XmlNode::Kind::kElement;
      to.name = NameOf(from);
      for (const rapidxml::xml_attribute<char>* a = from.first_attribute(); a; a = a->next_attribute()) {
        std::string value;
        // Values are decoded before the duplicate test, so a bad reference is reported ahead of a
        // repeated name. Names compare exactly, case included.
        if (!DecodeReferences(ValueOf(*a), true, value, reason)) return false;
        if (to.Attribute(NameOf(*a))) {
          reason = "attribute " + std::string(NameOf(*a)) + " given twice";
          return false;
        }
        to.attributes.emplace_back(NameOf(*a), std::move(value));
      }
      // This recursion is bounded because ParseManifest refuses nesting deeper than
      // kMaxManifestDepth before parsing.
      return ConvertChildren(from, to, reason);
    case rapidxml::node_data:
      to.kind = XmlNode::Kind::kText;
      // Unlike attribute values, text keeps its tabs and line breaks.
      return DecodeReferences(ValueOf(from), false, to.value, reason);
    case rapidxml::node_cdata:
      to.kind = XmlNode::Kind::kText;
      // CDATA is taken verbatim with no reference decoding, and becomes the same kind of node as
      // text.
      to.value = ValueOf(from);
      return true;
    case rapidxml::node_comment:
      to.kind = XmlNode::Kind::kComment;
      to.value = ValueOf(from);
      return true;
    // ConvertChildren passes only processing instructions to this branch.
    default:
      to.kind = XmlNode::Kind::kProcessingInstruction;
      to.name = NameOf(from);
      to.value = ValueOf(from);
      return true;
  }
}

}  // namespace

ManifestParse ParseManifest(std::string_view bytes, XmlNode& document) {
  // The document is emptied first, so every failure leaves it empty.
  document = XmlNode{};
  std::string text;
  if (Result decoded = DecodeBytes(bytes, text); decoded.kind != Result::Kind::kOk) return decoded;

  // Line ends become LF, as an XML processor reads them; a NUL is no character of XML.
  std::string buffer;
  // The extra byte holds the terminator appended after the scans.
  buffer.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return Malformed("NUL character" + LineOf(buffer, buffer.size()));
    // A CR LF pair and a lone CR each become one LF, so "a\r\r\nb" becomes "a\n\nb".
    if (text[i] == '\r') {
      buffer += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      buffer += text[i];
    }
  }
  // The scan runs on the normalized text, so its offsets match those that LineOf and the parser's
  // error use.
  const MarkupScan scan = ScanMarkup(buffer);
  if (scan.doctype != std::string_view::npos)
    return Malformed("document type declaration" + LineOf(buffer, scan.doctype));
  if (scan.deepest > kMaxManifestDepth)
    return Malformed("elements nested deeper than " + std::to_string(kMaxManifestDepth));
  // RapidXML reads up to a NUL. The NUL is appended after the scans, so they never see it.
  buffer += '\0';

  // Entity translation is left to DecodeReferences for its stricter checks. Element values are
  // off, so text stays in its own data nodes, and end-tag names must match their start tags.
  constexpr int kFlags = rapidxml::parse_no_string_terminators | rapidxml::parse_no_entity_translation |
                         rapidxml::parse_no_element_values | rapidxml::parse_comment_nodes |
                         rapidxml::parse_pi_nodes | rapidxml::parse_validate_closing_tags;
  rapidxml::xml_document<char> parsed;
  try {
    parsed.parse<kFlags>(buffer.data());
  } catch (const rapidxml::parse_error& e) {
    // The error points into `buffer`, and its offset gives the reported line.
    const std::size_t offset = static_cast<std::size_t>(e.where<char>() - buffer.data());
    return Malformed(e.what() + LineOf(buffer, offset));
  }

  int roots = 0;
  for (const RapidNode* node = parsed.first_node(); node; node = node->next_sibling())
    if (node->type() == rapidxml::node_element) ++roots;
  // Several top-level elements are refused here. Zero is accepted, and the caller then reports the
  // missing RVSPatch element.
  if (roots > 1) return Malformed("more than one root element");

  std::string reason;
  if (!ConvertChildren(parsed, document, reason)) {
    // A partly converted tree is dropped, so the caller never sees half a document.
    document = XmlNode{};
    return Malformed(reason);
  }
  return {};
}

}  // namespace pkg
