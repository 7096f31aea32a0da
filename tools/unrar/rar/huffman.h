// Canonical Huffman decoding tables (code lengths up to 15) with a quick lookup for short codes.
#pragma once

#include <cstdint>
#include <vector>

#include "unrar/rar/bit_input.h"

namespace rar {

class HuffmanTable {
 public:
  // Builds the table from one code length per symbol (0 = unused). False when the lengths
  // over-subscribe the code space.
  bool Build(const uint8_t* lengths, unsigned count);
  // The next symbol, or -1 for a bit pattern that no code has.
  int Decode(BitInput& in) const {
    const uint32_t bits = in.Peek16() >> 1;  // 15 bits
    const uint16_t quick = quick_[bits >> (15 - kQuickBits)];
    if (quick != 0xFFFF) {
      in.Skip(quickLen_[bits >> (15 - kQuickBits)]);
      return quick;
    }
    return DecodeSlow(in, bits);
  }

 private:
  static constexpr unsigned kQuickBits = 10;
  int DecodeSlow(BitInput& in, uint32_t bits) const;

  uint32_t limit_[17] = {};     // left-justified (15 bits) end of the codes of each length
  uint32_t firstCode_[17] = {};  // left-justified first code of each length
  uint16_t firstIndex_[17] = {};
  std::vector<uint16_t> symbols_;  // by code order
  uint16_t quick_[1 << kQuickBits] = {};
  uint8_t quickLen_[1 << kQuickBits] = {};
};

}  // namespace rar
