// The builder's list file: UTF-8 text, one entry a line, `#` starts a comment line.
//   product pd_name=... pd_version=... soft_version=... pd_type=... area_code=... area_name=...
//           pt_ismodel=0|1 pt_name=... regkey=...
//   key name=... val=... path=...
//   file name=... (source=<payload file> | rar=<existing .rar>) [isreg=1] [isrun=1] [isscript=1]
//        [isindex=1] [isdata=1] [iskeypath=1] [path=\sub] key=k1,k2
// A value holding blanks is enclosed in double quotes ("" inside stands for one quote).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mkpatch/package_builder.h"

namespace mkpatch {

struct ListedFile {
  PayloadFile file;       // texts converted to code page 936; segment still empty
  std::string source;     // payload file to store (UTF-8 path as written), or
  std::string rar;        // an existing archive taken as the segment unchanged
};

struct ListFile {
  Product product;
  std::vector<Key> keys;
  std::vector<ListedFile> files;
};

// nullopt, with `error` naming the line, for a malformed list.
std::optional<ListFile> ParseListFile(std::string_view utf8, std::string& error);

}  // namespace mkpatch
