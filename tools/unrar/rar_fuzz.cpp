// libFuzzer entry over the decoder. Input that starts with the RAR marker is a whole archive;
// any other input is one member's packed data behind a 5-byte prefix: flags (bit 0 unpack
// version 20 instead of 29, bit 1 decode the data twice as a solid pair, bit 2 the second time
// with the other version) and the unpacked size.
// Every input gets a new decoder; the memory it allocates is kept for the next input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "unrar/rar/decoder.h"
#include "unrar/rar/extract.h"

namespace {

class NullOutput : public rar::OutputSink {
 public:
  void Write(const uint8_t*, std::size_t) override {}
};

constexpr rar::DecoderLimits kLimits{4u << 20, 32};
// Kept memory hides an input's overread inside what an earlier input used, unless it is poisoned.
static_assert(rar::ReusableBuffer::kPoisonsUnusedBytes, "rar_fuzz keeps memory between inputs: build it with AddressSanitizer");
rar::DecoderMemory memory;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size >= 4 && std::memcmp(data, "Rar!", 4) == 0) {
    rar::CountingSink sink;
    rar::ExtractAll(std::span<const uint8_t>(data, size), sink, kLimits, memory);
    return 0;
  }
  if (size < 5) return 0;
  const int version = (data[0] & 1) ? 20 : 29, other = (data[0] & 1) ? 29 : 20;
  const uint32_t unpSize = (data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24) & 0x3FFFF;
  const std::span<const uint8_t> packed(data + 5, size - 5);
  rar::Decoder decoder(kLimits, memory);
  NullOutput out;
  if (decoder.Decode(version, packed, unpSize, 1u << 20, false, out).empty() && (data[0] & 2))
    decoder.Decode((data[0] & 4) ? other : version, packed, unpSize, 1u << 20, true, out);
  return 0;
}
