// Extraction of every file of an archive into a sink, checked against the stored CRC32.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "unrar/rar/decoder.h"

namespace rar {

// Where extracted files go. A file is begun, written, and then either committed (its size and
// CRC32 matched) or discarded.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // False when the file cannot be written (it is then decoded and dropped).
  virtual bool Begin(const std::string& baseName) = 0;
  virtual bool Write(const uint8_t* data, std::size_t size) = 0;
  virtual bool Commit() = 0;
  virtual void Discard() = 0;
};

// Decodes and checks without writing anything; counts the bytes (tests of an archive, benchmarks).
class CountingSink : public FileSink {
 public:
  bool Begin(const std::string&) override { return true; }
  bool Write(const uint8_t*, std::size_t size) override {
    bytes += size;
    return true;
  }
  bool Commit() override { return true; }
  void Discard() override {}
  uint64_t bytes = 0;
};

struct ExtractReport {
  int extracted = 0;
  std::vector<std::string> errors;  // "<name>: <why>" or the archive's refusal
  bool Ok() const { return errors.empty(); }
};

// Extracts the files (not folders) of `archive` under their base names.
ExtractReport ExtractAll(std::span<const uint8_t> archive, FileSink& sink, const DecoderLimits& limits = {});
// The same in `memory`, which a caller that extracts many archives keeps from one to the next.
ExtractReport ExtractAll(std::span<const uint8_t> archive, FileSink& sink, const DecoderLimits& limits,
                         DecoderMemory& memory);

}  // namespace rar
