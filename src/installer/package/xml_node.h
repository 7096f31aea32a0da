// The parsed manifest: a small owned tree of element, comment and processing-instruction nodes, with
// attribute values already decoded into code page 936. White space between elements is no node.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pkg {

struct XmlNode {
  enum class Kind { kElement, kComment, kProcessingInstruction, kText };
  Kind kind = Kind::kElement;
  std::string name;  // element name, exact; empty for comments and text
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
};

}  // namespace pkg
