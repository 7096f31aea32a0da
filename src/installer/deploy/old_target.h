// The old target of a program file, moved aside in its folder (target + ".MVold", or ".MVold2" and on
// while lower names are held) while its new version is extracted. The highest aside of a target is
// always the most recent; one whose target is missing is the old file of an interrupted run.
#pragma once

#include <string>

namespace deploy {

// When `target` is missing, moves its most recent aside back; true when it did.
bool RestoreInterruptedOld(const std::string& target);

// With `keep`, moves an existing target aside for the life of the object; at its end the aside is
// deleted when a new target exists (at restart when a running program holds it) and renamed back,
// with its own attributes, when none does. The old target is never deleted before a new one exists.
class OldTargetAside {
 public:
  OldTargetAside(const std::string& target, bool keep);
  ~OldTargetAside();
  OldTargetAside(const OldTargetAside&) = delete;
  OldTargetAside& operator=(const OldTargetAside&) = delete;

 private:
  std::string target_, aside_;
  bool moved_ = false;
};

}  // namespace deploy
