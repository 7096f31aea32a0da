// The system's OLE DB connection strings ("Provider=SQLOLEDB.1;...;Initial Catalog=X;Data Source=Y")
// read by entry name, and their ODBC form for the SQL Server driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db {

// The value of entry `name` (compared without regard to case, blanks around names and values
// removed); nullopt when the string has no such entry. The last entry of a name wins.
std::optional<std::string> ConnectionStringValue(std::string_view connectionString, std::string_view name);

// "Driver={SQL Server};Server=<Data Source>;Database=<Initial Catalog>;Trusted_Connection=Yes".
std::string SqlServerOdbcString(std::string_view connectionString);

// An ODBC attribute value, braced when it holds a character that would end or open one.
std::string OdbcAttributeValue(std::string_view value);

}  // namespace db
