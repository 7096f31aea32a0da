// Win32 files for the folder sink: each file through a ReplacingFile (temporary file, flushed, renamed).
#include "unrar/folder_sink.h"
#include "win/replacing_file.h"

namespace unrar {

struct FolderSink::File {
  explicit File(const std::string& target) : replacing(target) {}
  win::ReplacingFile replacing;
};

FolderSink::FolderSink(std::string folder) : folder_(std::move(folder)) {}
FolderSink::~FolderSink() { Discard(); }

bool FolderSink::Begin(const std::string& baseName) {
  Discard();
  auto f = std::make_unique<File>(folder_ + baseName);
  if (!f->replacing.Create()) return false;
  file_ = std::move(f);
  return true;
}

bool FolderSink::Write(const uint8_t* data, std::size_t size) { return file_->replacing.Write(data, size); }

// A target in use or read-only is not replaced and stays as it is.
bool FolderSink::Commit() {
  const bool committed = file_->replacing.Commit();
  file_.reset();
  return committed;
}

void FolderSink::Discard() { file_.reset(); }

}  // namespace unrar
