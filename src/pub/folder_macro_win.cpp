// GetSpecialFolder: the folder that a macro names. Any other text, a failed call or a folder longer
// than 255 characters gives the empty text.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "win/text.h"

std::string GetSpecialFolder(std::string macro) {
  constexpr UINT kSize = 256;
  wchar_t bufferW[kSize] = {};
  UINT length = 0;
  if (macro == "$WINDIR$") {
    length = ::GetWindowsDirectoryW(bufferW, kSize);
  } else if (macro == "$SYSTEMDIR$") {
    length = ::GetSystemDirectoryW(bufferW, kSize);
  } else if (macro == "$PROGRAMDIR$") {
    length = ::GetEnvironmentVariableW(L"ProgramFiles", bufferW, kSize);
  }
  if (length >= kSize) return std::string();  // did not fit: the buffer holds nothing usable
  bufferW[kSize - 1] = L'\0';
  return win::Narrow(bufferW);
}
