// Moving a program file's old target aside and back (old_target.h).
#include "installer/deploy/old_target.h"

#include "installer/deploy/file_ops.h"
#include "win/file.h"
#include "win/replacing_file.h"

namespace deploy {

namespace {

constexpr int kAsideNames = 10;

std::string AsideName(const std::string& target, int n) {
  return target + ".MVold" + (n == 0 ? std::string() : std::to_string(n + 1));
}

// The aside of `target` moved there last, -1 for none. A rename sets a file's change time; where two
// are alike, the higher name.
int LastAside(const std::string& target) {
  int last = -1;
  long long lastTime = 0;
  for (int n = 0; n < kAsideNames; ++n) {
    const std::string aside = AsideName(target, n);
    if (!win::FileExists(aside)) continue;
    const long long time = win::ChangeTime(aside);
    if (last < 0 || time >= lastTime) {
      last = n;
      lastTime = time;
    }
  }
  return last;
}

}  // namespace

bool RestoreInterruptedOld(const std::string& target) {
  if (win::FileExists(target)) return false;
  const int last = LastAside(target);
  return last >= 0 && win::RenameFile(AsideName(target, last), target);
}

OldTargetAside::OldTargetAside(const std::string& target, bool keep) : target_(target) {
  if (!keep || !win::FileExists(target_)) return;
  // Asides beside an existing target are left over from earlier runs. One that cannot be deleted (a
  // program that still runs from it) keeps its name.
  unsigned long held = 0;
  for (int n = 0; n < kAsideNames; ++n) {
    const std::string aside = AsideName(target_, n);
    if (!win::FileExists(aside)) continue;
    SetNormalAttributes(aside);
    if (!win::RemoveFile(aside)) held = LastError();
  }
  // any free name, but none that a restart will delete
  for (int n = 0; n < kAsideNames && aside_.empty(); ++n) {
    const std::string aside = AsideName(target_, n);
    if (!win::FileExists(aside) && !win::DirectoryExists(aside) && !win::NamedByPendingRename(aside)) aside_ = aside;
  }
  if (aside_.empty()) {
    stayed_ = noName_ = true;
    error_ = held != 0 ? held : kErrorAlreadyExists;
    return;
  }
  moved_ = win::RenameFile(target_, aside_);
  if (!moved_) {
    error_ = LastError();
    stayed_ = true;
  }
}

OldTargetAside::~OldTargetAside() {
  if (!moved_) return;
  if (!win::FileExists(target_)) {
    win::RenameFile(aside_, target_);  // with its own attributes
    return;
  }
  SetNormalAttributes(aside_);
  if (win::RemoveFile(aside_)) return;
  // a running program can only be renamed; the restart deletes it under a name that no run reuses
  std::string renamed;
  DeleteAtRestart(win::RenameToTemporaryName(aside_, renamed) ? renamed : aside_);
}

}  // namespace deploy
