#include <gtest/gtest.h>

#include "support/scratch.h"
#include "win/file.h"

namespace {

TEST(ScratchResources, FolderAndKeyAreMadeAndRemoved) {
  std::string folder, key;
  {
    testing_support::ScratchDir dir;
    testing_support::ScratchHklmKey hklm;
    folder = dir.path();
    key = hklm.path();
    testing_support::WriteFileBytes(dir / "a.txt", "x");
    testing_support::SetRegString(hklm.path(), "v", "\xb2\xb9");  // 补
    EXPECT_TRUE(win::FileExists(dir / "a.txt"));
    EXPECT_EQ(testing_support::GetRegString(hklm.path(), "v"), "\xb2\xb9");
  }
  EXPECT_FALSE(win::DirectoryExists(folder));
  EXPECT_FALSE(testing_support::RegKeyPresent(key));
}

}  // namespace
