// Host coordination: the running host programs asked about and ended, the product keys tested and
// written, and the patch lists.
#include <string>

#include "installer/Unt_Main.h"
#include "installer/host/close_request.h"
#include "installer/host/host_facts.h"
#include "installer/host/product_key_rules.h"
#include "installer/messages.h"
#include "installer/step_error.h"
#include "pub/Unt_Pub.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/string_list.h"
#include "win/file.h"

namespace {

constexpr unsigned kAskFlags = 0x40024;  // Yes and No, question icon, topmost
constexpr int kAnswerNo = 7;             // IDNO
constexpr int kClosePauses = 2000;
constexpr unsigned kClosePauseMs = 30;

// Writes only into a product key that exists: the installer never creates one.
void WriteToExistingKey(const std::string& key, const char* valueName, const std::string& value) {
  if (RegKeyExists(key)) WriteRegString(key, valueName, value);
}

}  // namespace

void TfrmMain::CheckRunningPrograms(std::string& answer) {
  answer.clear();
  if (!IsProcessRunning(host::kMainClient) && !IsProcessRunning(host::kTaxMainModule) &&
      !IsProcessRunning(host::kTaxConsole) && !IsProcessRunning(host::kTaxClient))
    return;
  if (vcl::Application.MsgBox(msg::kAskEndPrograms, msg::kPromptCaption, kAskFlags) == kAnswerNo) {
    answer = msg::kRefusedAnswer;
    QuietMode = true;
  }
}

void TfrmMain::CloseHostPrograms(const host::Pause& pause) {
  if (IsProcessRunning(host::kTaxClient)) {
    std::string mainHandle;
    ReadHostMainHandle(mainHandle);
    if (!mainHandle.empty()) {
      host::SendCloseRequest(vcl::StrToInt(mainHandle));  // a text that is no number raises EConvertError
      for (int count = 0; count < kClosePauses && IsProcessRunning(host::kTaxClient); ++count) pause(kClosePauseMs);
    }
    if (IsProcessRunning(host::kTaxClient)) KillProcess(host::kTaxClient);
  }
  for (const char* program : {host::kMainClient, host::kTaxMainModule, host::kTaxConsole})
    if (IsProcessRunning(program)) KillProcess(program);
}

void TfrmMain::ReadHostMainHandle(std::string& value) {
  value.clear();
  value = ReadRegString(host::kFixedKey, host::kMainHandle);
}

void TfrmMain::CheckProductKeys(const std::string& areaName, const std::string& patchName,
                                const std::string& regKeys, bool templateMode, std::string& error) {
  SetError(error, msg::kNotInstalled);
  vcl::TStringList keys;
  keys.SetCommaText(regKeys);
  for (const std::string& key : keys.Items()) {
    if (!RegKeyExists(key)) continue;
    error.clear();
    QuietMode = host::NoInstallPatchsSet(ReadRegString(key, host::kNoInstallPatchs));
    if (templateMode) {
      if (!QuietMode) {
        const std::string recorded = ReadRegString(key, host::kAppAreaName);
        if (recorded.empty())
          WriteToExistingKey(key, host::kAppAreaName, areaName);
        else if (recorded != areaName)
          return SetError(error, host::RegionConflictText(recorded, areaName));
      }
      WriteToExistingKey(key, host::kAreaPT, patchName);
    } else {
      WriteToExistingKey(key, host::kAllPT, patchName);
    }
  }
}

void TfrmMain::WritePatchList() {
  vcl::TStringList keys;
  keys.SetCommaText(RegKeys);
  for (const std::string& key : keys.Items()) {
    const std::string folder = ReadRegString(key, host::kPath);
    if (win::DirectoryExists(folder)) AppendStampedLine(folder + host::kPatchListFile, PatchName);
  }
}
