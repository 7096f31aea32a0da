// Index file lines, the copy rule and the row insert of the template data update.
#include "installer/database/template_rules.h"

#include "db/quote.h"
#include "db/recordset/recordset.h"
#include "vcl/string_list.h"
#include "win/text.h"

namespace database {

std::vector<std::string> IndexTableNames(std::string_view content) {
  vcl::TStringList lines;
  lines.SetText(content);
  std::vector<std::string> names;
  for (const std::string& line : lines.Items()) {
    const std::size_t equals = line.find('=');
    names.push_back(equals == std::string::npos ? std::string() : line.substr(0, equals));
  }
  return names;
}

namespace {

// The parameter type of the values that the reader gives a column of this ADO type.
db::ParamType ParamTypeOf(int adoType) {
  switch (rs::KindOf(adoType)) {
    case rs::ValueKind::kText: return db::ParamType::kText;
    case rs::ValueKind::kWideText: return db::ParamType::kWideText;
    case rs::ValueKind::kInteger:
      return adoType == rs::adUnsignedTinyInt || adoType == rs::adUnsignedSmallInt || adoType == rs::adUnsignedInt ||
                     adoType == rs::adUnsignedBigInt
                 ? db::ParamType::kUnsigned
                 : db::ParamType::kInteger;
    case rs::ValueKind::kDecimal: return db::ParamType::kDecimal;
    case rs::ValueKind::kFloat: return adoType == rs::adSingle ? db::ParamType::kSingle : db::ParamType::kDouble;
    case rs::ValueKind::kBoolean: return db::ParamType::kBoolean;
    case rs::ValueKind::kTimestamp: return db::ParamType::kTimestamp;
    case rs::ValueKind::kDate: return db::ParamType::kDate;
    case rs::ValueKind::kTime: return db::ParamType::kTime;
    case rs::ValueKind::kGuid: return db::ParamType::kGuid;
    case rs::ValueKind::kBinary: return db::ParamType::kBinary;
  }
  return db::ParamType::kText;
}

}  // namespace

db::Parameter TemplateValue(int adoType, const std::optional<std::string>& value) {
  switch (adoType) {
    case rs::adVarChar:
    case rs::adBSTR:
    case rs::adWChar:
    case rs::adVarWChar:
      return {db::ParamType::kText, win::Trim(value.value_or(std::string()))};
    default:
      return {ParamTypeOf(adoType), value};
  }
}

std::string TemplateInsert(std::string_view table, const std::vector<std::string>& columns) {
  std::string names, markers;
  for (const std::string& column : columns) {
    if (!names.empty()) {
      names += ',';
      markers += ',';
    }
    names += db::Enclosed(column, '[', ']');
    markers += '?';
  }
  return "insert into " + std::string(table) + "(" + names + ")values(" + markers + ")";
}

}  // namespace database
