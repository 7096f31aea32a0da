// The ADTG form with TableGrams written here: every fixed-size type, text and binary, NULLs and the
// presence map, hidden columns, pending changes, and damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "db/recordset/recordset.h"

namespace {

using namespace std::string_literals;

// Little-endian bytes of an integer.
std::string Le(std::uint64_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

template <class Number>
std::string Bytes(Number value) {
  std::string out(sizeof(value), '\0');
  std::memcpy(out.data(), &value, sizeof(value));
  return out;
}

struct ColumnDef {
  std::u16string_view name;
  int dbType;
  std::uint32_t maxLength;
  std::uint32_t flags;  // 0x10 fixed, 0x20 nullable, 0x40 may be null, 0x80 long
  bool visible = true;
};

std::string Block(char token, const std::string& body) { return token + Le(body.size(), 2) + body; }

// A TableGram as ADO writes one for a recordset built in code: header, handler options, result
// descriptor, one descriptor per column (name and auto-increment parts), the rows, the end token.
std::string Tablegram(const std::vector<ColumnDef>& columns, const std::string& rows) {
  std::string out = "\x01\x07TG!\0\0\0\0"s;
  out += Block('\x02', std::string(0x19, '\0'));
  int visible = 0;
  for (const auto& c : columns) visible += c.visible;
  out += Block('\x03', std::string(19, '\0') + Le(visible, 2) + Le(columns.size(), 2) + std::string(6, '\0') + Le(1, 4));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& c = columns[i];
    std::string body = "\x80\x01\x00"s + Le(i + 1, 2) + Le(c.name.size(), 2);
    for (char16_t u : c.name) body += Le(u, 2);
    body += Le(c.dbType, 2) + Le(c.maxLength, 4) + std::string(8, '\0') + Le(c.flags, 4) + Le(0, 2) +
            (c.visible ? "\xff\xff" : "\0\0"s);
    out += Block('\x06', body);
  }
  return out + rows + "\x0f";
}

std::optional<rs::Recordset> Read(const std::string& content, std::string& error) {
  return rs::ReadSavedRecordset(content, error);
}

TEST(AdtgRecordset, FixedSizeValues) {
  const struct { const char* why; int dbType; std::string bytes; rs::Value value; } kCases[] = {
      {"I1", 0x10, "\xff", "-1"},
      {"UI1", 0x11, "\xff", "255"},
      {"I2", 0x02, Le(0x8000, 2), "-32768"},
      {"UI2", 0x12, Le(0xffff, 2), "65535"},
      {"I4", 0x03, Le(0x80000001, 4), "-2147483647"},
      {"UI4", 0x13, Le(0xffffffff, 4), "4294967295"},
      {"I8", 0x14, Le(0x8000000000000000, 8), "-9223372036854775808"},
      {"UI8", 0x15, Le(0xffffffffffffffff, 8), "18446744073709551615"},
      {"R4", 0x04, Bytes(0.5f), "0.5"},
      {"R8", 0x05, Bytes(-12345.25), "-12345.25"},
      {"R8 NaN", 0x05, Le(0x7ff8000000000000, 8), "<error>"},
      {"CY", 0x06, Le(static_cast<std::uint64_t>(-78900), 8), "-7.89"},
      {"CY whole", 0x06, Le(12340000, 8), "1234"},
      {"CY lowest", 0x06, Le(0x8000000000000000, 8), "-922337203685477.5808"},
      {"DATE", 0x07, Bytes(36925.170208333335), "2001-02-03 04:05:06"},
      {"DATE before 1899-12-30, time in the absolute fraction", 0x07, Bytes(-(41104.0 / 86400.0)), "1899-12-30 11:25:04"},
      {"DATE -1.25", 0x07, Bytes(-1.25), "1899-12-29 06:00:00"},
      {"DATE rounds to the next day", 0x07, Bytes(1.9999999999), "1900-01-01 00:00:00"},
      {"DATE beyond year 9999", 0x07, Bytes(3e6), "<error>"},
      {"BOOL true", 0x0b, "\xff\xff", "1"},
      {"BOOL false", 0x0b, "\0\0"s, "0"},
      {"DECIMAL", 0x0e, "\0\0\x04\x80"s + Le(0, 4) + Le(12345, 8), "-1.2345"},
      {"DECIMAL high part", 0x0e, "\0\0\0\0"s + Le(1, 4) + Le(0, 8), "18446744073709551616"},
      {"NUMERIC negative (sign 0)", 0x83, "\x12\x04\x00"s + Le(9223375808, 8) + Le(0, 8), "-922337.5808"},
      {"NUMERIC zero", 0x83, "\x12\x04\x01"s + std::string(16, '\0'), "0.0000"},
      {"NUMERIC 128 bits", 0x83, "\x26\x00\x01"s + Le(0xffffffffffffffff, 8) + Le(0x7fffffffffffffff, 8),
       "170141183460469231731687303715884105727"},
      {"NUMERIC scale too large", 0x83, "\x26\x40\x01"s + std::string(16, '\0'), "<error>"},
      {"DBDATE", 0x85, Le(1999, 2) + Le(12, 2) + Le(31, 2), "1999-12-31"},
      {"DBDATE month 13", 0x85, Le(1999, 2) + Le(13, 2) + Le(1, 2), "<error>"},
      {"DBTIME", 0x86, Le(23, 2) + Le(59, 2) + Le(58, 2), "23:59:58"},
      {"DBTIMESTAMP", 0x87, Le(2026, 2) + Le(1, 2) + Le(2, 2) + Le(3, 2) + Le(4, 2) + Le(5, 2) + Le(987000000, 4),
       "2026-01-02 03:04:05.987000000"},
      {"DBTIMESTAMP fraction of a second too large", 0x87, Le(2026, 2) + Le(1, 2) + Le(2, 2) + Le(0, 6) + Le(1000000000, 4), "<error>"},
      {"FILETIME", 0x40, Le(116444736000000000 + 1234567, 8), "1970-01-01 00:00:00.123456700"},
      {"GUID", 0x48, "\x67\x45\x23\x01\xab\x89\xef\xcd\x01\x23\x45\x67\x89\xab\xcd\xef",
       "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string error;
    const auto recordset = Read(Tablegram({{u"V", c.dbType, 8, 0}}, "\x07" + c.bytes), error);
    if (!c.value || *c.value != "<error>") {
      ASSERT_TRUE(recordset) << error;
      EXPECT_EQ(recordset->columns[0].adoType, c.dbType);
      EXPECT_EQ(recordset->rows, (std::vector<rs::Row>{{c.value}}));
    } else {
      EXPECT_FALSE(recordset);
      EXPECT_NE(error.find("column 'V'"), std::string::npos) << error;
    }
  }
}

TEST(AdtgRecordset, TextAndBinary) {
  const struct { const char* why; ColumnDef column; std::string bytes; int adoType; rs::Value value; } kCases[] = {
      {"wide text becomes code page 936", {u"\u8865", 0x82, 20, 0}, "\x04\x65\x88\x01\x4e", rs::adVarWChar, "\xb2\xb9\xb6\xa1"},
      {"narrow text passes through", {u"N", 0x81, 20, 0}, "\x03\xb2\xb9x", rs::adVarChar, "\xb2\xb9x"},
      {"empty text", {u"N", 0x81, 20, 0}, "\x00"s, rs::adVarChar, ""},
      {"fixed narrow text has no prefix", {u"N", 0x81, 4, 0x10}, "ab  ", rs::adChar, "ab  "},
      {"fixed wide text has no prefix", {u"N", 0x82, 2, 0x10}, "a\0b\0"s, rs::adWChar, "ab"},
      {"long narrow text", {u"N", 0x81, 0xffffffff, 0x80}, Le(3, 4) + "abc", rs::adLongVarChar, "abc"},
      {"long wide text stays UTF-16LE", {u"N", 0x82, 1073741823, 0x80}, Le(2, 4) + "a\0"s, rs::adLongVarWChar, "a\0"s},
      {"more than 255 bytes: 4-byte prefix", {u"N", 0x81, 300, 0}, Le(2, 4) + "ab", rs::adVarChar, "ab"},
      {"wide capacity counts bytes", {u"N", 0x82, 128, 0}, Le(2, 4) + "a\0"s, rs::adVarWChar, "a"},
      {"fixed, more than 255 bytes: prefixed", {u"N", 0x81, 300, 0x10}, Le(1, 4) + "a", rs::adChar, "a"},
      {"BSTR", {u"N", 0x08, 10, 0}, "\x02x\0"s, rs::adBSTR, "x"},
      {"binary", {u"N", 0x80, 8, 0}, "\x03\x00\x01\xff"s, rs::adVarBinary, "\x00\x01\xff"s},
      {"fixed binary", {u"N", 0x80, 2, 0x10}, "\x00\x01"s, rs::adBinary, "\x00\x01"s},
      {"long binary", {u"N", 0x80, 64, 0x80}, "\x01z", rs::adLongVarBinary, "z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string error;
    const auto recordset = Read(Tablegram({c.column}, "\x07" + c.bytes), error);
    ASSERT_TRUE(recordset) << error;
    EXPECT_EQ(recordset->columns[0].adoType, c.adoType);
    EXPECT_EQ(recordset->rows, (std::vector<rs::Row>{{c.value}}));
  }
  std::string error;
  const auto named = Read(Tablegram({{u"\u5907\u6ce8", 0x03, 4, 0}}, ""), error);  // 备注
  ASSERT_TRUE(named) << error;
  EXPECT_EQ(named->columns[0].name, "\xb1\xb8\xd7\xa2");
}

TEST(AdtgRecordset, NullsHiddenColumnsAndPendingChanges) {
  // ID cannot be NULL and has no presence bit; A (nullable), H (hidden, may be null), B (nullable) have one each
  const std::vector<ColumnDef> columns = {
      {u"ID", 0x03, 4, 0x10}, {u"A", 0x82, 10, 0x20}, {u"H", 0x03, 4, 0x40, false}, {u"B", 0x81, 10, 0x60}};
  const std::string rows =
      "\x07\xff"s + Le(9, 4) + "\x02x\0"s + Le(1, 4) + "\x01q" + "\x0c"  // deleted (stored first)
      + "\x07\x7f"s + Le(1, 4) + Le(7, 4) + "\x00"s                     // A NULL, B empty; spare bits set
      + "\x07\xff"s + Le(2, 4) + "\x02o\0"s + Le(3, 4) + "\x01o"          // changed: A to NULL, B to "n"
      + "\x0a\x10\x40"s + "\x01n"                                      // update map: B; force NULL: A
      + "\x0d\x90\x00"s + Le(3, 4) + "\x01i"                            // inserted: ID and B; A never set
      + "\x07\x00"s + Le(4, 4);                                        // all NULL
  std::string error;
  const auto recordset = Read(Tablegram(columns, rows), error);
  ASSERT_TRUE(recordset) << error;
  ASSERT_EQ(recordset->columns.size(), 3u);
  EXPECT_EQ(recordset->columns[2].name, "B");
  EXPECT_FALSE(recordset->columns[0].mayBeNull);
  EXPECT_TRUE(recordset->columns[2].mayBeNull);
  const std::vector<rs::Row> expected = {{"1", std::nullopt, ""},
                                         {"2", std::nullopt, "n"},
                                         {"3", std::nullopt, "i"},
                                         {"4", std::nullopt, std::nullopt}};
  EXPECT_EQ(recordset->rows, expected);
}

TEST(AdtgRecordset, DamagedFilesAreRefusedWithAReason) {
  const std::vector<ColumnDef> one = {{u"ID", 0x03, 4, 0}};
  const std::string good = Tablegram(one, "\x07"s + Le(1, 4));
  std::string bigEndian = good, noDescriptor = good, badOrdinal = Tablegram({{u"A", 0x03, 4, 0}, {u"B", 0x03, 4, 0}}, "");
  bigEndian[7] = 1;
  noDescriptor.erase(good.find('\x03', 9), 3 + 31);
  badOrdinal[badOrdinal.rfind("\x02\x00\x01\x00"s)] = 1;  // the second column claims ordinal 1 too
  std::string unknownPart = good;
  unknownPart[unknownPart.find("\x06"s) + 5] = '\x20';  // a searchable part, of unsettled width
  const struct { const char* why; std::string content; const char* reason; } kCases[] = {
      {"short file", "\x01\x07TG!", "cut short"},
      {"big-endian", bigEndian, "big-endian"},
      {"no result descriptor", noDescriptor, "no result descriptor"},
      {"no end token", good.substr(0, good.size() - 1), "ends before the end token"},
      {"data after the end token", good + "x", "after the end token"},
      {"unknown row token", Tablegram(one, "\x42"), "unknown row token"},
      {"child rows of a shaped recordset", Tablegram(one, "\x87"), "hierarchical"},
      {"chapter column", Tablegram({{u"C", 0x03, 4, 0x2000}}, ""), "hierarchical"},
      {"VARIANT column", Tablegram({{u"V", 0x0c, 16, 0}}, ""), "unsupported type 12"},
      {"BYREF column", Tablegram({{u"V", 0x4003, 4, 0}}, ""), "unsupported type"},
      {"no columns", Tablegram({}, ""), "no columns"},
      {"ordinals repeated", badOrdinal, "ordinals"},
      {"unknown descriptor part", unknownPart, "parts this reader does not know"},
      {"value runs past the end", Tablegram({{u"T", 0x81, 300, 0}}, Le(7, 1) + Le(0xfffffff0, 4)), "past the end"},
      {"odd length of wide text", Tablegram({{u"W", 0x82, 20, 0}}, "\x07\x03xyz"), "not valid"},
      {"metadata block past the end", "\x01\x07TG!\0\0\0\0\x02\xff\xff"s, "metadata block"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string error;
    EXPECT_FALSE(Read(c.content, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
