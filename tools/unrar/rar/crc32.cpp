// CRC32 by tables, eight bytes per step, or on x86 processors with PCLMULQDQ folded 64 bytes at a
// time by carry-less multiplication and reduced at the end by Barrett's method. The check finds the
// instruction at run time, so a build for older processors still runs on them.
#include "unrar/rar/crc32.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace rar {
namespace {

constexpr uint32_t kPoly = 0xEDB88320u;  // P(x) - x^32, bit i the coefficient of x^(31 - i)

using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (kPoly & (0u - (c & 1)));
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

const Tables kTables = MakeTables();

#if defined(__x86_64__) || defined(__i386__)

// x^n mod P as a folding multiplier: 33 bits, bit j the coefficient of x^(32 - j), the order in
// which a product with 8 bytes of data lands on the bits of the 16 bytes it is folded onto.
constexpr long long XPowModP(int n) {
  uint32_t v = 0x80000000u;  // x^0
  while (n-- > 0) v = (v >> 1) ^ (kPoly & (0u - (v & 1)));
  return static_cast<long long>(uint64_t{v} << 1);
}

// floor(x^64 / P): the quotient bits are the ones fed back while x^32 mod P is taken on to x^64.
constexpr long long BarrettMu() {
  uint64_t q = 1;      // x^32
  uint32_t v = kPoly;  // x^32 mod P
  for (int n = 32; n < 64; ++n) {
    q |= uint64_t{v & 1} << (n - 31);
    v = (v >> 1) ^ (kPoly & (0u - (v & 1)));
  }
  return static_cast<long long>(q);
}

constexpr long long kPoly33 = (uint64_t{kPoly} << 1) | 1;  // P itself

#define RAR_CLMUL __attribute__((target("pclmul,sse2")))
#if defined(__i386__)
// a 32-bit Windows caller may pass a stack aligned to 4 bytes only
#define RAR_CLMUL_ENTRY RAR_CLMUL __attribute__((force_align_arg_pointer))
#else
#define RAR_CLMUL_ENTRY RAR_CLMUL
#endif

RAR_CLMUL inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// x moved forward by the distance `k` was made for: its first 8 bytes times k's low multiplier,
// its last 8 times the high one.
RAR_CLMUL inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// The register `crc` (not inverted) continued over `size` bytes, a multiple of 16 and at least 64.
RAR_CLMUL_ENTRY uint32_t FoldCrc(uint32_t crc, const uint8_t* data, std::size_t size) {
  __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load(data + 16), x2 = Load(data + 32), x3 = Load(data + 48);
  // 64 bytes on: a block's first 8 bytes stand x^(512 + 64) ahead, its last 8 x^512; the product's
  // place makes up the x^32 that the multipliers leave out.
  const __m128i k512 = _mm_set_epi64x(XPowModP(512 - 32), XPowModP(512 + 32));
  for (data += 64, size -= 64; size >= 64; data += 64, size -= 64) {
    x0 = _mm_xor_si128(Fold(x0, k512), Load(data));
    x1 = _mm_xor_si128(Fold(x1, k512), Load(data + 16));
    x2 = _mm_xor_si128(Fold(x2, k512), Load(data + 32));
    x3 = _mm_xor_si128(Fold(x3, k512), Load(data + 48));
  }
  const __m128i k128 = _mm_set_epi64x(XPowModP(128 - 32), XPowModP(128 + 32));
  __m128i x = _mm_xor_si128(Fold(x0, k128), x1);
  x = _mm_xor_si128(Fold(x, k128), x2);
  x = _mm_xor_si128(Fold(x, k128), x3);
  for (; size >= 16; data += 16, size -= 16) x = _mm_xor_si128(Fold(x, k128), Load(data));

  // The CRC is x * x^32 mod P. To 96 bits: the first half times (x^96 mod P), the second half as it is.
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k128, 0x10), _mm_srli_si128(x, 8));
  // To 64 bits: the first 32 times (x^64 mod P).
  const __m128i reduce = _mm_set_epi64x(BarrettMu(), XPowModP(64));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), reduce, 0x00), _mm_srli_si128(x, 4));
  // Barrett: quotient q from the first 32 bits times mu, remainder x + q * P in the last 32.
  const __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), reduce, 0x10), low32);
  x = _mm_xor_si128(x, _mm_clmulepi64_si128(q, _mm_set_epi64x(0, kPoly33), 0x00));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

bool DetectCarrylessMultiply() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
}

const bool kFold = DetectCarrylessMultiply();

#endif

}  // namespace

uint32_t Crc32Table(uint32_t crc, const uint8_t* data, std::size_t size) {
  crc = ~crc;
  while (size >= 8) {
    const uint32_t lo = crc ^ (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][data[4]] ^ kTables[2][data[5]] ^ kTables[1][data[6]] ^
          kTables[0][data[7]];
    data += 8;
    size -= 8;
  }
  while (size--) crc = (crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFF];
  return ~crc;
}

uint32_t Crc32(uint32_t crc, const uint8_t* data, std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
  constexpr std::size_t kMinFold = 15 + 64;  // up to 15 bytes to align, then 64 to fold
  if (kFold && size >= kMinFold) {
    const std::size_t head = (16 - reinterpret_cast<uintptr_t>(data) % 16) % 16;
    crc = Crc32Table(crc, data, head);
    const std::size_t body = (size - head) & ~std::size_t{15};
    crc = ~FoldCrc(~crc, data + head, body);
    data += head + body;
    size -= head + body;
  }
#endif
  return Crc32Table(crc, data, size);
}

bool Crc32HasCarrylessMultiply() {
#if defined(__x86_64__) || defined(__i386__)
  return kFold;
#else
  return false;
#endif
}

}  // namespace rar
