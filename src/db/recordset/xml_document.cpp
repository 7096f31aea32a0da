// A tokenizer for the XML that ADO writes: elements, attributes, namespaces, references; nothing else.
#include "db/recordset/xml_document.h"

#include <algorithm>
#include <cstdint>

#include "win/text.h"

namespace rs::xml {
namespace {

// At most this many elements may be open at once; a deeper start tag fails with "elements nested
// too deep".
constexpr std::size_t kMaxDepth = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A name stops at space, at any control character or at a tag delimiter, so Name() ends before
// '=', '/', '>' or a quote.
bool IsNameEnd(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' ||
         c == '\'';
}

// An empty URI (xmlns="") gives kNone, which undeclares a default namespace. URIs not listed give
// kOther, which no Is() test in the reader asks for. Comparison goes through win::SameTextAscii.
Ns NamespaceOf(std::string_view uri) {
  if (uri.empty()) return Ns::kNone;
  if (win::SameTextAscii(uri, "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882")) return Ns::kSchema;
  if (win::SameTextAscii(uri, "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882")) return Ns::kDataType;
  if (win::SameTextAscii(uri, "urn:schemas-microsoft-com:rowset")) return Ns::kRowset;
  if (win::SameTextAscii(uri, "#RowsetSchema")) return Ns::kRowsetSchema;
  return Ns::kOther;
}

// One reference, `ref` being the text between '&' and ';'.
bool AppendReference(std::string& out, std::string_view ref) {
  // Only these five named entities are known; any other name makes the reference fail.
  static constexpr struct { std::string_view name; char c; } kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& n : kNamed)
    if (ref == n.name) return out += n.c, true;
  // Numeric references are decimal ("#65") or hexadecimal with a lowercase x ("#x41"); both append
  // 'A'.
  if (ref.size() < 2 || ref[0] != '#') return false;
  const bool hex = ref[1] == 'x';
  ref.remove_prefix(hex ? 2 : 1);
  if (ref.empty()) return false;
  std::uint32_t cp = 0;
  for (char c : ref) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    // Checked after each digit, so a long digit string fails before the 32-bit value can overflow.
    if (cp > 0x10FFFF) return false;
  }
  // Surrogate code points on their own have no UTF-8 form and are refused.
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  win::AppendUtf8(out, cp);
  return true;
}

// A single forward pass with pos_ as the cursor; nesting is tracked on an explicit stack rather
// than by recursion.
class Parser {
 public:
  Parser(std::string_view text, std::string& error) : text_(text), error_(error) {}

  std::optional<Document> Run() {
    Document document;
    Element& root = document.root;
    bool haveRoot = false;
    // Only the innermost open element's children vector ever grows. Pointers to open ancestors
    // therefore stay valid when a push reallocates that vector.
    struct Open {
      Element* element;
      std::string_view qname;
      std::size_t scopeSize;  // prefix bindings in force before it
    };
    std::vector<Open> open;
    while (true) {
      // Text between tags is skipped by jumping straight to the next '<'.
      const std::size_t lt = text_.find('<', pos_);
      pos_ = (lt == std::string_view::npos) ? text_.size() : lt;
      if (pos_ == text_.size()) {
        if (!open.empty()) return Fail("element <" + std::string(open.back().qname) + "> is not closed", pos_);
        if (!haveRoot) return Fail("no root element", pos_);
        // The string_views taken into resolved_ stay valid: emplace_back on a deque does not
        // relocate the strings already stored.
        document.resolved = std::move(resolved_);
        return document;
      }
      const std::string_view rest = text_.substr(pos_);
      if (rest.starts_with("<!--")) {
        if (!SkipPast("-->")) return Fail("comment is not closed", lt);
      } else if (rest.starts_with("<?")) {
        if (!SkipPast("?>")) return Fail("processing instruction is not closed", lt);
      } else if (rest.starts_with("<!")) {
        // DOCTYPE, CDATA and any other "<!" markup that is not a comment is rejected.
        return Fail("unsupported markup", lt);
      } else if (rest.starts_with("</")) {
        pos_ += 2;
        const std::string_view name = Name();
        SkipSpace();
        if (name.empty() || !Take('>')) return Fail("malformed end tag", lt);
        if (open.empty() || name != open.back().qname) return Fail("end tag </" + std::string(name) + "> does not match", lt);
        // Restoring the recorded size drops the xmlns bindings the closed element declared.
        scope_.resize(open.back().scopeSize);
        open.pop_back();
      } else {
        // Only one root is allowed; a second top-level start tag fails.
        if (open.empty() && haveRoot) return Fail("content after the root element", lt);
        if (open.size() >= kMaxDepth) return Fail("elements nested too deep", lt);
        // The first start tag fills document.root; every later one is appended to the innermost
        // open element.
        Element& element = open.empty() ? root : open.back().element->children.emplace_back();
        haveRoot = true;
        // The size is recorded before StartTag pushes this element's own xmlns declarations, so
        // they can be undone later.
        const std::size_t scopeSize = scope_.size();
        std::string_view qname;
        bool empty = false;
        if (!StartTag(element, qname, empty)) return std::nullopt;
        // A self-closing element gets no end tag, so its bindings are dropped at once.
        if (!empty) open.push_back({&element, qname, scopeSize});
        else scope_.resize(scopeSize);
      }
    }
  }

 private:
  std::nullopt_t Fail(const std::string& what, std::size_t at) {
    error_ = "XML recordset: " + what + " at " + LineOf(text_, at);
    return std::nullopt;
  }
  bool FailTag(const std::string& what, std::size_t at) { return Fail(what, at), false; }

  bool SkipPast(std::string_view end) {
    // The search begins after the two opening characters ("<!" or "<?").
    const std::size_t found = text_.find(end, pos_ + 2);
    if (found == std::string_view::npos) return false;
    pos_ = found + end.size();
    return true;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
    return false;
  }
  std::string_view Name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsNameEnd(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Unprefixed attributes are in no namespace. Unprefixed elements take the innermost default
  // binding, or kNone if there is none. A prefix must be bound, or the call returns false. The
  // scope is searched from the back, so inner declarations shadow outer ones.
  bool Resolve(std::string_view qname, bool isAttribute, Ns& ns, std::string_view& local) {
    const std::size_t colon = qname.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (prefix.empty() && isAttribute) return ns = Ns::kNone, true;
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it)
      if (it->first == prefix) return ns = it->second, true;
    ns = Ns::kNone;
    return prefix.empty();
  }

  // Names are resolved only after every attribute is read, because an xmlns declaration anywhere
  // in the tag applies to the element and all its attributes.
  bool StartTag(Element& element, std::string_view& qname, bool& empty) {
    const std::size_t lt = pos_++;
    element.offset = lt;
    qname = Name();
    if (qname.empty()) return FailTag("malformed start tag", lt);
    while (true) {
      SkipSpace();
      if (Take('>')) break;
      if (Take('/')) {
        if (!Take('>')) return FailTag("malformed start tag", lt);
        empty = true;
        break;
      }
      const std::size_t at = pos_;
      const std::string_view attributeName = Name();
      SkipSpace();
      if (attributeName.empty() || !Take('=')) return FailTag("malformed attribute", at);
      SkipSpace();
      if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) return FailTag("attribute value without quotes", at);
      const char quote = text_[pos_++];
      // A value runs to the next quote of the same kind. The other quote and '<' may appear inside
      // it, and whitespace is kept as written.
      const std::size_t close = text_.find(quote, pos_);
      if (close == std::string_view::npos) return FailTag("attribute value is not closed", at);
      const std::string_view raw = text_.substr(pos_, close - pos_);
      pos_ = close + 1;
      Attribute attribute;
      attribute.qname = attributeName;
      attribute.value = raw;
      // Only values containing '&' are copied; all others stay views into the document text.
      if (raw.find('&') != std::string_view::npos) {
        std::string& resolved = resolved_.emplace_back();
        if (!Unescape(raw, resolved))
          return FailTag("bad reference in attribute '" + std::string(attributeName) + "'", at);
        attribute.value = resolved;
      }
      // Namespace declarations go into the scope and are never kept as attributes.
      if (attributeName == "xmlns") scope_.emplace_back(std::string_view(), NamespaceOf(attribute.value));
      else if (attributeName.starts_with("xmlns:")) scope_.emplace_back(attributeName.substr(6), NamespaceOf(attribute.value));
      else element.attributes.push_back(std::move(attribute));
    }
    if (!Resolve(qname, false, element.ns, element.local)) return FailTag("undeclared prefix", lt);
    for (Attribute& a : element.attributes)
      if (!Resolve(a.qname, true, a.ns, a.local)) return FailTag("undeclared prefix in '" + std::string(a.qname) + "'", lt);
    return true;
  }

  static bool Unescape(std::string_view raw, std::string& out) {
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
      // Example: "a&lt;b&#x41;" becomes "a<bA". A reference without ';', or with more than 11
      // characters between '&' and ';', fails.
      const std::size_t amp = raw.find('&', i);
      out.append(raw.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
      if (amp == std::string_view::npos) break;
      const std::size_t semi = raw.find(';', amp);
      if (semi == std::string_view::npos || semi - amp > 12 || !AppendReference(out, raw.substr(amp + 1, semi - amp - 1)))
        return false;
      i = semi + 1;
    }
    return true;
  }

  std::string_view text_;
  std::string& error_;
  std::size_t pos_ = 0;
  // Pairs are pushed by StartTag and trimmed back on each end tag or self-closing tag.
  std::vector<std::pair<std::string_view, Ns>> scope_;  // prefix bindings in force, innermost last
  // Holds the copies of values that had references; it becomes Document::resolved at the end of
  // Run.
  std::deque<std::string> resolved_;
};

}  // namespace

const Attribute* Element::Find(Ns n, std::string_view name) const {
  // A linear scan; the first matching attribute wins.
  for (const Attribute& a : attributes)
    if (a.ns == n && a.local == name) return &a;
  return nullptr;
}

std::optional<Document> ParseDocument(std::string_view text, std::string& error) { return Parser(text, error).Run(); }

std::optional<std::string> Utf8FromUtf16(std::string_view bytes, bool bigEndian) {
  // An odd byte count cannot be whole UTF-16 units.
  if (bytes.size() % 2 != 0) return std::nullopt;
  auto unit = [&](std::size_t i) {
    const auto b0 = static_cast<unsigned char>(bytes[2 * i]), b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<std::uint32_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0));
  };
  const std::size_t count = bytes.size() / 2;
  std::string out;
  // Each unit yields at most three UTF-8 bytes, and a surrogate pair yields four from two units,
  // so count * 3 is enough.
  out.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 == count || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF) return std::nullopt;
      // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    win::AppendUtf8(out, cp);
  }
  return out;
}

std::string LineOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  // Lines are numbered from 1 by the newlines before the offset; a too-large offset is clamped and
  // counts the whole text.
  return "line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

}  // namespace rs::xml
