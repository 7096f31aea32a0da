// Small file-system helpers over the W functions; paths are code-page-936 text.
#pragma once

#include <string>
#include <string_view>

namespace win {

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);  // a folder
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);
bool RemoveFile(const std::string& path);
// Renames a file within its volume, never by a copy; false when `to` exists or `from` cannot be
// renamed (a file open without delete sharing).
bool RenameFile(const std::string& from, const std::string& to);
// Both paths name one file, however they are spelled (".\", doubled backslashes, short names): the
// same volume and file index. When either cannot be opened, their full path names are compared
// without regard to the case of a to z.
bool SameFile(const std::string& a, const std::string& b);
// The volume and file index of a file: a file renamed over it has other ones. False when it cannot be
// opened.
struct FileId {
  unsigned long volume = 0, indexHigh = 0, indexLow = 0;
  bool operator==(const FileId&) const = default;
};
bool GetFileId(const std::string& path, FileId& id);
// When the file's metadata last changed (a rename, an attribute), in 100 ns steps; 0 when unknown.
long long ChangeTime(const std::string& path);
// A rename or deletion that Windows carries out at its next start names `path`.
bool NamedByPendingRename(const std::string& path);

// Message text of a Win32 error code, code page 936, without the trailing line break.
std::string SysErrorMessage(unsigned long code);

}  // namespace win
