// Marker search, header CRCs, file headers with their sizes, names and extended times.
#include "unrar/rar/archive.h"

#include <algorithm>
#include <cstring>

#include "unrar/rar/crc32.h"
#include "win/text.h"

namespace rar {
namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kMarker5[8] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The Unicode form of a file name: ANSI part, 0, then the encoded UTF-16 units.
std::u16string DecodeUnicodeName(const uint8_t* field, std::size_t size) {
  const std::size_t zero = static_cast<std::size_t>(std::find(field, field + size, 0) - field);
  const uint8_t* ansi = field;
  const std::size_t ansiSize = zero;
  std::size_t at = zero + 1;
  std::u16string out;
  if (at >= size) return out;
  const uint8_t high = field[at++];
  unsigned flags = 0, flagBits = 0;
  while (at < size && out.size() < size) {
    if (flagBits == 0) {
      flags = field[at++];
      flagBits = 8;
      if (at >= size) break;
    }
    flagBits -= 2;
    switch ((flags >> flagBits) & 3) {
      case 0: out += static_cast<char16_t>(field[at++]); break;
      case 1: out += static_cast<char16_t>(high << 8 | field[at++]); break;
      case 2:
        if (at + 1 >= size) return out;
        out += static_cast<char16_t>(field[at] | field[at + 1] << 8);
        at += 2;
        break;
      default: {
        const uint8_t l = field[at++];
        unsigned count = (l & 0x7F) + 2u;
        if (l & 0x80) {
          if (at >= size) return out;
          const uint8_t correction = field[at++];
          for (; count > 0 && out.size() < ansiSize; --count)
            out += static_cast<char16_t>(high << 8 | static_cast<uint8_t>(ansi[out.size()] + correction));
        } else {
          for (; count > 0 && out.size() < ansiSize; --count) out += static_cast<char16_t>(ansi[out.size()]);
        }
      }
    }
  }
  return out;
}

std::string MemberName(const uint8_t* field, std::size_t size, bool unicode) {
  if (!unicode) return std::string(reinterpret_cast<const char*>(field), size);
  if (std::find(field, field + size, 0) == field + size) {
    const auto narrow = win::NarrowFromUtf8(std::string_view(reinterpret_cast<const char*>(field), size));
    return narrow ? *narrow : std::string();
  }
  const std::u16string wide = DecodeUnicodeName(field, size);
  const auto narrow = win::NarrowFromUtf16(wide);
  return narrow ? *narrow : std::string();
}

// The extended modification time: 100 ns units beyond the DOS time (the other times are skipped).
uint32_t ReadMtimeExtra(const uint8_t* p, std::size_t size) {
  if (size < 2) return 0;
  const unsigned flags = Get16(p);
  std::size_t at = 2;
  for (unsigned i = 0; i < 4; ++i) {
    const unsigned nibble = (flags >> ((3 - i) * 4)) & 0xF;
    if (!(nibble & 8)) continue;
    if (i != 0) at += 4;
    const unsigned count = nibble & 3;
    if (at + count > size) return 0;
    uint32_t fraction = 0;
    for (unsigned j = 0; j < count; ++j) fraction |= static_cast<uint32_t>(p[at + j]) << (8 * (3 - count + j));
    at += count;
    if (i == 0) return fraction + ((nibble & 4) ? 10000000u : 0u);
  }
  return 0;
}

std::string ReadFileHeader(const uint8_t* h, std::size_t headSize, uint64_t dataOffset, Member& m) {
  if (headSize < 32) return "file header too short";
  m.flags = Get16(h + 3);
  uint64_t packSize = Get32(h + 7), unpSize = Get32(h + 11);
  m.crc = Get32(h + 16);
  m.dosTime = Get32(h + 20);
  m.unpVersion = h[24];
  m.method = h[25];
  const std::size_t nameSize = Get16(h + 26);
  std::size_t at = 32;
  if (m.flags & 0x0100) {
    if (headSize < 40) return "file header too short";
    packSize |= static_cast<uint64_t>(Get32(h + 32)) << 32;
    unpSize |= static_cast<uint64_t>(Get32(h + 36)) << 32;
    at = 40;
  }
  if (at + nameSize > headSize) return "file name outside its header";
  m.name = MemberName(h + at, nameSize, m.flags & 0x0200);
  std::size_t extra = at + nameSize;
  if (m.flags & 0x0400) extra += 8;  // salt of an encrypted file
  if ((m.flags & 0x1000) && extra < headSize) m.mtimeExtra = ReadMtimeExtra(h + extra, headSize - extra);
  m.packSize = packSize;
  m.unpSize = unpSize;
  m.dataOffset = dataOffset;
  const unsigned dict = (m.flags >> 5) & 7;
  m.directory = dict == 7;
  m.dictionary = m.directory ? 0 : 0x10000u << dict;
  m.solid = m.flags & 0x0010;
  if (m.flags & 0x0004) m.refusal = "encrypted file";
  else if (m.flags & 0x0003) m.refusal = "file continued in another volume";
  else if (m.method != 0x30 && m.unpVersion != 20 && m.unpVersion != 26 && m.unpVersion != 29 && m.unpVersion != 36)
    m.refusal = "unsupported compression version";
  else if (m.method < 0x30 || m.method > 0x35) m.refusal = "unknown compression method";
  return {};
}

}  // namespace

std::string ReadArchive(std::span<const uint8_t> data, Archive& archive) {
  archive = {};
  const uint8_t* base = data.data();
  const std::size_t size = data.size();
  std::size_t pos = 0;
  for (;; ++pos) {
    if (pos + sizeof kMarker > size) return "not a RAR archive";
    if (std::memcmp(base + pos, kMarker5, std::min(sizeof kMarker5, size - pos)) == 0 && size - pos >= 8)
      return "RAR 5 archives are not supported";
    if (std::memcmp(base + pos, kMarker, sizeof kMarker) == 0) break;
  }
  pos += sizeof kMarker;
  bool sawMain = false, sawEnd = false;
  while (pos < size) {
    if (size - pos < 7) return "archive is truncated";
    const uint8_t* h = base + pos;
    const uint8_t type = h[2];
    const uint16_t flags = Get16(h + 3);
    const std::size_t headSize = Get16(h + 5);
    if (headSize < 7 || headSize > size - pos) return "archive is truncated";
    uint64_t addSize = 0;
    if ((flags & 0x8000) || type == 0x74 || type == 0x7A) {
      if (headSize < 11) return "damaged block header";
      addSize = Get32(h + 7);
      if (type == 0x74 || type == 0x7A) {
        if ((flags & 0x0100) && headSize >= 36) addSize |= static_cast<uint64_t>(Get32(h + 32)) << 32;
      }
    }
    const bool checked = type == 0x73 || type == 0x74 || type == 0x7A || type == 0x7B;
    if (checked && (Crc32(0, h + 2, headSize - 2) & 0xFFFF) != Get16(h)) return "damaged block header (CRC)";
    if (addSize > size - pos - headSize) return "archive is truncated";
    if (type == 0x73) {
      if (flags & 0x0080) return "encrypted archive headers are not supported";
      if (flags & 0x0001) return "multi-volume archives are not supported";
      archive.solid = flags & 0x0008;
      sawMain = true;
    } else if (type == 0x74) {
      if (!sawMain) return "file header before the archive header";
      Member m;
      if (std::string why = ReadFileHeader(h, headSize, pos + headSize, m); !why.empty()) return why;
      archive.members.push_back(std::move(m));
    } else if (type == 0x7B) {
      sawEnd = true;
      break;
    } else if (type < 0x72 || type > 0x7B) {
      return "unknown block type";
    }
    pos += headSize + addSize;
  }
  // Without an end block, an archive cut right after a header still has to hold a file.
  if (!sawMain || (!sawEnd && archive.members.empty())) return "archive is truncated";
  return {};
}

std::string BaseName(const std::string& name) {
  const std::size_t cut = win::LastDelimiter(name, "\\/:");
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  if (base.empty() || base == "." || base == "..") return {};
  return base;
}

}  // namespace rar
