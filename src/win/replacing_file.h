// A file's new content, written beside it under a temporary name, flushed to disk and renamed over it
// only when complete: whatever fails, the old file or the complete new one is there. The temporary
// file ("~mv<process id>_<n>.tmp") is held open without sharing until it is in place, so a later run
// can tell the one of a killed run (RemoveLeftTemporaryFiles) from one still being written.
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
  // Flushes the temporary file, renames it over the target and closes it. A read-only target is not
  // replaced (ERROR_ACCESS_DENIED, as Windows refuses it; Wine would replace it).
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

// Renames `path` to a temporary name of this run in its folder, one that no file has and no other run
// makes; `renamed` receives it. A running program can be renamed, not deleted.
bool RenameToTemporaryName(const std::string& path, std::string& renamed);
// Deletes the temporary files in `folder` that no running process holds: those of killed runs.
void RemoveLeftTemporaryFiles(const std::string& folder);

}  // namespace win
