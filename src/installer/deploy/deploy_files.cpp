// DeployFiles: every File element of the manifest into each installation that its key list names.
#include <set>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/deploy/deploy_rules.h"
#include "installer/deploy/file_ops.h"
#include "installer/deploy/old_target.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "installer/package/attributes.h"
#include "installer/step_error.h"
#include "pub/Unt_Pub.h"
#include "vcl/application.h"
#include "win/file.h"
#include "win/replacing_file.h"
#include "win/text.h"

namespace {

// The attributes of one File element, read before any installation is served.
struct FileEntry {
  std::string name, upperName, path, key;
  int position = 0, size = 0;
  bool isreg = false, isrun = false, isscript = false, isindex = false, isdata = false, iskeypath = false;
};

std::string SegmentError(const FileEntry& file, std::string_view detail) {
  return pkg::ManifestError(std::string(msg::kSegmentPrefix) + file.name + std::string(detail));
}

// False, with the manifest error set, for a missing or malformed attribute or a segment that does not
// lie wholly inside the package. A segment of 0 bytes holds no archive: also a manifest error.
bool ReadFileEntry(const pkg::XmlNode& element, std::size_t packageSize, FileEntry& file, std::string& error) {
  if (!pkg::ReadText(element, "name", file.name, error) || !pkg::ReadText(element, "path", file.path, error) ||
      !pkg::ReadNumber(element, "position", file.position, error) ||
      !pkg::ReadNumber(element, "size", file.size, error) || !pkg::ReadText(element, "key", file.key, error))
    return false;
  // an empty name would make the target the folder itself
  if (file.name.empty()) {
    SetError(error, pkg::AttributeError(element, "name", msg::kEmptyValue));
    return false;
  }
  file.upperName = win::UpperAscii(file.name);
  file.isreg = pkg::ReadFlag(element, "isreg");
  file.isrun = pkg::ReadFlag(element, "isrun");
  file.isscript = pkg::ReadFlag(element, "isscript");
  file.isindex = pkg::ReadFlag(element, "isindex");
  file.isdata = pkg::ReadFlag(element, "isdata");
  file.iskeypath = pkg::ReadFlag(element, "iskeypath");
  if (!deploy::SegmentInside(file.position, file.size, packageSize)) {
    SetError(error, SegmentError(file, std::string(msg::kSegmentOutside) + win::IntToStr(file.position) +
                                           msg::kSegmentSize + win::IntToStr(file.size) + msg::kSegmentTotal +
                                           win::IntToStr(static_cast<long long>(packageSize))));
    return false;
  }
  if (file.size == 0) {
    SetError(error, SegmentError(file, msg::kSegmentEmpty));
    return false;
  }
  return true;
}

// A program file keeps its old target until a new one exists; scripts, index and data files do not.
bool KeepsOld(const FileEntry& file) { return !file.isscript && !file.isindex && !file.isdata; }

bool IsGreenInstallation(const TfrmMain& form, const std::string& key) {
  return ReadRegString(form.KeyRegKeys->Values(key), host::kIsGreen) == "1";
}

// What one element leaves between its installations.
struct ElementState {
  std::string firstCopy;
  // An extracted green program that could not be put in place: the source of further green
  // installations, removed when the element ends.
  std::string unplaced;
};

// What the run keeps between elements: the one segment stream, and the folders already cleared of
// temporary files that killed runs left.
struct RunState {
  vcl::TMemoryStream segment;
  std::set<std::string> clearedFolders;

  void ClearLeftovers(const std::string& folder) {
    if (clearedFolders.insert(win::UpperAscii(folder)).second) win::RemoveLeftTemporaryFiles(folder);
  }
};

// A target that this run did not replace: one log entry naming it and the reason.
void LogNotReplaced(const std::string& target, unsigned long error) {
  WriteLog(target + msg::kFailedSuffix + win::SysErrorMessage(error));
}

// Ends the running program that `putName` names, then puts `from` in its place in `folder`, by a
// rename when `from` is this installation's extracted file and by a copy otherwise; true when done.
bool PutInPlace(const std::string& from, const std::string& folder, std::string_view putName, bool rename) {
  const std::string name(putName);
  if (IsProcessRunning(name)) KillProcess(name);
  const std::string placed = folder + name;
  const unsigned long error = rename ? deploy::RenameInPlace(from, placed) : deploy::CopyFileInPlace(from, placed);
  if (error != 0) LogNotReplaced(placed, error);
  return error == 0;
}

// A further installation of the element: a copy of the first copy, which replaces the target only when
// complete. For the four program files of the green-installation rule the installation's own ISGreen
// value decides, as for the first one: a file the rule keeps out is left alone, and a green program is
// put in place from the first copy (the program put in place by the first installation, or the
// extracted one that could not be). False when an old script stands under the new one's name.
bool CopyToFurtherInstallation(const TfrmMain& form, const FileEntry& file, const std::string& key,
                               const std::string& targetFolder, const std::string& target,
                               const std::string& firstCopy) {
  const deploy::GreenRule rule =
      deploy::IsGreenProgram(file.upperName) ? deploy::ApplyGreenRule(file.upperName, IsGreenInstallation(form, key))
                                             : deploy::GreenRule::kDeploy;
  if (rule == deploy::GreenRule::kKeepOut) return true;
  if (rule == deploy::GreenRule::kPutInPlace) {
    const std::string putName(deploy::PutInPlaceName(file.upperName));
    if (!win::SameFile(targetFolder + putName, firstCopy)) PutInPlace(firstCopy, targetFolder, putName, false);
    if (win::FileExists(target) && !win::SameFile(target, firstCopy)) win::RemoveFile(target);
    return true;
  }
  if (!win::SameFile(target, firstCopy)) {
    if (const unsigned long error = deploy::CopyFileInPlace(firstCopy, target); error != 0) {
      LogNotReplaced(target, error);
      // A script is not kept in its old version under the new one's name, nor is an index or data file
      // that the first installation could not extract.
      if ((file.isscript || !win::FileExists(firstCopy)) && !KeepsOld(file) && win::FileExists(target))
        win::RemoveFile(target);
      if (file.isscript && win::FileExists(target)) return false;
    }
  }
  if (file.isreg) RegisterServerDll(target);  // also an old server that stayed: it was unregistered above
  return true;
}

// The first installation that reaches the extraction (step l, then the green put-in-place).
void ExtractToFirstInstallation(TfrmMain& form, const FileEntry& file, const std::string& key,
                                const std::string& archiver, const std::string& targetFolder,
                                const std::string& target, vcl::TMemoryStream& segment, ElementState& element) {
  segment.Clear();
  form.PackageStream->SetPosition(static_cast<std::size_t>(file.position));
  const deploy::GreenRule rule = deploy::ApplyGreenRule(file.upperName, IsGreenInstallation(form, key));
  if (rule == deploy::GreenRule::kKeepOut) return;
  segment.CopyFrom(*form.PackageStream, static_cast<std::size_t>(file.size));
  const bool keepOld = KeepsOld(file);
  const TfrmMain::Extracted extracted = form.ExtractSegment(segment, archiver, target, keepOld);
  if (file.isreg) RegisterServerDll(target);  // an old server that was kept is registered again
  // Only a file that this run extracted is a first copy: otherwise the next installation extracts its
  // own. A script, index or data file that could not be extracted is the first copy all the same.
  switch (extracted.what) {
    case TfrmMain::Extraction::kNew:
      element.firstCopy = target;
      if (rule == deploy::GreenRule::kPutInPlace) {
        // further green installations copy the program put in place, or the extracted one where it
        // could not be put in place
        const std::string_view putName = deploy::PutInPlaceName(file.upperName);
        if (PutInPlace(target, targetFolder, putName, true))
          element.firstCopy = targetFolder + std::string(putName);
        else
          element.unplaced = target;
      }
      break;
    case TfrmMain::Extraction::kOldKept:
      LogNotReplaced(target, extracted.error);
      break;
    case TfrmMain::Extraction::kOldInUse:
      // a green program left over from an earlier run: the program in place stays old
      if (rule == deploy::GreenRule::kPutInPlace) LogNotReplaced(target, extracted.error);
      break;
    case TfrmMain::Extraction::kNone:
      if (!keepOld) element.firstCopy = target;
      break;
  }
}

// Serves installation `key` of one element (steps a to m).
void ServeInstallation(TfrmMain& form, const FileEntry& file, const std::string& key, RunState& run,
                       ElementState& element) {
  const std::string folder = form.KeyFolders->Values(file.iskeypath ? "KEY" + key : key);
  if (folder.empty()) return;

  // a partial archiver never carries the name that later runs trust
  const std::string archiver = folder + host::kArchiverFile;
  run.ClearLeftovers(folder);
  if (!win::FileExists(archiver)) deploy::WriteFileInPlace(archiver, form.svbjct1->DataObject.Store().Bytes());

  if (!file.isscript && (file.isdata || file.isindex) && !element.firstCopy.empty()) return;
  const std::string targetFolder = deploy::TargetFolder(folder, {file.isscript, file.isdata, file.isindex},
                                                        form.TemplateMode, form.PatchName, file.path);
  vcl::Application.ProcessMessages();
  if (!win::DirectoryExists(targetFolder)) win::ForceDirectories(targetFolder);
  run.ClearLeftovers(targetFolder);
  const std::string target = targetFolder + file.name;
  deploy::RestoreInterruptedOld(target);

  if (file.isindex) form.IndexFileName = target;
  vcl::TStringList* scripts = nullptr;  // the run script's list, entered once the script is known to arrive
  if (file.isrun) {
    if (file.isscript) {
      scripts = (form.IndexFileName.empty() ? form.ScriptsBeforeIndex : form.ScriptsAfterIndex).get();
      if (!form.TemplateMode)
        WriteIniString(targetFolder + host::kScriptIndexFile, form.ProductVersion, file.name, file.name);
    } else {
      form.RunList->Add(target);
    }
  }
  if (file.upperName == host::kManagerUpper) {
    if (IsProcessRunning(host::kManager)) KillProcess(host::kManager);
    if (!form.QuietMode) form.RunList->Add(target);
  }
  if (file.isreg && win::FileExists(target)) UnregisterServerDll(target);

  bool oldScript = false;  // an old script under the new one's name is never run
  if (!element.firstCopy.empty())
    oldScript = !CopyToFurtherInstallation(form, file, key, targetFolder, target, element.firstCopy);
  else
    ExtractToFirstInstallation(form, file, key, archiver, targetFolder, target, run.segment, element);
  if (scripts && !oldScript) scripts->Add(target);
  vcl::Application.ProcessMessages();
}

}  // namespace

void TfrmMain::DeployFiles(TPbFrm& progress, const pkg::XmlNode& files, std::string& error) {
  IndexFileName.clear();
  int count = 0;
  if (!pkg::ReadNumber(files, "count", count, error)) return;
  if (count == 0) return;
  if (count < 0)
    return SetError(error, pkg::AttributeError(files, "count", msg::kNegativeValue + win::IntToStr(count)));

  progress.SetRange(count);
  RunState run;
  vcl::TStringList keyNames;
  int counter = 0;
  for (const pkg::XmlNode& element : files.children) {
    progress.SetStep(std::string(), ++counter);
    FileEntry file;
    if (!ReadFileEntry(element, PackageStream->Size(), file, error)) return;
    keyNames.SetCommaText(win::Trim(file.key));
    ElementState state;
    for (const std::string& key : keyNames.Items()) ServeInstallation(*this, file, key, run, state);
    if (!state.unplaced.empty() && win::FileExists(state.unplaced)) win::RemoveFile(state.unplaced);
  }
}
