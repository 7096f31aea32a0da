#include "installer/package/package_name.h"

#include <gtest/gtest.h>

namespace {

TEST(PackageBaseName, DropsFolderAndExtension) {
  const struct {
    const char* why;
    const char* path;
    const char* name;
  } kCases[] = {
      {"folder and extension", "C:\\Patches\\Tpl2024.exe", "Tpl2024"},
      {"only the last extension goes", "C:\\Patches\\Upd.1.exe", "Upd.1"},
      {"no full stop: the whole name", "C:\\Patches\\Setup", "Setup"},
      {"a full stop in the folder only", "C:\\v1.2\\Setup", "Setup"},
      {"drive colon separates", "D:Upd.exe", "Upd"},
      {"no folder at all", "Upd.exe", "Upd"},
      {"0x5C trail byte is no separator", "C:\\P\\\x81\x5C" "a.exe", "\x81\x5C" "a"},  // 乗 = 81 5C
      {"name that is only an extension", "C:\\P\\.exe", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pkg::PackageBaseName(c.path), c.name);
  }
}

}  // namespace
