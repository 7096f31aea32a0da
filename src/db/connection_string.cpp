// Reading the system's OLE DB connection strings, and their mapping to the ODBC SQL Server driver.
#include "db/connection_string.h"

#include "db/quote.h"
#include "win/text.h"

namespace db {

std::optional<std::string> ConnectionStringValue(std::string_view connectionString, std::string_view name) {
  std::optional<std::string> found;
  std::size_t start = 0;
  // With `<=`, the text after the last ';' is still read, and an empty string is checked once;
  // start passes the end only after the last entry.
  while (start <= connectionString.size()) {
    std::size_t end = connectionString.find(';', start);
    if (end == std::string_view::npos) end = connectionString.size();
    const std::string_view entry = connectionString.substr(start, end - start);
    const std::size_t equals = entry.find('=');
    // Entries without '=' are passed over; a later match overwrites, so "Data Source=A;data
    // source=B" gives "B".
    if (equals != std::string_view::npos && win::SameTextAscii(win::Trim(entry.substr(0, equals)), name))
      found = win::Trim(entry.substr(equals + 1));
    start = end + 1;
  }
  return found;
}

std::string OdbcAttributeValue(std::string_view value) {
  // A value with none of these characters goes unchanged; any other is braced through Enclosed.
  if (value.find_first_of(";{}=") == std::string_view::npos) return std::string(value);
  return Enclosed(value, '{', '}');
}

std::string SqlServerOdbcString(std::string_view connectionString) {
  // A missing entry gives an empty Server or Database.
  return "Driver={SQL Server};Server=" +
         OdbcAttributeValue(ConnectionStringValue(connectionString, "Data Source").value_or("")) +
         ";Database=" +
         OdbcAttributeValue(ConnectionStringValue(connectionString, "Initial Catalog").value_or("")) +
         ";Trusted_Connection=Yes";
}

}  // namespace db
