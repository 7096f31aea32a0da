// PPMd variant H: the model's start, its context tree and its update after each symbol.
#include "unrar/rar/ppmd.h"

#include <cstring>

namespace rar {
namespace {

constexpr uint32_t kUnit = 12;
constexpr unsigned kMaxOrder = 64;
constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};

}  // namespace

PpmModel::PpmModel(ReusableBuffer& memory) : memory_(memory) {
  // Size classes run from 1 to 4 units in steps of 1, to 12 in steps of 2, and to 24 in steps of
  // 3. They then rise in steps of 4 up to 128 units at index 37.
  for (unsigned i = 0, k = 1; i < 38; ++i) {
    indx2Units_[i] = static_cast<uint8_t>(k);
    k += i < 3 ? 1 : i < 7 ? 2 : i < 11 ? 3 : 4;
  }
  // Maps a unit count minus one to the smallest class that holds it: 5 units map to index 4, the
  // 6-unit class.
  for (unsigned k = 0, i = 0; k < 128; ++k) {
    if (indx2Units_[i] < k + 1) ++i;
    units2Indx_[k] = static_cast<uint8_t>(i);
  }
  ns2BsIndx_[0] = 0;
  ns2BsIndx_[1] = 2;
  std::memset(ns2BsIndx_ + 2, 4, 9);
  std::memset(ns2BsIndx_ + 11, 6, 256 - 11);
  unsigned i = 0;
  for (; i < 3; ++i) ns2Indx_[i] = static_cast<uint8_t>(i);
  // From index 3 the values 3, 4, 5 and so on fill groups of 1, 2, 3 and more entries. The last
  // group, of 22 entries, has value 24, which stays within see2_'s 25 rows.
  for (unsigned m = i, k = 1, step = 1; i < 256; ++i) {
    ns2Indx_[i] = static_cast<uint8_t>(m);
    if (--k == 0) {
      k = ++step;
      ++m;
    }
  }
  std::memset(hb2Flag_, 0, 0x40);
  std::memset(hb2Flag_ + 0x40, 0x08, 0x100 - 0x40);
  dummySee2_ = {0, 7, 0};
}

PpmModel::~PpmModel() = default;

void PpmModel::SwapStates(uint32_t a, uint32_t b) {
  for (int i = 0; i < 6; ++i) std::swap(heap_[a + i], heap_[b + i]);
}

void PpmModel::ClearMask() {
  escCount_ = 1;
  std::memset(charMask_, 0, sizeof charMask_);
}

// Rebuilds the model from nothing in the same heap and resets the allocator. The root context
// holds all 256 symbols with frequency 1 and summFreq 257.
void PpmModel::RestartModel() {
  std::memset(charMask_, 0, sizeof charMask_);
  InitAllocator();
  initRl_ = -(maxOrder_ < 12 ? maxOrder_ : 12) - 1;
  minContext_ = maxContext_ = AllocContext();
  Set32(minContext_ + 8, 0);
  orderFall_ = maxOrder_;
  Set16(minContext_, 256);
  SetSummFreq(minContext_, 257);
  const uint32_t stats = AllocUnits(128);
  Set32(minContext_ + 4, stats);
  foundState_ = stats;
  for (unsigned i = 0; i < 256; ++i) {
    Sym(stats + 6 * i) = static_cast<uint8_t>(i);
    Freq(stats + 6 * i) = 1;
    SetSucc(stats + 6 * i, 0);
  }
  runLength_ = initRl_;
  prevSuccess_ = 0;
  for (unsigned i = 0; i < 128; ++i)
    for (unsigned k = 0; k < 8; ++k)
      for (unsigned m = 0; m < 64; m += 8) binSumm_[i][k + m] = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
  for (unsigned i = 0; i < 25; ++i)
    for (unsigned k = 0; k < 16; ++k) see2_[i][k].Init(5 * i + 10);
}

void PpmModel::StartModel(int maxOrder) {
  escCount_ = 1;
  maxOrder_ = maxOrder;
  RestartModel();
}

// Flag bit 0x20 starts a new model and brings a memory byte, and 0x40 brings a new escape byte.
// The low five bits give the order minus one.
const char* PpmModel::Init(BitInput& in, int& escape, uint32_t maxMemoryMiB) {
  const unsigned flags = in.ReadByte();
  const bool reset = flags & 0x20;
  unsigned memory = 0;
  if (reset) memory = in.ReadByte();
  else if (size_ == 0) return "PPMd block without a model";
  if (flags & 0x40) escape = in.ReadByte();
  CoderInit(in);
  if (reset) {
    int order = static_cast<int>(flags & 0x1F) + 1;
    // Orders above 16 grow in steps of 3: flags 0x1F give 32, stretched to 64, which is kMaxOrder.
    if (order > 16) order = 16 + (order - 16) * 3;
    // Cleared before the checks, so a rejected reset leaves no model and DecodeChar returns -1.
    size_ = 0;
    if (order == 1) return "invalid PPMd model order";
    // The byte holds the size in MiB minus one: 24 means a 25 MiB model.
    if (memory + 1 > maxMemoryMiB) return "PPMd model memory above the limit";
    const uint32_t bytes = (memory + 1) << 20;
    heapStart_ = kUnit;
    heapEnd_ = heapStart_ + bytes;
    heap_ = nullptr;
    heapSize_ = 0;
    memory_.Resize(heapEnd_ + 3 * kUnit, false);
    heap_ = memory_.data();
    heapSize_ = memory_.size();
    std::memset(heap_, 0, kUnit);
    std::memset(heap_ + heapEnd_, 0, 3 * kUnit);
    size_ = bytes;
    StartModel(order);
  }
  return nullptr;
}


// Walks the suffix chain from minContext_, stacking the states for the current symbol whose
// successor is still the same text position, until one has a real successor context. It then
// builds one single-state context per stacked state and returns the longest. skip leaves
// foundState_ off the stack, and p1 is a state already found in the first suffix. A result of 0
// makes the callers restart.
uint32_t PpmModel::CreateSuccessors(bool skip, uint32_t p1) {
  uint32_t pc = minContext_;
  const uint32_t upBranch = Succ(foundState_);
  const uint8_t symbol = Sym(foundState_);
  uint32_t ps[kMaxOrder];
  unsigned n = 0;
  uint32_t p = 0;
  if (!skip) {
    ps[n++] = foundState_;
    if (!Suffix(pc)) goto noLoop;
  }
  if (p1) {
    p = p1;
    pc = Suffix(pc);
    goto loopEntry;
  }
  do {
    pc = Suffix(pc);
    if (NumStats(pc) != 1) {
      p = Stats(pc);
      for (unsigned left = NumStats(pc); Sym(p) != symbol; p += 6)
        if (--left == 0) return 0;
    } else {
      p = OneState(pc);
    }
  loopEntry:
    if (Succ(p) != upBranch) {
      pc = Succ(p);
      break;
    }
    if (n >= kMaxOrder) return 0;
    ps[n++] = p;
  } while (Suffix(pc));
noLoop:
  if (n == 0) return pc;
  // upBranch is a text position: its byte is the symbol that followed there, and the position
  // after it becomes the new states' successor.
  if (upBranch >= heapSize_ - 1) return 0;
  const uint8_t upSymbol = heap_[upBranch];
  const uint32_t upSuccessor = upBranch + 1;
  unsigned upFreq;
  if (NumStats(pc) != 1) {
    if (pc <= pText_) return 0;
    p = Stats(pc);
    for (unsigned left = NumStats(pc); Sym(p) != upSymbol; p += 6)
      if (--left == 0) return 0;
    const unsigned cf = Freq(p) - 1u;
    const unsigned s0 = SummFreq(pc) - NumStats(pc) - cf;
    // Sets the initial frequency from the symbol's share in pc. cf 2 with s0 10 gives 1, and cf 10
    // with s0 8 gives 1 + 43 / 16 = 3.
    upFreq = 1 + ((2 * cf <= s0) ? (5 * cf > s0) : (s0 ? (2 * cf + 3 * s0 - 1) / (2 * s0) : 0));
  } else {
    upFreq = Freq(OneState(pc));
  }
  // The last stacked state belongs to the shortest context, so contexts are built outwards from
  // pc, each new one becoming the suffix of the next.
  do {
    const uint32_t c = AllocContext();
    if (!c) return 0;
    Set16(c, 1);
    Sym(OneState(c)) = upSymbol;
    Freq(OneState(c)) = static_cast<uint8_t>(upFreq);
    SetSucc(OneState(c), upSuccessor);
    Set32(c + 8, pc);
    SetSucc(ps[--n], c);
    pc = c;
  } while (n != 0);
  return pc;
}

// After a symbol is decoded, raises its frequency in minContext_'s suffix, then follows or creates
// its successor context. It appends the byte to the text and adds the symbol to each context from
// maxContext_ down to, but not including, minContext_. Any failure restarts the whole model.
void PpmModel::UpdateModel() {
  const uint8_t fsSymbol = Sym(foundState_), fsFreq = Freq(foundState_);
  uint32_t fsSuccessor = Succ(foundState_);
  uint32_t p = 0, pc = 0, successor;
  unsigned ns, s0;
  if (fsFreq < kMaxFreq / 4 && (pc = Suffix(minContext_)) != 0) {
    if (NumStats(pc) != 1) {
      p = Stats(pc);
      if (Sym(p) != fsSymbol) {
        unsigned left = NumStats(pc);
        do {
          p += 6;
          if (--left == 0) goto restart;
        } while (Sym(p) != fsSymbol);
        if (Freq(p) >= Freq(p - 6)) {
          SwapStates(p, p - 6);
          p -= 6;
        }
      }
      if (Freq(p) < kMaxFreq - 9) {
        Freq(p) = static_cast<uint8_t>(Freq(p) + 2);
        SetSummFreq(pc, SummFreq(pc) + 2);
      }
    } else {
      p = OneState(pc);
      Freq(p) = static_cast<uint8_t>(Freq(p) + (Freq(p) < 32));
    }
  }
  if (!orderFall_) {
    minContext_ = maxContext_ = CreateSuccessors(true, p);
    SetSucc(foundState_, minContext_);
    if (!minContext_) goto restart;
    return;
  }
  heap_[pText_++] = fsSymbol;
  successor = pText_;
  if (pText_ >= fakeUnitsStart_) goto restart;
  if (fsSuccessor) {
    // A successor not above pText_ is still a text position, so real contexts are built for it
    // first.
    if (fsSuccessor <= pText_ && (fsSuccessor = CreateSuccessors(false, p)) == 0) goto restart;
    if (!--orderFall_) {
      successor = fsSuccessor;
      pText_ -= (maxContext_ != minContext_);
    }
  } else {
    SetSucc(foundState_, successor);
    fsSuccessor = minContext_;
  }
  ns = NumStats(minContext_);
  s0 = SummFreq(minContext_) - ns - (fsFreq - 1u);
  for (pc = maxContext_; pc != minContext_; pc = Suffix(pc)) {
    unsigned ns1 = NumStats(pc);
    if (ns1 != 1) {
      // Two states fill a unit, so an even count means the stats block is full: 4 states in 2
      // units grow to 3 units.
      if ((ns1 & 1) == 0) {
        const uint32_t stats = ExpandUnits(Stats(pc), ns1 >> 1);
        if (!stats) goto restart;
        Set32(pc + 4, stats);
      }
      const unsigned sf = SummFreq(pc);
      SetSummFreq(pc, sf + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (sf <= 8 * ns1)));
    } else {
      p = AllocUnits(1);
      if (!p) goto restart;
      CopyState(p, OneState(pc));
      Set32(pc + 4, p);
      if (Freq(p) < kMaxFreq / 4 - 1) Freq(p) = static_cast<uint8_t>(Freq(p) * 2);
      else Freq(p) = kMaxFreq - 4;
      SetSummFreq(pc, Freq(p) + static_cast<unsigned>(initEsc_) + (ns > 3));
    }
    // With fsFreq 1, SummFreq 10 and s0 20, cf is 32 and sf is 30. The new state therefore gets
    // frequency 1 + 1 + 0 = 2, and summFreq rises by 3.
    unsigned cf = 2u * fsFreq * (SummFreq(pc) + 6);
    const unsigned sf = s0 + SummFreq(pc);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      SetSummFreq(pc, SummFreq(pc) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      SetSummFreq(pc, SummFreq(pc) + cf);
    }
    p = Stats(pc) + ns1 * 6;
    SetSucc(p, successor);
    Sym(p) = fsSymbol;
    Freq(p) = static_cast<uint8_t>(cf);
    Set16(pc, ++ns1);
  }
  maxContext_ = minContext_ = fsSuccessor;
  return;
// escCount_ 0 makes DecodeChar clear the mask after the restart.
restart:
  RestartModel();
  escCount_ = 0;
}

}  // namespace rar
