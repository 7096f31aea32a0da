// E8/E8E9 (x86 calls and jumps), ITANIUM (branch bundles), DELTA, RGB and AUDIO predictors.
#include "unrar/rar/filters.h"

#include <cstdlib>
#include <cstring>

#include "unrar/rar/crc32.h"

namespace rar {
namespace {

constexpr uint32_t kMaxBlock = 0x40000;

uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void Store32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

bool RunE8(std::vector<uint8_t>& data, uint32_t fileOffset, bool e9) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  if (n < 4) return true;
  constexpr uint32_t kFileSize = 0x1000000;
  uint8_t* d = data.data();
  for (uint32_t i = 0; i + 4 < n;) {
    const uint8_t op = d[i++];
    if (op != 0xE8 && !(e9 && op == 0xE9)) continue;
    const uint32_t pos = i + fileOffset;
    const uint32_t addr = Load32(d + i);
    if (addr & 0x80000000u) {
      if (!((addr + pos) & 0x80000000u)) Store32(d + i, addr + kFileSize);
    } else if (addr < kFileSize) {
      Store32(d + i, addr - pos);
    }
    i += 4;
  }
  return true;
}

uint32_t GetBits(const uint8_t* d, unsigned pos, unsigned count) {
  const uint32_t v = Load32(d + pos / 8) >> (pos & 7);
  return v & (0xFFFFFFFFu >> (32 - count));
}

// Replaces `count` bits at bit `pos` (little-endian across the bytes).
void SetBits(uint8_t* d, uint32_t value, unsigned pos, unsigned count) {
  const unsigned shift = pos & 7;
  uint32_t mask = ~((0xFFFFFFFFu >> (32 - count)) << shift);
  value <<= shift;
  for (unsigned i = 0; i < 4; ++i) {
    d[pos / 8 + i] = static_cast<uint8_t>((d[pos / 8 + i] & mask) | value);
    mask = mask >> 8 | 0xFF000000u;
    value >>= 8;
  }
}

bool RunItanium(std::vector<uint8_t>& data, uint32_t fileOffset) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  if (n < 21) return true;
  static constexpr uint8_t kMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  uint32_t counter = fileOffset >> 4;
  for (uint32_t at = 0; at < n - 21; at += 16, ++counter) {
    uint8_t* d = data.data() + at;
    const int templ = (d[0] & 0x1F) - 0x10;
    if (templ < 0) continue;
    const uint8_t mask = kMasks[templ];
    for (unsigned slot = 0; slot < 3; ++slot) {
      if (!(mask & (1u << slot))) continue;
      const unsigned bit = 5 + 41 * slot;
      if (GetBits(d, bit + 37, 4) != 5) continue;
      const uint32_t offset = GetBits(d, bit + 13, 20);
      SetBits(d, (offset - counter) & 0xFFFFF, bit + 13, 20);
    }
  }
  return true;
}

bool RunDelta(std::vector<uint8_t>& data, std::vector<uint8_t>& out, uint32_t channels) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  if (n > kMaxBlock / 2 || channels == 0 || channels > 1024) return false;
  out.resize(n);
  uint32_t src = 0;
  for (uint32_t ch = 0; ch < channels; ++ch) {
    uint8_t prev = 0;
    for (uint32_t j = ch; j < n; j += channels) out[j] = prev = static_cast<uint8_t>(prev - data[src++]);
  }
  data.swap(out);
  return true;
}

bool RunRgb(std::vector<uint8_t>& data, std::vector<uint8_t>& out, uint32_t r0, uint32_t posR) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  const uint32_t width = r0 - 3;
  if (n > kMaxBlock / 2 || n < 3 || width > n || posR > 2) return false;
  out.resize(n);
  const uint8_t* src = data.data();
  for (uint32_t ch = 0; ch < 3; ++ch) {
    unsigned prev = 0;
    for (uint32_t i = ch; i < n; i += 3) {
      unsigned predicted = prev;
      if (i >= width + 3) {
        const int up = out[i - width], upLeft = out[i - width - 3], left = static_cast<int>(prev);
        const int estimate = left + up - upLeft;
        const int pa = std::abs(estimate - left), pb = std::abs(estimate - up), pc = std::abs(estimate - upLeft);
        predicted = static_cast<unsigned>(pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft);
      }
      out[i] = static_cast<uint8_t>(predicted - *src++);
      prev = out[i];
    }
  }
  for (uint32_t i = posR; i + 2 < n; i += 3) {
    const uint8_t g = out[i + 1];
    out[i] = static_cast<uint8_t>(out[i] + g);
    out[i + 2] = static_cast<uint8_t>(out[i + 2] + g);
  }
  data.swap(out);
  return true;
}

bool RunAudio(std::vector<uint8_t>& data, std::vector<uint8_t>& out, uint32_t channels) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  if (n > kMaxBlock / 2 || channels == 0 || channels > 128) return false;
  out.resize(n);
  uint32_t src = 0;
  for (uint32_t ch = 0; ch < channels; ++ch) {
    int prevByte = 0, prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    unsigned dif[7] = {};
    uint32_t count = 0;
    for (uint32_t i = ch; i < n; i += channels, ++count) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      const unsigned predicted = static_cast<unsigned>(8 * prevByte + k1 * d1 + k2 * d2 + k3 * d3) >> 3 & 0xFF;
      const uint8_t in = data[src++];
      const uint8_t value = static_cast<uint8_t>(predicted - in);
      out[i] = value;
      prevDelta = static_cast<int8_t>(value - prevByte);
      prevByte = value;
      const int e = static_cast<int8_t>(in) * 8;
      const int probes[7] = {e, e - d1, e + d1, e - d2, e + d2, e - d3, e + d3};
      for (int j = 0; j < 7; ++j) dif[j] += static_cast<unsigned>(std::abs(probes[j]));
      if ((count & 0x1F) == 0) {
        unsigned best = 0;
        for (unsigned j = 1; j < 7; ++j)
          if (dif[j] < dif[best]) best = j;
        std::memset(dif, 0, sizeof dif);
        int* const weights[3] = {&k1, &k2, &k3};
        if (best > 0) {
          int& k = *weights[(best - 1) / 2];
          if (best & 1) {
            if (k >= -16) --k;
          } else if (k < 16) {
            ++k;
          }
        }
      }
    }
  }
  data.swap(out);
  return true;
}

}  // namespace

FilterType IdentifyFilter(const uint8_t* code, uint32_t size) {
  static constexpr struct {
    uint32_t size, crc;
    FilterType type;
  } kStandard[] = {
      {53, 0xAD576887, FilterType::kE8},     {57, 0x3CD7E57E, FilterType::kE8E9},
      {120, 0x3769893F, FilterType::kItanium}, {29, 0x0E06077D, FilterType::kDelta},
      {149, 0x1C2C5DC8, FilterType::kRgb},   {216, 0xBC85E701, FilterType::kAudio},
  };
  const uint32_t crc = Crc32(0, code, size);
  for (const auto& s : kStandard)
    if (s.size == size && s.crc == crc) return s.type;
  return FilterType::kNone;
}

bool RunFilter(FilterType type, const uint32_t (&regs)[7], uint32_t fileOffset,
               std::vector<uint8_t>& data, std::vector<uint8_t>& scratch) {
  if (data.size() > kMaxBlock) return false;
  switch (type) {
    case FilterType::kE8: return RunE8(data, fileOffset, false);
    case FilterType::kE8E9: return RunE8(data, fileOffset, true);
    case FilterType::kItanium: return RunItanium(data, fileOffset);
    case FilterType::kDelta: return RunDelta(data, scratch, regs[0]);
    case FilterType::kRgb: return RunRgb(data, scratch, regs[0], regs[1]);
    case FilterType::kAudio: return RunAudio(data, scratch, regs[0]);
    case FilterType::kNone: break;
  }
  return false;
}

}  // namespace rar
