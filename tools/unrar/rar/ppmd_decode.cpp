// PPMd variant H decoding: RAR's carry-less range decoder, the choice of a symbol in a context
// (binary, first and masked contexts) and the rescaling of a context's frequencies.
#include "unrar/rar/ppmd.h"

#include <cstring>

namespace rar {
namespace {

constexpr unsigned kInterval = 128;
constexpr uint32_t kTop = 1u << 24, kBot = 1u << 15;
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

}  // namespace

// Loads the first four bytes as the code value, most significant first.
void PpmModel::CoderInit(BitInput& in) {
  low_ = code_ = 0;
  range_ = 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) code_ = code_ << 8 | in.ReadByte();
}

// Shifts in bytes while low_ and low_ + range_ share their top byte, or while range_ is below
// kBot. In the second case range_ is first cut to the distance from low_ up to the next multiple
// of kBot, so no carry can arise.
void PpmModel::CoderNormalize(BitInput& in) {
  for (;;) {
    if ((low_ ^ (low_ + range_)) >= kTop) {
      if (range_ >= kBot) break;
      range_ = (0u - low_) & (kBot - 1);
    }
    code_ = code_ << 8 | in.ReadByte();
    range_ <<= 8;
    low_ <<= 8;
  }
}

// Moves foundState_ to the front and adds 4 to it, then halves every frequency, rounding up unless
// orderFall_ is 0. It re-sorts them in descending order and drops the states that reach 0, which
// sort to the end. Their share goes to the escape estimate.
void PpmModel::Rescale(uint32_t ctx) {
  const unsigned oldNs = NumStats(ctx);
  const uint32_t stats = Stats(ctx);
  uint32_t p = foundState_;
  for (; p != stats; p -= 6) SwapStates(p, p - 6);
  Freq(stats) = static_cast<uint8_t>(Freq(stats) + 4);
  SetSummFreq(ctx, SummFreq(ctx) + 4);
  int escFreq = static_cast<int>(SummFreq(ctx)) - Freq(p);
  const int adder = orderFall_ != 0;
  Freq(p) = static_cast<uint8_t>((Freq(p) + adder) >> 1);
  unsigned summ = Freq(p);
  for (unsigned i = oldNs - 1; i > 0; --i) {
    p += 6;
    escFreq -= Freq(p);
    Freq(p) = static_cast<uint8_t>((Freq(p) + adder) >> 1);
    summ += Freq(p);
    if (Freq(p) > Freq(p - 6)) {
      uint8_t tmp[6];
      std::memcpy(tmp, At(p), 6);
      uint32_t q = p;
      do {
        CopyState(q, q - 6);
        q -= 6;
      } while (q != stats && tmp[1] > Freq(q - 6));
      std::memcpy(At(q), tmp, 6);
    }
  }
  unsigned numStats = oldNs;
  if (Freq(p) == 0) {
    unsigned zeros = 0;
    do {
      ++zeros;
      p -= 6;
    } while (Freq(p) == 0);
    escFreq += static_cast<int>(zeros);
    numStats -= zeros;
    Set16(ctx, numStats);
    // With one state left the context turns binary: the state moves into the context itself and
    // its stats block is freed. Its frequency is halved once per halving of the escape estimate,
    // until the estimate is 1 or less.
    if (numStats == 1) {
      uint8_t tmp[6];
      std::memcpy(tmp, At(stats), 6);
      do {
        tmp[1] = static_cast<uint8_t>(tmp[1] - (tmp[1] >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      FreeUnits(stats, (oldNs + 1) >> 1);
      foundState_ = OneState(ctx);
      std::memcpy(At(foundState_), tmp, 6);
      return;
    }
  }
  escFreq -= escFreq >> 1;
  SetSummFreq(ctx, summ + static_cast<unsigned>(escFreq));
  // Two states fit in a unit: 7 states take 4 units, but 4 states need only 2, so the block
  // shrinks.
  const unsigned n0 = (oldNs + 1) >> 1, n1 = (numStats + 1) >> 1;
  if (n0 != n1) Set32(ctx + 4, ShrinkUnits(stats, n0, n1));
  foundState_ = Stats(ctx);
}

// Decodes in a one-state context using an adaptive probability out of 2^14 from binSumm_. A hit
// yields the state and raises the probability. A miss is an escape that masks the state's symbol.
void PpmModel::DecodeBinSymbol(uint32_t ctx) {
  const uint32_t rs = OneState(ctx);
  hiBitsFlag_ = hb2Flag_[Sym(foundState_)];
  // The row comes from the state's frequency. The column adds prevSuccess_ (0 or 1), the suffix's
  // size (0-6), two high-bit flags (0 or 8, 0 or 16) and runLength_'s sign bit (0 or 32), so it is
  // at most 63.
  uint16_t& bs = binSumm_[(Freq(rs) - 1) & 0x7F]
                         [prevSuccess_ + ns2BsIndx_[(NumStats(Suffix(ctx)) - 1) & 0xFF] + hiBitsFlag_ +
                          2 * hb2Flag_[Sym(rs)] + ((runLength_ >> 26) & 0x20)];
  if (CurrentShiftCount(kTotBits) < bs) {
    foundState_ = rs;
    Freq(rs) = static_cast<uint8_t>(Freq(rs) + (Freq(rs) < 128));
    lowCount_ = 0;
    highCount_ = bs;
    bs = static_cast<uint16_t>(bs + kInterval - ((bs + 32) >> 7));
    prevSuccess_ = 1;
    ++runLength_;
  } else {
    lowCount_ = bs;
    bs = static_cast<uint16_t>(bs - ((bs + 32) >> 7));
    highCount_ = kBinScale;
    initEsc_ = kExpEscape[bs >> 10];
    numMasked_ = 1;
    charMask_[Sym(rs)] = escCount_;
    prevSuccess_ = 0;
    foundState_ = 0;
  }
}

void PpmModel::Update1(uint32_t ctx, uint32_t p) {
  foundState_ = p;
  Freq(p) = static_cast<uint8_t>(Freq(p) + 4);
  SetSummFreq(ctx, SummFreq(ctx) + 4);
  if (Freq(p) > Freq(p - 6)) {
    SwapStates(p, p - 6);
    foundState_ = p -= 6;
    if (Freq(p) > kMaxFreq) Rescale(ctx);
  }
}

// count falls in [0, summFreq). The first state wins for a count below its frequency; otherwise
// states are scanned by cumulative frequency. Passing them all is an escape that masks every
// symbol of the context.
bool PpmModel::DecodeSymbol1(uint32_t ctx) {
  scale_ = SummFreq(ctx);
  uint32_t p = Stats(ctx);
  const uint32_t count = CurrentCount();
  if (count >= scale_) return false;
  unsigned hiCnt = Freq(p);
  if (count < hiCnt) {
    highCount_ = hiCnt;
    prevSuccess_ = 2 * hiCnt > scale_;
    runLength_ += prevSuccess_;
    foundState_ = p;
    hiCnt += 4;
    Freq(p) = static_cast<uint8_t>(hiCnt);
    SetSummFreq(ctx, SummFreq(ctx) + 4);
    if (hiCnt > kMaxFreq) Rescale(ctx);
    lowCount_ = 0;
    return true;
  }
  if (!foundState_) return false;
  prevSuccess_ = 0;
  unsigned i = NumStats(ctx) - 1;
  while ((hiCnt += Freq(p += 6)) <= count) {
    if (--i == 0) {
      hiBitsFlag_ = hb2Flag_[Sym(foundState_)];
      lowCount_ = hiCnt;
      charMask_[Sym(p)] = escCount_;
      numMasked_ = static_cast<int>(NumStats(ctx));
      i = NumStats(ctx) - 1;
      foundState_ = 0;
      do {
        charMask_[Sym(p -= 6)] = escCount_;
      } while (--i);
      highCount_ = scale_;
      return true;
    }
  }
  lowCount_ = (highCount_ = hiCnt) - Freq(p);
  Update1(ctx, p);
  return true;
}

// Raising escCount_ makes every existing mask mark stale, which clears the mask without touching
// it.
void PpmModel::Update2(uint32_t ctx, uint32_t p) {
  foundState_ = p;
  Freq(p) = static_cast<uint8_t>(Freq(p) + 4);
  SetSummFreq(ctx, SummFreq(ctx) + 4);
  if (Freq(p) > kMaxFreq) Rescale(ctx);
  ++escCount_;
  runLength_ = initRl_;
}

// Sums the frequencies of the unmasked states and adds the see2_ escape estimate, or 1 for a full
// 256-symbol context, to form the scale. A count within the sum picks a state; otherwise the
// escape masks all of them.
bool PpmModel::DecodeSymbol2(uint32_t ctx) {
  const int numStats = static_cast<int>(NumStats(ctx));
  int i = numStats - numMasked_;
  if (i <= 0) return false;
  See2* see;
  if (numStats != 256) {
    const int diff = i;
    // Four flags select the column, at most 1 + 2 + 4 + 8 = 15.
    see = &see2_[ns2Indx_[diff - 1]][(diff < static_cast<int>(NumStats(Suffix(ctx))) - numStats) +
                                     2 * (SummFreq(ctx) < 11u * numStats) + 4 * (numMasked_ > diff) + hiBitsFlag_];
    scale_ = see->Mean();
  } else {
    see = &dummySee2_;
    scale_ = 1;
  }
  uint32_t ps[256];
  unsigned n = 0;
  uint32_t p = Stats(ctx) - 6;
  const uint32_t end = Stats(ctx) + 6u * numStats;
  unsigned hiCnt = 0;
  do {
    do {
      p += 6;
      if (p >= end) return false;
    } while (charMask_[Sym(p)] == escCount_);
    hiCnt += Freq(p);
    ps[n++] = p;
  } while (--i);
  scale_ += hiCnt;
  const uint32_t count = CurrentCount();
  if (count >= scale_) return false;
  unsigned k = 0;
  p = ps[0];
  if (count < hiCnt) {
    hiCnt = 0;
    while ((hiCnt += Freq(p)) <= count) {
      if (++k >= n) return false;
      p = ps[k];
    }
    lowCount_ = (highCount_ = hiCnt) - Freq(p);
    see->Update();
    Update2(ctx, p);
  } else {
    lowCount_ = hiCnt;
    highCount_ = scale_;
    for (k = 0; k < n; ++k) charMask_[Sym(ps[k])] = escCount_;
    see->summ = static_cast<uint16_t>(see->summ + scale_);
    numMasked_ = numStats;
  }
  return true;
}

// Decodes in minContext_, then on each escape moves to shorter suffixes until a symbol is found,
// skipping those whose symbols are all masked already.
int PpmModel::DecodeChar(BitInput& in) {
  if (size_ == 0 || !ValidContext(minContext_)) return -1;
  if (NumStats(minContext_) != 1) {
    const uint32_t stats = Stats(minContext_);
    if (stats <= pText_ || stats + 6u * NumStats(minContext_) > heapEnd_) return -1;
    if (!DecodeSymbol1(minContext_)) return -1;
  } else {
    DecodeBinSymbol(minContext_);
  }
  CoderDecode();
  while (!foundState_) {
    CoderNormalize(in);
    do {
      ++orderFall_;
      minContext_ = Suffix(minContext_);
      if (!ValidContext(minContext_)) return -1;
    } while (static_cast<int>(NumStats(minContext_)) == numMasked_);
    if (!DecodeSymbol2(minContext_)) return -1;
    CoderDecode();
  }
  const int symbol = Sym(foundState_);
  // A successor above pText_ is a context rather than a text position. When no order was dropped
  // it is simply followed, without updating the model.
  if (!orderFall_ && Succ(foundState_) > pText_) {
    minContext_ = maxContext_ = Succ(foundState_);
  } else {
    UpdateModel();
    // escCount_ is 0 after a restart or when it wraps around, and then the mask needs a real
    // clear.
    if (escCount_ == 0) ClearMask();
  }
  CoderNormalize(in);
  return symbol;
}

}  // namespace rar
