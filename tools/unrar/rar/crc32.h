// CRC32 of archive members and headers (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rar {

// Continues `crc` (0 for a fresh start) over `size` bytes.
uint32_t Crc32(uint32_t crc, const uint8_t* data, std::size_t size);

}  // namespace rar
