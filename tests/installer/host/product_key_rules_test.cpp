/*
 * Tests two helpers with no side effects. The cases show NoInstallPatchsSet is true exactly when
 * the value sorts at or after "1" byte by byte, so "10" and "Y" count while "", "00" and " 1" do
 * not. RegionConflictText is also checked.
 */
#include "installer/host/product_key_rules.h"

#include <gtest/gtest.h>

#include "installer/messages.h"

namespace {

TEST(NoInstallPatchsSet, ByteComparisonWithOne) {
  const struct {
    const char* value;
    bool set;
  } kCases[] = {
      {"1", true},  {"2", true},     {"10", true},  {"Y", true},  {"true", true}, {"false", true},
      {"", false},  {"0", false},    {"-1", false}, {" 1", false}, {"\x31", true},
      {"\xb7\xf1", true},  // 否: a lead byte sorts after "1"
      {"00", false}, {"/", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(host::NoInstallPatchsSet(c.value), c.set);
  }
}

TEST(RegionConflictText, NamesBothRegions) {
  // The names are placed between the fixed message parts exactly as given, trailing blank
  // included.
  EXPECT_EQ(host::RegionConflictText("A", "B "),
            std::string(msg::kRegionPrefix) + "A" + msg::kRegionMiddle + "B " + msg::kRegionSuffix);
}

}  // namespace
