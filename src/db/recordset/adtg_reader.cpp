// The Advanced Data TableGram: a header, metadata blocks that carry their own sizes (handler
// options, result descriptor, recordset context, table and column descriptors), then one token per
// row with its values, and the end token 0F as the last byte.
#include <algorithm>
#include <cstdint>

#include "db/recordset/adtg_values.h"
#include "db/recordset/forms.h"
#include "win/text.h"

namespace rs {
namespace {

// DBTYPEs of the variable-length families, and the column flags (DBCOLUMNFLAGS) the reader uses.
enum : int { kBytes = 0x80, kStr = 0x81, kWStr = 0x82, kBStr = 0x08 };
// These are column flag bits. A column with kNullable or kMayBeNull gets a bit in each row's
// presence map.
enum : std::uint32_t { kFixed = 0x10, kNullable = 0x20, kMayBeNull = 0x40, kLong = 0x80, kChapter = 0x2000 };

// Optional parts of a column descriptor: presence bit and width, in their order after the column
// flags (names are length-prefixed: width 0).
constexpr struct { std::uint32_t bit; std::size_t width; } kTrailingParts[] = {
    {0x020000, 0}, {0x010000, 0}, {0x008000, 4}, {0x004000, 4}, {0x002000, 4}, {0x001000, 16},
    {0x000100, 2}, {0x000080, 2}, {0x000040, 2}, {0x000010, 2}, {0x000008, 4}};
// The 0xF00000 parts are read inline before the type, and the rest are exactly the bits of
// kTrailingParts. A descriptor with any other bit fails, since the width of that part would be
// unknown.
constexpr std::uint32_t kKnownParts = 0xF00000 | 0x03F000 | 0x000100 | 0x0000D8;

// One column descriptor as read: `dbType` is the raw DBTYPE, `flags` its DBCOLUMNFLAGS, and
// `hidden` marks a column whose values are read but kept out of the recordset.
struct AdtgColumn {
  Column column;
  int ordinal = 0;
  int dbType = 0;
  std::uint32_t flags = 0;
  std::size_t width = 0;   // fixed-size bytes, or text and binary stored without prefix
  std::size_t prefix = 0;  // 1 or 4 length bytes, or 0
  bool hidden = false;
};

// Text of UTF-16LE bytes (an even number) in code page 936; ASCII needs no conversion.
std::optional<std::string> NarrowFromUtf16Le(std::string_view bytes) {
  // A trailing odd byte is dropped; the callers pass even counts. For example, 41 00 42 00 gives
  // the units 0x0041 and 0x0042 and the text "AB" without conversion.
  std::u16string units(bytes.size() / 2, u'\0');
  bool ascii = true;
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    ascii = ascii && units[i] < 0x80;
  }
  return ascii ? std::string(units.begin(), units.end()) : win::NarrowFromUtf16(units);
}

// A bounds-checked reader over a slice of the file. `base` is the slice's file offset, so offset()
// reports positions in the whole file for error messages. A failed Take leaves the position where
// it was.
class Cursor {
 public:
  Cursor(std::string_view data, std::size_t base) : data_(data), base_(base) {}
  std::size_t offset() const { return base_ + pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }
  bool Take(std::size_t n, std::string_view& out) {
    // pos_ never exceeds the size, so the subtraction cannot wrap.
    if (data_.size() - pos_ < n) return false;
    out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    std::string_view ignored;
    return Take(n, ignored);
  }
  bool Uint(std::size_t n, std::uint32_t& value) {
    std::string_view bytes;
    if (!Take(n, bytes)) return false;
    value = 0;
    // The value is little-endian, with n at most 4: the bytes 34 12 give 0x1234.
    for (std::size_t i = n; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return true;
  }
  bool Peek(unsigned char& c) const {
    if (AtEnd()) return false;
    c = static_cast<unsigned char>(data_[pos_]);
    return true;
  }
  // A UTF-16LE string after its 2-byte character count.
  bool Name(std::string& out) {
    std::uint32_t count;
    std::string_view bytes;
    // The count is doubled in size_t, so a name takes up to 131070 bytes.
    if (!Uint(2, count) || !Take(std::size_t{count} * 2, bytes)) return false;
    std::optional<std::string> narrow = NarrowFromUtf16Le(bytes);
    if (!narrow) return false;
    out = std::move(*narrow);
    return true;
  }

 private:
  std::string_view data_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

class AdtgReader {
 public:
  // `error` receives the message of the first failure. Run advances the shared cursor as it reads.
  AdtgReader(std::string_view content, std::string& error) : in_(content, 0), error_(error) {}

  std::optional<Recordset> Run() {
    std::string_view header;
    // Two bytes are skipped unread, then seven header bytes are taken. Of these, only bytes 5 and
    // 6 are checked, and both must be 0.
    if (!in_.Skip(2) || !in_.Take(7, header)) return Fail("the header is cut short");
    if (header[5] != 0) return Fail("big-endian TableGrams are not supported");
    if (header[6] != 0) return Fail("Unicode TableGrams are not supported");
    // Metadata stops at the first token that is not a metadata token, and ReadRows starts at that
    // same byte.
    if (!ReadMetadata() || !ReadRows()) return std::nullopt;
    return std::move(recordset_);
  }

 private:
  std::nullopt_t Fail(const std::string& what) { return FailAt(what, in_.offset()); }
  std::nullopt_t FailAt(const std::string& what, std::size_t offset) {
    error_ = "ADTG recordset: " + what + " at offset " + std::to_string(offset);
    return std::nullopt;
  }

  bool ReadMetadata() {
    bool haveDescriptor = false;
    std::uint32_t totalColumns = 0;
    for (unsigned char token; in_.Peek(token);) {
      // Tokens 02, 03, 05, 06 and 10 open a metadata block. Any other byte ends the metadata
      // without being consumed.
      if (token != 0x02 && token != 0x03 && token != 0x05 && token != 0x06 && token != 0x10) break;
      const std::size_t at = in_.offset();
      std::uint32_t size;
      std::string_view block;
      // Each block is its token, a 2-byte size and that many bytes. Blocks other than 03 and 06
      // are skipped whole. The sub-cursor's base, at + 3, is the block's first byte in the file.
      if (!in_.Skip(1) || !in_.Uint(2, size) || !in_.Take(size, block)) return FailAt("a metadata block runs past the end of the file", at), false;
      Cursor part(block, at + 3);
      if (token == 0x03) {  // result descriptor: GUID, 3 bytes, visible, total, ... column counts
        haveDescriptor = true;
        // This skips the 16-byte GUID, three bytes and the visible column count, then reads the
        // total, which counts hidden columns too.
        if (!part.Skip(16 + 3 + 2) || !part.Uint(2, totalColumns)) return FailAt("the result descriptor is cut short", at), false;
      } else if (token == 0x06) {
        if (!ReadColumn(part, at)) return false;
      }
    }
    if (!haveDescriptor) return Fail("no result descriptor"), false;
    // Both counts include hidden columns. A repeated 03 block leaves the last total in force.
    if (columns_.size() != totalColumns) return Fail("the column descriptors do not match the column count"), false;
    // Descriptors may come in any order. After the stable sort the ordinals must be exactly 1 to
    // n, so 2, 1, 3 passes while 1, 1, 3 fails at the second.
    std::stable_sort(columns_.begin(), columns_.end(), [](const AdtgColumn& a, const AdtgColumn& b) { return a.ordinal < b.ordinal; });
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].ordinal != static_cast<int>(i + 1)) return Fail("column ordinals are not 1 to " + std::to_string(columns_.size())), false;
      // nullableCount_ includes hidden columns, because each row's presence map has bits for them
      // too.
      if (columns_[i].flags & (kNullable | kMayBeNull)) ++nullableCount_;
      if (!columns_[i].hidden) recordset_.columns.push_back(columns_[i].column);
    }
    if (recordset_.columns.empty()) return Fail("the recordset has no columns"), false;
    return true;
  }

  bool ReadColumn(Cursor& part, std::size_t at) {
    AdtgColumn c;
    std::uint32_t presence, ordinal, dbType, maxLength, flags, visible;
    std::string baseName;
    if (!part.Uint(1, presence)) return FailAt("a column descriptor is cut short", at), false;
    std::uint32_t low;
    if (!part.Uint(2, low)) return FailAt("a column descriptor is cut short", at), false;
    // The three presence bytes are read as one byte and a little-endian pair, so the pair is
    // swapped back. The bytes 80 01 02 give 0x80 and 0x0201, then 0x800102.
    presence = presence << 16 | (low & 0xFF) << 8 | low >> 8;  // first byte most significant
    if (presence & ~kKnownParts) return FailAt("a column descriptor has parts this reader does not know", at), false;
    // The fixed order is: ordinal, name (0x800000), two 2-byte parts skipped (0x400000, 0x200000),
    // base name (0x100000), DBTYPE, 4-byte maximum length, 8 skipped bytes, then the flags. The
    // first failed read short-circuits the rest.
    const bool ok = part.Uint(2, ordinal) && (!(presence & 0x800000) || part.Name(c.column.name)) &&
                    (!(presence & 0x400000) || part.Skip(2)) && (!(presence & 0x200000) || part.Skip(2)) &&
                    (!(presence & 0x100000) || part.Name(baseName)) && part.Uint(2, dbType) && part.Uint(4, maxLength) &&
                    part.Skip(8) && part.Uint(4, flags);
    if (!ok) return FailAt("a column descriptor is cut short or has a broken name", at), false;
    // The optional trailing parts follow in table order, each skipped; width 0 means a
    // length-prefixed name that is read and thrown away.
    for (const auto& p : kTrailingParts) {
      std::string ignored;
      if ((presence & p.bit) && !(p.width ? part.Skip(p.width) : part.Name(ignored)))
        return FailAt("a column descriptor is cut short", at), false;
    }
    // The 2-byte visible value ends the descriptor, and 0 hides the column. Bytes left in the
    // block after it are not read.
    if (!part.Uint(2, visible)) return FailAt("a column descriptor is cut short", at), false;
    // Without a column name the base name stands, which is empty if that is absent too.
    if (!(presence & 0x800000)) c.column.name = baseName;
    c.ordinal = static_cast<int>(ordinal);
    c.dbType = static_cast<int>(dbType);
    c.flags = flags;
    c.hidden = visible == 0;
    c.column.definedSize = maxLength;
    c.column.mayBeNull = (flags & (kNullable | kMayBeNull)) != 0;
    if ((flags & kChapter) || dbType == 0x88) return FailAt("hierarchical recordsets are not supported", at), false;
    // The capacity is held in 64 bits, so doubling a 4-byte maximum length below cannot wrap.
    std::uint64_t capacity = maxLength;
    // The variable-length families pick their ADO type by the flags, with long checked before
    // fixed, and leave width 0 for the block below. Every other DBTYPE is taken as the ADO type
    // itself and must have a nonzero FixedWidth.
    switch (dbType) {
      case kStr: c.column.adoType = (flags & kLong) ? adLongVarChar : (flags & kFixed) ? adChar : adVarChar; break;
      case kWStr: c.column.adoType = (flags & kLong) ? adLongVarWChar : (flags & kFixed) ? adWChar : adVarWChar; break;
      case kBytes: c.column.adoType = (flags & kLong) ? adLongVarBinary : (flags & kFixed) ? adBinary : adVarBinary; break;
      case kBStr: c.column.adoType = adBSTR; break;
      default:
        c.column.adoType = static_cast<int>(dbType);
        c.width = FixedWidth(c.column.adoType);
        if (c.width == 0) return FailAt("column '" + c.column.name + "' has an unsupported type " + std::to_string(dbType), at), false;
    }
    c.column.kind = KindOf(c.column.adoType);
    // Wide text counts characters, so its byte capacity is doubled. A fixed column of at most 255
    // bytes is stored bare at that width; anything else has a 1-byte length if the capacity fits
    // 255, otherwise 4. For example, kWStr with maxLength 100, fixed, is 200 bytes bare; with
    // maxLength 200, not fixed, it is 400 bytes with a 4-byte prefix.
    if (c.width == 0) {  // text and binary: the byte capacity decides the prefix
      if (dbType == kWStr || dbType == kBStr) capacity *= 2;
      if ((flags & kFixed) && capacity <= 255) c.width = static_cast<std::size_t>(capacity);
      else c.prefix = capacity <= 255 ? 1 : 4;
    }
    columns_.push_back(std::move(c));
    return true;
  }

  // Each row starts with a token. 07 is a row with a presence map, optionally followed by 0C (a
  // pending delete, read and dropped) or 0A (changes over its values). 0D is a pending insert with
  // changes only. The end token 0F must be the file's last byte.
  bool ReadRows() {
    while (true) {
      const std::size_t at = in_.offset();
      std::uint32_t token;
      if (!in_.Uint(1, token)) return Fail("the file ends before the end token"), false;
      if (token == 0x0F) {
        if (!in_.AtEnd()) return Fail("data after the end token"), false;
        return true;
      }
      // The row is sized for every column, hidden ones included. A column that is never read keeps
      // its default, empty value, the same state that reset() gives a forced NULL.
      Row row(columns_.size());
      if (token == 0x07) {
        if (!ReadPresent(row)) return false;
        unsigned char next = 0;
        // If the file ends here, Peek fails and `next` stays 0, so the next pass reports the
        // missing end token.
        in_.Peek(next);
        if (next == 0x0C) {  // a pending delete: not part of the recordset
          in_.Skip(1);
          continue;
        }
        // For 0A the change maps apply on top of the values just read.
        if (next == 0x0A && !(in_.Skip(1) && ReadChanged(row))) return false;
      } else if (token == 0x0D) {  // a pending insert
        // A pending insert has no presence map: its columns start empty and only the updated ones
        // get values.
        if (!ReadChanged(row)) return false;
      } else if ((token & 0x80) != 0) {
        return FailAt("hierarchical recordsets are not supported", at), false;
      } else {
        return FailAt("unknown row token " + std::to_string(token), at), false;
      }
      // Hidden columns are dropped here, so each row lines up with recordset_.columns, which
      // ReadMetadata filled in the same ordinal order.
      Row visible;
      visible.reserve(recordset_.columns.size());
      for (std::size_t i = 0; i < columns_.size(); ++i)
        if (!columns_[i].hidden) visible.push_back(std::move(row[i]));
      recordset_.rows.push_back(std::move(visible));
    }
  }

  // A row's values after its presence map: one bit per column that may be NULL, 1 = a value follows.
  bool ReadPresent(Row& row) {
    std::string_view map;
    // The map has one bit per nullable column, hidden ones included, rounded up to whole bytes.
    // Ten columns of which 3 are nullable take one byte, using the bits 0x80, 0x40 and 0x20.
    if (!in_.Take((nullableCount_ + 7) / 8, map)) return Fail("a row is cut short"), false;
    std::size_t bit = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      bool present = true;
      // A column that cannot be NULL uses no bit and always has a value.
      if (columns_[i].flags & (kNullable | kMayBeNull)) present = MapBit(map, bit++);
      if (present && !ReadValue(columns_[i], row[i])) return false;
    }
    return true;
  }

  // An update map and a force-NULL map, one bit per column each, then the assigned values.
  bool ReadChanged(Row& row) {
    std::string_view updated, forcedNull;
    // Both maps cover every column, nullable or not.
    const std::size_t size = (columns_.size() + 7) / 8;
    if (!in_.Take(size, updated) || !in_.Take(size, forcedNull)) return Fail("a row is cut short"), false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      // A force-NULL bit wins over an update bit. A column with neither keeps what it had.
      if (MapBit(forcedNull, i)) row[i].reset();
      else if (MapBit(updated, i) && !ReadValue(columns_[i], row[i])) return false;
    }
    return true;
  }

  // The most significant bit comes first: bit 0 is 0x80 of byte 0, and bit 9 is 0x40 of byte 1.
  static bool MapBit(std::string_view map, std::size_t bit) {
    return (static_cast<unsigned char>(map[bit / 8]) & (0x80 >> (bit % 8))) != 0;
  }

  bool ReadValue(const AdtgColumn& c, Value& value) {
    const std::size_t at = in_.offset();
    std::string_view bytes;
    // Fixed and bare columns read `width` bytes. The others read their 1- or 4-byte length first,
    // and a length past the end fails in Take.
    std::uint32_t length = static_cast<std::uint32_t>(c.width);
    if ((c.prefix && !in_.Uint(c.prefix, length)) || !in_.Take(length, bytes))
      return FailAt("a value of column '" + c.column.name + "' runs past the end of the file", at), false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Value read;
    // A column of wide-text kind keeps its UTF-16LE bytes, while other wide and BSTR columns are
    // narrowed to code page 936. An odd byte count leaves `read` empty, which fails below.
    if (c.column.kind == ValueKind::kWideText) {
      if (bytes.size() % 2 == 0) read = std::string(bytes);  // UTF-16LE as stored
    } else if (c.dbType == kWStr || c.dbType == kBStr) {
      if (bytes.size() % 2 == 0) read = NarrowFromUtf16Le(bytes);
    } else if (c.dbType == kStr || c.dbType == kBytes) {
      read = std::string(bytes);  // narrow text is in the saving machine's code page: passed through
    } else {
      // For fixed types, `data` holds exactly the FixedWidth bytes that ReadColumn gave the
      // column.
      read = AdtgFixedValue(c.dbType, data);
    }
    // A converter that returns nullopt lands here too.
    if (!read) return FailAt("a value of column '" + c.column.name + "' is not valid for its type", at), false;
    value = std::move(read);
    return true;
  }

  Cursor in_;
  std::string& error_;
  std::vector<AdtgColumn> columns_;  // every column, hidden ones included, in ordinal order
  // The number of nullable columns, hidden ones included; it sizes every presence map.
  std::size_t nullableCount_ = 0;
  Recordset recordset_;
};

}  // namespace

// On nullopt, `error` holds the failure's message with its file offset. On success it is left
// untouched.
std::optional<Recordset> ReadAdtgForm(std::string_view content, std::string& error) {
  return AdtgReader(content, error).Run();
}

}  // namespace rs
