// CRC32 of archive members and headers (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rar {

// Continues `crc` (0 for a fresh start) over `size` bytes. Folds with carry-less multiplication
// where the processor has it, otherwise the same as Crc32Table.
uint32_t Crc32(uint32_t crc, const uint8_t* data, std::size_t size);

// The same by table lookups alone, eight bytes per step: the fallback, and the reference that
// tests and benchmarks compare with.
uint32_t Crc32Table(uint32_t crc, const uint8_t* data, std::size_t size);

// True when Crc32 folds with carry-less multiplication on this processor (PCLMULQDQ, cpuid).
bool Crc32HasCarrylessMultiply();

}  // namespace rar
