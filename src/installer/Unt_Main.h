// The main window object: never shown; it holds the embedded archiver program and the state of one
// run, and its methods are the steps of the install sequence.
#pragma once

#include <memory>
#include <string>

#include "db/ado.h"
#include "installer/host/close_request.h"
#include "installer/package/xml_node.h"
#include "save_object/SaveObjectUnit.h"
#include "vcl/memory_stream.h"
#include "vcl/string_list.h"

class TPbFrm;

class TfrmMain {
 public:
  // Reads the form resource (which restores svbjct1 with the carried archiver), then FormCreate.
  TfrmMain();
  // FormDestroy, then the form's components.
  ~TfrmMain();
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  void FormCreate();
  void FormDestroy();

  // The install sequence on the package file; the error text is its only result.
  void InstallPackage(const std::string& packagePath, std::string& error);

  // Package and manifest reader.
  // Finds the manifest through the trailer of PackageStream and parses it into `document`. Returns the
  // Product element; nullptr when the run ends here (the error text set, or empty for a length of 0).
  const pkg::XmlNode* ReadPackage(pkg::XmlNode& document, std::string& error);
  void LoadProduct(const pkg::XmlNode& product, std::string& error);
  void LoadKeys(const pkg::XmlNode& keys, std::string& error);
  void GetPackageBaseName(std::string& name) const;

  // Host coordination.
  void CheckRunningPrograms(std::string& answer);
  // `pause` is the wait's pause of 30 ms (the real sleep unless a test passes its own).
  void CloseHostPrograms(const host::Pause& pause = host::SleepMilliseconds);
  void ReadHostMainHandle(std::string& value);
  void CheckProductKeys(const std::string& areaName, const std::string& patchName, const std::string& regKeys,
                        bool templateMode, std::string& error);
  void WritePatchList();

  // File deployment.
  void DeployFiles(TPbFrm& progress, const pkg::XmlNode& files, std::string& error);
  // What ExtractSegment leaves as the target.
  enum class Extraction {
    kNew,       // a file that this run extracted
    kOldInUse,  // the old target, which could be neither moved aside nor deleted; counts as extracted
    kOldKept,   // the old target, which no aside name could be had for and the archiver did not replace
    kNone,      // no target; with `keepOld` the old one is back
  };
  struct Extracted {
    Extraction what;
    unsigned long error = 0;  // with kOldInUse and kOldKept: the Win32 error that kept the old target
  };
  // With `keepOld` an old target is moved aside in its folder and comes back when no new one could be
  // extracted; without, it is deleted first. The segment archive is removed however this ends.
  Extracted ExtractSegment(vcl::TMemoryStream& segment, const std::string& archiverPath, const std::string& target,
                           bool keepOld);
  void RunDeployedPrograms();

  // Database connections, version check and account-set list.
  void ConnectSystemDB();
  void CheckVersion(std::string& error);
  void ReadSystemVersion(std::string& dbVersion, std::string& softVersion);
  void OpenAccountList(std::string& error);
  bool ConnectAccountDB(const std::string& catalog);

  // SQL script runner.
  void UpdateAccountSets(TPbFrm& progress, const vcl::TStringList& scripts, std::string& error);
  void RunScriptFile(const std::string& id, const std::string& name, const std::string& scriptFile);

  // Template data update and account-set flag.
  void UpdateTemplateData(TPbFrm& progress, std::string& error);
  void MarkAccountSetsForUpdate();

  // The embedded file component that carries the archiver program.
  std::unique_ptr<TSaveObject> svbjct1;

  // Run state.
  bool QuietMode = false;
  std::string ProductName;
  std::string ProductVersion;
  std::string ProductType;
  std::string RegKeys;
  std::string AreaCode;
  std::string AreaName;
  std::string PatchName;
  std::string IndexFileName;
  std::string PackageFileName;
  std::string ProductSoftVersion;
  std::unique_ptr<vcl::TStringList> RunList;
  std::unique_ptr<vcl::TStringList> ScriptsBeforeIndex;
  std::unique_ptr<vcl::TStringList> ScriptsAfterIndex;
  std::unique_ptr<vcl::TStringList> KeyFolders;
  std::unique_ptr<vcl::TStringList> KeyRegKeys;
  bool TemplateMode = false;
  std::unique_ptr<vcl::TMemoryStream> PackageStream;
  std::unique_ptr<db::TADOQuery> AccountQuery;
  std::unique_ptr<db::TADOConnection> DBConnection;
  bool SystemDBConnected = false;
  std::string DBServer;
};

// While RunPatch runs, the one main window object.
extern TfrmMain* frmMain;

// Creates the main window, runs the install sequence on the program's own file and reports the outcome.
void RunPatch();
