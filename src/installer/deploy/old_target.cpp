// Moving a program file's old target aside and back (old_target.h).
#include "installer/deploy/old_target.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "installer/deploy/file_ops.h"
#include "win/file.h"
#include "win/replacing_file.h"

namespace deploy {

namespace {

constexpr int kAsideNames = 10;

std::string AsideName(const std::string& target, int n) {
  return target + ".MVold" + (n == 0 ? std::string() : std::to_string(n + 1));
}

// The asides of `target` that exist, the one moved there last first: a rename sets a file's change
// time, and where two are alike the higher name comes first.
std::vector<int> AsidesNewestFirst(const std::string& target) {
  std::vector<std::pair<long long, int>> found;
  for (int n = 0; n < kAsideNames; ++n)
    if (win::FileExists(AsideName(target, n))) found.emplace_back(win::ChangeTime(AsideName(target, n)), n);
  std::sort(found.rbegin(), found.rend());
  std::vector<int> names;
  for (const auto& [time, n] : found) names.push_back(n);
  return names;
}

}  // namespace

// An aside held by a program cannot be renamed back; the next most recent one is the interrupted
// run's old file then.
bool RestoreInterruptedOld(const std::string& target) {
  if (win::FileExists(target)) return false;
  for (const int n : AsidesNewestFirst(target))
    if (win::RenameFile(AsideName(target, n), target)) return true;
  return false;
}

OldTargetAside::OldTargetAside(const std::string& target, bool keep) : target_(target) {
  if (!keep || !win::FileExists(target_)) return;
  // Asides beside an existing target are left over from earlier runs. One that cannot be deleted (a
  // program that still runs from it) keeps its name.
  unsigned long held = 0;
  for (int n = 0; n < kAsideNames; ++n) {
    const std::string aside = AsideName(target_, n);
    if (!win::FileExists(aside)) continue;
    // attributes are cleared only where they stop the deletion: a change would make a held aside
    // look as recent as the one moved aside now
    if (IsReadOnly(aside)) SetNormalAttributes(aside);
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
