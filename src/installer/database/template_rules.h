// The rules of the template data update that need no database: the table names of the index file,
// the copy rule by ADO type, and the insert that posts one row of a template table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/parameter.h"

namespace database {

// One table name per line of the index file, in file order: the text before the line's first '=',
// not trimmed; a line without '=' (an empty line too) names the empty table. Lines end at CR, LF or
// CR LF; a line break at the end adds no line; a NUL byte ends the text.
std::vector<std::string> IndexTableNames(std::string_view content);

// The value the target column receives from a source column of ADO type `adoType`: for adVarChar,
// adBSTR, adWChar and adVarWChar the text trimmed of characters of code 32 or less, NULL read as
// empty text; for every other type the value itself as that type's parameter, NULL as NULL.
db::Parameter TemplateValue(int adoType, const std::optional<std::string>& value);

// "insert into <table>([c1],[c2],...)values(?,?,...)", the table name unchanged.
std::string TemplateInsert(std::string_view table, const std::vector<std::string>& columns);

}  // namespace database
