// Placeholder until the package reader lands.
#include <stdexcept>

#include "installer/Unt_Main.h"

const pkg::XmlNode* TfrmMain::ReadPackage(pkg::XmlNode&, std::string&) { throw std::logic_error("ReadPackage"); }
void TfrmMain::LoadProduct(const pkg::XmlNode&, std::string&) { throw std::logic_error("LoadProduct"); }
void TfrmMain::LoadKeys(const pkg::XmlNode&, std::string&) { throw std::logic_error("LoadKeys"); }
void TfrmMain::GetPackageBaseName(std::string& name) const { name = PackageFileName; }
