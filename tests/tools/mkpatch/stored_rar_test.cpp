#include "mkpatch/stored_rar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#ifndef _WIN32
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#endif

namespace {

std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{static_cast<unsigned char>(s[at + i])} << (8 * i);
  return v;
}

// Walks the blocks and checks every header CRC; returns the offsets of the blocks after the marker.
std::vector<std::size_t> Blocks(const std::string& archive) {
  std::vector<std::size_t> offsets;
  std::size_t at = 7;
  while (at + 7 <= archive.size()) {
    offsets.push_back(at);
    const std::uint32_t size = Le(archive, at + 5, 2);
    const std::uint32_t flags = Le(archive, at + 3, 2);
    EXPECT_EQ(Le(archive, at, 2), mkpatch::Crc32(archive.substr(at + 2, size - 2)) & 0xFFFF) << "block at " << at;
    at += size + ((flags & 0x8000) ? Le(archive, at + 7, 4) : 0);
  }
  EXPECT_EQ(at, archive.size());
  return offsets;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(mkpatch::Crc32(""), 0u);
  EXPECT_EQ(mkpatch::Crc32("123456789"), 0xCBF43926u);
}

TEST(DosTime, PacksFields) {
  EXPECT_EQ(mkpatch::DosTime(1980, 1, 1, 0, 0, 0), 0x00210000u);
  EXPECT_EQ(mkpatch::DosTime(2026, 12, 16, 11, 38, 33), (46u << 25) | (12u << 21) | (16u << 16) | (11u << 11) | (38u << 5) | 16u);
}

TEST(StoredRar, Layout) {
  const std::string data = "hello, world\r\n";
  const std::string archive = mkpatch::StoredRar("a b.txt", data, mkpatch::DosTime(2020, 5, 6, 7, 8, 10));
  ASSERT_EQ(archive.substr(0, 7), std::string("Rar!\x1a\x07\x00", 7));
  const std::vector<std::size_t> blocks = Blocks(archive);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(archive[blocks[0] + 2], '\x73');
  const std::size_t file = blocks[1];
  EXPECT_EQ(archive[file + 2], '\x74');
  EXPECT_EQ(Le(archive, file + 3, 2), 0x8000u);
  EXPECT_EQ(Le(archive, file + 7, 4), data.size());
  EXPECT_EQ(Le(archive, file + 11, 4), data.size());
  EXPECT_EQ(Le(archive, file + 16, 4), mkpatch::Crc32(data));
  EXPECT_EQ(archive[file + 25], '\x30');
  EXPECT_EQ(archive.substr(file + 32, 7), "a b.txt");
  EXPECT_EQ(archive.substr(file + 39, data.size()), data);
  EXPECT_EQ(archive[blocks[2] + 2], '\x7b');
}

TEST(StoredRar, NonAsciiNameCarriesUnicodeForm) {
  const std::string name = "\xb2\xb9\xb6\xa1.txt";  // 补丁.txt
  const std::string archive = mkpatch::StoredRar(name, "x", 0);
  const std::size_t file = Blocks(archive)[1];
  EXPECT_EQ(Le(archive, file + 3, 2), 0x8200u);
  const std::string field = archive.substr(file + 32, Le(archive, file + 26, 2));
  // ANSI name, NUL, high byte, then [flags 0xAA, 4 units] [flags 0xA0, 2 units]
  EXPECT_EQ(field, name + std::string("\0\0\xaa\x65\x88\x01\x4e\x2e\x00\x74\x00\xa0\x78\x00\x74\x00", 16));
}

#ifndef _WIN32
// The archives open in the reference readers installed on the build machine.
class StoredRarReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("mkpatch_rar_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(("cd '" + folder_.string() + "' && " + command + " 2>&1").c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) output.append(buffer, n);
    last_status_ = ::pclose(pipe);
    return output;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::filesystem::path folder_;
  int last_status_ = -1;
};

TEST_F(StoredRarReaders, BsdtarAndUnarExtractTheMember) {
  std::string data;
  for (int i = 0; i < 70000; ++i) data += static_cast<char>((i * 7) ^ (i >> 5));
  const struct {
    const char* why;
    std::string name, data;
  } kCases[] = {
      {"binary data", "payload.bin", data},
      {"name with blanks", "a b c.txt", "text\r\n"},
      {"empty file", "empty.dat", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    {
      std::ofstream out(folder_ / "seg.rar", std::ios::binary | std::ios::trunc);
      const std::string archive = mkpatch::StoredRar(c.name, c.data, mkpatch::DosTime(2021, 3, 4, 5, 6, 8));
      out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    }
    std::filesystem::remove_all(folder_ / "x");
    std::filesystem::create_directories(folder_ / "x");
    EXPECT_EQ(Run("bsdtar -xf seg.rar -C x"), "");
    EXPECT_EQ(last_status_, 0);
    EXPECT_EQ(Read("x/" + c.name), c.data);
    std::filesystem::remove_all(folder_ / "u");
    Run("unar -q -f -o u seg.rar");
    EXPECT_EQ(last_status_, 0);
    EXPECT_EQ(Read("u/" + c.name), c.data);
    const std::string test = Run("lsar -t seg.rar");
    EXPECT_EQ(last_status_, 0) << test;
    EXPECT_NE(test.find("OK"), std::string::npos) << test;
  }
}

TEST_F(StoredRarReaders, UnarReadsTheUnicodeName) {
  {
    std::ofstream out(folder_ / "seg.rar", std::ios::binary | std::ios::trunc);
    const std::string archive = mkpatch::StoredRar("\xb2\xb9\xb6\xa1 1.txt", "abc", 0x00210000);  // 补丁 1.txt
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  }
  const std::string listing = Run("lsar seg.rar");
  EXPECT_NE(listing.find("\xe8\xa1\xa5\xe4\xb8\x81 1.txt"), std::string::npos) << listing;  // UTF-8 补丁
  Run("unar -q -f -o u seg.rar");
  EXPECT_EQ(Read("u/\xe8\xa1\xa5\xe4\xb8\x81 1.txt"), "abc");
}
#endif

}  // namespace
