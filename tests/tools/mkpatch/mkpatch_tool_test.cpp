// The mkpatch tool on the build machine: a list file in, a package out whose segments the reference
// readers open.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gcc12_restrict.h"
#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class MkpatchTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("mkpatch_tool_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  int Run(const std::string& arguments, std::string& output) {
    SETUP_GCC12_RESTRICT_BEGIN
    const std::string command = "'" + testing_support::BinaryDir() + "mkpatch' " + arguments + " 2>&1";
    SETUP_GCC12_RESTRICT_END
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) output.append(buffer, n);
    return ::pclose(pipe);
  }
  fs::path folder_;
};

TEST_F(MkpatchTool, BuildsThePackageOfAListFile) {
  Write(folder_ / "Setup.exe", "MZ the installer image");
  Write(folder_ / "payload" / "a b.exe", "program bytes");
  Write(folder_ / "payload" / "up.sql", "create table t(x);\r\n");
  const std::string fixture = testing_support::FixturePath("rar/junrar-ppm-preserved-maxmb0.rar");
  Write(folder_ / "patch.txt",
        "product pd_name=\"\xe7\xa8\x8e\xe5\x8a\xa1\" pd_version=3.1 soft_version=3.1.0 pd_type=1 area_code= "
        "area_name= pt_ismodel=0 pt_name=P1 regkey=SOFTWARE\\A\n"
        "key name=c01 val=SOFTWARE\\T\\c01 path=Tax\n"
        "file name=\"a b.exe\" source=\"payload/a b.exe\" isrun=1 key=c01\n"
        "file name=up.sql source=payload/up.sql isrun=1 isscript=1 key=c01\n"
        "file name=small_payload.txt rar=\"" + fixture + "\" isdata=1 key=c01\n");
  std::string output;
  ASSERT_EQ(Run("--image '" + (folder_ / "Setup.exe").string() + "' --list '" + (folder_ / "patch.txt").string() +
                    "' --out '" + (folder_ / "Patch.exe").string() + "'",
                output),
            0)
      << output;

  const std::string package = Read(folder_ / "Patch.exe");
  ASSERT_GT(package.size(), 8u);
  std::uint64_t length = 0;
  for (int i = 0; i < 8; ++i) length |= std::uint64_t{static_cast<unsigned char>(package[package.size() - 8 + i])} << (8 * i);
  const std::string manifest = package.substr(package.size() - 8 - length, length);
  EXPECT_EQ(package.rfind("MZ the installer image", 0), 0u);
  EXPECT_NE(manifest.find("pd_name=\"\xcb\xb0\xce\xf1\""), std::string::npos);  // 税务 in code page 936
  EXPECT_NE(manifest.find("<Files count=\"3\">"), std::string::npos);

  // every segment, cut out by its position and size, is an archive the reference reader extracts
  const struct {
    const char* name;
    std::string content;
  } kFiles[] = {{"a b.exe", "program bytes"}, {"up.sql", "create table t(x);\r\n"}, {"small_payload.txt", ""}};
  std::size_t at = 0;
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    at = manifest.find("<File name=\"" + std::string(f.name) + "\"", at);
    ASSERT_NE(at, std::string::npos);
    const auto number = [&](const std::string& attribute) {
      const std::size_t start = manifest.find(attribute + "=\"", at) + attribute.size() + 2;
      return std::stoull(manifest.substr(start, manifest.find('"', start) - start));
    };
    const std::string segment = package.substr(number("position"), number("size"));
    Write(folder_ / "seg.rar", segment);
    fs::remove_all(folder_ / "x");
    fs::create_directories(folder_ / "x");
    std::string ignored;
    FILE* pipe = ::popen(("cd '" + folder_.string() + "' && bsdtar -xf seg.rar -C x 2>&1").c_str(), "r");
    EXPECT_EQ(::pclose(pipe), 0);
    if (!f.content.empty()) EXPECT_EQ(Read(folder_ / "x" / f.name), f.content);
    else EXPECT_EQ(Read(folder_ / "x" / f.name).size(), 5399u);
  }
}

TEST_F(MkpatchTool, ReportsErrors) {
  Write(folder_ / "Setup.exe", "MZ");
  Write(folder_ / "bad.txt", "product\nfile name=a.exe source=missing.exe key=c01\n");
  Write(folder_ / "malformed.txt", "product pt_nam=x\n");
  const struct {
    const char* why;
    std::string arguments, message;
  } kCases[] = {
      {"no arguments", "", "usage: mkpatch"},
      {"missing payload", "--image '" + (folder_ / "Setup.exe").string() + "' --list '" + (folder_ / "bad.txt").string() +
                              "' --out '" + (folder_ / "o.exe").string() + "'",
       "cannot read " + (folder_ / "missing.exe").string()},
      {"malformed list", "--image '" + (folder_ / "Setup.exe").string() + "' --list '" +
                             (folder_ / "malformed.txt").string() + "' --out '" + (folder_ / "o.exe").string() + "'",
       "line 1: unknown word pt_nam"},
      {"missing image", "--image '" + (folder_ / "none.exe").string() + "' --list '" +
                            (folder_ / "bad.txt").string() + "' --out '" + (folder_ / "o.exe").string() + "'",
       "cannot read " + (folder_ / "none.exe").string()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string output;
    EXPECT_NE(Run(c.arguments, output), 0);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(folder_ / "o.exe"));
  }
}

}  // namespace
#endif
