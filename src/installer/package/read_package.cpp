// Reading the package: the trailer of the package held in memory, the manifest copied out of it and
// parsed, and its RVSPatch and Product elements.
#include <string>
#include <string_view>

#include "installer/Unt_Main.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "installer/package/manifest_xml.h"
#include "installer/package/package_name.h"
#include "installer/package/trailer.h"
#include "installer/step_error.h"

const pkg::XmlNode* TfrmMain::ReadPackage(pkg::XmlNode& document, std::string& error) {
  const std::string_view package = PackageStream->Bytes();
  const pkg::ManifestSpan span = pkg::FindManifest(package);
  if (span.fits && span.length == 0) return nullptr;  // nothing to install: the run ends as a success
  if (!span.fits) {
    SetError(error, pkg::ManifestError(std::string(msg::kTrailerTooLong) + std::to_string(span.length) +
                                       msg::kTrailerBeyond + std::to_string(package.size()) + msg::kTrailerMinus8));
    return nullptr;
  }

  // The manifest stream: a copy of its bytes, parsed into the run's document.
  const std::string manifest(package.substr(span.offset, static_cast<std::size_t>(span.length)));
  const pkg::ManifestParse parse = pkg::ParseManifest(manifest, document);
  switch (parse.kind) {
    case pkg::ManifestParse::Kind::kUnsupportedEncoding:
      SetError(error, pkg::ManifestError(msg::kXmlEncoding + parse.detail));
      return nullptr;
    case pkg::ManifestParse::Kind::kMalformed:
      SetError(error, pkg::ManifestError(msg::kXmlInvalid + parse.detail));
      return nullptr;
    case pkg::ManifestParse::Kind::kOk:
      break;
  }

  const pkg::XmlNode* root = document.FirstElement("RVSPatch");
  if (!root) {
    SetError(error, pkg::MissingElementError("RVSPatch"));
    return nullptr;
  }
  const pkg::XmlNode* product = root->FirstElement("Product");
  if (!product) SetError(error, pkg::MissingElementError("Product"));
  return product;
}

void TfrmMain::GetPackageBaseName(std::string& name) const { name = pkg::PackageBaseName(PackageFileName); }
