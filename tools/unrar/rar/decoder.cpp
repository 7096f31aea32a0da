// The decoders' window: matches, output in order, and the filters applied on the way out.
#include "unrar/rar/decoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "unrar/rar/ppmd.h"

namespace rar {
namespace {

constexpr uint32_t kMinWindow = 0x80000;  // room for a whole filter block beside the matches

}  // namespace

Decoder::Decoder(const DecoderLimits& limits) : limits_(limits) {}
Decoder::~Decoder() = default;

void Decoder::Fail(const char* why) { throw DecodeError{why}; }

void Decoder::ResetState() {
  pos_ = flushed_ = 0;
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

void Decoder::PrepareWindow(uint32_t dictionary) {
  if (dictionary > limits_.maxDictionary) Fail("dictionary size above the limit");
  uint32_t size = kMinWindow;
  while (size < dictionary) size <<= 1;
  if (size <= windowSize_) return;
  std::unique_ptr<uint8_t[]> grown(new uint8_t[size]);
  if (window_) {
    const uint64_t keep = std::min<uint64_t>(pos_, windowSize_);
    for (uint64_t p = pos_ - keep; p < pos_; ++p) grown[p & (size - 1)] = window_[p & mask_];
  }
  window_ = std::move(grown);
  windowSize_ = size;
  mask_ = size - 1;
  flushLimit_ = size - 0x1000;
}

void Decoder::CopyMatch(uint32_t length, uint32_t distance) {
  if (distance == 0 || distance > pos_ || distance > windowSize_) Fail("match distance before the start of the data");
  uint64_t src = pos_ - distance;
  const uint32_t s = static_cast<uint32_t>(src & mask_), d = static_cast<uint32_t>(pos_ & mask_);
  uint8_t* w = window_.get();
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
    const uint64_t n = std::min<uint64_t>(end - flushed_, windowSize_ - at);
    out_->Write(window_.get() + at, static_cast<std::size_t>(n));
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
  try {
    if (!solid || !started_) ResetState();
    started_ = true;
    PrepareWindow(dictionary);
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
    started_ = false;
    return e.why;
  } catch (const std::bad_alloc&) {
    started_ = false;
    return "out of memory";
  }
}

}  // namespace rar
