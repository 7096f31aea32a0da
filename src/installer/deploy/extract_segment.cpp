// ExtractSegment: the segment is written next to the target and unpacked by the carried archiver,
// which is started again, up to 100 times, while the target is missing.
#include "installer/Unt_Main.h"
#include "installer/deploy/deploy_rules.h"
#include "installer/deploy/file_ops.h"
#include "installer/deploy/old_target.h"
#include "installer/host/host_facts.h"
#include "installer/messages.h"
#include "pub/Unt_Pub.h"
#include "win/file.h"
#include "win/text.h"

namespace {

constexpr int kRetries = 100;

}  // namespace

TfrmMain::Extraction TfrmMain::ExtractSegment(vcl::TMemoryStream& segment, const std::string& archiverPath,
                                              const std::string& target, bool keepOld) {
  const std::string segmentArchive = target + host::kSegmentSuffix;
  if (win::FileExists(segmentArchive)) win::RemoveFile(segmentArchive);
  segment.SaveToFile(segmentArchive);

  const deploy::OldTargetAside old(target, keepOld);
  // A kept old target that could not be moved aside stays: it is never deleted before a new one exists.
  if (!keepOld && win::FileExists(target)) {
    deploy::SetNormalAttributes(target);
    win::RemoveFile(target);
  }
  // still there: in use, so what exists afterwards is not known to be new
  const Extraction present = win::FileExists(target) ? Extraction::kOldInUse : Extraction::kNew;
  if (!win::FileExists(segmentArchive)) return win::FileExists(target) ? present : Extraction::kNone;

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
  return win::FileExists(target) ? present : Extraction::kNone;
}
