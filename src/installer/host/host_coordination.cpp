// Placeholder until host coordination lands.
#include <stdexcept>

#include "installer/Unt_Main.h"

void TfrmMain::CheckRunningPrograms(std::string& answer) { answer.clear(); }
void TfrmMain::CloseHostPrograms() {}
void TfrmMain::ReadHostMainHandle(std::string& value) { value.clear(); }
void TfrmMain::CheckProductKeys(const std::string&, const std::string&, const std::string&, bool, std::string&) {
  throw std::logic_error("CheckProductKeys");
}
void TfrmMain::WritePatchList() { throw std::logic_error("WritePatchList"); }
