// Builds a patch package: the installer image, one RAR segment per payload file, the manifest
// (declared GB2312, code page 936 text) and the 8-byte little-endian manifest length.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/package/xml_node.h"

namespace mkpatch {

// All texts are code page 936.
struct Product {
  std::string pd_name, pd_version, soft_version, pd_type, area_code, area_name;
  bool pt_ismodel = false;
  std::string pt_name, regkey;
};

struct Key {
  std::string name, val, path;
};

struct PayloadFile {
  std::string name{};
  bool isreg = false, isrun = false, isscript = false, isindex = false, isdata = false, iskeypath = false;
  std::string path{};     // written as given, e.g. "\bin"; empty for none
  std::string key{};      // comma list of key names
  std::string segment{};  // the RAR archive of the file (StoredRar, or an archive given as is)
};

struct Package {
  std::string image;
  Product product;
  std::vector<Key> keys;
  std::vector<PayloadFile> files;
};

struct BuiltPackage {
  std::string bytes;
  pkg::XmlNode root;  // the manifest's RVSPatch element, with the positions and sizes written
};

// nullopt, with `error` set, when the package would reach 2 GiB or a file has no name.
std::optional<BuiltPackage> BuildPackage(const Package& package, std::string& error);

// The manifest text of an element tree: the declaration, then the elements with their attributes in
// the order they hold them.
std::string ManifestText(const pkg::XmlNode& root);

}  // namespace mkpatch
