// Decoder of one archive's packed members: unpack versions 20, 26 and 29, with the state that a
// solid archive carries from one member to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "unrar/rar/bit_input.h"
#include "unrar/rar/filters.h"
#include "unrar/rar/huffman.h"
#include "unrar/rar/reusable_buffer.h"

namespace rar {

class PpmModel;

// Thrown inside the decoder for data that cannot be decoded.
struct DecodeError {
  const char* why;
};

// Receives a member's unpacked bytes in order.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(const uint8_t* data, std::size_t size) = 0;
};

struct DecoderLimits {
  uint32_t maxDictionary = 4u << 20;
  uint32_t maxPpmdMiB = 256;
};

// What a decoder allocates: the window and the PPMd model's heap. Passed from one decoder to the
// next, it spares a program that decodes many archives allocating them again.
struct DecoderMemory {
  ReusableBuffer window, ppmHeap;
};

class Decoder {
 public:
  explicit Decoder(const DecoderLimits& limits = {});
  // Works in `memory`, which outlives the decoder, instead of its own.
  Decoder(const DecoderLimits& limits, DecoderMemory& memory);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Decodes one member of `unpSize` bytes. `solid` continues the previous member's state. Empty on
  // success, otherwise why the data cannot be decoded (the state is then unusable for a solid
  // continuation, and the PPMd model is gone).
  std::string Decode(int version, std::span<const uint8_t> packed, uint64_t unpSize, uint32_t dictionary,
                     bool solid, OutputSink& out);

 private:
  struct Pending {
    FilterType type;
    uint64_t start;
    uint32_t length;
    uint32_t regs[7];
  };
  struct AudioState {
    int k[5], d[4], lastDelta;
    unsigned dif[11];
    uint32_t count;
    uint8_t lastByte;
  };

  void PrepareWindow(uint32_t dictionary, uint64_t end);
  void ResetState();
  void Put(uint8_t b) { window_[pos_++ & mask_] = b; }
  void CopyMatch(uint32_t length, uint32_t distance);
  void Flush();
  void Emit(uint64_t to);
  void MaybeFlush() {
    if (pos_ - flushed_ >= flushLimit_) {
      Flush();
      if (pos_ - flushed_ >= flushLimit_) Fail("filter block does not fit in the window");
    }
  }
  [[noreturn]] static void Fail(const char* why);

  // unpack 29
  void Unpack29();
  void ReadBlockHeader29();
  void ReadTables29();
  bool DecodePpm();  // false at the end of the member's data
  void ReadFilterLz();
  void ReadFilterPpm();
  void ParseFilter(uint8_t first, const std::vector<uint8_t>& record);
  void ReadToEndCode29();
  // unpack 20
  void Unpack20();
  void ReadTables20();
  uint8_t DecodeAudio20(int residual);

  DecoderLimits limits_;
  DecoderMemory own_;
  DecoderMemory& memory_;
  // Output position p is at window_[p & mask_] (memory_.window's bytes). windowSize_ follows the
  // dictionary: how far matches reach, how much output may wait for a filter. Fewer bytes may be
  // held while nothing wraps (PrepareWindow).
  uint8_t* window_ = nullptr;  // not cleared: nothing before the data is ever read
  uint32_t windowSize_ = 0, mask_ = 0;
  uint64_t pos_ = 0;      // bytes decoded since the solid group began
  uint64_t heldFrom_ = 0;  // the oldest position the window still holds: matches reach no further back
  uint64_t flushed_ = 0;  // bytes that left the window
  uint64_t fileStart_ = 0, fileEnd_ = 0;
  uint32_t flushLimit_ = 0;
  bool started_ = false;
  BitInput in_;
  OutputSink* out_ = nullptr;

  // LZ state shared by both versions
  uint32_t oldDist_[4] = {};
  uint32_t lastLength_ = 0, lastDist_ = 0;
  unsigned oldDistPtr_ = 0;
  uint8_t oldLengths_[1028] = {};
  HuffmanTable main_, dist_, lowDist_, repLen_;
  bool tablesRead_ = false;

  // unpack 29
  uint32_t prevLowDist_ = 0, lowDistRepeat_ = 0;
  bool ppmMode_ = false;
  int ppmEscape_ = 2;
  std::unique_ptr<PpmModel> ppm_;
  struct Program {
    FilterType type;
    uint32_t lastLength;
  };
  std::vector<Program> programs_;
  std::size_t lastProgram_ = 0;
  std::vector<Pending> pending_;
  std::vector<uint8_t> filterData_, filterScratch_;

  // unpack 20
  bool audioBlock_ = false;
  unsigned channels_ = 1, channel_ = 0;
  int channelDelta_ = 0;
  AudioState audio_[4] = {};
  HuffmanTable audioTables_[4];
};

}  // namespace rar
