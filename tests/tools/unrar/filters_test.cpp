// The standard filters against forward transforms written here from the same rules: encoding
// then filtering must give the original bytes back.
#include "unrar/rar/filters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

std::vector<uint8_t> Noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

// A smooth signal, like samples or pixels.
std::vector<uint8_t> Wave(std::size_t n) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(128 + 100 * std::sin(static_cast<double>(i) / 37.0) + (i % 7));
  return v;
}

bool Apply(rar::FilterType type, std::vector<uint8_t>& data, uint32_t r0 = 0, uint32_t r1 = 0, uint32_t fileOffset = 0) {
  const uint32_t regs[7] = {r0, r1, 0, 0, static_cast<uint32_t>(data.size()), 0, fileOffset};
  std::vector<uint8_t> scratch;
  return rar::RunFilter(type, regs, fileOffset, data, scratch);
}

std::vector<uint8_t> EncodeDelta(const std::vector<uint8_t>& in, uint32_t channels) {
  std::vector<uint8_t> out;
  for (uint32_t ch = 0; ch < channels; ++ch) {
    uint8_t prev = 0;
    for (std::size_t j = ch; j < in.size(); j += channels) {
      out.push_back(static_cast<uint8_t>(prev - in[j]));
      prev = in[j];
    }
  }
  return out;
}

std::vector<uint8_t> EncodeRgb(const std::vector<uint8_t>& in, uint32_t r0, uint32_t posR) {
  std::vector<uint8_t> src = in;
  const std::size_t n = in.size();
  for (std::size_t i = posR; i + 2 < n; i += 3) {
    src[i] = static_cast<uint8_t>(src[i] - src[i + 1]);
    src[i + 2] = static_cast<uint8_t>(src[i + 2] - src[i + 1]);
  }
  const std::size_t width = r0 - 3;
  std::vector<uint8_t> out;
  for (std::size_t ch = 0; ch < 3; ++ch) {
    int prev = 0;
    for (std::size_t i = ch; i < n; i += 3) {
      int predicted = prev;
      if (i >= width + 3) {
        const int up = src[i - width], upLeft = src[i - width - 3];
        const int estimate = prev + up - upLeft;
        const int pa = std::abs(estimate - prev), pb = std::abs(estimate - up), pc = std::abs(estimate - upLeft);
        predicted = pa <= pb && pa <= pc ? prev : pb <= pc ? up : upLeft;
      }
      out.push_back(static_cast<uint8_t>(predicted - src[i]));
      prev = src[i];
    }
  }
  return out;
}

std::vector<uint8_t> EncodeAudio(const std::vector<uint8_t>& in, uint32_t channels) {
  std::vector<uint8_t> out;
  for (uint32_t ch = 0; ch < channels; ++ch) {
    int prevByte = 0, prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k[3] = {};
    unsigned dif[7] = {};
    for (std::size_t i = ch, count = 0; i < in.size(); i += channels, ++count) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      const int predicted = (8 * prevByte + k[0] * d1 + k[1] * d2 + k[2] * d3) >> 3 & 0xFF;
      const uint8_t residual = static_cast<uint8_t>(predicted - in[i]);
      out.push_back(residual);
      prevDelta = static_cast<int8_t>(in[i] - prevByte);
      prevByte = in[i];
      const int e = static_cast<int8_t>(residual) * 8;
      const int probes[7] = {e, e - d1, e + d1, e - d2, e + d2, e - d3, e + d3};
      for (int j = 0; j < 7; ++j) dif[j] += static_cast<unsigned>(std::abs(probes[j]));
      if (count % 32 == 0) {
        int best = 0;
        for (int j = 1; j < 7; ++j)
          if (dif[j] < dif[best]) best = j;
        for (auto& d : dif) d = 0;
        if (best > 0) {
          int& w = k[(best - 1) / 2];
          if (best % 2 == 1 && w >= -16) --w;
          if (best % 2 == 0 && w < 16) ++w;
        }
      }
    }
  }
  return out;
}

TEST(RunFilter, DeltaRgbAndAudioUndoTheirEncoding) {
  const struct {
    const char* why;
    rar::FilterType type;
    std::vector<uint8_t> original;
    uint32_t r0, r1;
  } kCases[] = {
      {"delta, 1 channel", rar::FilterType::kDelta, Noise(1536, 1), 1, 0},
      {"delta, 12 channels, length not a multiple", rar::FilterType::kDelta, Wave(12800 + 5), 12, 0},
      {"rgb, 24-bit rows of 64 pixels, red at 0", rar::FilterType::kRgb, Wave(64 * 3 * 40), 64 * 3, 0},
      {"rgb, red at 2, odd row width", rar::FilterType::kRgb, Noise(99 * 3 * 7 + 2, 2), 99 * 3, 2},
      {"audio, 2 channels", rar::FilterType::kAudio, Wave(56320), 2, 0},
      {"audio, 1 channel noise", rar::FilterType::kAudio, Noise(4001, 3), 1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> data = c.type == rar::FilterType::kDelta ? EncodeDelta(c.original, c.r0)
                                : c.type == rar::FilterType::kRgb ? EncodeRgb(c.original, c.r0, c.r1)
                                                                   : EncodeAudio(c.original, c.r0);
    ASSERT_NE(data, c.original);
    ASSERT_TRUE(Apply(c.type, data, c.r0, c.r1));
    EXPECT_EQ(data, c.original);
  }
}

TEST(RunFilter, E8TurnsAbsoluteCallTargetsBackIntoRelativeOnes) {
  // The operand follows the opcode at file position 0x1000: an absolute target a in [0, 16 MiB)
  // becomes a - 0x1000; a negative one that a + 0x1000 makes non-negative becomes a + 16 MiB.
  const struct {
    const char* why;
    rar::FilterType type;
    uint8_t opcode;
    uint32_t stored, fileOffset, expected;
  } kCases[] = {
      {"E8 absolute to relative", rar::FilterType::kE8, 0xE8, 0x1020, 0x1000, 0x20},
      {"E8 negative in range", rar::FilterType::kE8, 0xE8, 0xFFFFFFF0, 0x1000, 0xFFFFFFF0 + 0x1000000},
      {"E8 negative out of range stays", rar::FilterType::kE8, 0xE8, 0xFFFF0000, 0x10, 0xFFFF0000},
      {"E8 above 16 MiB stays", rar::FilterType::kE8, 0xE8, 0x01000000, 0, 0x01000000},
      {"E8 filter leaves E9", rar::FilterType::kE8, 0xE9, 0x1021, 0x1000, 0x1021},
      {"E8E9 converts E9", rar::FilterType::kE8E9, 0xE9, 0x1020, 0x1000, 0x20},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> data(16, 0x90);
    data[0] = c.opcode;
    for (int i = 0; i < 4; ++i) data[1 + i] = static_cast<uint8_t>(c.stored >> (8 * i));
    ASSERT_TRUE(Apply(c.type, data, 0, 0, c.fileOffset - 1));
    const uint32_t got = data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24;
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(data[5], 0x90);
  }
}

TEST(RunFilter, ItaniumSubtractsTheBundleCounterFromBranchTargets) {
  // Bundle template 0x10 (slot mask 4: slot 2 only). Slot 2 starts at bit 5 + 82 = 87; its opcode
  // field (4 bits at 87 + 37) is 5 and its 20-bit target at 87 + 13.
  const auto getBits = [](const std::vector<uint8_t>& d, unsigned pos, unsigned count) {
    uint32_t v = 0;
    for (unsigned i = 0; i < count; ++i) v |= ((d[(pos + i) / 8] >> ((pos + i) % 8)) & 1u) << i;
    return v;
  };
  const auto setBits = [](std::vector<uint8_t>& d, unsigned pos, unsigned count, uint32_t v) {
    for (unsigned i = 0; i < count; ++i) {
      const unsigned bit = pos + i;
      d[bit / 8] = static_cast<uint8_t>((d[bit / 8] & ~(1u << (bit % 8))) | (((v >> i) & 1u) << (bit % 8)));
    }
  };
  std::vector<uint8_t> data = Noise(16 * 8, 4);
  const uint32_t fileOffset = 0x300;  // counter starts at 0x30
  std::vector<uint32_t> expected;
  for (unsigned b = 0; b < 8; ++b) {
    std::vector<uint8_t> bundle(data.begin() + b * 16, data.begin() + b * 16 + 16);
    bundle[0] = static_cast<uint8_t>((bundle[0] & 0xE0) | (b % 2 ? 0x10 : 0x04));  // odd bundles only
    setBits(bundle, 87 + 37, 4, 5);
    setBits(bundle, 87 + 13, 20, 0x12345 + b);
    std::copy(bundle.begin(), bundle.end(), data.begin() + b * 16);
  }
  const std::vector<uint8_t> before = data;
  ASSERT_TRUE(Apply(rar::FilterType::kItanium, data, 0, 0, fileOffset));
  for (unsigned b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    const std::vector<uint8_t> got(data.begin() + b * 16, data.begin() + b * 16 + 16);
    const std::vector<uint8_t> was(before.begin() + b * 16, before.begin() + b * 16 + 16);
    const bool converted = b % 2 == 1 && b * 16 < data.size() - 21;
    EXPECT_EQ(getBits(got, 87 + 13, 20), converted ? (0x12345 + b - (0x30 + b)) & 0xFFFFF : 0x12345 + b);
    EXPECT_EQ(getBits(got, 87 + 37, 4), 5u);
    for (unsigned bit = 0; bit < 128; ++bit) {  // nothing else changes
      if (bit < 87 + 13 || bit >= 87 + 33) {
        EXPECT_EQ(getBits(got, bit, 1), getBits(was, bit, 1)) << bit;
      }
    }
  }
}

TEST(RunFilter, RefusesParametersOutOfRange) {
  const struct {
    const char* why;
    rar::FilterType type;
    std::size_t size;
    uint32_t r0, r1;
  } kCases[] = {
      {"delta without channels", rar::FilterType::kDelta, 100, 0, 0},
      {"delta block above 128 KiB", rar::FilterType::kDelta, 0x20001, 1, 0},
      {"rgb width below 3", rar::FilterType::kRgb, 300, 2, 0},
      {"rgb red position 3", rar::FilterType::kRgb, 300, 30, 3},
      {"audio with 129 channels", rar::FilterType::kAudio, 300, 129, 0},
      {"e8 block above 256 KiB", rar::FilterType::kE8, 0x40001, 0, 0},
      {"no program", rar::FilterType::kNone, 10, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> data(c.size);
    EXPECT_FALSE(Apply(c.type, data, c.r0, c.r1));
  }
}

TEST(IdentifyFilter, KnowsOnlyTheStandardPrograms) {
  const std::vector<uint8_t> code = Noise(53, 5);  // the E8 program's length, another CRC
  EXPECT_EQ(rar::IdentifyFilter(code.data(), 53), rar::FilterType::kNone);
}

}  // namespace
