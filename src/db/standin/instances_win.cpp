// The stand-in's instance folders and catalog files, reached by the host's SQLite ODBC driver, which
// runs natively under Wine and so takes Unix paths.
#include "db/standin/instances_win.h"

#include <windows.h>

#include "db/connection_string.h"
#include "db/standin/instances.h"
#include "vcl/exceptions.h"
#include "win/file.h"
#include "win/text.h"

namespace db::standin {
namespace {

// The call returns 0 when the variable is unset, and the needed size when it does not fit. Both
// cases give an empty root, which ResolveCatalog reports as an instance that does not answer. A
// non-empty root ends with a backslash.
std::string RootFolder() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = ::GetEnvironmentVariableW(win::Wide(kRootVariable).c_str(), buffer, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return std::string();
  return win::IncludeTrailingBackslash(win::Narrow(std::wstring_view(buffer, n)));
}

// Each "*.db" file of the folder with its name as stored.
template <class Visit>
void ForEachCatalogFile(const std::string& folder, Visit&& visit) {
  WIN32_FIND_DATAW found{};
  // The folder must already end with a backslash. Each found name is checked again: directories
  // are skipped, and the name must end in ".db" in any case with something before it.
  HANDLE search = ::FindFirstFileW(win::Wide(folder + "*" + kCatalogExtension).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = win::Narrow(found.cFileName);
    const std::size_t extension = sizeof(kCatalogExtension) - 1;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() > extension &&
        win::SameTextAscii(name.substr(name.size() - extension), kCatalogExtension))
      visit(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

std::wstring FromUtf8(const std::string& text) {
  // The first call sizes the buffer and the second fills it; an empty text yields an empty string.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::string UnixPath(const std::string& windowsPath) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  // The function is looked up once per process. Outside Wine the export is missing and every call
  // returns an empty string. The returned buffer is copied, then freed with HeapFree on the
  // process heap.
  static const auto convert = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::string();
  char* unixPath = convert(win::Wide(windowsPath).c_str());
  if (!unixPath) return std::string();
  std::string result(unixPath);
  ::HeapFree(::GetProcessHeap(), 0, unixPath);
  return result;
}

// First the instance folder must exist, then the catalog name must be non-empty and free of path
// characters. The stored spelling of "<catalog>.db" is then found regardless of case, because the
// native driver takes Unix paths, which keep case. With no match, the name stays as given and the
// driver refuses it.
CatalogTarget ResolveCatalog(std::string_view dataSource, std::string_view catalog) {
  const std::optional<std::string> instance = InstanceFolderName(dataSource);
  const std::string root = RootFolder();
  CatalogTarget target;
  if (instance && !root.empty()) target.instanceFolder = root + *instance + "\\";
  if (target.instanceFolder.empty() || !win::DirectoryExists(target.instanceFolder))
    throw vcl::EDatabaseError("SQL Server stand-in: the instance \"" + std::string(dataSource) +
                              "\" does not exist or does not answer");
  if (catalog.empty() || catalog.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
    throw vcl::EDatabaseError("SQL Server stand-in: cannot open database \"" + std::string(catalog) + "\"");
  std::string file = std::string(catalog) + kCatalogExtension;
  ForEachCatalogFile(target.instanceFolder, [&](const std::string& stored) {
    if (win::SameTextAscii(stored, file)) file = stored;
  });
  const std::string unixPath = UnixPath(target.instanceFolder + file);
  if (unixPath.empty()) throw vcl::EDatabaseError("SQL Server stand-in: no Unix path for " + target.instanceFolder + file);
  target.odbcStringW = L"Driver={SQLite3};Database=" + FromUtf8(OdbcAttributeValue(unixPath)) + L";NoCreat=1";
  return target;
}

std::vector<std::string> ListCatalogs(const std::string& instanceFolder) {
  std::vector<std::string> catalogs;
  ForEachCatalogFile(instanceFolder, [&](const std::string& stored) {
    // Names passed here are longer than the extension, so cutting its three characters stays in
    // range: "Sales.DB" gives "Sales".
    catalogs.push_back(stored.substr(0, stored.size() - (sizeof(kCatalogExtension) - 1)));
  });
  return catalogs;
}

}  // namespace db::standin
