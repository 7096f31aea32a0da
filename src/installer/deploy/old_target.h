// The old target of a program file, moved aside in its folder (target + ".MVold", or ".MVold2" to
// ".MVold10" while others are held) while its new version is extracted. An aside whose target is
// missing is the old file of an interrupted run; the most recently moved one is the newest.
#pragma once

#include <string>

namespace deploy {

// When `target` is missing, moves its most recent aside back; true when it did.
bool RestoreInterruptedOld(const std::string& target);

// With `keep`, moves an existing target aside for the life of the object; at its end the aside is
// deleted when a new target exists and renamed back, with its own attributes, when none does. The old
// target is never deleted before a new one exists. An aside that cannot be deleted (a running program)
// is renamed to a temporary name of its own and deleted at restart under that name, so that a restart
// never deletes a file that a later run put under an aside name.
class OldTargetAside {
 public:
  OldTargetAside(const std::string& target, bool keep);
  ~OldTargetAside();
  OldTargetAside(const OldTargetAside&) = delete;
  OldTargetAside& operator=(const OldTargetAside&) = delete;

  // An existing target that stayed in place; Error() tells why.
  bool Stayed() const { return stayed_; }
  // No aside name could be had (each is a file that cannot be deleted, or a restart deletes it);
  // otherwise the target itself could not be renamed (in use).
  bool NoAsideName() const { return noName_; }
  unsigned long Error() const { return error_; }

 private:
  std::string target_, aside_;
  bool moved_ = false, stayed_ = false, noName_ = false;
  unsigned long error_ = 0;
};

}  // namespace deploy
