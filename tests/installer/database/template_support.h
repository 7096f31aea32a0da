// For the template update's tests: data files in the XML form written here, and the entries that
// WriteLog appends to the month's log while a test runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "pub/Unt_Pub.h"
#include "support/scratch.h"
#include "win/text.h"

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

// The entries appended to the month's log file since construction, messages without time stamps.
// Other tests of the prefix may write entries too: look for the ones a test expects.
class LogWatch {
 public:
  LogWatch() : start_(testing_support::ReadFileBytes(FileName()).size()) {
    // the support library may still be the placeholder that writes nothing
    const std::string probe = "log probe " + std::to_string(::GetTickCount64());
    WriteLog(probe);
    works_ = Contains(probe);
  }
  bool works() const { return works_; }
  std::vector<std::string> Entries() const {
    const std::string content = testing_support::ReadFileBytes(FileName());
    std::vector<std::string> entries;
    constexpr std::size_t kStamp = 4 + 19 + 4;  // CR LF CR LF, the time stamp, four blanks
    std::size_t at = content.find("\r\n\r\n", start_);
    while (at != std::string::npos && at + kStamp <= content.size()) {
      std::size_t next = content.find("\r\n\r\n", at + kStamp);
      while (next != std::string::npos && !IsStampAt(content, next + 4)) next = content.find("\r\n\r\n", next + 1);
      entries.push_back(content.substr(at + kStamp, (next == std::string::npos ? content.size() : next) - at - kStamp));
      at = next;
    }
    return entries;
  }
  int Count(const std::string& message) const {
    int n = 0;
    for (const std::string& entry : Entries()) n += entry == message;
    return n;
  }
  bool Contains(const std::string& message) const { return Count(message) > 0; }

 private:
  static bool IsStampAt(const std::string& text, std::size_t i) {
    return i + 19 <= text.size() && text[i + 4] == '-' && text[i + 7] == '-' && text[i + 10] == ' ';
  }
  static std::string FileName() {
    wchar_t folderW[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryW(folderW, MAX_PATH);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char month[8];
    std::snprintf(month, sizeof(month), "%04u%02u", now.wYear, now.wMonth);
    return win::Narrow(std::wstring_view(folderW, length)) + "\\MVTaxlog\\" + month + "log.txt";
  }
  std::size_t start_;
  bool works_ = false;
};

}  // namespace template_support
