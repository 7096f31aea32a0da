// Every ADO-written sample reads, in both of its forms, to the decoding its .expected.json records.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/recordset/recordset.h"
#include "gcc12_restrict.h"
#include "support/paths.h"
#include "win/text.h"

namespace {

// Just enough JSON for the expectation files: objects, arrays, strings, numbers, true, false, null.
struct Json {
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json& operator[](std::string_view key) const {
    static const Json kMissing;
    for (const auto& [name, value] : members)
      if (name == key) return value;
    return kMissing;
  }
};

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}
  bool Parse(Json& out) { return Value(out) && (Space(), pos_ == text_.size()); }

 private:
  void Space() {
    while (pos_ < text_.size() && std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool Value(Json& out) {
    Space();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') return Object(out);
    if (c == '[') return Array(out);
    if (c == '"') return out.type = Json::kString, String(out.text);
    if (Literal("true")) return out.type = Json::kBool, out.boolean = true;
    if (Literal("false")) return out.type = Json::kBool, true;
    if (Literal("null")) return true;
    std::size_t used = 0;
    out.type = Json::kNumber;
    out.number = std::stod(std::string(text_.substr(pos_, 32)), &used);
    pos_ += used;
    return used > 0;
  }
  bool Object(Json& out) {
    out.type = Json::kObject;
    ++pos_;
    Space();
    if (Literal("}")) return true;
    do {
      Space();
      std::string key;
      Json value;
      if (!String(key) || (Space(), !Literal(":")) || !Value(value)) return false;
      out.members.emplace_back(std::move(key), std::move(value));
      Space();
    } while (Literal(","));
    return Literal("}");
  }
  bool Array(Json& out) {
    out.type = Json::kArray;
    ++pos_;
    Space();
    if (Literal("]")) return true;
    do {
      if (!Value(out.items.emplace_back())) return false;
      Space();
    } while (Literal(","));
    return Literal("]");
  }
  unsigned Hex4() {
    const unsigned value = static_cast<unsigned>(std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16));
    pos_ += 4;
    return value;
  }
  bool String(std::string& out) {
    if (!Literal("\"")) return false;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] != '\\') {
        out += text_[pos_++];
        continue;
      }
      const char e = text_[++pos_];
      ++pos_;
      if (e != 'u') {
        const std::size_t at = std::string_view("\"\\/bfnrt").find(e);
        out += std::string_view("\"\\/\b\f\n\r\t").at(at);
        continue;
      }
      unsigned cp = Hex4();
      if (cp >= 0xD800 && cp <= 0xDBFF && Literal("\\u")) cp = 0x10000 + ((cp - 0xD800) << 10) + (Hex4() - 0xDC00);
      const int extra = cp < 0x80 ? 0 : cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
      static constexpr unsigned char kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
      out += static_cast<char>(kLead[extra] | (cp >> (6 * extra)));
      for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
    }
    return Literal("\"");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

std::string Cp936(const std::string& utf8) { return win::NarrowFromUtf8(utf8).value_or("<not UTF-8>"); }

std::string Utf16Le(const std::string& utf8) {
  std::string bytes;
  for (const char16_t unit : win::Utf16FromUtf8(utf8).value_or(u"<not UTF-8>")) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The expectation in the reader's terms: narrow text of the ADTG form is the stored bytes, every
// other text is converted to code page 936, but long wide text is UTF-16LE; timestamps with a blank,
// booleans 1/0, binary as bytes.
rs::Value Expected(const Json& v, const rs::Column& column, bool adtg) {
  if (v.type == Json::kNull) return std::nullopt;
  if (v.type == Json::kObject) return adtg ? FromHex(v["bytes_hex"].text) : Cp936(v["text"].text);
  std::string text = v.text;
  switch (column.kind) {
    case rs::ValueKind::kText: return Cp936(text);
    case rs::ValueKind::kWideText: return Utf16Le(text);
    case rs::ValueKind::kTimestamp:
      SETUP_GCC12_RESTRICT_BEGIN
      return text.replace(10, 1, " ");
      SETUP_GCC12_RESTRICT_END
    case rs::ValueKind::kBoolean: return text == "true" ? "1" : "0";
    case rs::ValueKind::kBinary: return FromHex(text);
    default: return text;
  }
}

void ExpectRecordset(const rs::Recordset& got, const Json& expected, bool adtg) {
  const auto& columns = expected["columns"].items;
  ASSERT_EQ(got.columns.size(), columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE("column " + columns[i]["name"].text);
    EXPECT_EQ(got.columns[i].name, Cp936(columns[i]["name"].text));
    EXPECT_EQ(got.columns[i].adoType, static_cast<int>(columns[i]["ado_type"].number));
    EXPECT_EQ(got.columns[i].definedSize, static_cast<std::uint32_t>(columns[i]["defined_size"].number));
    EXPECT_EQ(got.columns[i].mayBeNull, columns[i]["may_be_null"].boolean);
  }
  // As ADO shows the recordset: deleted rows left out, changed rows with their new values.
  std::vector<const Json*> rows;
  for (const Json& row : expected["rows_in_adtg_order"].items)
    if (row["state"].text != "deleted") rows.push_back(&row["values"]);
  ASSERT_EQ(got.rows.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t i = 0; i < columns.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(r) + ", column " + got.columns[i].name);
      EXPECT_EQ(got.rows[r][i], Expected(rows[r]->items.at(i), got.columns[i], adtg));
    }
}

const struct {
  const char* base;
  bool hasXml;
} kSamples[] = {
    {"tablegram/generated/empty", true},
    {"tablegram/generated/nulls", true},
    {"tablegram/generated/strings_ascii", true},
    {"tablegram/generated/strings_korean_ansi", true},
    {"tablegram/generated/strings_korean_unicode", true},
    {"tablegram/generated/types_basic", true},
    {"tablegram/exhaustive/flat_Boolean_boundaries", true},
    {"tablegram/exhaustive/flat_Char_boundaries", true},
    {"tablegram/exhaustive/flat_Char_states", true},
    {"tablegram/exhaustive/flat_DBTimeStamp_boundaries", true},
    {"tablegram/exhaustive/flat_Integer_boundaries", true},
    {"tablegram/exhaustive/flat_LongVarChar_boundaries", true},
    {"tablegram/exhaustive/flat_LongVarWChar_boundaries", true},
    {"tablegram/exhaustive/flat_Numeric_boundaries", true},
    {"tablegram/exhaustive/flat_VarChar_boundaries", true},
    {"tablegram/exhaustive/flat_VarWChar_boundaries", true},
    {"tablegram/exhaustive/flat_WChar_boundaries", true},
    {"tablegram/fuzz/fractional_timestamp", true},
    {"tablegram/fuzz/large_varlen_fields", true},
    {"tablegram/fuzz/name_mapping", true},
    {"ms-adtg/ms-adtg-4.5-publishers", false},
};

TEST(ReadSavedRecordset, EverySampleReadsToItsExpectedDecoding) {
  for (const auto& sample : kSamples) {
    const std::string base = testing_support::FixturePath(std::string("cds/") + sample.base);
    Json expected;
    ASSERT_TRUE(JsonParser(ReadBytes(base + ".expected.json")).Parse(expected)) << base;
    for (const bool adtg : {true, false}) {
      if (!adtg && !sample.hasXml) continue;
      SCOPED_TRACE(base + (adtg ? ".adtg" : ".xml"));
      const std::string content = ReadBytes(base + (adtg ? ".adtg" : ".xml"));
      ASSERT_FALSE(content.empty());
      std::string error;
      const std::optional<rs::Recordset> got = rs::ReadSavedRecordset(content, error);
      ASSERT_TRUE(got) << error;
      EXPECT_EQ(error, "");
      ExpectRecordset(*got, expected, adtg);
    }
  }
}

// A file cut anywhere is refused with a reason, never read past its end.
TEST(ReadSavedRecordset, EveryCutSampleIsRefused) {
  for (const auto& sample : kSamples) {
    for (const char* extension : {".adtg", ".xml"}) {
      if (extension[1] == 'x' && !sample.hasXml) continue;
      const std::string content = ReadBytes(testing_support::FixturePath(std::string("cds/") + sample.base + extension));
      ASSERT_FALSE(content.empty());
      const std::size_t step = content.size() / 250 + 1;  // many cuts, and every one near the end
      for (std::size_t size = 0; size < content.size(); size += (content.size() - size < 64 ? 1 : step)) {
        std::string error;
        // a copy of exactly that size, so that the sanitizers see any read beyond it
        const std::string cut = content.substr(0, size);
        ASSERT_FALSE(rs::ReadSavedRecordset(cut, error)) << sample.base << extension << " cut at " << size;
        ASSERT_FALSE(error.empty());
      }
    }
  }
}

}  // namespace
