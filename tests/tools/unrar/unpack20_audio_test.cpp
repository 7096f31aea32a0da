// Unpack version 20 audio blocks (no fixture has one): a stream written here from the format rules,
// with residuals from a predictor written here as well, must decode to the original samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/bit_writer.h"
#include "unrar/rar/decoder.h"

namespace {

using testing_support::BitWriter;

// Residuals of `samples` (channels interleaved) under the adaptive audio predictor.
std::vector<uint8_t> Residuals(const std::vector<uint8_t>& samples, unsigned channels) {
  struct Channel {
    int k[5] = {}, d[4] = {}, lastDelta = 0, lastByte = 0;
    unsigned dif[11] = {}, count = 0;
  } state[4];
  int channelDelta = 0;
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    Channel& v = state[i % channels];
    ++v.count;
    v.d[3] = v.d[2];
    v.d[2] = v.d[1];
    v.d[1] = v.lastDelta - v.d[0];
    v.d[0] = v.lastDelta;
    const int predicted = (8 * v.lastByte + v.k[0] * v.d[0] + v.k[1] * v.d[1] + v.k[2] * v.d[2] +
                           v.k[3] * v.d[3] + v.k[4] * channelDelta) >> 3 & 0xFF;
    const uint8_t residual = static_cast<uint8_t>(predicted - samples[i]);
    out.push_back(residual);
    const int e = static_cast<int8_t>(residual) * 8;
    const int against[5] = {v.d[0], v.d[1], v.d[2], v.d[3], channelDelta};
    v.dif[0] += static_cast<unsigned>(std::abs(e));
    for (int j = 0; j < 5; ++j) {
      v.dif[1 + 2 * j] += static_cast<unsigned>(std::abs(e - against[j]));
      v.dif[2 + 2 * j] += static_cast<unsigned>(std::abs(e + against[j]));
    }
    v.lastDelta = channelDelta = static_cast<int8_t>(samples[i] - v.lastByte);
    v.lastByte = samples[i];
    if (v.count % 32 == 0) {
      int best = 0;
      for (int j = 1; j < 11; ++j)
        if (v.dif[j] < v.dif[best]) best = j;
      for (auto& d : v.dif) d = 0;
      if (best > 0) {
        int& k = v.k[(best - 1) / 2];
        if (best % 2 == 1 && k >= -16) --k;
        if (best % 2 == 0 && k < 16) ++k;
      }
    }
  }
  return out;
}

// One audio block: every channel's 257 symbols get 9-bit codes (code = symbol), sent through a
// pre-code whose only symbol is 9.
std::vector<uint8_t> AudioStream(const std::vector<uint8_t>& residuals, unsigned channels) {
  BitWriter w;
  w.Put(1, 1);  // audio block
  w.Put(0, 1);  // fresh lengths
  w.Put(channels - 1, 2);
  for (unsigned i = 0; i < 19; ++i) w.Put(i == 9 ? 1 : 0, 4);
  for (unsigned i = 0; i < 257 * channels; ++i) w.Put(0, 1);  // pre-code symbol 9
  for (uint8_t r : residuals) w.Put(r, 9);
  w.Put(0, 32);
  return w.bytes;
}

class Collect : public rar::OutputSink {
 public:
  void Write(const uint8_t* data, std::size_t size) override { bytes.insert(bytes.end(), data, data + size); }
  std::vector<uint8_t> bytes;
};

TEST(Unpack20, AudioBlocksUndoThePredictor) {
  const struct {
    const char* why;
    unsigned channels;
    std::size_t size;
  } kCases[] = {{"mono", 1, 3000}, {"stereo", 2, 4000}, {"four channels, odd length", 4, 2501}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> samples(c.size);
    for (std::size_t i = 0; i < c.size; ++i)
      samples[i] = static_cast<uint8_t>(128 + 90 * std::sin(static_cast<double>(i / c.channels) / (9.0 + i % c.channels)));
    const std::vector<uint8_t> stream = AudioStream(Residuals(samples, c.channels), c.channels);
    rar::Decoder decoder;
    Collect out;
    ASSERT_EQ(decoder.Decode(20, stream, samples.size(), 0x100000, false, out), "");
    EXPECT_EQ(out.bytes, samples);
  }
}

}  // namespace
