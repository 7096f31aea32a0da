// Placeholder until the template data update lands.
#include <stdexcept>

#include "installer/Unt_Main.h"

void TfrmMain::UpdateTemplateData(TPbFrm&, std::string&) { throw std::logic_error("UpdateTemplateData"); }
void TfrmMain::MarkAccountSetsForUpdate() { throw std::logic_error("MarkAccountSetsForUpdate"); }
