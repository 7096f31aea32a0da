// RAR 2.9 archives that tests make from the format rules: LZ data of unpack version 29 under tables
// of the test's choice, and the blocks of an archive around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bit_writer.h"

namespace testing_support {

// Unpack 29 LZ data. Distance slots have 6-bit codes, low distances and repeat lengths 5 bits; the
// main table is one of MainCodes.
class Lz29Writer {
 public:
  enum class MainCodes {
    kNineBits,  // every main symbol 9 bits, so that each code is its symbol
    kShortEnd,  // the block code 256 is "0", a literal "1" and its byte; no matches
  };
  // Data that goes on with the tables of the member before it.
  explicit Lz29Writer(MainCodes codes = MainCodes::kNineBits) { UseCodes(codes); }

  // A block header with new tables; it starts at the next whole byte.
  void Tables(MainCodes codes = MainCodes::kNineBits);
  void Literal(uint8_t b) { Symbol(b); }
  void Literals(const std::string& text) {
    for (char c : text) Literal(static_cast<uint8_t>(c));
  }
  // `length` bytes from `distance` back, `length` as the member's output counts it.
  void Match(uint32_t length, uint32_t distance);
  // Block code 256 and bit 1: new tables follow (call Tables next).
  void NewTables();
  // The end-of-file code: 256, bit 0, then whether the next solid member starts with a block header.
  void EndOfFile(bool newTables = false);
  // Whole bytes made elsewhere (a PPMd block), from the next byte on.
  void Bytes(const std::vector<uint8_t>& bytes);
  // Zero bits up to the end of the byte, then `bytes` zero bytes.
  void Pad(unsigned bytes);
  std::size_t bitCount() const { return bits_.used(); }
  const std::vector<uint8_t>& bytes() const { return bits_.bytes; }

 private:
  void UseCodes(MainCodes codes);
  void Symbol(unsigned symbol);

  BitWriter bits_;
  uint8_t length_[299] = {};
  uint16_t code_[299] = {};
};

struct PackedMember {
  std::string name;
  std::vector<uint8_t> packed;
  uint32_t unpSize, crc;
  unsigned dictionaryBits;  // 64 KiB << bits
  bool solid;
};

// A solid archive of members packed with method 0x33 and unpack version 29, then its end block.
std::vector<uint8_t> SolidArchive(const std::vector<PackedMember>& members);

}  // namespace testing_support
