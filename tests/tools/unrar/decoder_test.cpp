// Packed data on which fuzzing found the decoder at fault is refused with a reason (core_tests runs
// with the sanitizers). The inputs are rar_fuzz's: a 5-byte prefix, then one member's packed data.
#include "unrar/rar/decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/paths.h"

namespace {

class NullOutput : public rar::OutputSink {
 public:
  void Write(const uint8_t*, std::size_t) override {}
};

TEST(Decoder, RefusesWhatFuzzingFound) {
  const struct {
    const char* file;  // in fuzz/corpus/rar_fuzz
    int version, solidVersion;  // solidVersion: of a second, solid member over the same data (0: none)
    uint64_t unpSize;
    const char* error;  // of the last member
  } kCases[] = {
      {"finding-v29-table-in-v20.bin", 29, 20, 0x3600, "invalid Huffman code"},
      {"finding-ppmd-after-failure.bin", 29, 0, 0xDC, "invalid PPMd data"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(testing_support::SourcePath(std::string("fuzz/corpus/rar_fuzz/") + c.file), std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(data.size(), 5u);
    const std::span<const uint8_t> packed(data.data() + 5, data.size() - 5);
    rar::Decoder decoder;
    NullOutput out;
    std::string why = decoder.Decode(c.version, packed, c.unpSize, 1u << 20, false, out);
    if (c.solidVersion != 0) {
      ASSERT_EQ(why, "");
      why = decoder.Decode(c.solidVersion, packed, c.unpSize, 1u << 20, true, out);
    }
    EXPECT_EQ(why, c.error);
  }
}

}  // namespace
