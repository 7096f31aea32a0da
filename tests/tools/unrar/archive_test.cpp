#include "unrar/rar/archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/paths.h"

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(testing_support::FixturePath("rar/" + name), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReadArchive, ReadsTheFileHeaders) {
  const struct {
    const char* why;
    const char* file;
    std::size_t index;
    std::string name;
    uint64_t packSize, unpSize;
    uint32_t crc, dictionary;
    bool directory, solid;
  } kCases[] = {
      {"SFX stub skipped", "libarchive-rar-sfx.exe", 1, "testshortcut.lnk", 327, 441, 0x5b5cd737, 0x20000, false, false},
      {"Unicode name, compressed form (\xe8\xa1\xa8 = 0x8868, CP936 B1 ED)", "libarchive-rar-unicode.rar", 3,
       "\xb1\xed\xa4\xc0\xa4\xe8" /* 表だよ */, 0, 0, 0, 0, true, false},
      {"plain name stays as stored", "libarchive-rar-unicode.rar", 5,
       "abcdefghijklmnopqrs\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt", 15, 16, 0x15b6d005, 0x20000, false, false},
      {"Cyrillic Unicode name", "sharpcompress-Rar.none.rar", 2, "\xa7\xe4\xa7\xd6\xa7\xe3\xa7\xe4.txt" /* тест */,
       15498, 15498, 0x9bd160fa, 0x20000, false, false},
      {"2 MiB dictionary", "libarchive-rar-binary-data.rar", 0, "", 0, 0, 0, 0x200000, false, false},
      {"solid member", "junrar-rar4-solid.rar", 1, "", 0, 0, 0, 0, false, true},
      {"old blocks after the file", "rarfile-rar2-unix-owner.rar", 0, "", 17, 4, 0, 0, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    rar::Archive archive;
    ASSERT_EQ(rar::ReadArchive(ReadFixture(c.file), archive), "");
    ASSERT_GT(archive.members.size(), c.index);
    const rar::Member& m = archive.members[c.index];
    // zero fields of the table are not checked
    EXPECT_TRUE(c.name.empty() || rar::BaseName(m.name) == c.name) << m.name;
    EXPECT_TRUE(c.packSize == 0 || m.packSize == c.packSize) << m.packSize;
    EXPECT_TRUE(c.unpSize == 0 || m.unpSize == c.unpSize) << m.unpSize;
    EXPECT_TRUE(c.crc == 0 || m.crc == c.crc) << m.crc;
    EXPECT_TRUE(c.dictionary == 0 || m.dictionary == c.dictionary) << m.dictionary;
    EXPECT_EQ(m.directory, c.directory);
    EXPECT_EQ(m.solid, c.solid);
  }
}

TEST(ReadArchive, ReadsTheExtendedModificationTime) {
  rar::Archive archive;
  ASSERT_EQ(rar::ReadArchive(ReadFixture("rarfile-ctime2.rar"), archive), "");
  ASSERT_EQ(archive.members.size(), 1u);
  // 2011-05-10 21:28:46 (DOS, two-second steps) + 1 s + 0.8993451 s
  const uint32_t t = archive.members[0].dosTime;
  EXPECT_EQ((t >> 25) + 1980, 2011u);
  EXPECT_EQ((t >> 11) & 31, 21u);
  EXPECT_EQ((t & 31) * 2, 46u);
  EXPECT_EQ(archive.members[0].mtimeExtra, 10000000u + 8993451u);
}

TEST(ReadArchive, RefusesWhatItCannotRead) {
  std::vector<uint8_t> badHeader = ReadFixture("libarchive-rar-noeof.rar");
  badHeader[7 + 13 + 20] ^= 1;  // a byte of the file header
  const struct {
    const char* why;
    std::vector<uint8_t> data;
    const char* error;
  } kCases[] = {
      {"no marker", {'M', 'Z', 0, 0, 0, 0, 0, 0, 0}, "not a RAR archive"},
      {"RAR 5", ReadFixture("negative-rar5-stored.rar"), "RAR 5"},
      {"header CRC", badHeader, "CRC"},
      {"cut inside a header", std::vector<uint8_t>(badHeader.begin(), badHeader.begin() + 30), "truncated"},
      {"marker and main header only", std::vector<uint8_t>(badHeader.begin(), badHeader.begin() + 20), "truncated"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    rar::Archive archive;
    const std::string why = rar::ReadArchive(c.data, archive);
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
  }
}

}  // namespace
