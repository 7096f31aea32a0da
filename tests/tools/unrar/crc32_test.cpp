// Crc32 (folded where the processor can) and Crc32Table against the definition, one bit at a time,
// for every length up to 700 bytes, lengths of a few KiB and 1 MiB, each at all 16 alignments.
#include "unrar/rar/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// The definition: the inverted register shifted a bit at a time, the result inverted again.
uint32_t BitwiseCrc32(uint32_t crc, const uint8_t* data, std::size_t size) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST(Crc32, MatchesTheBitwiseDefinition) {
  const struct { const char* why; std::size_t from, to, step; uint32_t start; } kCases[] = {
      {"lengths the tables take alone", 0, 78, 1, 0},
      {"every folded length: head, 16-byte blocks, tail", 79, 700, 1, 0xFFFFFFFF},
      {"a few KiB", 700, 6000, 61, 0x1234ABCD},
      {"1 MiB and more", 1 << 20, (1 << 20) + 27, 27, 0x9E3779B9},
  };
  std::mt19937 gen(30);
  std::vector<uint8_t> buffer((1 << 20) + 80);
  for (auto& b : buffer) b = static_cast<uint8_t>(gen());
  const uint8_t* aligned = buffer.data() + (16 - reinterpret_cast<uintptr_t>(buffer.data()) % 16) % 16;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const uint8_t* data = aligned + offset;
      uint32_t want = c.start;
      std::size_t done = 0;
      for (std::size_t n = c.from; n <= c.to; n += c.step) {
        want = BitwiseCrc32(want, data + done, n - done);  // the definition continues
        done = n;
        ASSERT_EQ(rar::Crc32Table(c.start, data, n), want) << "length " << n << ", offset " << offset;
        ASSERT_EQ(rar::Crc32(c.start, data, n), want) << "length " << n << ", offset " << offset;
      }
    }
  }
}

// Where cpuid reports PCLMULQDQ, Crc32 folds: the test above then checked the folding.
TEST(Crc32, FoldsWhereTheProcessorCan) {
  bool cpuHas = false;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  cpuHas = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
#endif
  EXPECT_EQ(rar::Crc32HasCarrylessMultiply(), cpuHas);
  if (!cpuHas) GTEST_SKIP() << "no PCLMULQDQ here: only the tables were checked";
  std::printf("Crc32 folds with PCLMULQDQ on this processor\n");
}

}  // namespace
