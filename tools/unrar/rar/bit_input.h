// Most-significant-bit-first reader over one member's packed bytes. Reading past the end yields
// zero bits and marks the input as overrun, which the decoders report as data that ends early.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rar {

class BitInput {
 public:
  BitInput() = default;
  BitInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next 16 bits, without consuming them.
  uint32_t Peek16() const { return Peek32() >> 16; }
  uint32_t Peek32() const {
    const std::size_t byte = bitPos_ >> 3;
    uint64_t v;
    if (byte + 8 <= size_) {
      std::memcpy(&v, data_ + byte, 8);
      if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    } else {
      v = 0;
      for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (byte + i < size_ ? data_[byte + i] : 0);
    }
    return static_cast<uint32_t>((v << (bitPos_ & 7)) >> 32);
  }
  void Skip(unsigned bits) { bitPos_ += bits; }
  // Up to 16 bits.
  uint32_t Read(unsigned bits) {
    if (bits == 0) return 0;
    const uint32_t v = Peek32() >> (32 - bits);
    bitPos_ += bits;
    return v;
  }
  uint32_t Read32() { const uint32_t hi = Read(16); return hi << 16 | Read(16); }
  void AlignToByte() { bitPos_ = (bitPos_ + 7) & ~static_cast<std::size_t>(7); }
  // Byte reads for byte-aligned streams (range coder, block header).
  uint8_t ReadByte() {
    const std::size_t byte = bitPos_ >> 3;
    bitPos_ += 8;
    return byte < size_ ? data_[byte] : 0;
  }
  // Past the end by more than the few bytes a range decoder may read ahead.
  bool Overrun() const { return bitPos_ > (size_ + 4) * 8; }
  // Whether reads went past the last bit of the data.
  bool PastEnd() const { return bitPos_ > size_ * 8; }
  std::size_t BitsLeft() const { return bitPos_ >= size_ * 8 ? 0 : size_ * 8 - bitPos_; }
  // Bytes not yet touched.
  std::size_t BytesLeft() const { return bitPos_ >= size_ * 8 ? 0 : size_ - ((bitPos_ + 7) >> 3); }

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t bitPos_ = 0;
};

}  // namespace rar
