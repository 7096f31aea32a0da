// Opening a file the way the class library's file stream does, with its exceptions.
#pragma once

#include <string>

#include "win/unique_handle.h"

namespace pub {

enum class FileMode {
  kOpenWriteDenyWrite,  // GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING
  kOpenReadDenyWrite,   // GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING
  kCreate,              // GENERIC_READ | GENERIC_WRITE, no sharing, CREATE_ALWAYS
};

// The open file; EFOpenError (open modes) or EFCreateError (kCreate) naming the expanded file name
// and the system's error text.
win::UniqueHfile OpenFileStream(const std::string& fileName, FileMode mode);
// Writes the bytes; the count written is not examined.
void WriteBytes(const win::UniqueHfile& file, const std::string& bytes);

}  // namespace pub
