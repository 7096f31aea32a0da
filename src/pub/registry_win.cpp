// Registry values under HKEY_LOCAL_MACHINE: read and write with full access, the existence test with
// read access only, no view flag.
#include <windows.h>

#include "pub/Unt_Pub.h"
#include "vcl/exceptions.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

constexpr REGSAM kReadOnly = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;

// Key paths are relative to HKEY_LOCAL_MACHINE; a leading backslash is dropped.
std::wstring KeyPathW(const std::string& keyPath) {
  return win::Wide(!keyPath.empty() && keyPath[0] == '\\' ? keyPath.substr(1) : keyPath);
}

win::UniqueHkey OpenKey(const std::string& keyPath, REGSAM access) {
  win::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPathW(keyPath).c_str(), 0, access, key.put()) != ERROR_SUCCESS)
    key.reset();
  return key;
}

}  // namespace

std::string ReadRegString(std::string keyPath, std::string valueName) {
  const win::UniqueHkey key = OpenKey(keyPath, KEY_ALL_ACCESS);
  if (!key) return std::string();
  const std::wstring nameW = win::Wide(valueName);
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key.get(), nameW.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
    return std::string();
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw vcl::ERegistryException::InvalidType(valueName);
  std::wstring dataW(size / sizeof(wchar_t) + 1, L'\0');
  DWORD read = static_cast<DWORD>(dataW.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(key.get(), nameW.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(dataW.data()), &read) !=
      ERROR_SUCCESS)
    return std::string();
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw vcl::ERegistryException::InvalidType(valueName);
  dataW.resize(read / sizeof(wchar_t));
  const std::size_t nul = dataW.find(L'\0');
  if (nul != std::wstring::npos) dataW.resize(nul);  // cut at the first NUL
  return win::Narrow(dataW);
}

bool RegKeyExists(std::string keyPath) { return static_cast<bool>(OpenKey(keyPath, kReadOnly)); }

void WriteRegString(std::string keyPath, std::string valueName, std::string value) {
  win::UniqueHkey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPathW(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return;  // neither opened nor created: nothing written, nothing reported
  const std::wstring valueW = win::Wide(value);
  if (::RegSetValueExW(key.get(), win::Wide(valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(valueW.c_str()),
                       static_cast<DWORD>((valueW.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw vcl::ERegistryException::SetDataFailed(valueName);
}
