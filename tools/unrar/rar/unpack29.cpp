// Unpack version 29: LZ blocks with Huffman tables, PPMd blocks and filter records.
#include <cstring>

#include "unrar/rar/decoder.h"
#include "unrar/rar/lz_tables.h"
#include "unrar/rar/ppmd.h"

namespace rar {
namespace {

constexpr unsigned kMainSize = 299, kDistSize = 60, kLowSize = 17, kRepSize = 28;
constexpr unsigned kTableSize = kMainSize + kDistSize + kLowSize + kRepSize;  // 404

// Numbers inside filter records: a 2-bit prefix chooses the width.
uint32_t ReadFilterNumber(BitInput& in) {
  switch (in.Peek16() >> 14) {
    case 0: in.Skip(2); return in.Read(4);
    case 1: {
      in.Skip(2);
      const uint32_t v = in.Read(8);
      if (v < 16) return 0xFFFFFF00u | (v << 4 | in.Read(4));
      return v;
    }
    case 2: in.Skip(2); return in.Read(16);
    default: in.Skip(2); return in.Read32();
  }
}

}  // namespace

void Decoder::ReadBlockHeader29() {
  in_.AlignToByte();
  if (in_.Peek16() & 0x8000) {
    if (!ppm_) ppm_ = std::make_unique<PpmModel>(memory_.ppmHeap);
    if (const char* why = ppm_->Init(in_, ppmEscape_, limits_.maxPpmdMiB)) Fail(why);
    ppmMode_ = true;
    return;
  }
  ReadTables29();
}

void Decoder::ReadTables29() {
  ppmMode_ = false;
  prevLowDist_ = lowDistRepeat_ = 0;
  if (!(in_.Peek16() & 0x4000)) std::memset(oldLengths_, 0, kTableSize);
  in_.Skip(2);
  uint8_t pre[20];
  for (unsigned i = 0; i < 20;) {
    const uint8_t len = static_cast<uint8_t>(in_.Read(4));
    if (len == 15) {
      unsigned zeros = in_.Read(4);
      if (zeros == 0) {
        pre[i++] = 15;
      } else {
        for (zeros += 2; zeros > 0 && i < 20; --zeros) pre[i++] = 0;
      }
    } else {
      pre[i++] = len;
    }
  }
  HuffmanTable preTable;
  if (!preTable.Build(pre, 20)) Fail("invalid Huffman table");
  uint8_t table[kTableSize];
  for (unsigned i = 0; i < kTableSize;) {
    const int sym = preTable.Decode(in_);
    if (sym < 0 || in_.Overrun()) Fail("invalid Huffman table");
    if (sym < 16) {
      table[i] = static_cast<uint8_t>((sym + oldLengths_[i]) & 15);
      ++i;
    } else if (sym < 18) {
      unsigned n = sym == 16 ? in_.Read(3) + 3 : in_.Read(7) + 11;
      if (i == 0) Fail("invalid Huffman table");
      for (; n > 0 && i < kTableSize; --n, ++i) table[i] = table[i - 1];
    } else {
      unsigned n = sym == 18 ? in_.Read(3) + 3 : in_.Read(7) + 11;
      for (; n > 0 && i < kTableSize; --n) table[i++] = 0;
    }
  }
  std::memcpy(oldLengths_, table, kTableSize);
  if (!main_.Build(table, kMainSize) || !dist_.Build(table + kMainSize, kDistSize) ||
      !lowDist_.Build(table + kMainSize + kDistSize, kLowSize) ||
      !repLen_.Build(table + kMainSize + kDistSize + kLowSize, kRepSize))
    Fail("invalid Huffman table");
  tablesRead_ = true;
}

void Decoder::ReadFilterLz() {
  const uint8_t first = static_cast<uint8_t>(in_.Read(8));
  unsigned length = (first & 7) + 1;
  if (length == 7) length = in_.Read(8) + 7;
  else if (length == 8) length = in_.Read(16);
  std::vector<uint8_t> record(length);
  for (auto& b : record) b = static_cast<uint8_t>(in_.Read(8));
  ParseFilter(first, record);
}

void Decoder::ParseFilter(uint8_t first, const std::vector<uint8_t>& record) {
  BitInput in(record.data(), record.size());
  std::size_t slot = lastProgram_;
  if (first & 0x80) {
    const uint32_t v = ReadFilterNumber(in);
    if (v == 0) {
      programs_.clear();
      pending_.clear();
      slot = 0;
    } else {
      slot = v - 1;
    }
  }
  if (slot > programs_.size() || slot >= 1024) Fail("invalid filter record");
  lastProgram_ = slot;
  const bool isNew = slot == programs_.size();
  Pending f{};
  uint32_t blockStart = ReadFilterNumber(in);
  if (first & 0x40) blockStart += 258;
  f.start = pos_ + blockStart;
  if (first & 0x20) {
    f.length = ReadFilterNumber(in);
  } else {
    f.length = isNew ? 0 : programs_[slot].lastLength;
  }
  if (first & 0x10) {
    const unsigned initMask = in.Read(7);
    for (unsigned i = 0; i < 7; ++i)
      if (initMask & (1u << i)) f.regs[i] = ReadFilterNumber(in);
  }
  if (isNew) {
    const uint32_t codeSize = ReadFilterNumber(in);
    if (codeSize == 0 || codeSize >= 0x10000 || codeSize > record.size()) Fail("invalid filter record");
    std::vector<uint8_t> code(codeSize);
    uint8_t x = 0;
    for (auto& b : code) x ^= (b = static_cast<uint8_t>(in.Read(8)));
    if (x != 0) Fail("invalid filter program");
    const FilterType type = IdentifyFilter(code.data(), codeSize);
    if (type == FilterType::kNone) Fail("filter program is not a standard one");
    programs_.push_back({type, 0});
  }
  if (in.Overrun()) Fail("invalid filter record");
  programs_[slot].lastLength = f.length;
  f.type = programs_[slot].type;
  if (f.length > 0x40000) Fail("filter block too large");
  if (pending_.size() >= 8192) Fail("too many filters");
  pending_.push_back(f);
}

void Decoder::ReadFilterPpm() {
  const int first = ppm_->DecodeChar(in_);
  if (first < 0) Fail("invalid PPMd data");
  unsigned length = (first & 7) + 1;
  if (length == 7) {
    const int b = ppm_->DecodeChar(in_);
    if (b < 0) Fail("invalid PPMd data");
    length = static_cast<unsigned>(b) + 7;
  } else if (length == 8) {
    const int hi = ppm_->DecodeChar(in_);
    if (hi < 0) Fail("invalid PPMd data");  // the model cannot go on after a failure
    const int lo = ppm_->DecodeChar(in_);
    if (lo < 0) Fail("invalid PPMd data");
    length = static_cast<unsigned>(hi << 8 | lo);
  }
  std::vector<uint8_t> record(length);
  for (auto& b : record) {
    const int v = ppm_->DecodeChar(in_);
    if (v < 0) Fail("invalid PPMd data");
    b = static_cast<uint8_t>(v);
  }
  ParseFilter(static_cast<uint8_t>(first), record);
}

// After the member's last byte its data goes on to its end code. Block headers on the way are the
// state that the next solid member starts from, and a filter record there may define a program
// for later members. Data that ends before an end code ends the member too; a symbol that would
// write a byte is data longer than the member.
void Decoder::ReadToEndCode29() {
  constexpr const char* kLonger = "packed data goes on after the file is complete";
  for (;;) {
    if (ppmMode_) {
      if (in_.Overrun()) Fail("packed data ends early");
      const int ch = ppm_->DecodeChar(in_);
      if (ch < 0) Fail("invalid PPMd data");
      if (ch != ppmEscape_) Fail(kLonger);
      switch (ppm_->DecodeChar(in_)) {
        case -1: Fail("invalid PPMd data");
        case 0: ReadBlockHeader29(); break;
        case 2: return;
        case 3: ReadFilterPpm(); break;
        default: Fail(kLonger);
      }
    } else {
      if (in_.BitsLeft() == 0) return;
      const int sym = main_.Decode(in_);
      // Bits too few for a whole code (spare bits of the last byte) end the data.
      if (in_.PastEnd() || (sym < 0 && in_.BitsLeft() < 15)) return;
      if (sym < 0) Fail("invalid Huffman code");
      if (sym == 256) {
        if (!(in_.Peek16() & 0x8000)) {
          tablesRead_ = !(in_.Peek16() & 0x4000);
          in_.Skip(2);
          return;
        }
        in_.Skip(1);
        ReadBlockHeader29();
      } else if (sym == 257) {
        ReadFilterLz();
      } else if (sym != 258 || lastLength_ != 0) {
        Fail(kLonger);
      }
      if (in_.PastEnd()) Fail("packed data ends early");
    }
  }
}

bool Decoder::DecodePpm() {
  const int ch = ppm_->DecodeChar(in_);
  if (ch < 0) Fail("invalid PPMd data");
  if (ch != ppmEscape_) {
    Put(static_cast<uint8_t>(ch));
    return true;
  }
  const int code = ppm_->DecodeChar(in_);
  switch (code) {
    case -1: Fail("invalid PPMd data");
    case 0: ReadBlockHeader29(); return true;
    case 2: return false;
    case 3: ReadFilterPpm(); return true;
    case 4: {
      uint32_t distance = 0;
      int length = 0;
      for (int i = 0; i < 4; ++i) {
        const int v = ppm_->DecodeChar(in_);
        if (v < 0) Fail("invalid PPMd data");
        if (i == 3) length = v;
        else distance = distance << 8 | static_cast<uint32_t>(v);
      }
      CopyMatch(static_cast<uint32_t>(length) + 32, distance + 2);
      return true;
    }
    case 5: {
      const int v = ppm_->DecodeChar(in_);
      if (v < 0) Fail("invalid PPMd data");
      CopyMatch(static_cast<uint32_t>(v) + 4, 1);
      return true;
    }
    default: Put(static_cast<uint8_t>(ppmEscape_)); return true;
  }
}

void Decoder::Unpack29() {
  if (!tablesRead_ || ppmMode_) ReadBlockHeader29();
  while (pos_ < fileEnd_) {
    MaybeFlush();
    if (in_.Overrun()) Fail("packed data ends early");
    if (ppmMode_) {
      if (!DecodePpm()) return;
      continue;
    }
    const int sym = main_.Decode(in_);
    if (sym < 256) {
      if (sym < 0) Fail("invalid Huffman code");
      Put(static_cast<uint8_t>(sym));
    } else if (sym >= 271) {
      const unsigned ls = static_cast<unsigned>(sym - 271);
      uint32_t length = kLengthBase[ls] + 3u + in_.Read(kLengthBits[ls]);
      const int ds = dist_.Decode(in_);
      if (ds < 0) Fail("invalid Huffman code");
      uint32_t distance = kDistanceSlots.base[ds] + 1;
      const unsigned bits = kDistanceSlots.bits[ds];
      if (ds > 9) {
        if (bits > 4) distance += in_.Read(bits - 4) << 4;
        if (lowDistRepeat_ > 0) {
          --lowDistRepeat_;
          distance += prevLowDist_;
        } else {
          const int low = lowDist_.Decode(in_);
          if (low < 0) Fail("invalid Huffman code");
          if (low == 16) {
            lowDistRepeat_ = 15;
            distance += prevLowDist_;
          } else {
            distance += static_cast<uint32_t>(low);
            prevLowDist_ = static_cast<uint32_t>(low);
          }
        }
      } else {
        distance += in_.Read(bits);
      }
      if (distance >= 0x2000) {
        ++length;
        if (distance >= 0x40000) ++length;
      }
      oldDist_[3] = oldDist_[2];
      oldDist_[2] = oldDist_[1];
      oldDist_[1] = oldDist_[0];
      oldDist_[0] = distance;
      lastLength_ = length;
      CopyMatch(length, distance);
    } else if (sym == 256) {
      if (in_.Peek16() & 0x8000) {
        in_.Skip(1);
        ReadBlockHeader29();
      } else {
        tablesRead_ = !(in_.Peek16() & 0x4000);
        in_.Skip(2);
        return;
      }
    } else if (sym == 257) {
      ReadFilterLz();
    } else if (sym == 258) {
      if (lastLength_ != 0) CopyMatch(lastLength_, oldDist_[0]);
    } else if (sym < 263) {
      const unsigned idx = static_cast<unsigned>(sym - 259);
      const uint32_t distance = oldDist_[idx];
      for (unsigned i = idx; i > 0; --i) oldDist_[i] = oldDist_[i - 1];
      oldDist_[0] = distance;
      const int ls = repLen_.Decode(in_);
      if (ls < 0) Fail("invalid Huffman code");
      const uint32_t length = kLengthBase[ls] + 2u + in_.Read(kLengthBits[ls]);
      lastLength_ = length;
      CopyMatch(length, distance);
    } else {
      const unsigned idx = static_cast<unsigned>(sym - 263);
      const uint32_t distance = kShortBase[idx] + in_.Read(kShortBits[idx]) + 1;
      oldDist_[3] = oldDist_[2];
      oldDist_[2] = oldDist_[1];
      oldDist_[1] = oldDist_[0];
      oldDist_[0] = distance;
      lastLength_ = 2;
      CopyMatch(2, distance);
    }
  }
  ReadToEndCode29();
}

}  // namespace rar
