// LZ data and archive blocks written from the format rules (see crafted_rar.h).
#include "support/crafted_rar.h"

#include <stdexcept>
#include <utility>

#include "unrar/rar/crc32.h"
#include "unrar/rar/lz_tables.h"

namespace testing_support {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A block: its CRC16 in front of `body`, which starts with the type.
void AddBlock(std::vector<uint8_t>& archive, const std::vector<uint8_t>& body) {
  Put16(archive, rar::Crc32(0, body.data(), body.size()) & 0xFFFF);
  archive.insert(archive.end(), body.begin(), body.end());
}

}  // namespace

void Lz29Writer::UseCodes(MainCodes codes) {
  for (unsigned s = 0; s < 299; ++s) {
    if (codes == MainCodes::kNineBits) length_[s] = 9;
    else length_[s] = s < 256 ? 9 : s == 256 ? 1 : 0;
  }
  // Canonical codes: shorter codes first, codes of one length in the order of their symbols.
  unsigned count[16] = {};
  for (uint8_t len : length_) ++count[len];
  count[0] = 0;
  uint16_t next[16] = {};
  for (unsigned len = 1, code = 0; len < 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = static_cast<uint16_t>(code);
  }
  for (unsigned s = 0; s < 299; ++s)
    if (length_[s] != 0) code_[s] = next[length_[s]]++;
}

void Lz29Writer::Symbol(unsigned symbol) {
  if (length_[symbol] == 0) throw std::invalid_argument("symbol without a code in these tables");
  bits_.Put(code_[symbol], length_[symbol]);
}

void Lz29Writer::Tables(MainCodes codes) {
  bits_.Align();
  UseCodes(codes);
  bits_.Put(0, 2);  // LZ, fresh lengths
  for (int i = 0; i < 20; ++i) bits_.Put(5, 4);  // pre-code: 5 bits, code = symbol = length
  for (uint8_t len : length_) bits_.Put(len, 5);
  constexpr std::pair<int, unsigned> kTables[] = {{60, 6}, {17, 5}, {28, 5}};  // distance, low, repeat
  for (const auto& [count, length] : kTables)
    for (int i = 0; i < count; ++i) bits_.Put(length, 5);
}

void Lz29Writer::Match(uint32_t length, uint32_t distance) {
  const uint32_t base = length - 3 - (distance >= 0x2000) - (distance >= 0x40000);
  unsigned ls = 27;
  while (rar::kLengthBase[ls] > base) --ls;
  unsigned ds = 59;
  while (rar::kDistanceSlots.base[ds] > distance - 1) --ds;
  const uint32_t extra = distance - 1 - rar::kDistanceSlots.base[ds];
  const unsigned bits = rar::kDistanceSlots.bits[ds];
  Symbol(271 + ls);
  bits_.Put(base - rar::kLengthBase[ls], rar::kLengthBits[ls]);
  bits_.Put(ds, 6);
  if (ds > 9) {
    bits_.Put(extra >> 4, bits - 4);
    bits_.Put(extra & 15, 5);
  } else {
    bits_.Put(extra, bits);
  }
}

void Lz29Writer::NewTables() {
  Symbol(256);
  bits_.Put(1, 1);
}

void Lz29Writer::EndOfFile(bool newTables) {
  Symbol(256);
  bits_.Put(0, 1);
  bits_.Put(newTables ? 1 : 0, 1);
}

void Lz29Writer::Bytes(const std::vector<uint8_t>& bytes) {
  bits_.Align();
  for (uint8_t b : bytes) bits_.Put(b, 8);
}

void Lz29Writer::Pad(unsigned bytes) {
  bits_.Align();
  for (unsigned i = 0; i < bytes; ++i) bits_.Put(0, 8);
}

std::vector<uint8_t> SolidArchive(const std::vector<PackedMember>& members) {
  std::vector<uint8_t> archive = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  AddBlock(archive, {0x73, 0x08, 0x00, 13, 0, 0, 0, 0, 0, 0, 0});  // solid archive
  for (const PackedMember& m : members) {
    std::vector<uint8_t> h = {0x74};
    Put16(h, 0x8000 | m.dictionaryBits << 5 | (m.solid ? 0x10 : 0));
    Put16(h, static_cast<uint32_t>(32 + m.name.size()));
    Put32(h, static_cast<uint32_t>(m.packed.size()));
    Put32(h, m.unpSize);
    h.push_back(2);  // Windows
    Put32(h, m.crc);
    Put32(h, 0);  // time
    h.push_back(29);
    h.push_back(0x33);
    Put16(h, static_cast<uint32_t>(m.name.size()));
    Put32(h, 0x20);
    h.insert(h.end(), m.name.begin(), m.name.end());
    AddBlock(archive, h);
    archive.insert(archive.end(), m.packed.begin(), m.packed.end());
  }
  AddBlock(archive, {0x7B, 0x00, 0x40, 7, 0});
  return archive;
}

}  // namespace testing_support
