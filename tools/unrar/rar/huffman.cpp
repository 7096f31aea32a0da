// Canonical code assignment: by increasing length, within one length by increasing symbol.
#include "unrar/rar/huffman.h"

namespace rar {

bool HuffmanTable::Build(const uint8_t* lengths, unsigned count) {
  unsigned lenCount[16] = {};
  for (unsigned i = 0; i < count; ++i) ++lenCount[lengths[i] & 15];
  lenCount[0] = 0;
  uint32_t code = 0;
  unsigned index = 0;
  for (unsigned len = 1; len <= 15; ++len) {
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
  for (unsigned q = 0; q < (1u << kQuickBits); ++q) {
    quick_[q] = 0xFFFF;
    const uint32_t bits = q << (15 - kQuickBits);
    for (unsigned len = 1; len <= kQuickBits; ++len) {
      if (bits < limit_[len]) {
        if (bits >= firstCode_[len]) {
          quick_[q] = symbols_[firstIndex_[len] + ((bits - firstCode_[len]) >> (15 - len))];
          quickLen_[q] = static_cast<uint8_t>(len);
        }
        break;
      }
    }
  }
  return true;
}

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
