// A small disk for tests of a full disk: a tmpfs that scripts/test.sh mounts when it can (as root)
// and names in SETUP_SMALL_DISK (a Unix path, reached through Wine's drive Z:).
#pragma once

#include <string>

namespace testing_support {

// The small disk's folder, ending with a backslash; empty when there is none.
std::string SmallDisk();
// Writes the file `filler` so that `bytes` stay free on its disk; false when fewer are free already.
bool LeaveFree(const std::string& filler, unsigned long long bytes);

}  // namespace testing_support
