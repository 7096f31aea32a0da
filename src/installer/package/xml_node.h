// The parsed manifest: a small owned tree of element, comment, processing-instruction and text nodes,
// with names and values already decoded into code page 936. White space between elements is no node.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pkg {

struct XmlNode {
  enum class Kind { kElement, kComment, kProcessingInstruction, kText };
  Kind kind = Kind::kElement;
  std::string name;   // element name, exact; a processing instruction's target; empty otherwise
  std::string value;  // text of a text or comment node, data of a processing instruction
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;

  // The value of the attribute of that exact name; nullptr when the node has none.
  const std::string* Attribute(std::string_view attributeName) const {
    for (const auto& [n, v] : attributes)
      if (n == attributeName) return &v;
    return nullptr;
  }
  // The first child element of that exact name; nullptr when there is none.
  const XmlNode* FirstElement(std::string_view elementName) const {
    for (const XmlNode& child : children)
      if (child.kind == Kind::kElement && child.name == elementName) return &child;
    return nullptr;
  }
  // The node's name as a DOM reports it: the element's name or the instruction's target, "#comment"
  // or "#text".
  std::string_view NodeName() const {
    switch (kind) {
      case Kind::kComment: return "#comment";
      case Kind::kText: return "#text";
      default: return name;
    }
  }
};

}  // namespace pkg
