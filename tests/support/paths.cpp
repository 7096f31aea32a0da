// Paths of fixtures and sources for the native and the Windows test binaries.
#include "support/paths.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include "win/text.h"
#else
#include <unistd.h>
#endif

namespace testing_support {
namespace {

std::string Native(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
#else
  return path;
#endif
}

}  // namespace

std::string FixturePath(const std::string& relative) { return SourcePath("tests/fixtures/" + relative); }

std::string SourcePath(const std::string& relative) { return Native(std::string(SETUP_SOURCE_DIR) + "/" + relative); }

std::string BinaryDir() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::string path = win::Narrow(std::wstring_view(buffer, length));
  return path.substr(0, path.rfind('\\') + 1);
#else
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  std::string path(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  return path.substr(0, path.rfind('/') + 1);
#endif
}

}  // namespace testing_support
