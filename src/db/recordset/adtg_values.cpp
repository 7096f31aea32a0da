// Fixed-size values of the ADTG form into the canonical text of recordset.h.
#include "db/recordset/adtg_values.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "db/recordset/forms.h"
#include "db/recordset/value_text.h"

namespace rs {
namespace {

// Little-endian, up to 8 bytes.
std::uint64_t Unsigned(const unsigned char* p, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | p[i];
  return value;
}

std::int64_t Signed(const unsigned char* p, std::size_t size) {
  const std::uint64_t value = Unsigned(p, size);
  const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
  // This sign-extends by flipping and then subtracting the sign bit. The 2 bytes FE FF give
  // 0xFFFE; 0xFFFE ^ 0x8000 = 32766, and 32766 minus 32768 = -2. Eight bytes are cast directly,
  // where the subtraction would overflow.
  return size == 8 ? static_cast<std::int64_t>(value) : static_cast<std::int64_t>((value ^ sign)) - static_cast<std::int64_t>(sign);
}

unsigned U16(const unsigned char* p) { return static_cast<unsigned>(Unsigned(p, 2)); }

std::string SignedText(std::int64_t value) {
  if (value >= 0) return std::to_string(value);
  // The value is negated in unsigned arithmetic, so the most negative int64 yields its digits
  // without overflow.
  return std::to_string(0 - static_cast<std::uint64_t>(value)).insert(0, 1, '-');
}

// A magnitude with its scale and sign.
std::optional<std::string> Scaled(const unsigned char* magnitude, std::size_t size, unsigned scale, bool negative) {
  // Scales over 38 fail. Otherwise the digits, sign and scale go to ScaledDecimal.
  if (scale > 38) return std::nullopt;
  return ScaledDecimal(MagnitudeDigits(magnitude, size), negative, scale);
}

}  // namespace

// The little-endian bytes are packed into 32-bit limbs and divided by 10 from the top limb down,
// and each remainder is the next digit from the right. Zero top limbs are dropped after each pass,
// so the loop ends when the value reaches zero. For example, 39 30 is 12345, which gives 5, 4, 3,
// 2, 1, reversed to "12345".
std::string MagnitudeDigits(const unsigned char* bytes, std::size_t size) {
  std::vector<std::uint32_t> limbs((size + 3) / 4);  // little-endian 32-bit limbs
  for (std::size_t i = 0; i < size; ++i) limbs[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
  std::string reversed;
  while (!limbs.empty()) {
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs.size(); i-- > 0;) {
      const std::uint64_t current = remainder << 32 | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
    }
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    reversed += static_cast<char>('0' + remainder);
  }
  while (!reversed.empty() && reversed.back() == '0') reversed.pop_back();
  // The strip just above matters only for a zero magnitude: its single '0' is removed and the
  // result is empty.
  return std::string(reversed.rbegin(), reversed.rend());
}

std::optional<std::string> AdtgFixedValue(int adoType, const unsigned char* p) {
  switch (adoType) {
    // `p` holds the FixedWidth bytes of the type, and the integers are sized by that same table.
    case adTinyInt: case adSmallInt: case adInteger: case adBigInt:
      return SignedText(Signed(p, FixedWidth(adoType)));
    case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adUnsignedBigInt:
      return std::to_string(Unsigned(p, FixedWidth(adoType)));
    case adSingle: {
      float value;
      std::memcpy(&value, p, sizeof(value));
      return FloatText(value);
    }
    case adDouble: case adDate: {
      double value;
      std::memcpy(&value, p, sizeof(value));
      return adoType == adDate ? OleDateText(value) : FloatText(value);
    }
    case adCurrency: {  // value x 10000
      // The 8-byte integer's magnitude is rebuilt little-endian and given scale 4. That scale
      // cannot fail, so the dereference holds. For example, 12500 gives "12500" with scale 4, that
      // is 1.25 before DropTrailingZeros.
      const std::int64_t value = Signed(p, 8);
      unsigned char magnitude[8];
      std::uint64_t m = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
      for (unsigned char& b : magnitude) b = static_cast<unsigned char>(m), m >>= 8;
      return DropTrailingZeros(*Scaled(magnitude, 8, 4, value < 0));
    }
    case adBoolean:
      // Any nonzero 2-byte value is true.
      return U16(p) != 0 ? "1" : "0";
    case adDecimal: {  // reserved(2) scale sign(0x80 negative) high32 low64
      unsigned char magnitude[12];
      // This reassembles a 12-byte little-endian magnitude: the low 64 bits from bytes 8 to 15,
      // then the high 32 bits from bytes 4 to 7. Scales over 28 fail.
      std::memcpy(magnitude, p + 8, 8);
      std::memcpy(magnitude + 8, p + 4, 4);
      if (p[2] > 28) return std::nullopt;
      return Scaled(magnitude, 12, p[2], (p[3] & 0x80) != 0);
    }
    case adNumeric:  // precision scale sign(1 positive, 0 negative) magnitude(16)
      // Here byte 2 is 1 for positive, so 0 means negative. The precision byte is not used, and
      // the scale is bounded only by Scaled's limit of 38.
      return Scaled(p + 3, 16, p[1], p[2] == 0);
    case adDBDate:
      // A DBDATE is a signed 2-byte year, then the month and day as 2-byte values.
      return DateText(static_cast<int>(Signed(p, 2)), U16(p + 2), U16(p + 4));
    case adDBTime:
      return TimeText(U16(p), U16(p + 2), U16(p + 4));
    case adDBTimeStamp:
      // A DBTIMESTAMP is six 2-byte fields from year to second, then a 4-byte fraction at offset
      // 12.
      return TimestampText(static_cast<int>(Signed(p, 2)), U16(p + 2), U16(p + 4), U16(p + 6), U16(p + 8),
                           U16(p + 10), static_cast<std::uint32_t>(Unsigned(p + 12, 4)));
    case adFileTime:
      return FileTimeText(Unsigned(p, 8));
    case adGUID:
      return GuidText(p);
    // Types not listed give nullopt, which ReadValue reports as a value not valid for its type.
    default:
      return std::nullopt;
  }
}

}  // namespace rs
