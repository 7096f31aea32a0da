// Placeholder until the database connections land.
#include <stdexcept>

#include "installer/Unt_Main.h"

void TfrmMain::ConnectSystemDB() { SystemDBConnected = false; }
void TfrmMain::CheckVersion(std::string& error) { error.clear(); }
void TfrmMain::ReadSystemVersion(std::string& dbVersion, std::string& softVersion) {
  dbVersion.clear();
  softVersion.clear();
}
void TfrmMain::OpenAccountList(std::string&) { throw std::logic_error("OpenAccountList"); }
bool TfrmMain::ConnectAccountDB(const std::string&) { throw std::logic_error("ConnectAccountDB"); }
