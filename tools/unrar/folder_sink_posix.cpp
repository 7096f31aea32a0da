// Native files for the folder sink.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "unrar/folder_sink.h"

namespace unrar {

struct FolderSink::File {
  std::string target, temp;
  std::ofstream out;
};

FolderSink::FolderSink(std::string folder) : folder_(std::move(folder)) {}
FolderSink::~FolderSink() { Discard(); }

bool FolderSink::Begin(const std::string& baseName) {
  Discard();
  auto f = std::make_unique<File>();
  f->target = folder_ + baseName;
  for (unsigned attempt = 0; attempt < 100 && !f->out.is_open(); ++attempt) {
    f->temp = folder_ + "~rvc" + std::to_string(getpid()) + "_" + std::to_string(counter_++) + ".tmp";
    std::error_code ec;
    if (std::filesystem::exists(f->temp, ec)) continue;
    f->out.open(f->temp, std::ios::binary | std::ios::trunc);
    if (!f->out.is_open()) return false;
  }
  if (!f->out.is_open()) return false;
  file_ = std::move(f);
  return true;
}

bool FolderSink::Write(const uint8_t* data, std::size_t size) {
  file_->out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(file_->out);
}

bool FolderSink::Commit() {
  file_->out.close();
  if (file_->out.fail()) return false;
  std::error_code ec;
  std::filesystem::rename(file_->temp, file_->target, ec);
  if (ec) return false;
  file_.reset();
  return true;
}

void FolderSink::Discard() {
  if (!file_) return;
  if (file_->out.is_open()) file_->out.close();
  std::error_code ec;
  std::filesystem::remove(file_->temp, ec);
  file_.reset();
}

}  // namespace unrar
