// Length and distance slots shared by unpack versions 20 and 29.
#pragma once

#include <cstdint>

namespace rar {

inline constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                            24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                            2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Distance slots: no extra bits for 0-3, then two slots each of 1..15 bits, then 16 bits (slots
// 34-47) and 18 bits (48-59); a slot's base is the sum of the sizes of the slots below it.
struct DistanceSlots {
  uint32_t base[60];
  uint8_t bits[60];
  constexpr DistanceSlots() : base(), bits() {
    uint32_t b = 0;
    for (unsigned s = 0; s < 60; ++s) {
      bits[s] = static_cast<uint8_t>(s < 4 ? 0 : s < 34 ? (s - 2) / 2 : s < 48 ? 16 : 18);
      base[s] = b;
      b += 1u << bits[s];
    }
  }
};
inline constexpr DistanceSlots kDistanceSlots;

}  // namespace rar
