// ExtractSegment: the segment is written next to the target and unpacked by the carried archiver,
// which is started again, up to 100 times, while the target is missing.
#include "installer/Unt_Main.h"
#include "installer/deploy/deploy_rules.h"
#include "installer/deploy/file_ops.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "pub/Unt_Pub.h"
#include "win/file.h"
#include "win/text.h"

namespace {

constexpr int kRetries = 100;
constexpr char kAsideSuffix[] = ".MVold";

// The old target, renamed in its folder while the new one is extracted. When the extraction ends,
// also by an error, the old file is deleted if a new target exists and renamed back if none does.
class OldTargetAside {
 public:
  OldTargetAside(const std::string& target, bool keep) : target_(target), aside_(target + kAsideSuffix) {
    if (!keep || !win::FileExists(target_)) return;
    if (win::FileExists(aside_)) {  // left by an earlier run
      deploy::SetNormalAttributes(aside_);
      win::RemoveFile(aside_);
    }
    moved_ = win::RenameFile(target_, aside_);
  }
  ~OldTargetAside() {
    if (!moved_) return;
    if (!win::FileExists(target_)) {
      win::RenameFile(aside_, target_);  // with its own attributes
      return;
    }
    deploy::SetNormalAttributes(aside_);
    if (!win::RemoveFile(aside_)) deploy::DeleteAtRestart(aside_);  // a running program can only be renamed
  }
  OldTargetAside(const OldTargetAside&) = delete;
  OldTargetAside& operator=(const OldTargetAside&) = delete;

 private:
  std::string target_, aside_;
  bool moved_ = false;
};

}  // namespace

bool TfrmMain::ExtractSegment(vcl::TMemoryStream& segment, const std::string& archiverPath,
                              const std::string& target, bool keepOld) {
  const std::string segmentArchive = target + host::kSegmentSuffix;
  if (win::FileExists(segmentArchive)) win::RemoveFile(segmentArchive);
  segment.SaveToFile(segmentArchive);

  const OldTargetAside old(target, keepOld);
  // not kept, or it could not be moved aside (a file in use)
  if (win::FileExists(target)) {
    deploy::SetNormalAttributes(target);
    win::RemoveFile(target);
  }
  if (!win::FileExists(segmentArchive)) return win::FileExists(target);

  const std::string commandLine =
      deploy::ArchiverCommandLine(archiverPath, segmentArchive, win::ExtractFilePath(target));
  void* process = RunProgram(commandLine, true, true);
  if (!process) WriteLog(segmentArchive + msg::kFailedSuffix);
  deploy::CloseProcessHandle(process);

  for (int retry = 0; retry < kRetries && !win::FileExists(target); ++retry) {
    WriteLog(target);
    process = RunProgram(commandLine, true, true);
    if (!process) WriteLog(commandLine + msg::kFailedSuffix);
    deploy::CloseProcessHandle(process);
  }

  win::RemoveFile(segmentArchive);
  return win::FileExists(target);
}
