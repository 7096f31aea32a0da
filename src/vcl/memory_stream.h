// The class library's memory stream: one block of bytes with a position; loaded from and saved to
// files whole (memory_stream_win.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

class TMemoryStream {
 public:
  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position) { position_ = position; }
  std::string_view Bytes() const { return data_; }
  const char* Memory() const { return data_.data(); }
  void Clear() {
    data_.clear();
    position_ = 0;
  }
  // Writes at the position, growing the block as needed, and moves the position past what it wrote.
  void Write(std::string_view bytes);
  // Copies `count` bytes of `source` from its position; false (nothing copied) when it holds fewer.
  bool CopyFrom(TMemoryStream& source, std::size_t count);
  void Assign(std::string bytes) {
    data_ = std::move(bytes);
    position_ = 0;
  }

  // Replaces the content by the whole file (EFOpenError when it cannot be opened or read).
  void LoadFromFile(const std::string& fileName);
  // Creates the file, or cuts an existing one to length 0, and writes the whole block in one write
  // (EFCreateError when it cannot be created, EWriteError when the write fails; both name the file).
  void SaveToFile(const std::string& fileName) const;

 private:
  std::string data_;
  std::size_t position_ = 0;
};

}  // namespace vcl
