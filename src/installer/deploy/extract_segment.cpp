// ExtractSegment: the segment is written next to the target and unpacked by the carried archiver,
// which is started again, up to 100 times, while the target is missing.
#include <utility>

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

// The segment archive, removed however the extraction ends: also after a partial write or when a log
// entry cannot be written.
class SegmentArchive {
 public:
  explicit SegmentArchive(std::string path) : path_(std::move(path)) {}
  ~SegmentArchive() {
    if (win::FileExists(path_)) win::RemoveFile(path_);
  }
  SegmentArchive(const SegmentArchive&) = delete;
  SegmentArchive& operator=(const SegmentArchive&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

TfrmMain::Extracted TfrmMain::ExtractSegment(vcl::TMemoryStream& segment, const std::string& archiverPath,
                                             const std::string& target, bool keepOld) {
  const std::string segmentPath = target + host::kSegmentSuffix;
  if (win::FileExists(segmentPath)) win::RemoveFile(segmentPath);
  const SegmentArchive archive(segmentPath);
  segment.SaveToFile(segmentPath);

  const deploy::OldTargetAside old(target, keepOld);
  // A kept old target that could not be moved aside stays: it is never deleted before a new one exists.
  unsigned long inUse = old.Error();
  if (!keepOld && win::FileExists(target)) {
    deploy::SetNormalAttributes(target);
    if (!win::RemoveFile(target)) inUse = deploy::LastError();
  }
  // still there: what exists afterwards is new only where the archiver replaced it
  const bool present = win::FileExists(target);
  win::FileId before;
  const bool known = present && old.NoAsideName() && win::GetFileId(target, before);
  const auto result = [&]() -> Extracted {
    if (!win::FileExists(target)) return {Extraction::kNone};
    if (!present) return {Extraction::kNew};
    win::FileId after;
    if (known && win::GetFileId(target, after))
      return after == before ? Extracted{Extraction::kOldKept, old.Error()} : Extracted{Extraction::kNew};
    return {Extraction::kOldInUse, inUse};
  };
  if (!win::FileExists(segmentPath)) return result();

  const std::string commandLine = deploy::ArchiverCommandLine(archiverPath, segmentPath, win::ExtractFilePath(target));
  void* process = RunProgram(commandLine, true, true);
  if (!process) WriteLog(segmentPath + msg::kFailedSuffix);
  deploy::CloseProcessHandle(process);

  for (int retry = 0; retry < kRetries && !win::FileExists(target); ++retry) {
    WriteLog(target);
    process = RunProgram(commandLine, true, true);
    if (!process) WriteLog(commandLine + msg::kFailedSuffix);
    deploy::CloseProcessHandle(process);
  }

  win::RemoveFile(segmentPath);
  return result();
}
