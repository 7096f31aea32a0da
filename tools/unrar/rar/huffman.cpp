// Canonical code assignment: by increasing length, within one length by increasing symbol.
#include "unrar/rar/huffman.h"

#include <algorithm>
#include <iterator>

namespace rar {

// Counts codes per length, gives each length a left-justified 15-bit code range, lists the used
// symbols in code order and fills the quick table.
bool HuffmanTable::Build(const uint8_t* lengths, unsigned count) {
  unsigned lenCount[16] = {};
  for (unsigned i = 0; i < count; ++i) ++lenCount[lengths[i] & 15];
  lenCount[0] = 0;
  uint32_t code = 0;
  unsigned index = 0;
  for (unsigned len = 1; len <= 15; ++len) {
    // For lengths {1,2,2}, length 1 spans 0 to 0x4000 and length 2 spans 0x4000 to 0x8000. A
    // length without codes gets a limit equal to its firstCode, so DecodeSlow passes over it.
    firstCode_[len] = code << (15 - len);
    firstIndex_[len] = static_cast<uint16_t>(index);
    code += lenCount[len];
    if (code > (1u << len)) return false;
    limit_[len] = code << (15 - len);
    index += lenCount[len];
    code <<= 1;
  }
  symbols_.assign(index, 0);
  unsigned fill[16];
  for (unsigned len = 1; len <= 15; ++len) fill[len] = firstIndex_[len];
  for (unsigned i = 0; i < count; ++i)
    if (const unsigned len = lengths[i] & 15) symbols_[fill[len]++] = static_cast<uint16_t>(i);
  // Codes of up to kQuickBits bits fill every quick entry that starts with them.
  std::fill(std::begin(quick_), std::end(quick_), uint16_t{0xFFFF});
  for (unsigned len = 1; len <= kQuickBits; ++len) {
    const unsigned span = 1u << (kQuickBits - len);
    for (unsigned k = 0; k < lenCount[len]; ++k) {
      // A 2-bit code covers 256 of the 1024 entries. Entries left at 0xFFFF send Decode to
      // DecodeSlow.
      const unsigned first = ((firstCode_[len] >> (15 - len)) + k) * span;
      const uint16_t symbol = symbols_[firstIndex_[len] + k];
      for (unsigned q = first; q < first + span; ++q) {
        quick_[q] = symbol;
        quickLen_[q] = static_cast<uint8_t>(len);
      }
    }
  }
  return true;
}

// The first length whose limit exceeds the window is the code's length. A window past every limit
// matches no code and consumes nothing.
int HuffmanTable::DecodeSlow(BitInput& in, uint32_t bits) const {
  for (unsigned len = 1; len <= 15; ++len) {
    if (bits < limit_[len]) {
      if (bits < firstCode_[len]) return -1;
      in.Skip(len);
      return symbols_[firstIndex_[len] + ((bits - firstCode_[len]) >> (15 - len))];
    }
  }
  return -1;
}

}  // namespace rar
