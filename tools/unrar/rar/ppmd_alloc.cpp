// The PPMd model's sub-allocator: 12-byte units, free lists by size class, a text area that grows
// upwards below the units, and the gluing of free blocks when a size class runs dry.
#include <algorithm>
#include <cstring>

#include "unrar/rar/ppmd.h"

namespace rar {
namespace {
constexpr uint32_t kUnit = 12;
constexpr unsigned kIndexes = 38;
}  // namespace

// Gives about 7/8 of size_, in whole units, to the units area and leaves the rest below it for
// text. For 1 MiB that is 917448 and 131128 bytes.
void PpmModel::InitAllocator() {
  std::memset(freeList_, 0, sizeof freeList_);
  pText_ = heapStart_;
  const uint32_t size2 = kUnit * (size_ / 8 / kUnit * 7);
  const uint32_t size1 = size_ - size2;
  unitsStart_ = loUnit_ = fakeUnitsStart_ = heapStart_ + size1;
  hiUnit_ = loUnit_ + size2;
  glueCount_ = 0;
}

// Free blocks form LIFO lists linked through their bytes at offset 4.
void PpmModel::InsertNode(uint32_t p, unsigned index) {
  Set32(p + 4, freeList_[index]);
  freeList_[index] = p;
}

uint32_t PpmModel::RemoveNode(unsigned index) {
  const uint32_t p = freeList_[index];
  freeList_[index] = Get32(p + 4);
  return p;
}

// Files the surplus after the first newIndex class. Splitting 15 units down to 4 leaves 11, filed
// as 10 plus 1 because no class holds exactly 11.
void PpmModel::SplitBlock(uint32_t p, unsigned oldIndex, unsigned newIndex) {
  unsigned diff = indx2Units_[oldIndex] - indx2Units_[newIndex];
  p += indx2Units_[newIndex] * kUnit;
  unsigned i = units2Indx_[diff - 1];
  if (indx2Units_[i] != diff) {
    InsertNode(p, --i);
    p += indx2Units_[i] * kUnit;
    diff -= indx2Units_[i];
  }
  InsertNode(p, units2Indx_[diff - 1]);
}

void PpmModel::GlueFreeBlocks() {
  // A 0 here stops a free block that ends at loUnit_ from merging into the unallocated gap.
  if (loUnit_ != hiUnit_) heap_[loUnit_] = 0;
  // Every free block, stamped 0xFFFF with its size; the list runs from the last one taken out.
  std::vector<uint32_t> blocks;
  for (unsigned i = 0; i < kIndexes; ++i) {
    while (freeList_[i]) {
      const uint32_t p = RemoveNode(i);
      Set16(p, 0xFFFF);
      Set16(p + 2, indx2Units_[i]);
      blocks.push_back(p);
    }
  }
  std::reverse(blocks.begin(), blocks.end());
  // Each block stores its place in the list, so a neighbour reading 0xFFFF counts only if it is
  // that listed block.
  for (uint32_t k = 0; k < blocks.size(); ++k) Set32(blocks[k] + 4, k);
  std::vector<bool> merged(blocks.size());
  for (uint32_t k = 0; k < blocks.size(); ++k) {
    if (merged[k]) continue;
    const uint32_t p = blocks[k];
    for (;;) {
      const uint32_t next = p + Get16(p + 2) * kUnit;
      if (next + 8 > heapSize_ || Get16(next) != 0xFFFF) break;
      const uint32_t units = Get16(p + 2) + Get16(next + 2);
      if (units >= 0x10000) break;
      const uint32_t idx = Get32(next + 4);
      if (idx >= blocks.size() || blocks[idx] != next) break;
      merged[idx] = true;
      Set16(p + 2, units);
    }
  }
  for (uint32_t k = 0; k < blocks.size(); ++k) {
    if (merged[k]) continue;
    uint32_t p = blocks[k];
    unsigned units = Get16(p + 2);
    // Merged blocks over 128 units are filed in 128-unit pieces.
    for (; units > 128; units -= 128, p += 128 * kUnit) InsertNode(p, kIndexes - 1);
    unsigned i = units2Indx_[units - 1];
    // A size between classes splits into the next smaller class and a remainder of at most 3
    // units. The remainder's index is its count minus one.
    if (indx2Units_[i] != units) {
      const unsigned rest = units - indx2Units_[--i];
      InsertNode(p + (units - rest) * kUnit, rest - 1);
    }
    InsertNode(p, i);
  }
}

// Gluing runs when glueCount_ is 0, then not again until a search has found no larger free block
// 255 times. Otherwise a larger free block is split, or units are cut from the top of the text
// area while it stays clear of pText_. A result of 0 means no memory.
uint32_t PpmModel::AllocUnitsRare(unsigned index) {
  if (glueCount_ == 0) {
    glueCount_ = 255;
    GlueFreeBlocks();
    if (freeList_[index]) return RemoveNode(index);
  }
  unsigned i = index;
  do {
    if (++i == kIndexes) {
      --glueCount_;
      const uint32_t bytes = indx2Units_[index] * kUnit;
      if (fakeUnitsStart_ - pText_ > bytes) {
        fakeUnitsStart_ -= bytes;
        unitsStart_ -= bytes;
        return unitsStart_;
      }
      return 0;
    }
  } while (!freeList_[i]);
  const uint32_t p = RemoveNode(i);
  SplitBlock(p, i, index);
  return p;
}

// Tries the size class's free list first, then the gap above loUnit_, then AllocUnitsRare.
uint32_t PpmModel::AllocUnits(unsigned units) {
  const unsigned index = units2Indx_[units - 1];
  if (freeList_[index]) return RemoveNode(index);
  const uint32_t p = loUnit_;
  const uint32_t bytes = indx2Units_[index] * kUnit;
  if (hiUnit_ - loUnit_ >= bytes) {
    loUnit_ += bytes;
    return p;
  }
  return AllocUnitsRare(index);
}

uint32_t PpmModel::AllocContext() {
  if (hiUnit_ != loUnit_) return hiUnit_ -= kUnit;
  if (freeList_[0]) return RemoveNode(0);
  return AllocUnitsRare(0);
}

// Growing by one unit moves data only when it crosses a size class: 5 units already sit in a
// 6-unit block. On failure it returns 0 and leaves p untouched.
uint32_t PpmModel::ExpandUnits(uint32_t p, unsigned oldUnits) {
  const unsigned i0 = units2Indx_[oldUnits - 1], i1 = units2Indx_[oldUnits];
  if (i0 == i1) return p;
  const uint32_t q = AllocUnits(oldUnits + 1);
  if (q) {
    std::memmove(At(q), At(p), oldUnits * kUnit);
    InsertNode(p, i0);
  }
  return q;
}

// Prefers moving into a free block of the smaller class; otherwise it splits in place and files
// the tail.
uint32_t PpmModel::ShrinkUnits(uint32_t p, unsigned oldUnits, unsigned newUnits) {
  const unsigned i0 = units2Indx_[oldUnits - 1], i1 = units2Indx_[newUnits - 1];
  if (i0 == i1) return p;
  if (freeList_[i1]) {
    const uint32_t q = RemoveNode(i1);
    std::memmove(At(q), At(p), newUnits * kUnit);
    InsertNode(p, i0);
    return q;
  }
  SplitBlock(p, i0, i1);
  return p;
}

void PpmModel::FreeUnits(uint32_t p, unsigned units) { InsertNode(p, units2Indx_[units - 1]); }

}  // namespace rar
