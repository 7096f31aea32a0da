// The standard RAR 3.x filter programs, recognised by their byte code and run natively.
#pragma once

#include <cstdint>
#include <vector>

namespace rar {

enum class FilterType { kNone, kE8, kE8E9, kItanium, kDelta, kRgb, kAudio };

// The standard program with this byte code (size and CRC32), or kNone.
FilterType IdentifyFilter(const uint8_t* code, uint32_t size);

// Runs `type` over `data` (the block) with the registers R0..R6; `fileOffset` is the position of
// the block in its file. The result replaces `data`. False when the parameters are out of range.
bool RunFilter(FilterType type, const uint32_t (&regs)[7], uint32_t fileOffset,
               std::vector<uint8_t>& data, std::vector<uint8_t>& scratch);

}  // namespace rar
