// Walks the members in order; a solid archive's members are decoded even when skipped.
#include "unrar/rar/extract.h"

#include "unrar/rar/archive.h"
#include "unrar/rar/crc32.h"

namespace rar {
namespace {

// Counts, checks and forwards one member's bytes.
class CheckedOutput : public OutputSink {
 public:
  CheckedOutput(FileSink* sink) : sink_(sink) {}
  void Write(const uint8_t* data, std::size_t size) override {
    crc_ = Crc32(crc_, data, size);
    size_ += size;
    if (sink_ && !sink_->Write(data, size)) writeFailed_ = true;
  }
  uint32_t crc() const { return crc_; }
  uint64_t size() const { return size_; }
  bool writeFailed() const { return writeFailed_; }

 private:
  FileSink* sink_;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
  bool writeFailed_ = false;
};

}  // namespace

ExtractReport ExtractAll(std::span<const uint8_t> data, FileSink& sink, const DecoderLimits& limits) {
  DecoderMemory memory;
  return ExtractAll(data, sink, limits, memory);
}

ExtractReport ExtractAll(std::span<const uint8_t> data, FileSink& sink, const DecoderLimits& limits,
                         DecoderMemory& memory) {
  ExtractReport report;
  Archive archive;
  if (std::string why = ReadArchive(data, archive); !why.empty()) {
    report.errors.push_back(why);
    return report;
  }
  Decoder decoder(limits, memory);
  bool streamBroken = false;  // a solid stream cannot go on after a failed member
  for (const Member& m : archive.members) {
    if (m.directory) continue;
    const std::string base = BaseName(m.name);
    const auto fail = [&](const std::string& why) { report.errors.push_back((m.name.empty() ? "?" : m.name) + ": " + why); };
    if (!m.refusal.empty()) {
      fail(m.refusal);
      if (m.method != 0x30) streamBroken = true;
      continue;
    }
    const bool continues = m.solid && archive.solid && m.method != 0x30;
    if (continues && streamBroken) {
      fail("earlier member of the solid archive failed");
      continue;
    }
    const bool wanted = !base.empty() && sink.Begin(base);
    CheckedOutput out(wanted ? &sink : nullptr);
    const auto packed = data.subspan(static_cast<std::size_t>(m.dataOffset), static_cast<std::size_t>(m.packSize));
    std::string why;
    if (m.method == 0x30) {
      if (m.packSize != m.unpSize) why = "stored size mismatch";
      else out.Write(packed.data(), packed.size());
    } else if (m.unpSize == 0 && m.packSize == 0) {
      // nothing to decode
    } else {
      why = decoder.Decode(m.unpVersion, packed, m.unpSize, m.dictionary, continues, out);
      streamBroken = !why.empty();
    }
    if (why.empty() && out.size() != m.unpSize) why = "size mismatch";
    if (why.empty() && out.crc() != m.crc) why = "CRC mismatch";
    if (why.empty() && base.empty()) why = "no usable file name";
    if (why.empty() && (!wanted || out.writeFailed())) why = "cannot write the file";
    if (why.empty() && !sink.Commit()) why = "cannot put the file in place";
    if (!why.empty()) {
      if (wanted) sink.Discard();
      fail(why);
      continue;
    }
    ++report.extracted;
  }
  return report;
}

}  // namespace rar
