// For the template update's tests: data files in the XML form written here, and the log entries
// written while a test runs.
#pragma once

#include <string>
#include <vector>

#include "log_entries_win.h"

namespace template_support {

// s:datatype attributes of ADO's XML form.
inline constexpr char kVarChar[] = "dt:type='string' rs:dbtype='str' dt:maxLength='40'";
inline constexpr char kVarWChar[] = "dt:type='string' dt:maxLength='40'";
inline constexpr char kChar[] = "dt:type='string' rs:dbtype='str' dt:maxLength='6' rs:fixedlength='true'";
inline constexpr char kWChar[] = "dt:type='string' dt:maxLength='6' rs:fixedlength='true'";
inline constexpr char kLongVarChar[] = "dt:type='string' rs:dbtype='str' dt:maxLength='2147483647' rs:long='true'";
inline constexpr char kInteger[] = "dt:type='int' dt:maxLength='4' rs:precision='0' rs:fixedlength='true'";

struct XmlColumn {
  std::string name, datatype;
};

// A saved recordset in the XML form; each row is the attribute text of one z:row element.
inline std::string XmlRecordset(const std::vector<XmlColumn>& columns, const std::vector<std::string>& rows) {
  std::string xml =
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
      "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
      "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n\txmlns:z='#RowsetSchema'>\r\n"
      "<s:Schema id='RowsetSchema'>\r\n\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n";
  for (std::size_t i = 0; i < columns.size(); ++i)
    xml += "\t\t<s:AttributeType name='" + columns[i].name + "' rs:number='" + std::to_string(i + 1) +
           "' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype " + columns[i].datatype +
           "/>\r\n\t\t</s:AttributeType>\r\n";
  xml += "\t\t<s:extends type='rs:rowbase'/>\r\n\t</s:ElementType>\r\n</s:Schema>\r\n<rs:data>\r\n";
  for (const std::string& row : rows) xml += "\t<z:row " + row + "/>\r\n";
  return xml + "</rs:data>\r\n</xml>";
}

// The log entries written since construction; tests look for theirs by content.
class LogWatch {
 public:
  std::vector<std::string> Entries() const { return mark_.Entries(); }
  int Count(const std::string& message) const {
    int n = 0;
    for (const std::string& entry : Entries()) n += entry == message;
    return n;
  }

 private:
  testing_support::LogMark mark_;
};

}  // namespace template_support
