// String lists of the class library: lines, name=value access with names compared without regard to
// the case of Latin letters, the comma-text split, and text split into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TStringList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
  const std::vector<std::string>& Items() const { return items_; }
  void Add(std::string line) { items_.push_back(std::move(line)); }
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }

  // Index of the first line whose name (the text before its first '=') equals `name`; -1 when none.
  int IndexOfName(std::string_view name) const;
  // The text after the first '=' of the line named `name`; empty when there is no such line.
  std::string Values(std::string_view name) const;
  // Replaces the value of the line named `name`, or adds "name=value". An empty value deletes the line.
  void SetValue(std::string_view name, std::string_view value);

  // Replaces the lines by the items of a comma text: split at commas and at blanks and control
  // characters outside double quotes; a quoted item keeps its blanks and commas ("" stands for ").
  void SetCommaText(std::string_view text);

  // Replaces the lines by the lines of `text`: a line ends at CR, LF or CR LF; a line break at the end
  // adds no empty line; a NUL byte ends the text.
  void SetText(std::string_view text);
  // Every line followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> items_;
};

}  // namespace vcl
