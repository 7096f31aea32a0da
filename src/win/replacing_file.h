// A file's new content, written beside it under a temporary name, flushed to disk and renamed over it
// only when complete: whatever fails, the old file or the complete new one is there.
#pragma once

#include <cstddef>
#include <string>

namespace win {

class ReplacingFile {
 public:
  // `target` is a full path, code page 936.
  explicit ReplacingFile(const std::string& target);
  ~ReplacingFile();  // removes the temporary file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file in the target's folder. Every false below leaves the reason in
  // GetLastError.
  bool Create();
  bool Write(const void* data, std::size_t size);
  // Flushes and closes the temporary file, then renames it over the target. A read-only target is
  // not replaced (ERROR_ACCESS_DENIED, as Windows refuses it; Wine would replace it).
  bool Commit();
  // Closes and removes the temporary file; the target is left as it is.
  void Discard();
  // The temporary file's HANDLE while it is open.
  void* NativeHandle() const { return handle_; }

 private:
  std::wstring targetW_, tempW_;
  void* handle_ = nullptr;  // the temporary file while it is open
};

// Renames the complete file `from` over `to` in one step, flushed through; a read-only `to` is not
// replaced (ERROR_ACCESS_DENIED). false (GetLastError tells why) leaves both as they were.
bool RenameOver(const std::string& from, const std::string& to);
// Copies `from` over `to` through a ReplacingFile; false (GetLastError tells why) leaves `to` as it was.
bool CopyFileInPlace(const std::string& from, const std::string& to);

}  // namespace win
