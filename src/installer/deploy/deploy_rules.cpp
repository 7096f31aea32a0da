// Deployment's pure rules.
#include "installer/deploy/deploy_rules.h"

#include <cstdint>

#include "installer/host/host_facts.h"
#include "win/text.h"

namespace deploy {

// In a green installation the two normal programs are kept out and their green variants are put in
// place. Otherwise the green variants are kept out. Either way only one program of each pair is
// deployed.
GreenRule ApplyGreenRule(std::string_view upperName, bool green) {
  if (upperName == host::kMainClientUpper || upperName == host::kTaxMainModuleUpper)
    return green ? GreenRule::kKeepOut : GreenRule::kDeploy;
  if (upperName == host::kMainClientGreenUpper || upperName == host::kTaxMainModuleGreenUpper)
    return green ? GreenRule::kPutInPlace : GreenRule::kKeepOut;
  return GreenRule::kDeploy;
}

bool IsGreenProgram(std::string_view upperName) {
  return upperName == host::kMainClientUpper || upperName == host::kTaxMainModuleUpper ||
         upperName == host::kMainClientGreenUpper || upperName == host::kTaxMainModuleGreenUpper;
}

// Empty for every name except the two green variants.
std::string_view PutInPlaceName(std::string_view upperName) {
  if (upperName == host::kMainClientGreenUpper) return host::kMainClient;
  if (upperName == host::kTaxMainModuleGreenUpper) return host::kTaxMainModule;
  return {};
}

std::string TargetFolder(const std::string& deploymentFolder, FileKind kind, bool templateMode,
                         const std::string& packageName, const std::string& path) {
  std::string folder = deploymentFolder;
  const std::string templateFolder = std::string(host::kTemplateFolder) + packageName + "\\";
  // The script flag is tested first, so a file that is also flagged data or index still goes to
  // the script folder; a file with none of these flags stays directly in the deployment folder.
  if (kind.isscript)
    folder += templateMode ? templateFolder : std::string(host::kPatchScriptFolder);
  else if (kind.isdata || kind.isindex)
    folder += templateFolder;
  if (!path.empty()) {
    // the first character goes whole: both bytes of a double-byte one
    const std::size_t first = path.size() > 1 && win::IsLeadByte(static_cast<unsigned char>(path[0])) ? 2 : 1;
    folder += path.substr(first) + "\\";
  }
  return folder;
}

std::string ArchiverCommandLine(const std::string& archiver, const std::string& segmentArchive,
                                const std::string& targetFolder) {
  return "\"" + archiver + "\" e -inul \"" + segmentArchive + "\" \"" + targetFolder + "\"";
}

bool SegmentInside(int position, int size, std::size_t packageSize) {
  // Negative values are refused, and the sum is taken in 64 bits so that two large ints cannot
  // wrap. Example: position 10 and size 5 fit a 15-byte package; size 6 does not.
  if (position < 0 || size < 0) return false;
  return static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(size) <= packageSize;
}

bool IsManagerEntry(std::string_view entry) {
  // The entry is upper-cased a to z before the substring search, so the match ignores that case.
  return win::UpperAscii(entry).find(host::kManagerInRunList) != std::string::npos;
}

}  // namespace deploy
