// The XML form: <xml> with an XML-Data schema of the row's attributes (columns) and an rs:data
// section of z:row elements, pending changes in rs:insert, rs:update and rs:delete blocks.
#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

#include "db/recordset/forms.h"
#include "db/recordset/xml_document.h"
#include "db/recordset/xml_values.h"
#include "win/text.h"

namespace rs {
namespace {

using xml::Element;
using xml::Ns;

// The maxLength used when dt:maxLength is absent; it is the same value that marks an unlimited
// definedSize.
constexpr std::uint32_t kUnlimited = 4294967295u;

struct XmlColumn {
  Column column;
  std::string_view alias;  // the attribute name of its values in the rows (UTF-8, in the document)
  // Columns are put in this order only when every column has a positive number (see ReadSchema).
  int number = 0;     // rs:number, 0 when not given
  // -1 when rs:scale is absent; it is passed to XmlValueText as is.
  int scale = -1;
  // A hidden column's values in rows are recognised and dropped; it never becomes a Column.
  bool hidden = false;
};

// Absent means false; only these three spellings count as true, so "TRUE" or "yes" are false.
bool IsTrue(const xml::Attribute* a) { return a && (a->value == "true" || a->value == "True" || a->value == "1"); }

template <class Number>
bool ParseNumber(const xml::Attribute* a, Number& value) {
  // An absent attribute keeps the caller's default and succeeds. Otherwise the whole value must
  // parse: "12 " or "+3" fail, since from_chars takes neither a space nor a '+'.
  if (!a) return true;
  const auto [end, ec] = std::from_chars(a->value.data(), a->value.data() + a->value.size(), value);
  return ec == std::errc() && end == a->value.data() + a->value.size();
}

class XmlReader {
 public:
  XmlReader(std::string_view text, std::string& error) : text_(text), error_(error) {}

  // ReadSchema must run before ReadData, because rows are matched through byAlias_ and scales_,
  // which it fills.
  std::optional<Recordset> Run() {
    const std::optional<xml::Document> document = xml::ParseDocument(text_, error_);
    if (!document) return std::nullopt;
    const Element* root = &document->root;
    // The root must be an unprefixed <xml> with no default namespace bound.
    if (!root->Is(Ns::kNone, "xml")) return Fail("the root element is not <xml>", *root);
    const Element* schema = nullptr;
    const Element* data = nullptr;
    for (const Element& child : root->children) {
      const bool isSchema = child.Is(Ns::kSchema, "Schema");
      // Children other than the schema and data sections are ignored.
      if (!isSchema && !child.Is(Ns::kRowset, "data")) continue;
      const Element*& slot = isSchema ? schema : data;
      if (slot) return Fail("a second <" + std::string(child.local) + "> section", child);
      slot = &child;
    }
    if (!schema) return Fail("no schema section", *root);
    if (!data) return Fail("no rs:data section", *root);
    if (!ReadSchema(*schema) || !ReadData(*data)) return std::nullopt;
    return std::move(recordset_);
  }

 private:
  std::nullopt_t Fail(const std::string& what, const Element& at) {
    error_ = "XML recordset: " + what + " at " + xml::LineOf(text_, at.offset);
    return std::nullopt;
  }

  bool ReadSchema(const Element& schema) {
    const Element* row = nullptr;
    // If several element types are named "row", the last one is used.
    for (const Element& e : schema.children)
      if (e.Is(Ns::kSchema, "ElementType")) {
        const xml::Attribute* name = e.Find(Ns::kNone, "name");
        if (name && name->value == "row") row = &e;
      }
    if (!row) return Fail("the schema has no element type 'row'", schema), false;
    std::vector<XmlColumn> columns;
    for (const Element& e : row->children) {
      const Element* definition = &e;
      // An element type nested inside "row" describes a child rowset.
      if (e.Is(Ns::kSchema, "ElementType")) return Fail("hierarchical recordsets are not supported", e), false;
      if (e.Is(Ns::kSchema, "attribute")) {  // a reference to a column declared beside the element type
        const xml::Attribute* type = e.Find(Ns::kNone, "type");
        definition = nullptr;
        // The type attribute must name an AttributeType among the schema's children; if several
        // match, the last wins.
        for (const Element& s : schema.children)
          if (type && s.Is(Ns::kSchema, "AttributeType") && s.Find(Ns::kNone, "name") &&
              s.Find(Ns::kNone, "name")->value == type->value)
            definition = &s;
        if (!definition) return Fail("s:attribute names no declared attribute type", e), false;
      } else if (!e.Is(Ns::kSchema, "AttributeType")) {
        continue;
      }
      XmlColumn column;
      if (!ReadColumn(*definition, column)) return false;
      columns.push_back(std::move(column));
    }
    // Example: rs:number values 3, 1, 2 are reordered to 1, 2, 3. If any column lacks a number,
    // schema order stays.
    const bool numbered = std::all_of(columns.begin(), columns.end(), [](const XmlColumn& c) { return c.number > 0; });
    if (numbered)
      std::stable_sort(columns.begin(), columns.end(), [](const XmlColumn& a, const XmlColumn& b) { return a.number < b.number; });
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // After sorting, equal numbers sit side by side, so comparing neighbours finds every
      // duplicate.
      if (numbered && i > 0 && columns[i].number == columns[i - 1].number)
        return Fail("two columns with rs:number " + std::to_string(columns[i].number), *row), false;
      // A visible column maps to its index in recordset_.columns, which scales_ mirrors. A hidden
      // one maps to kHidden, so its row attributes are skipped without error. Aliases must be
      // unique across hidden and visible columns alike.
      const std::size_t index = columns[i].hidden ? kHidden : recordset_.columns.size();
      if (!byAlias_.emplace(columns[i].alias, index).second)
        return Fail("two columns named '" + columns[i].column.name + "'", *row), false;
      if (columns[i].hidden) continue;
      scales_.push_back(columns[i].scale);
      recordset_.columns.push_back(std::move(columns[i].column));
    }
    // A schema whose columns are all hidden, or that has none, fails here.
    if (recordset_.columns.empty()) return Fail("the recordset has no columns", *row), false;
    return true;
  }

  // Type facts sit on an s:datatype child or on the attribute type itself.
  bool ReadColumn(const Element& type, XmlColumn& out) {
    const Element* datatype = &type;
    // The last s:datatype child is used, and `find` looks there before looking on the attribute
    // type.
    for (const Element& c : type.children)
      if (c.Is(Ns::kSchema, "datatype")) datatype = &c;
    auto find = [&](Ns ns, std::string_view name) {
      const xml::Attribute* a = datatype->Find(ns, name);
      return a ? a : type.Find(ns, name);
    };
    const xml::Attribute* alias = type.Find(Ns::kNone, "name");
    if (!alias) return Fail("an attribute type without a name", type), false;
    const xml::Attribute* realName = type.Find(Ns::kRowset, "name");
    // rs:name gives the real name, otherwise the alias is used; it is narrowed through
    // win::NarrowFromUtf8, and a nullopt result is an error.
    const std::optional<std::string> name = win::NarrowFromUtf8(realName ? realName->value : alias->value);
    if (!name) return Fail("a column name that is not UTF-8", type), false;
    out.alias = alias->value;
    out.column.name = *name;
    out.hidden = IsTrue(type.Find(Ns::kRowset, "hidden"));
    const xml::Attribute* maybeNull = find(Ns::kRowset, "maybenull");
    // A column may be NULL unless rs:maybenull is exactly "false" and rs:nullable is not true.
    out.column.mayBeNull = IsTrue(type.Find(Ns::kRowset, "nullable")) || !maybeNull || maybeNull->value != "false";
    std::uint32_t maxLength = kUnlimited;
    const xml::Attribute* length = find(Ns::kDataType, "maxLength");
    // Absent attributes keep their defaults: number 0, maxLength unlimited, scale -1.
    if (!ParseNumber(type.Find(Ns::kRowset, "number"), out.number) || !ParseNumber(length, maxLength) ||
        !ParseNumber(find(Ns::kRowset, "scale"), out.scale))
      return Fail("a malformed number in column '" + out.column.name + "'", type), false;
    const xml::Attribute* dtType = find(Ns::kDataType, "type");
    const xml::Attribute* dbType = find(Ns::kRowset, "dbtype");
    const std::string_view dt = dtType ? dtType->value : std::string_view();
    const std::string_view db = dbType ? dbType->value : std::string_view();
    // A column with a dt:type but no maxLength counts as long. Example: dt:type="string" alone
    // gives adLongVarWChar. With maxLength="50" and rs:dbtype="str" it gives adVarChar, or adChar
    // when rs:fixedlength is true.
    const bool isLong = IsTrue(find(Ns::kRowset, "long")) || (dtType && !length);
    const bool fixed = IsTrue(find(Ns::kRowset, "fixedlength"));
    const int ado = AdoTypeOf(dt, db, isLong, fixed);
    if (ado == 0)
      return Fail("column '" + out.column.name + "' has an unsupported data type '" + std::string(dt) + "'", type), false;
    out.column.adoType = ado;
    out.column.kind = KindOf(ado);
    // fixed-size types have their storage size, as in the binary form (ADO writes 16 for adDate)
    out.column.definedSize = FixedWidth(ado) ? static_cast<std::uint32_t>(FixedWidth(ado)) : maxLength;
    return true;
  }

  static int AdoTypeOf(std::string_view dt, std::string_view db, bool isLong, bool fixed) {
    // With no dt:type at all, the column is taken as adLongVarWChar.
    if (dt.empty()) return adLongVarWChar;
    if (dt == "string") {
      // Long takes precedence over fixed-length; a dbtype other than "str" selects the wide types.
      if (db == "str") return isLong ? adLongVarChar : fixed ? adChar : adVarChar;
      return isLong ? adLongVarWChar : fixed ? adWChar : adVarWChar;
    }
    if (dt == "bin.hex") return isLong ? adLongVarBinary : fixed ? adBinary : adVarBinary;
    if (dt == "number") {
      // "number" without a dbtype is adNumeric; an unknown dbtype gives 0.
      if (db.empty() || db == "numeric") return adNumeric;
      return db == "decimal" ? adDecimal : db == "currency" ? adCurrency : db == "varnumeric" ? adVarNumeric : 0;
    }
    if (dt == "dateTime") {
      if (db.empty() || db == "timestamp") return adDBTimeStamp;
      return db == "variantdate" ? adDate : db == "filetime" ? adFileTime : 0;
    }
    // The remaining dt:type names map directly; "float" and "r8" are both adDouble.
    static constexpr struct { std::string_view name; int ado; } kTypes[] = {
        {"int", adInteger}, {"i4", adInteger}, {"i2", adSmallInt}, {"i1", adTinyInt}, {"ui1", adUnsignedTinyInt},
        {"ui2", adUnsignedSmallInt}, {"ui4", adUnsignedInt}, {"i8", adBigInt}, {"ui8", adUnsignedBigInt},
        {"r4", adSingle}, {"float", adDouble}, {"r8", adDouble}, {"boolean", adBoolean}, {"currency", adCurrency},
        {"decimal", adDecimal}, {"date", adDBDate}, {"time", adDBTime}, {"uuid", adGUID}};
    for (const auto& t : kTypes)
      if (dt == t.name) return t.ado;
    // 0 means unsupported, and ReadColumn reports it with the dt:type text.
    return 0;
  }

  bool ReadData(const Element& data) {
    // Blocks are read in document order, so rows keep file order. Plain and inserted rows are
    // appended, an update appends its resulting row, and deleted rows are checked and then
    // dropped.
    for (const Element& block : data.children) {
      if (block.Is(Ns::kRowsetSchema, "row")) {
        if (!AddRow(block, nullptr)) return false;
      } else if (block.Is(Ns::kRowset, "insert")) {
        for (const Element& row : block.children)
          if (!IsRow(row) || !AddRow(row, nullptr)) return false;
      } else if (block.Is(Ns::kRowset, "update")) {
        if (!AddUpdate(block)) return false;
      } else if (block.Is(Ns::kRowset, "delete")) {
        for (const Element& row : block.children)  // deleted rows are not part of the recordset
          if (!IsRow(row)) return false;
      } else {
        return Fail("unexpected <" + std::string(block.local) + "> in the data section", block), false;
      }
    }
    return true;
  }

  bool IsRow(const Element& e) {
    if (e.Is(Ns::kRowsetSchema, "row")) return true;
    return Fail("unexpected <" + std::string(e.local) + "> where a row belongs", e), false;
  }

  // rs:update: the original row, then the columns assigned during the edit.
  bool AddUpdate(const Element& block) {
    // A block must hold rs:original with exactly one row, optionally followed by the new row.
    const std::size_t n = block.children.size();
    if (n < 1 || n > 2 || !block.children[0].Is(Ns::kRowset, "original") || block.children[0].children.size() != 1)
      return Fail("malformed rs:update block", block), false;
    // The original row is parsed and appended first, so its values are validated; with no new row,
    // it stays as the result.
    if (!IsRow(block.children[0].children[0]) || !AddRow(block.children[0].children[0], nullptr)) return false;
    if (n == 1) return true;
    // It is popped and used as the base for the new row, so columns the new row omits keep their
    // original values. Example: original a=1, b=2 and new row b=3 give a=1, b=3.
    Row original = std::move(recordset_.rows.back());
    recordset_.rows.pop_back();
    return IsRow(block.children[1]) && AddRow(block.children[1], &original);
  }

  // A missing attribute is NULL, or keeps the original value in a changed row.
  bool AddRow(const Element& row, const Row* original) {
    const std::size_t count = recordset_.columns.size();
    // The row starts as a copy of the original, or as all NULLs when there is none.
    Row values = original ? *original : Row(count);
    std::vector<bool> seen(count);
    const xml::Attribute* forceNull = nullptr;
    for (const xml::Attribute& a : row.attributes) {
      // rs:forcenull is noted for later; every other attribute in a namespace is skipped.
      if (a.ns == Ns::kRowset && a.local == "forcenull") forceNull = &a;
      if (a.ns != Ns::kNone) continue;
      // Lookup uses the name as written, which for these unprefixed attributes is the alias from
      // the schema.
      const auto found = byAlias_.find(a.qname);
      if (found == byAlias_.end() || found->second == kHidden) continue;  // not a column: ignored
      const std::size_t i = found->second;
      const Column& column = recordset_.columns[i];
      // `seen` covers only this row element; values copied from the original do not count as
      // repeats.
      if (seen[i]) return Fail("column '" + column.name + "' twice in one row", row), false;
      seen[i] = true;
      // XmlValueText turns the written value into the canonical text for the column's type and
      // scale; nullopt means it does not fit.
      values[i] = XmlValueText(a.value, column.adoType, scales_[i]);
      if (!values[i]) return Fail("a value of column '" + column.name + "' that is not " + KindName(column), row), false;
    }
    // Force-null runs after all values are set, so it overrides a value given in the same row. Its
    // value lists aliases separated by whitespace: "a b" sets columns a and b to NULL. Unknown and
    // hidden names are ignored.
    for (std::string_view names = forceNull ? forceNull->value : std::string_view(); !names.empty();) {
      const std::size_t start = names.find_first_not_of(" \t\r\n");
      if (start == std::string_view::npos) break;
      names.remove_prefix(start);
      // The last name has no whitespace after it; npos is clamped to the remaining size.
      const std::size_t end = std::min(names.find_first_of(" \t\r\n"), names.size());
      const auto found = byAlias_.find(names.substr(0, end));
      if (found != byAlias_.end() && found->second != kHidden) values[found->second].reset();
      names.remove_prefix(end);
    }
    recordset_.rows.push_back(std::move(values));
    return true;
  }

  static std::string KindName(const Column& column) {
    switch (column.kind) {
      case ValueKind::kText: case ValueKind::kWideText: return "UTF-8 text";
      case ValueKind::kInteger: return "an integer of its type";
      case ValueKind::kDecimal: return "a decimal number";
      case ValueKind::kFloat: return "a finite number";
      case ValueKind::kBoolean: return "a boolean";
      case ValueKind::kTimestamp: return "a date and time";
      case ValueKind::kDate: return "a date";
      case ValueKind::kTime: return "a time";
      case ValueKind::kGuid: return "a GUID";
      case ValueKind::kBinary: return "hexadecimal";
    }
    // Reached only for a kind outside the enum's listed values.
    return "valid";
  }

  // The largest size_t cannot be a real column index, so it serves as the hidden marker.
  static constexpr std::size_t kHidden = std::numeric_limits<std::size_t>::max();
  std::string_view text_;
  std::string& error_;
  Recordset recordset_;
  std::vector<int> scales_;                                  // per visible column
  std::unordered_map<std::string_view, std::size_t> byAlias_;  // alias -> visible column or kHidden
};

}  // namespace

std::optional<Recordset> ReadXmlForm(std::string_view content, std::string& error) {
  std::optional<std::string> converted;
  // Only a byte-order mark selects UTF-16; anything else is taken as UTF-8.
  const bool le = content.starts_with("\xFF\xFE"), be = content.starts_with("\xFE\xFF");
  if (le || be) {
    // The two-byte mark is dropped before converting.
    converted = xml::Utf8FromUtf16(content.substr(2), be);
    if (!converted) {
      error = "XML recordset: broken UTF-16 text";
      return std::nullopt;
    }
    // content now refers to `converted`, which lives until this function returns and so outlasts
    // the XmlReader run.
    content = *converted;
  } else if (content.starts_with("\xEF\xBB\xBF")) {
    // The UTF-8 mark is removed because ParseDocument expects text without one.
    content.remove_prefix(3);
  }
  return XmlReader(content, error).Run();
}

}  // namespace rs
