// Win32 files for the folder sink: CREATE_NEW temporary files and MoveFileExW into place.
#include <windows.h>

#include <algorithm>

#include "unrar/folder_sink.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace unrar {

struct FolderSink::File {
  std::wstring targetW, tempW;
  win::UniqueHfile handle;
};

FolderSink::FolderSink(std::string folder) : folder_(std::move(folder)) {}
FolderSink::~FolderSink() { Discard(); }

bool FolderSink::Begin(const std::string& baseName) {
  Discard();
  auto f = std::make_unique<File>();
  const std::wstring folderW = win::Wide(folder_);
  f->targetW = folderW + win::Wide(baseName);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    f->tempW = folderW + L"~rvc" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(counter_++) + L".tmp";
    f->handle.reset(::CreateFileW(f->tempW.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f->handle) {
      file_ = std::move(f);
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return false;
}

bool FolderSink::Write(const uint8_t* data, std::size_t size) {
  while (size > 0) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 24));
    if (!::WriteFile(file_->handle.get(), data, chunk, &wrote, nullptr) || wrote != chunk) return false;
    data += wrote;
    size -= wrote;
  }
  return true;
}

bool FolderSink::Commit() {
  if (!::CloseHandle(file_->handle.release())) return false;
  // A read-only target is not replaced (as Windows refuses it; Wine would replace it).
  const DWORD attributes = ::GetFileAttributesW(file_->targetW.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  if (!::MoveFileExW(file_->tempW.c_str(), file_->targetW.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  file_.reset();
  return true;
}

void FolderSink::Discard() {
  if (!file_) return;
  file_->handle.reset();
  ::DeleteFileW(file_->tempW.c_str());
  file_.reset();
}

}  // namespace unrar
