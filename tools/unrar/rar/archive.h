// The block chain of a RAR archive of format 2.9 (RAR 1.5 to 4.x): main header, file headers and
// where each member's packed data lies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rar {

struct Member {
  std::string name;  // code page 936 for Unicode names; otherwise the stored bytes
  uint64_t dataOffset = 0, packSize = 0, unpSize = 0;
  uint32_t crc = 0;
  uint32_t dosTime = 0;       // modification time, MS-DOS format (local time)
  uint32_t mtimeExtra = 0;    // 100 ns units to add to dosTime (extended time)
  uint32_t dictionary = 0;
  uint16_t flags = 0;
  uint8_t unpVersion = 0, method = 0;
  bool directory = false, solid = false;
  std::string refusal;  // why this member cannot be extracted (encrypted, split, ...), empty if it can
};

struct Archive {
  bool solid = false;
  std::vector<Member> members;
};

// Walks the archive in `data` (a self-extracting stub before the marker is skipped). Empty on
// success; otherwise why the archive is refused, and nothing in `archive` is to be used.
std::string ReadArchive(std::span<const uint8_t> data, Archive& archive);

// The name without its folder parts (after the last backslash, slash or colon); empty for a name
// that is no usable file name ("", ".", "..").
std::string BaseName(const std::string& name);

}  // namespace rar
