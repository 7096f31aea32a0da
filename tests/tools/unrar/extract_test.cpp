// Every fixture archive extracts with the CRCs its README lists; negatives and corrupted copies are
// refused without a file being committed.
#include "unrar/rar/extract.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "support/crafted_rar.h"
#include "support/paths.h"
#include "unrar/rar/archive.h"
#include "unrar/rar/crc32.h"
#include "win/text.h"

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(testing_support::FixturePath("rar/" + name), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Extracted {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Keeps committed files in memory; counts begun and discarded ones.
class MemorySink : public rar::FileSink {
 public:
  bool Begin(const std::string& name) override {
    current_ = {name, {}};
    ++begun;
    return true;
  }
  bool Write(const uint8_t* data, std::size_t size) override {
    current_.bytes.insert(current_.bytes.end(), data, data + size);
    return true;
  }
  bool Commit() override {
    files.push_back(std::move(current_));
    return true;
  }
  void Discard() override { ++discarded; }

  std::vector<Extracted> files;
  int begun = 0, discarded = 0;

 private:
  Extracted current_;
};

struct ListedMember {
  std::string baseName;  // code page 936
  uint64_t size;
  uint32_t crc;
};

// The member tables of the fixtures' README: "### `file`" sections with rows
// "| # | `name` | dir | ver | method | packed | size | crc | first block |".
std::map<std::string, std::vector<ListedMember>> ReadmeMembers() {
  std::ifstream in(testing_support::FixturePath("rar/README.md"));
  std::map<std::string, std::vector<ListedMember>> result;
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("### `", 0) == 0) {
      current = line.substr(5, line.find('`', 5) - 5);
      result[current];
      continue;
    }
    if (current.empty() || line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(win::Trim(cell));
    if (cells.size() < 8 || cells[0].empty() || !isdigit(static_cast<unsigned char>(cells[0][0]))) continue;
    if (cells[2] == "d" || cells[7].find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    std::string name = cells[1].substr(1, cells[1].size() - 2);
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    result[current].push_back({win::NarrowFromUtf8(name).value_or("?"), std::stoull(cells[6]),
                               static_cast<uint32_t>(std::stoul(cells[7], nullptr, 16))});
  }
  return result;
}

TEST(ExtractAll, EveryFixtureMatchesItsListedCrcs) {
  const auto listed = ReadmeMembers();
  ASSERT_GE(listed.size(), 30u);
  for (const auto& [file, members] : listed) {
    if (file.rfind("negative-", 0) == 0) continue;
    SCOPED_TRACE(file);
    MemorySink sink;
    const rar::ExtractReport report = rar::ExtractAll(ReadFixture(file), sink);
    EXPECT_TRUE(report.Ok()) << (report.errors.empty() ? "" : report.errors[0]);
    ASSERT_EQ(sink.files.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      // plain names come as stored (one fixture holds UTF-8 there)
      EXPECT_TRUE(sink.files[i].name == members[i].baseName || win::NarrowFromUtf8(sink.files[i].name) == members[i].baseName)
          << sink.files[i].name;
      EXPECT_EQ(sink.files[i].bytes.size(), members[i].size);
      EXPECT_EQ(rar::Crc32(0, sink.files[i].bytes.data(), sink.files[i].bytes.size()), members[i].crc) << i;
    }
  }
}

// One DecoderMemory serves every fixture in turn (windows and PPMd models of all sizes, solid and
// not, refused archives too): each extracts as with memory of its own.
TEST(ExtractAll, KeptMemoryChangesNothing) {
  rar::DecoderMemory memory;
  for (const auto& [file, members] : ReadmeMembers()) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> data = ReadFixture(file);
    MemorySink own, kept;
    const rar::ExtractReport a = rar::ExtractAll(data, own), b = rar::ExtractAll(data, kept, {}, memory);
    EXPECT_EQ(a.errors, b.errors);
    EXPECT_EQ(a.extracted, b.extracted);
    ASSERT_EQ(own.files.size(), kept.files.size());
    for (std::size_t i = 0; i < own.files.size(); ++i) {
      EXPECT_EQ(own.files[i].name, kept.files[i].name);
      EXPECT_TRUE(own.files[i].bytes == kept.files[i].bytes) << i;
    }
  }
}

TEST(ExtractAll, RefusesNegativeFixturesWithAReason) {
  const struct {
    const char* file;
    const char* error;  // part of the first error
    int extracted;
  } kCases[] = {
      {"negative-rar5-stored.rar", "RAR 5", 0},
      {"negative-sharpcompress-Rar15.rar", "unsupported compression version", 0},
      {"negative-libarchive-rar-invalid1.rar", "truncated", 0},
      {"negative-junrar-audio-filter-noncanonical.rar", "not a standard one", 1},  // LICENSE.txt still extracts
      {"negative-junrar-void-dist-v29.rar", "before the start", 0},
      {"negative-junrar-void-dist-v20.rar", "before the start", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    MemorySink sink;
    const rar::ExtractReport report = rar::ExtractAll(ReadFixture(c.file), sink);
    ASSERT_FALSE(report.Ok());
    EXPECT_NE(report.errors[0].find(c.error), std::string::npos) << report.errors[0];
    EXPECT_EQ(report.extracted, c.extracted);
    EXPECT_EQ(static_cast<int>(sink.files.size()), c.extracted);
    EXPECT_EQ(sink.begun - sink.discarded, c.extracted);
  }
}

std::vector<uint8_t> CorpusFile(const std::string& name) {
  std::ifstream in(testing_support::SourcePath("fuzz/corpus/rar_fuzz/" + name), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Crc(const std::vector<uint8_t>& bytes) { return rar::Crc32(0, bytes.data(), bytes.size()); }

// A solid group whose later members declare larger dictionaries (64 KiB << bits). Byte p of the
// group is p mod 256: the first member writes `sizes[0]` such bytes with literals and matches at
// distance 256, each further one but the last continues with more; the last, "last.bin", copies
// 260 bytes from `distance` back. `lastCrc`: its CRC.
std::vector<uint8_t> GrowingDictionaries(const std::vector<std::pair<uint32_t, unsigned>>& sizesAndBits,
                                         uint32_t distance, unsigned lastBits, uint32_t lastCrc) {
  std::vector<testing_support::PackedMember> members;
  uint32_t pos = 0;
  for (const auto& [size, bits] : sizesAndBits) {
    testing_support::Lz29Writer w;
    uint32_t left = size;
    if (pos == 0) {
      w.Tables();
      for (int b = 0; b < 256; ++b) w.Literal(static_cast<uint8_t>(b));
      left -= 256;
    }
    for (; left >= 258; left -= 258) w.Match(258, 256);
    if (left > 0) w.Match(left, 256);  // at least 3
    w.EndOfFile();
    std::vector<uint8_t> content(size);
    for (uint32_t i = 0; i < size; ++i) content[i] = static_cast<uint8_t>(pos + i);
    members.push_back({"part" + std::to_string(members.size() + 1) + ".bin", w.bytes(), size, Crc(content), bits,
                       pos > 0});
    pos += size;
  }
  testing_support::Lz29Writer last;  // goes on with the first member's tables
  last.Match(260, distance);
  last.EndOfFile();
  members.push_back({"last.bin", last.bytes(), 260, lastCrc, lastBits, true});
  return testing_support::SolidArchive(members);
}

// The 260 bytes from `distance` back after `groupSize` bytes of the pattern.
uint32_t CrcOfCopy(uint32_t groupSize, uint32_t distance) {
  std::vector<uint8_t> bytes(260);
  for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(groupSize - distance + i);
  return Crc(bytes);
}

using Codes = testing_support::Lz29Writer::MainCodes;

// A member of a crafted solid group that declares `content`.
testing_support::PackedMember Member(const char* name, const testing_support::Lz29Writer& data, const std::string& content,
                                     bool solid = true) {
  const std::vector<uint8_t> bytes(content.begin(), content.end());
  return {name, data.bytes(), static_cast<uint32_t>(bytes.size()), Crc(bytes), 0, solid};
}

// The last member of a crafted solid group: `content` as literals under `codes`, after tables of its
// own when `tables`, then the end code and a zero byte (unar, which checks the groups, reads ahead
// past the last code).
testing_support::PackedMember LastMember(const char* name, const std::string& content, Codes codes, bool tables = false) {
  testing_support::Lz29Writer data(codes);
  if (tables) data.Tables(codes);
  data.Literals(content);
  data.EndOfFile();
  data.Pad(1);
  return Member(name, data, content);
}

// A member's data ends with its end-of-file code lying in the spare bits of its last byte, and
// `padBytes` zero bytes after it; the code says that the next member starts with new tables.
std::vector<uint8_t> EndCodeInSpareBits(unsigned padBytes) {
  testing_support::Lz29Writer first;
  first.Tables(Codes::kShortEnd);
  first.Literals("abc");
  const std::size_t at = first.bitCount();  // 2,102 bits of tables, 27 of literals
  if (at % 8 == 0 || at % 8 > 5) throw std::logic_error("the 3-bit end code would not lie in the spare bits");
  first.EndOfFile(true);
  first.Pad(padBytes);
  return testing_support::SolidArchive(
      {Member("one.txt", first, "abc", false), LastMember("two.txt", "de", Codes::kNineBits, true)});
}

// The first member's data holds, after its last byte "a", new tables with other codes, then its end
// code; the second member goes on with those tables.
std::vector<uint8_t> TablesAfterLastByte() {
  testing_support::Lz29Writer first;
  first.Tables();
  first.Literal('a');
  first.NewTables();
  first.Tables(Codes::kShortEnd);
  first.EndOfFile();
  return testing_support::SolidArchive(
      {Member("one.txt", first, "a", false), LastMember("two.txt", "bcd", Codes::kShortEnd)});
}

// An empty member between two others whose data only switches to new tables with other codes.
std::vector<uint8_t> EmptyMemberSwitchesTables() {
  testing_support::Lz29Writer first, empty;
  first.Tables();
  first.Literals("abc");
  first.EndOfFile();
  empty.NewTables();
  empty.Tables(Codes::kShortEnd);
  empty.EndOfFile();
  return testing_support::SolidArchive({Member("one.txt", first, "abc", false), Member("empty.txt", empty, ""),
                                        LastMember("three.txt", "xyz", Codes::kShortEnd)});
}

// The first member is a PPMd block (a new model of order 2 and 1 MiB) that decodes as "a", then
// escape and 0, a block switch, after which its data holds LZ tables with other codes and the end
// code; the second member goes on with those tables. There is no PPMd encoder here: the bytes were
// found by a search with the model as the judge, and unar extracts the group with matching CRCs.
std::vector<uint8_t> PpmdSwitchAfterLastByte() {
  const std::vector<uint8_t> kPpmd = {0xA1, 0x00, 0x60, 0xA1, 0x55, 0x53, 0xCF, 0x7F};
  testing_support::Lz29Writer first;
  first.Bytes(kPpmd);
  first.Tables(Codes::kShortEnd);
  first.EndOfFile();
  return testing_support::SolidArchive(
      {Member("one.txt", first, "a", false), LastMember("two.txt", "bcd", Codes::kShortEnd)});
}

// The first member's data ends without an end code: its last literal leaves 7 spare bits, too few
// for a 9-bit code. unar refuses the group: it reads a solid group's members as one stream, which
// goes on to the next member's data only at an end code.
std::vector<uint8_t> NoEndCode() {
  testing_support::Lz29Writer first;
  first.Tables();
  first.Literals("abc");
  return testing_support::SolidArchive(
      {Member("one.txt", first, "abc", false), LastMember("two.txt", "de", Codes::kNineBits)});
}

// The first member declares "a" (size and CRC) but its data holds "ab" before the end code.
std::vector<uint8_t> LongerThanDeclared() {
  testing_support::Lz29Writer first;
  first.Tables();
  first.Literals("ab");
  first.EndOfFile();
  return testing_support::SolidArchive(
      {Member("one.txt", first, "a", false), LastMember("two.txt", "c", Codes::kNineBits)});
}

// Archives on which the extraction was found at fault: by fuzzing (fuzz/corpus/rar_fuzz/finding-*)
// and by review (made here; fuzz/corpus/rar_fuzz/crafted-* are seeds made by the same code).
TEST(ExtractAll, RefusesWhatWasFoundAtFault) {
  const struct {
    const char* why;
    std::vector<uint8_t> data;
    std::vector<std::string> errors;
    std::vector<std::string> extracted;
    const char* seed = nullptr;  // a file of fuzz/corpus/rar_fuzz that holds `data`
  } kCases[] = {
      {"non-solid members continue a failed one's model",
       CorpusFile("finding-ppmd-model-after-failed-member.rar"),
       {"testfile.jpg: invalid PPMd data", "testfile.png: PPMd block without a model",
        "testfile.png: PPMd block without a model"},
       {}},
      // 600,000 bytes in a 512 KiB window, which wraps; then 4 MiB
      {"a match into what the window held before it grew",
       GrowingDictionaries({{600'000, 3}}, 500'000, 6, CrcOfCopy(600'000, 500'000)),
       {},
       {"part1.bin", "last.bin"}},
      {"a match before it, with the true CRC",
       GrowingDictionaries({{600'000, 3}}, 590'000, 6, CrcOfCopy(600'000, 590'000)),
       {"last.bin: match distance before the start of the data"},
       {"part1.bin"},
       "crafted-window-grown-after-wrapping.rar"},
      {"the same with a CRC over zeros, which the grown window held there",
       GrowingDictionaries({{600'000, 3}}, 590'000, 6, Crc(std::vector<uint8_t>(260))),
       {"last.bin: match distance before the start of the data"},
       {"part1.bin"}},
      // 512 KiB of history moved into a 1 MiB window, which grows again before it wraps
      {"a window grown twice keeps only what it held the first time",
       GrowingDictionaries({{1'200'000, 3}, {258, 4}}, 900'000, 6, CrcOfCopy(1'200'258, 900'000)),
       {"last.bin: match distance before the start of the data"},
       {"part1.bin", "part2.bin"}},
      {"an end code in the spare bits of the last byte, no byte after it", EndCodeInSpareBits(0), {},
       {"one.txt", "two.txt"}, "crafted-end-code-in-spare-bits.rar"},
      {"the same with a zero byte after it", EndCodeInSpareBits(1), {}, {"one.txt", "two.txt"}},
      {"new tables after the last byte", TablesAfterLastByte(), {}, {"one.txt", "two.txt"},
       "crafted-tables-after-last-byte.rar"},
      {"an empty member that switches tables", EmptyMemberSwitchesTables(), {}, {"one.txt", "empty.txt", "three.txt"},
       "crafted-empty-member-switches-tables.rar"},
      {"a PPMd block switch after the last byte", PpmdSwitchAfterLastByte(), {}, {"one.txt", "two.txt"},
       "crafted-ppmd-switch-after-last-byte.rar"},
      {"data that ends in the spare bits without an end code", NoEndCode(), {}, {"one.txt", "two.txt"}},
      {"a member whose data is longer than it declares", LongerThanDeclared(),
       {"one.txt: packed data goes on after the file is complete", "two.txt: earlier member of the solid archive failed"},
       {},
       "crafted-longer-than-declared.rar"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    MemorySink sink;
    EXPECT_EQ(rar::ExtractAll(c.data, sink).errors, c.errors);
    std::vector<std::string> names;
    for (const Extracted& f : sink.files) names.push_back(f.name);
    EXPECT_EQ(names, c.extracted);
    if (c.seed) {
      EXPECT_EQ(CorpusFile(c.seed), c.data) << c.seed;
    }
  }
}

// libarchive-rar-noeof.rar with header flags added: the main header at 7, the file header at 20.
std::vector<uint8_t> WithFlags(std::size_t headerAt, uint16_t flags) {
  std::vector<uint8_t> data = ReadFixture("libarchive-rar-noeof.rar");
  data[headerAt + 3] |= static_cast<uint8_t>(flags);
  data[headerAt + 4] |= static_cast<uint8_t>(flags >> 8);
  const std::size_t size = data[headerAt + 5] | data[headerAt + 6] << 8;
  const uint32_t crc = rar::Crc32(0, data.data() + headerAt + 2, size - 2);
  data[headerAt] = static_cast<uint8_t>(crc);
  data[headerAt + 1] = static_cast<uint8_t>(crc >> 8);
  return data;
}

TEST(ExtractAll, RefusesEncryptedAndSplitArchives) {
  const struct {
    const char* why;
    std::vector<uint8_t> data;
    const char* error;
  } kCases[] = {
      {"intact", WithFlags(20, 0), nullptr},
      {"encrypted file", WithFlags(20, 0x0004), "encrypted file"},
      {"continued from the previous volume", WithFlags(20, 0x0001), "another volume"},
      {"continued in the next volume", WithFlags(20, 0x0002), "another volume"},
      {"volume of a set", WithFlags(7, 0x0001), "multi-volume"},
      {"encrypted headers", WithFlags(7, 0x0080), "encrypted archive headers"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    MemorySink sink;
    const rar::ExtractReport report = rar::ExtractAll(c.data, sink);
    EXPECT_EQ(report.Ok(), c.error == nullptr);
    EXPECT_EQ(sink.files.size(), c.error ? 0u : 1u);
    if (c.error) {
      EXPECT_NE(report.errors.at(0).find(c.error), std::string::npos) << report.errors[0];
    }
  }
}

// Whatever a damaged copy yields, a committed file is never different from the intact one.
void ExpectNoCorruptFile(const std::vector<uint8_t>& damaged, const std::vector<Extracted>& intact, int& failures) {
  MemorySink sink;
  const rar::ExtractReport report = rar::ExtractAll(damaged, sink);
  if (!report.Ok()) ++failures;
  EXPECT_EQ(sink.begun - sink.discarded, static_cast<int>(sink.files.size()));
  for (const Extracted& got : sink.files) {
    bool same = false;
    for (const Extracted& want : intact) same |= got.name == want.name && got.bytes == want.bytes;
    EXPECT_TRUE(same) << got.name;
  }
}

TEST(ExtractAll, DamagedCopiesNeverCommitACorruptFile) {
  const struct {
    const char* file;
    const char* what;
  } kCases[] = {
      {"libarchive-rar-noeof.rar", "stored"},
      {"libarchive-rar-compress-normal.rar", "LZ"},
      {"ssokolow-testfile.rar3.rr.rar", "PPMd"},
      {"junrar-rar4-solid.rar", "solid LZ"},
      {"rarfile-rar2-unix-owner.rar", "unpack 20"},
      {"junrar-BoatModernEnglish-audio-text-unpack30.rar", "AUDIO filter and PPMd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> original = ReadFixture(c.file);
    MemorySink intact;
    ASSERT_TRUE(rar::ExtractAll(original, intact).Ok());
    // Flips inside the headers and data of the members; blocks after them (recovery record, old
    // sub-blocks) are not checked by design.
    rar::Archive archive;
    ASSERT_EQ(rar::ReadArchive(original, archive), "");
    const std::size_t end = static_cast<std::size_t>(archive.members.back().dataOffset + archive.members.back().packSize);
    int failures = 0, copies = 0;
    const std::size_t step = std::max<std::size_t>(1, end / 97);
    for (std::size_t at = 0; at < end; at += step, ++copies) {
      std::vector<uint8_t> flipped = original;
      flipped[at] ^= 0x5A;
      ExpectNoCorruptFile(flipped, intact.files, failures);
    }
    // Most flips are noticed; the others leave the output intact (a PPMd memory size that is still
    // large enough, a byte the range decoder reads ahead but does not need).
    EXPECT_GT(failures * 4, copies * 3) << c.what;
    int truncatedFailures = 0;
    for (std::size_t keep : {std::size_t{3}, std::size_t{20}, end / 3, end / 2, end - 1}) {
      ExpectNoCorruptFile(std::vector<uint8_t>(original.begin(), original.begin() + static_cast<long>(keep)),
                          intact.files, truncatedFailures);
    }
    EXPECT_EQ(truncatedFailures, 5);
  }
}

TEST(ExtractAll, LimitsAreCheckedBeforeAllocating) {
  const struct {
    const char* file;
    rar::DecoderLimits limits;
    const char* error;
  } kCases[] = {
      {"libarchive-rar-binary-data.rar", {1u << 20, 256}, "dictionary size above the limit"},  // 2 MiB declared
      {"libarchive-rar-compress-best.rar", {4u << 20, 16}, "PPMd model memory above the limit"},  // 25 MiB
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    MemorySink sink;
    const rar::ExtractReport report = rar::ExtractAll(ReadFixture(c.file), sink, c.limits);
    ASSERT_FALSE(report.Ok());
    EXPECT_NE(report.errors[0].find(c.error), std::string::npos) << report.errors[0];
  }
}

TEST(BaseName, DropsFolderParts) {
  const struct {
    const char* why;
    std::string name, base;
  } kCases[] = {
      {"plain", "a.txt", "a.txt"},
      {"backslash folders", "dir\\sub\\a.txt", "a.txt"},
      {"slash folders", "dir/a.txt", "a.txt"},
      {"drive", "c:a.txt", "a.txt"},
      {"parent only", "dir\\..", ""},
      {"empty", "", ""},
      {"trail byte 0x5C of a double-byte character", "\xD7\x5C.txt" /* 乗 */, "\xD7\x5C.txt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(rar::BaseName(c.name), c.base);
  }
}

}  // namespace
