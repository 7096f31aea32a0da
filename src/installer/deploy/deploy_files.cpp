// Placeholder until file deployment lands.
#include <stdexcept>

#include "installer/Unt_Main.h"

void TfrmMain::DeployFiles(TPbFrm&, const pkg::XmlNode&, std::string&) { throw std::logic_error("DeployFiles"); }
void TfrmMain::ExtractSegment(vcl::TMemoryStream&, const std::string&, const std::string&) {
  throw std::logic_error("ExtractSegment");
}
void TfrmMain::RunDeployedPrograms() { throw std::logic_error("RunDeployedPrograms"); }
