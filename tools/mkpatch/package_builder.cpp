// Lays out the package: segments back to back after the image, positions counted from the first byte.
#include "mkpatch/package_builder.h"

#include <climits>
#include <cstdint>

#include "win/text.h"

namespace mkpatch {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

pkg::XmlNode Element(std::string name, Attributes attributes) {
  pkg::XmlNode node;
  node.name = std::move(name);
  node.attributes = std::move(attributes);
  return node;
}

std::string Flag(bool value) { return value ? "1" : "0"; }

// Code page 936 trail bytes are 0x40 and above, so no byte of a double-byte character is escaped.
std::string Escape(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteElement(const pkg::XmlNode& node, std::string& out) {
  out += '<' + node.name;
  for (const auto& [name, value] : node.attributes) out += ' ' + name + "=\"" + Escape(value) + '"';
  if (node.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const pkg::XmlNode& child : node.children) WriteElement(child, out);
  out += "</" + node.name + '>';
}

}  // namespace

std::string ManifestText(const pkg::XmlNode& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
  WriteElement(root, out);
  return out;
}

std::optional<BuiltPackage> BuildPackage(const Package& package, std::string& error) {
  BuiltPackage built;
  built.bytes = package.image;

  const Product& p = package.product;
  pkg::XmlNode product = Element("Product", {{"pd_name", p.pd_name},
                                             {"pd_version", p.pd_version},
                                             {"soft_version", p.soft_version},
                                             {"pd_type", p.pd_type},
                                             {"area_code", p.area_code},
                                             {"area_name", p.area_name},
                                             {"pt_ismodel", Flag(p.pt_ismodel)},
                                             {"pt_name", p.pt_name},
                                             {"regkey", p.regkey}});
  pkg::XmlNode keys = Element("Keys", {});
  for (const Key& k : package.keys) keys.children.push_back(Element("Key", {{"name", k.name}, {"val", k.val}, {"path", k.path}}));

  pkg::XmlNode files = Element("Files", {{"count", win::IntToStr(static_cast<long long>(package.files.size()))}});
  for (const PayloadFile& f : package.files) {
    if (f.name.empty()) {
      error = "a payload file has no name";
      return std::nullopt;
    }
    const std::uint64_t position = built.bytes.size();
    if (position + f.segment.size() > static_cast<std::uint64_t>(INT_MAX)) {
      error = "the package would reach 2 GiB at file " + f.name;
      return std::nullopt;
    }
    built.bytes += f.segment;
    files.children.push_back(Element("File", {{"name", f.name},
                                              {"isreg", Flag(f.isreg)},
                                              {"isrun", Flag(f.isrun)},
                                              {"isscript", Flag(f.isscript)},
                                              {"isindex", Flag(f.isindex)},
                                              {"isdata", Flag(f.isdata)},
                                              {"iskeypath", Flag(f.iskeypath)},
                                              {"path", f.path},
                                              {"position", win::IntToStr(static_cast<long long>(position))},
                                              {"size", win::IntToStr(static_cast<long long>(f.segment.size()))},
                                              {"key", f.key}}));
  }
  product.children.push_back(std::move(keys));
  product.children.push_back(std::move(files));
  built.root = Element("RVSPatch", {});
  built.root.children.push_back(std::move(product));

  const std::string manifest = ManifestText(built.root);
  built.bytes += manifest;
  std::uint64_t length = manifest.size();
  for (int i = 0; i < 8; ++i, length >>= 8) built.bytes += static_cast<char>(length & 0xFF);
  return built;
}

}  // namespace mkpatch
