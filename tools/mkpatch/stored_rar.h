// RAR 2.9 archives of one file in the stored method: marker block, archive header, file header,
// the file's bytes, end-of-archive block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mkpatch {

// CRC32 (reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF).
std::uint32_t Crc32(std::string_view data);

// MS-DOS date and time of a local time (years 1980 to 2107).
std::uint32_t DosTime(int year, int month, int day, int hour, int minute, int second);

// `name` is code page 936; a name with bytes above 127 also carries its Unicode form.
std::string StoredRar(std::string_view name, std::string_view data, std::uint32_t dosTime);

}  // namespace mkpatch
