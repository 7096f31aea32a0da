// The install sequence: the steps in their fixed order, both database passes, and when the run ends.
#include "installer/Unt_Main.h"
#include "gcc12_restrict.h"
#include "installer/Unt_Pb.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "installer/step_error.h"
#include "pub/Unt_Pub.h"
#include "vcl/application.h"
#include "win/file.h"

namespace {

// The database update of one pass, after its account-set list was opened. Its failures are logged only.
void UpdateDatabases(TfrmMain& form, TPbFrm& progress, std::string& error) {
  if (!form.TemplateMode) {
    form.UpdateAccountSets(progress, *form.ScriptsBeforeIndex, error);
    if (!error.empty()) WriteLog(error);
    form.UpdateAccountSets(progress, *form.ScriptsAfterIndex, error);
    if (!error.empty()) WriteLog(error);
  } else {
    form.UpdateTemplateData(progress, error);
    if (!error.empty()) WriteLog(error);
    form.MarkAccountSetsForUpdate();
  }
}

}  // namespace

void TfrmMain::InstallPackage(const std::string& packagePath, std::string& error) {
  if (!win::FileExists(packagePath))
    return SetError(error, std::string(msg::kFileMissingPrefix) + packagePath + msg::kFileMissingSuffix);

  PackageFileName = packagePath;
  std::string baseName;
  GetPackageBaseName(baseName);
  vcl::Application.SetTitle(baseName);

  std::string answer;
  CheckRunningPrograms(answer);
  if (!answer.empty()) return;  // the user refused: quiet mode, no message
  CloseHostPrograms();

  PackageStream->LoadFromFile(PackageFileName);

  // Objects of one run: the manifest document and the progress window, freed however the run ends.
  pkg::XmlNode document;
  TPbFrm progress;

  const pkg::XmlNode* product = ReadPackage(document, error);
  if (!product) return;  // a manifest error, or a length of 0 (success with nothing installed)

  LoadProduct(*product, error);
  if (!error.empty()) return;

  const pkg::XmlNode* keys = product->FirstElement("Keys");
  if (!keys) return SetError(error, pkg::MissingElementError("Keys"));
  LoadKeys(*keys, error);
  if (!error.empty()) return;

  // First pass: the local default instance.
  SETUP_GCC12_RESTRICT_BEGIN
  DBServer = host::kDefaultServer;
  SETUP_GCC12_RESTRICT_END
  ConnectSystemDB();
  CheckVersion(error);
  if (!error.empty()) return;

  progress.Show();
  const pkg::XmlNode* files = product->FirstElement("Files");
  if (!files) return SetError(error, pkg::MissingElementError("Files"));
  DeployFiles(progress, *files, error);
  if (!error.empty()) return;

  if (SystemDBConnected) {
    OpenAccountList(error);
    if (!error.empty()) return;
    UpdateDatabases(*this, progress, error);
  }

  // Second pass: the host's named local instance.
  DBServer = host::kNamedServer;
  DBConnection->Close();
  ConnectSystemDB();
  CheckVersion(error);
  if (!error.empty()) return;
  if (SystemDBConnected) {
    OpenAccountList(error);
    if (!error.empty()) return;
    UpdateDatabases(*this, progress, error);
  }

  error.clear();
  RunDeployedPrograms();
  WritePatchList();
}
