// Reads the list file: entries of name=value words; manifest texts are converted to code page 936.
#include "mkpatch/list_file.h"

#include <map>

#include "win/text.h"

namespace mkpatch {
namespace {

using Words = std::map<std::string, std::string>;

// Splits one line into its entry kind and name=value words; false for a malformed line.
bool SplitLine(std::string_view line, std::string& kind, Words& words, std::string& why) {
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  skipBlanks();
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') kind += line[i++];
  for (skipBlanks(); i < line.size(); skipBlanks()) {
    std::string name;
    while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') name += line[i++];
    if (i == line.size() || line[i] != '=') return why = "expected name=value at \"" + name + "\"", false;
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size()) return why = "unclosed quote in " + name, false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            value += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += line[i];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') value += line[i++];
    }
    if (!words.emplace(name, value).second) return why = "duplicate " + name, false;
  }
  return true;
}

// Takes the words of `allowed` out of `words` into code page 936 texts; false for a word not allowed
// or text that is no UTF-8.
bool Take(Words& words, std::initializer_list<std::pair<const char*, std::string*>> allowed, std::string& why) {
  for (const auto& [name, target] : allowed) {
    const auto it = words.find(name);
    if (it == words.end()) continue;
    const std::optional<std::string> text = win::NarrowFromUtf8(it->second);
    if (!text) return why = std::string(name) + " is not UTF-8", false;
    *target = *text;
    words.erase(it);
  }
  if (!words.empty()) return why = "unknown word " + words.begin()->first, false;
  return true;
}

bool Flag(Words& words, const char* name, bool& flag, std::string& why) {
  const auto it = words.find(name);
  if (it == words.end()) return true;
  if (it->second != "0" && it->second != "1") return why = std::string(name) + " must be 0 or 1", false;
  flag = it->second == "1";
  words.erase(it);
  return true;
}

bool Move(Words& words, const char* name, std::string& target) {
  const auto it = words.find(name);
  if (it == words.end()) return false;
  target = it->second;
  words.erase(it);
  return true;
}

bool ReadEntry(const std::string& kind, Words& words, ListFile& list, bool& productSeen, std::string& why) {
  if (kind == "product") {
    if (productSeen) return why = "a second product line", false;
    productSeen = true;
    Product& p = list.product;
    if (!Flag(words, "pt_ismodel", p.pt_ismodel, why)) return false;
    return Take(words,
                {{"pd_name", &p.pd_name}, {"pd_version", &p.pd_version}, {"soft_version", &p.soft_version},
                 {"pd_type", &p.pd_type}, {"area_code", &p.area_code}, {"area_name", &p.area_name},
                 {"pt_name", &p.pt_name}, {"regkey", &p.regkey}},
                why);
  }
  if (kind == "key") {
    Key& k = list.keys.emplace_back();
    if (!Take(words, {{"name", &k.name}, {"val", &k.val}, {"path", &k.path}}, why)) return false;
    if (k.name.empty()) return why = "a key needs a name", false;
    return true;
  }
  if (kind == "file") {
    ListedFile& entry = list.files.emplace_back();
    PayloadFile& f = entry.file;
    const bool hasSource = Move(words, "source", entry.source);
    const bool hasRar = Move(words, "rar", entry.rar);
    if (hasSource == hasRar) return why = "a file needs either source= or rar=", false;
    for (const auto& [name, flag] : {std::pair{"isreg", &f.isreg}, {"isrun", &f.isrun}, {"isscript", &f.isscript},
                                     {"isindex", &f.isindex}, {"isdata", &f.isdata}, {"iskeypath", &f.iskeypath}})
      if (!Flag(words, name, *flag, why)) return false;
    if (!Take(words, {{"name", &f.name}, {"path", &f.path}, {"key", &f.key}}, why)) return false;
    if (f.name.empty()) return why = "a file needs a name", false;
    return true;
  }
  return why = "unknown entry \"" + kind + "\"", false;
}

}  // namespace

std::optional<ListFile> ParseListFile(std::string_view utf8, std::string& error) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  ListFile list;
  bool productSeen = false;
  int lineNumber = 0;
  while (!utf8.empty()) {
    ++lineNumber;
    const std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string trimmed = win::Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;

    std::string kind, why;
    Words words;
    if (!SplitLine(trimmed, kind, words, why) || !ReadEntry(kind, words, list, productSeen, why)) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    }
  }
  if (!productSeen) {
    error = "no product line";
    return std::nullopt;
  }
  return list;
}

}  // namespace mkpatch
