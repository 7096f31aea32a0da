// The decoders' window: matches, output in order, and the filters applied on the way out.
#include "unrar/rar/decoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "unrar/rar/ppmd.h"

namespace rar {
namespace {

constexpr uint32_t kMinWindow = 0x80000;  // room for a whole filter block beside the matches
constexpr uint32_t kMinHeld = 0x10000;
constexpr uint32_t kMatchOverrun = 0x200;  // the last match of a member ends at most 287 bytes past its size

}  // namespace

Decoder::Decoder(const DecoderLimits& limits) : limits_(limits), memory_(own_) {}
Decoder::Decoder(const DecoderLimits& limits, DecoderMemory& memory) : limits_(limits), memory_(memory) {}
Decoder::~Decoder() = default;

void Decoder::Fail(const char* why) { throw DecodeError{why}; }

void Decoder::ResetState() {
  pos_ = flushed_ = heldFrom_ = 0;
  std::memset(oldDist_, 0, sizeof oldDist_);
  lastLength_ = lastDist_ = 0;
  oldDistPtr_ = 0;
  std::memset(oldLengths_, 0, sizeof oldLengths_);
  tablesRead_ = false;
  prevLowDist_ = lowDistRepeat_ = 0;
  ppmMode_ = false;
  ppmEscape_ = 2;
  programs_.clear();
  lastProgram_ = 0;
  audioBlock_ = false;
  channels_ = 1;
  channel_ = 0;
  channelDelta_ = 0;
  std::memset(audio_, 0, sizeof audio_);
}

// The window only grows while the decoder lives. What it holds is what the first member of a group
// can reach (all it writes, a match past its end included), and the whole window once a solid
// group needs more. A window that wrapped keeps only its own size of history when it grows: a
// later member's larger dictionary does not reach further back than that.
void Decoder::PrepareWindow(uint32_t dictionary, uint64_t end) {
  if (dictionary > limits_.maxDictionary) Fail("dictionary size above the limit");
  uint32_t size = kMinWindow;
  while (size < dictionary) size <<= 1;
  const uint32_t whole = std::max(windowSize_, size);
  ReusableBuffer& window = memory_.window;
  const uint32_t held = window_ ? static_cast<uint32_t>(window.size()) : 0;
  const bool wrapped = pos_ > held;  // then it holds the whole window
  uint32_t want = kMinHeld;
  while (want < whole && want - kMatchOverrun < end) want <<= 1;
  if (want > held && pos_ > 0) want = whole;
  if (wrapped && whole > held) {
    // The last `held` bytes move to their places in the larger window; older ones are gone.
    std::vector<uint8_t> last(held);
    for (uint32_t i = 0; i < held; ++i) last[i] = window_[(pos_ - held + i) & mask_];
    window.Resize(want, false);
    for (uint32_t i = 0; i < held; ++i) window.data()[(pos_ - held + i) & (want - 1)] = last[i];
    heldFrom_ = std::max(heldFrom_, pos_ - held);
  } else if (!wrapped && want > held) {
    window.Resize(want, pos_ > 0);
  }
  window_ = window.data();
  mask_ = static_cast<uint32_t>(window.size()) - 1;
  windowSize_ = whole;
  flushLimit_ = whole - 0x1000;
}

void Decoder::CopyMatch(uint32_t length, uint32_t distance) {
  if (distance == 0 || distance > pos_ - heldFrom_ || distance > windowSize_)
    Fail("match distance before the start of the data");
  uint64_t src = pos_ - distance;
  const uint32_t s = static_cast<uint32_t>(src & mask_), d = static_cast<uint32_t>(pos_ & mask_);
  uint8_t* w = window_;
  if (distance >= length && s + length <= mask_ && d + length <= mask_) {
    std::memmove(w + d, w + s, length);
  } else if (s + length <= mask_ && d + length <= mask_) {
    for (uint32_t i = 0; i < length; ++i) w[d + i] = w[s + i];
  } else {
    for (uint32_t i = 0; i < length; ++i) w[(pos_ + i) & mask_] = w[(src + i) & mask_];
  }
  pos_ += length;
}

void Decoder::Emit(uint64_t to) {
  const uint64_t end = std::min(to, fileEnd_);
  while (flushed_ < end) {
    const uint32_t at = static_cast<uint32_t>(flushed_ & mask_);
    const uint64_t n = std::min<uint64_t>(end - flushed_, uint64_t{mask_} + 1 - at);
    out_->Write(window_ + at, static_cast<std::size_t>(n));
    flushed_ += n;
  }
  flushed_ = std::max(flushed_, to);
}

void Decoder::Flush() {
  while (!pending_.empty()) {
    Pending& f = pending_.front();
    if (f.start < flushed_) {
      pending_.erase(pending_.begin());
      continue;
    }
    if (f.start > flushed_) {
      Emit(std::min(f.start, pos_));
      if (flushed_ < f.start) return;
      continue;
    }
    if (f.start + f.length > pos_) return;
    filterData_.resize(f.length);
    for (uint32_t i = 0; i < f.length; ++i) filterData_[i] = window_[(f.start + i) & mask_];
    const uint64_t fileOffset = f.start - fileStart_;
    std::size_t done = 0;
    do {
      const Pending& g = pending_[done];
      if (!RunFilter(g.type, g.regs, static_cast<uint32_t>(fileOffset), filterData_, filterScratch_))
        Fail("filter parameters out of range");
      ++done;
    } while (done < pending_.size() && pending_[done].start == f.start && pending_[done].length == filterData_.size());
    const uint64_t end = f.start + f.length;
    if (flushed_ < fileEnd_)
      out_->Write(filterData_.data(), static_cast<std::size_t>(std::min<uint64_t>(filterData_.size(), fileEnd_ - flushed_)));
    flushed_ = end;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
  }
  Emit(pos_);
}

std::string Decoder::Decode(int version, std::span<const uint8_t> packed, uint64_t unpSize, uint32_t dictionary,
                            bool solid, OutputSink& out) {
  const char* why = nullptr;
  try {
    if (!solid || !started_) ResetState();
    started_ = true;
    PrepareWindow(dictionary, pos_ + unpSize);
    in_ = BitInput(packed.data(), packed.size());
    out_ = &out;
    pending_.clear();
    fileStart_ = flushed_ = pos_;
    fileEnd_ = pos_ + unpSize;
    if (version == 29 || version == 36) Unpack29();
    else if (version == 20 || version == 26) Unpack20();
    else Fail("unsupported compression version");
    Flush();
    Emit(pos_);
    if (pos_ < fileEnd_) Fail("packed data ends before the file is complete");
    return {};
  } catch (const DecodeError& e) {
    why = e.why;
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  }
  started_ = false;
  ppm_.reset();  // a model stopped midway is not continued, not even by a later non-solid member
  return why;
}

}  // namespace rar
