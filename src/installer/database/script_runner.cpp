// Placeholder until the script runner lands.
#include <stdexcept>

#include "installer/Unt_Main.h"

void TfrmMain::UpdateAccountSets(TPbFrm&, const vcl::TStringList&, std::string&) {
  throw std::logic_error("UpdateAccountSets");
}
void TfrmMain::RunScriptFile(const std::string&, const std::string&, const std::string&) {
  throw std::logic_error("RunScriptFile");
}
