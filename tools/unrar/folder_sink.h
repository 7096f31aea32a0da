// Writes extracted files into one folder: each file goes to a temporary file there and is renamed
// over its target only when complete and checked, so a failed extraction leaves no partial or
// corrupt target, and a target that cannot be replaced (in use, read-only) stays as it is.
#pragma once

#include <memory>
#include <string>

#include "unrar/rar/extract.h"

namespace unrar {

class FolderSink : public rar::FileSink {
 public:
  // `folder` (code page 936) ends with a separator, or is empty for the current folder.
  explicit FolderSink(std::string folder);
  ~FolderSink() override;
  bool Begin(const std::string& baseName) override;
  bool Write(const uint8_t* data, std::size_t size) override;
  bool Commit() override;
  void Discard() override;

 private:
  struct File;
  std::string folder_;
  std::unique_ptr<File> file_;
  unsigned counter_ = 0;
};

}  // namespace unrar
