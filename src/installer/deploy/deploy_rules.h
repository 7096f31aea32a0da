// The rules of file deployment that need no file system: where a file goes, the green-installation
// rule, the archiver's command line, the segment bounds and the manager's run-list entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace deploy {

// What the green-installation rule does with a file in one installation.
enum class GreenRule {
  kDeploy,      // deployed as any file
  kKeepOut,     // not deployed in this installation
  kPutInPlace,  // deployed, then put in place under PutInPlaceName and removed
};
// `upperName` is the File element's name with a to z upper-cased.
GreenRule ApplyGreenRule(std::string_view upperName, bool green);
// One of the four program files that the rule names.
bool IsGreenProgram(std::string_view upperName);
// "MVWin.exe" for MVWIN_GREEN.EXE, "Lortmain.exe" for LORTMAIN_GREEN.EXE, else empty.
std::string_view PutInPlaceName(std::string_view upperName);

// The target folder below the deployment folder (which ends with a backslash): the kind sub-folder,
// then `path` without its first character (one or two bytes) and a backslash when `path` is not empty.
struct FileKind {
  bool isscript = false, isdata = false, isindex = false;
};
std::string TargetFolder(const std::string& deploymentFolder, FileKind kind, bool templateMode,
                         const std::string& packageName, const std::string& path);

// "<archiver>" e -inul "<segment archive>" "<target folder>"; the folder keeps its trailing backslash.
std::string ArchiverCommandLine(const std::string& archiver, const std::string& segmentArchive,
                                const std::string& targetFolder);

// The segment lies wholly inside a package of `packageSize` bytes (no overflow for any int values).
bool SegmentInside(int position, int size, std::size_t packageSize);

// A run-list entry of the host's manager program, started without waiting.
bool IsManagerEntry(std::string_view entry);

}  // namespace deploy
