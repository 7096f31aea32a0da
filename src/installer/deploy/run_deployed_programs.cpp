// RunDeployedPrograms: the collected programs in list order; the manager is not awaited.
#include "installer/Unt_Main.h"
#include "installer/deploy/deploy_rules.h"
#include "installer/deploy/file_ops.h"
#include "pub/Unt_Pub.h"

void TfrmMain::RunDeployedPrograms() {
  for (const std::string& entry : RunList->Items()) {
    const bool wait = !deploy::IsManagerEntry(entry);
    deploy::CloseProcessHandle(RunProgram("\"" + entry + "\"", wait, false));
  }
}
