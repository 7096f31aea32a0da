// Scratch folders and registry keys of the Wine prefix, and the message-box recorder.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "support/scratch.h"
#include "vcl/application.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace testing_support {
namespace {

std::string UniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  return std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(::GetTickCount()) + "_" +
         std::to_string(++counter);
}

void RemoveTree(const std::wstring& folderW) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folderW + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring childW = folderW + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(childW);
      } else {
        ::SetFileAttributesW(childW.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(childW.c_str());
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folderW.c_str());
}

}  // namespace

ScratchDir::ScratchDir(const std::string& parent) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  path_ = (parent.empty() ? win::IncludeTrailingBackslash(win::Narrow(temp)) : parent) + "setup_test_" +
          UniqueSuffix() + "\\";
  ::CreateDirectoryW(win::Wide(path_).c_str(), nullptr);
}

ScratchDir::~ScratchDir() { RemoveTree(win::Wide(path_.substr(0, path_.size() - 1))); }

ScratchHklmKey::ScratchHklmKey() : path_("SOFTWARE\\SetupTests\\k" + UniqueSuffix()) {
  win::UniqueHkey key;
  ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, win::Wide(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                    nullptr);
}

ScratchHklmKey::~ScratchHklmKey() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, win::Wide(path_).c_str()); }

std::string ReadFileBytes(const std::string& path) {
  win::UniqueHfile file{::CreateFileW(win::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr)};
  if (!file) return std::string();
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  win::UniqueHfile file{
      ::CreateFileW(win::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  DWORD written = 0;
  if (file && !bytes.empty()) ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW fd;
  HANDLE find = ::FindFirstFileW(win::Wide(folder + "*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(win::Narrow(fd.cFileName));
  } while (::FindNextFileW(find, &fd));
  ::FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

void SetRegString(const std::string& key, const std::string& value, const std::string& data) {
  win::UniqueHkey hkey;
  ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, hkey.put(),
                    nullptr);
  const std::wstring dataW = win::Wide(data);
  ::RegSetValueExW(hkey.get(), win::Wide(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(dataW.c_str()),
                   static_cast<DWORD>((dataW.size() + 1) * sizeof(wchar_t)));
}

void SetRegDword(const std::string& key, const std::string& value, unsigned long data) {
  win::UniqueHkey hkey;
  ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, hkey.put(),
                    nullptr);
  const DWORD dword = data;
  ::RegSetValueExW(hkey.get(), win::Wide(value).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword),
                   sizeof(dword));
}

std::string GetRegString(const std::string& key, const std::string& value) {
  wchar_t buffer[4096];
  DWORD size = sizeof(buffer);
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), win::Wide(value).c_str(),
                     RRF_RT_REG_SZ | RRF_NOEXPAND | RRF_RT_REG_EXPAND_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::string();
  return win::Narrow(buffer);
}

bool RegValueExists(const std::string& key, const std::string& value) {
  return ::RegGetValueW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), win::Wide(value).c_str(), RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

bool RegKeyPresent(const std::string& key) {
  win::UniqueHkey hkey;
  return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, win::Wide(key).c_str(), 0, KEY_READ, hkey.put()) == ERROR_SUCCESS;
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer) {
  vcl::SetMessageBoxHook([this](const std::string& text, const std::string& caption, unsigned flags) {
    boxes_.push_back({text, caption, flags});
    return answer_;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { vcl::SetMessageBoxHook(nullptr); }

}  // namespace testing_support
