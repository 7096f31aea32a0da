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

std::optional<std::string> TemplateValue(int adoType, const std::optional<std::string>& value) {
  switch (adoType) {
    case rs::adVarChar:
    case rs::adBSTR:
    case rs::adWChar:
    case rs::adVarWChar:
      return win::Trim(value.value_or(std::string()));
    default:
      return value;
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
