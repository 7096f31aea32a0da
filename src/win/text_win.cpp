// Code page 936 <-> UTF-16 at the Win32 boundary, with the code page spelled out.
#include <windows.h>

#include "win/text.h"

namespace win {

std::wstring Wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(kCodePage, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(kCodePage, 0, text.data(), size, result.data(), length);
  return result;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(kCodePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(kCodePage, 0, text.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

}  // namespace win
