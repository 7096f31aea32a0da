// Moving a program file's old target aside and back (old_target.h).
#include "installer/deploy/old_target.h"

#include "installer/deploy/file_ops.h"
#include "win/file.h"

namespace deploy {

namespace {

constexpr int kAsideNames = 10;

std::string AsideName(const std::string& target, int n) {
  return target + ".MVold" + (n == 0 ? std::string() : std::to_string(n + 1));
}

// The highest aside of `target` that exists, -1 for none.
int LastAside(const std::string& target) {
  for (int n = kAsideNames - 1; n >= 0; --n)
    if (win::FileExists(AsideName(target, n))) return n;
  return -1;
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
  // program that still runs from it) keeps its name, and the old target goes to the next one above.
  for (int n = 0; n < kAsideNames; ++n) {
    const std::string aside = AsideName(target_, n);
    if (!win::FileExists(aside)) continue;
    SetNormalAttributes(aside);
    win::RemoveFile(aside);
  }
  const int next = LastAside(target_) + 1;
  if (next == kAsideNames) return;
  aside_ = AsideName(target_, next);
  moved_ = win::RenameFile(target_, aside_);
}

OldTargetAside::~OldTargetAside() {
  if (!moved_) return;
  if (!win::FileExists(target_)) {
    win::RenameFile(aside_, target_);  // with its own attributes
    return;
  }
  SetNormalAttributes(aside_);
  if (!win::RemoveFile(aside_)) DeleteAtRestart(aside_);  // a running program can only be renamed
}

}  // namespace deploy
