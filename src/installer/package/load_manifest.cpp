// LoadProduct and LoadKeys: the Product attributes into the run state, and every Key element to its
// installation folders in the key maps.
#include <string>

#include "installer/Unt_Main.h"
#include "installer/host/host_facts.h"
#include "installer/package/attributes.h"
#include "pub/Unt_Pub.h"
#include "win/file.h"
#include "win/text.h"

void TfrmMain::LoadProduct(const pkg::XmlNode& product, std::string& error) {
  error.clear();
  const struct {
    const char* attribute;
    std::string& field;
  } kTexts[] = {
      {"pd_name", ProductName}, {"pd_version", ProductVersion}, {"pd_type", ProductType},
      {"area_code", AreaCode},  {"area_name", AreaName},        {"pt_name", PatchName},
      {"soft_version", ProductSoftVersion}, {"regkey", RegKeys},
  };
  for (const auto& text : kTexts)
    if (!pkg::ReadText(product, text.attribute, text.field, error)) return;
  TemplateMode = pkg::ReadFlag(product, "pt_ismodel");
  if (TemplateMode) GetPackageBaseName(PatchName);
  CheckProductKeys(AreaName, PatchName, RegKeys, TemplateMode, error);
}

void TfrmMain::LoadKeys(const pkg::XmlNode& keys, std::string& error) {
  for (const pkg::XmlNode& key : keys.children) {
    // every child counts as a Key, and all three attributes are read before any test
    std::string name, val, path;
    if (!pkg::ReadText(key, "name", name, error) || !pkg::ReadText(key, "val", val, error) ||
        !pkg::ReadText(key, "path", path, error))
      return;
    std::string base = ReadRegString(val, host::kPath);
    if (base.empty() || !win::DirectoryExists(base)) continue;  // no installation there: skipped silently
    // a backslash that is the second byte of a double-byte character ends no folder name
    base = win::IncludeTrailingBackslash(base);
    KeyFolders->SetValue("KEY" + name, base);
    std::string folder = base + path;
    if (!path.empty()) folder = win::IncludeTrailingBackslash(folder);
    KeyRegKeys->SetValue(name, val);
    KeyFolders->SetValue(name, folder);
  }
}
