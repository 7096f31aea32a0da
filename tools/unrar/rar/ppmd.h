// PPMd variant H model with RAR's range decoder, for the PPMd blocks of unpack version 29.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "unrar/rar/bit_input.h"
#include "unrar/rar/reusable_buffer.h"

namespace rar {

static_assert(std::endian::native == std::endian::little, "the model heap is little-endian");

class PpmModel {
 public:
  // `memory` holds the model's heap; it outlives the model.
  explicit PpmModel(ReusableBuffer& memory);
  ~PpmModel();
  PpmModel(const PpmModel&) = delete;
  PpmModel& operator=(const PpmModel&) = delete;

  // Reads a block's parameter bytes (flags, memory, escape) and starts the range decoder. Returns
  // nullptr, or why the block cannot be decoded.
  const char* Init(BitInput& in, int& escape, uint32_t maxMemoryMiB);
  // The next byte, or -1 for data the model cannot decode.
  int DecodeChar(BitInput& in);

 private:
  struct See2 {
    uint16_t summ;
    uint8_t shift, count;
    void Init(unsigned initVal) { shift = 7 - 4; summ = static_cast<uint16_t>(initVal << shift); count = 4; }
    unsigned Mean() {
      const unsigned r = summ >> shift;
      summ = static_cast<uint16_t>(summ - r);
      return r + (r == 0);
    }
    void Update() {
      if (shift < 7 && --count == 0) {
        summ = static_cast<uint16_t>(summ * 2);
        count = static_cast<uint8_t>(3 << shift++);
      }
    }
  };

  static constexpr unsigned kMaxFreq = 124;
  static constexpr unsigned kTotBits = 14, kBinScale = 1u << kTotBits;

  // heap access (offsets; 0 is null)
  uint8_t* At(uint32_t off) { return heap_ + off; }
  uint16_t Get16(uint32_t off) const { uint16_t v; std::memcpy(&v, heap_ + off, 2); return v; }
  uint32_t Get32(uint32_t off) const { uint32_t v; std::memcpy(&v, heap_ + off, 4); return v; }
  void Set16(uint32_t off, unsigned v) { const uint16_t x = static_cast<uint16_t>(v); std::memcpy(heap_ + off, &x, 2); }
  void Set32(uint32_t off, uint32_t v) { std::memcpy(heap_ + off, &v, 4); }
  // state: symbol(1) freq(1) successor(4)
  uint8_t& Sym(uint32_t s) { return heap_[s]; }
  uint8_t& Freq(uint32_t s) { return heap_[s + 1]; }
  uint32_t Succ(uint32_t s) const { return Get32(s + 2); }
  void SetSucc(uint32_t s, uint32_t v) { Set32(s + 2, v); }
  void SwapStates(uint32_t a, uint32_t b);
  void CopyState(uint32_t dst, uint32_t src) { for (int i = 0; i < 6; ++i) heap_[dst + i] = heap_[src + i]; }
  // context: numStats(2) summFreq(2) stats(4) suffix(4); the one state of a binary context at +2
  unsigned NumStats(uint32_t c) const { return Get16(c); }
  unsigned SummFreq(uint32_t c) const { return Get16(c + 2); }
  void SetSummFreq(uint32_t c, unsigned v) { Set16(c + 2, v); }
  uint32_t Stats(uint32_t c) const { return Get32(c + 4); }
  uint32_t Suffix(uint32_t c) const { return Get32(c + 8); }
  static uint32_t OneState(uint32_t c) { return c + 2; }

  // sub-allocator
  void InitAllocator();
  void InsertNode(uint32_t p, unsigned index);
  uint32_t RemoveNode(unsigned index);
  void SplitBlock(uint32_t p, unsigned oldIndex, unsigned newIndex);
  void GlueFreeBlocks();
  uint32_t AllocUnitsRare(unsigned index);
  uint32_t AllocUnits(unsigned units);
  uint32_t AllocContext();
  uint32_t ExpandUnits(uint32_t p, unsigned oldUnits);
  uint32_t ShrinkUnits(uint32_t p, unsigned oldUnits, unsigned newUnits);
  void FreeUnits(uint32_t p, unsigned units);

  // model
  void RestartModel();
  void StartModel(int maxOrder);
  uint32_t CreateSuccessors(bool skip, uint32_t p1);
  void UpdateModel();
  void Rescale(uint32_t ctx);
  void ClearMask();
  bool DecodeSymbol1(uint32_t ctx);
  void DecodeBinSymbol(uint32_t ctx);
  bool DecodeSymbol2(uint32_t ctx);
  void Update1(uint32_t ctx, uint32_t p);
  void Update2(uint32_t ctx, uint32_t p);
  bool ValidContext(uint32_t c) const { return c > pText_ && c <= heapEnd_ - 12; }

  // range decoder
  void CoderInit(BitInput& in);
  uint32_t CurrentCount() { return (code_ - low_) / (range_ /= scale_); }
  uint32_t CurrentShiftCount(unsigned shift) { return (code_ - low_) / (range_ >>= shift); }
  void CoderDecode() { low_ += range_ * lowCount_; range_ *= highCount_ - lowCount_; }
  void CoderNormalize(BitInput& in);

  ReusableBuffer& memory_;
  uint8_t* heap_ = nullptr;  // memory_'s bytes, not cleared: the model reads only what it wrote
  std::size_t heapSize_ = 0;
  uint32_t size_ = 0;  // model memory in bytes (0: no model yet)
  uint32_t heapStart_ = 0, heapEnd_ = 0, pText_ = 0, unitsStart_ = 0, loUnit_ = 0, hiUnit_ = 0, fakeUnitsStart_ = 0;
  uint32_t freeList_[38] = {};
  unsigned glueCount_ = 0;
  uint8_t indx2Units_[38], units2Indx_[128], ns2Indx_[256], ns2BsIndx_[256], hb2Flag_[256];

  uint32_t minContext_ = 0, maxContext_ = 0, foundState_ = 0;
  int numMasked_ = 0, initEsc_ = 0, orderFall_ = 0, maxOrder_ = 0, runLength_ = 0, initRl_ = 0;
  uint8_t charMask_[256] = {};
  uint8_t escCount_ = 0, prevSuccess_ = 0, hiBitsFlag_ = 0;
  See2 see2_[25][16];
  See2 dummySee2_;
  uint16_t binSumm_[128][64];

  uint32_t low_ = 0, code_ = 0, range_ = 0, lowCount_ = 0, highCount_ = 0, scale_ = 0;
};

}  // namespace rar
