// RAR 2.9 archives that tests make from the format rules: LZ data of unpack version 29 under fixed
// tables, and the blocks of an archive around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bit_writer.h"

namespace testing_support {

// Unpack 29 LZ data under fixed tables: every main symbol 9 bits, distance slot 6, low distance 5,
// repeat length 5, so that each code is its symbol.
class Lz29Writer {
 public:
  void Tables();
  void Literal(uint8_t b) { bits_.Put(b, 9); }
  // `length` bytes from `distance` back, `length` as the member's output counts it.
  void Match(uint32_t length, uint32_t distance);
  // The end of a member whose solid successor keeps the tables.
  void EndOfFile();
  const std::vector<uint8_t>& bytes() const { return bits_.bytes; }

 private:
  BitWriter bits_;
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
