// Unpack versions 20 and 26: LZ with Huffman tables and the multimedia (audio) blocks.
#include <cstdlib>
#include <cstring>

#include "unrar/rar/decoder.h"
#include "unrar/rar/lz_tables.h"

namespace rar {
namespace {

constexpr unsigned kMain20 = 298, kDist20 = 48, kRep20 = 28, kAudio20 = 257;

}  // namespace

void Decoder::ReadTables20() {
  const uint32_t head = in_.Peek16();
  audioBlock_ = head & 0x8000;
  if (!(head & 0x4000)) std::memset(oldLengths_, 0, sizeof oldLengths_);
  in_.Skip(2);
  unsigned tableSize;
  if (audioBlock_) {
    channels_ = in_.Read(2) + 1;
    if (channel_ >= channels_) channel_ = 0;
    tableSize = kAudio20 * channels_;
  } else {
    tableSize = kMain20 + kDist20 + kRep20;
  }
  uint8_t pre[19];
  for (auto& len : pre) len = static_cast<uint8_t>(in_.Read(4));
  HuffmanTable preTable;
  if (!preTable.Build(pre, 19)) Fail("invalid Huffman table");
  uint8_t table[kAudio20 * 4];
  for (unsigned i = 0; i < tableSize;) {
    const int sym = preTable.Decode(in_);
    if (sym < 0 || in_.Overrun()) Fail("invalid Huffman table");
    if (sym < 16) {
      table[i] = static_cast<uint8_t>((sym + oldLengths_[i]) & 15);
      ++i;
    } else if (sym == 16) {
      if (i == 0) Fail("invalid Huffman table");
      for (unsigned n = in_.Read(2) + 3; n > 0 && i < tableSize; --n, ++i) table[i] = table[i - 1];
    } else {
      unsigned n = sym == 17 ? in_.Read(3) + 3 : in_.Read(7) + 11;
      for (; n > 0 && i < tableSize; --n) table[i++] = 0;
    }
  }
  std::memcpy(oldLengths_, table, tableSize);
  if (audioBlock_) {
    for (unsigned c = 0; c < channels_; ++c)
      if (!audioTables_[c].Build(table + c * kAudio20, kAudio20)) Fail("invalid Huffman table");
  } else if (!main_.Build(table, kMain20) || !dist_.Build(table + kMain20, kDist20) ||
             !repLen_.Build(table + kMain20 + kDist20, kRep20)) {
    Fail("invalid Huffman table");
  }
  tablesRead_ = true;
}

uint8_t Decoder::DecodeAudio20(int residual) {
  AudioState& v = audio_[channel_];
  ++v.count;
  v.d[3] = v.d[2];
  v.d[2] = v.d[1];
  v.d[1] = v.lastDelta - v.d[0];
  v.d[0] = v.lastDelta;
  const int predicted = (8 * v.lastByte + v.k[0] * v.d[0] + v.k[1] * v.d[1] + v.k[2] * v.d[2] + v.k[3] * v.d[3] +
                         v.k[4] * channelDelta_) >> 3 & 0xFF;
  const uint8_t value = static_cast<uint8_t>(predicted - residual);
  const int e = static_cast<int8_t>(residual) * 8;
  const int probes[11] = {e,           e - v.d[0], e + v.d[0], e - v.d[1], e + v.d[1],         e - v.d[2],
                          e + v.d[2],  e - v.d[3], e + v.d[3], e - channelDelta_, e + channelDelta_};
  for (int j = 0; j < 11; ++j) v.dif[j] += static_cast<unsigned>(std::abs(probes[j]));
  channelDelta_ = v.lastDelta = static_cast<int8_t>(value - v.lastByte);
  v.lastByte = value;
  if ((v.count & 0x1F) == 0) {
    unsigned best = 0;
    for (unsigned j = 1; j < 11; ++j)
      if (v.dif[j] < v.dif[best]) best = j;
    std::memset(v.dif, 0, sizeof v.dif);
    if (best > 0) {
      int& k = v.k[(best - 1) / 2];
      if (best & 1) {
        if (k >= -16) --k;
      } else if (k < 16) {
        ++k;
      }
    }
  }
  return value;
}

void Decoder::Unpack20() {
  if (!tablesRead_) ReadTables20();
  while (pos_ < fileEnd_) {
    MaybeFlush();
    if (in_.Overrun()) Fail("packed data ends early");
    if (audioBlock_) {
      const int sym = audioTables_[channel_].Decode(in_);
      if (sym < 0) Fail("invalid Huffman code");
      if (sym == 256) {
        ReadTables20();
        continue;
      }
      Put(DecodeAudio20(sym));
      if (++channel_ == channels_) channel_ = 0;
      continue;
    }
    const int sym = main_.Decode(in_);
    if (sym < 0) Fail("invalid Huffman code");
    if (sym < 256) {
      Put(static_cast<uint8_t>(sym));
      continue;
    }
    uint32_t length, distance;
    if (sym > 269) {
      const unsigned ls = static_cast<unsigned>(sym - 270);
      // only a version 29 table, left by a solid member before this one, has symbol 298
      if (ls >= sizeof kLengthBase) Fail("invalid Huffman code");
      length = kLengthBase[ls] + 3u + in_.Read(kLengthBits[ls]);
      const int ds = dist_.Decode(in_);
      if (ds < 0) Fail("invalid Huffman code");
      distance = kDistanceSlots.base[ds] + 1 + in_.Read(kDistanceSlots.bits[ds]);
      if (distance >= 0x2000) {
        ++length;
        if (distance >= 0x40000) ++length;
      }
    } else if (sym == 269) {
      ReadTables20();
      continue;
    } else if (sym == 256) {
      length = lastLength_;
      distance = lastDist_;
    } else if (sym < 261) {
      distance = oldDist_[(oldDistPtr_ - static_cast<unsigned>(sym - 256)) & 3];
      const int ls = repLen_.Decode(in_);
      if (ls < 0) Fail("invalid Huffman code");
      length = kLengthBase[ls] + 2u + in_.Read(kLengthBits[ls]);
      if (distance >= 0x101) {
        ++length;
        if (distance >= 0x2000) {
          ++length;
          if (distance >= 0x40000) ++length;
        }
      }
    } else {
      const unsigned idx = static_cast<unsigned>(sym - 261);
      distance = kShortBase[idx] + 1u + in_.Read(kShortBits[idx]);
      length = 2;
    }
    oldDist_[oldDistPtr_++ & 3] = distance;
    lastDist_ = distance;
    lastLength_ = length;
    if (length > 0) CopyMatch(length, distance);
  }
  // The next solid member's tables may follow this member's data.
  if (in_.BytesLeft() >= 5) {
    try {
      if (audioBlock_) {
        if (audioTables_[channel_].Decode(in_) == 256) ReadTables20();
      } else if (main_.Decode(in_) == 269) {
        ReadTables20();
      }
    } catch (const DecodeError&) {
      tablesRead_ = false;  // not tables after all; this member is complete
    }
  }
}

}  // namespace rar
