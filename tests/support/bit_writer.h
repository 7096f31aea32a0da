// Most-significant-bit-first writer for packed streams that tests make from the format rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

class BitWriter {
 public:
  void Put(uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      if (used_ % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  // Zero bits up to the end of the current byte.
  void Align() { used_ = bytes.size() * 8; }
  std::size_t used() const { return used_; }
  std::vector<uint8_t> bytes;

 private:
  std::size_t used_ = 0;
};

}  // namespace testing_support
