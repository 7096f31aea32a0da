// WriteIniString over the system's profile functions.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "vcl/exceptions.h"
#include "win/text.h"

void WriteIniString(std::string fileName, std::string section, std::string ident, std::string value) {
  const std::wstring fileW = win::Wide(fileName);
  const BOOL written = ::WritePrivateProfileStringW(win::Wide(section).c_str(), win::Wide(ident).c_str(),
                                                    win::Wide(value).c_str(), fileW.c_str());
  // freeing the INI object flushes the system's cache of the file, also on error
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, fileW.c_str());
  if (!written) throw vcl::EIniFileException(fileName);
}
