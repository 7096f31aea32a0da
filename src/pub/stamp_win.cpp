// The local clock and the time separator of the user's regional settings.
#include <windows.h>

#include "pub/log_format.h"
#include "win/text.h"

namespace pub {

StampTime LocalNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::string LocaleTimeSeparator() {
  wchar_t separatorW[8] = {};
  // the class library keeps the first character of the setting
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separatorW, 8) == 0 || separatorW[0] == L'\0') return ":";
  return win::Narrow(std::wstring_view(separatorW, 1));
}

}  // namespace pub
