// Memory that a decoder keeps from one use to the next: it is allocated again only to grow. Under
// AddressSanitizer the bytes past the size in use are unaddressable, as past a fresh allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// gcc tells of AddressSanitizer with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define RAR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef RAR_ADDRESS_SANITIZER
#define RAR_ADDRESS_SANITIZER 0
#endif

#if RAR_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace rar {

class ReusableBuffer {
 public:
  // Whether the bytes past the size in use are unaddressable: on in every AddressSanitizer build.
  static constexpr bool kPoisonsUnusedBytes = RAR_ADDRESS_SANITIZER;

  ReusableBuffer() = default;
  ReusableBuffer(const ReusableBuffer&) = delete;
  ReusableBuffer& operator=(const ReusableBuffer&) = delete;
  ~ReusableBuffer() { Release(); }

  uint8_t* data() { return memory_.get(); }
  std::size_t size() const { return size_; }

  // Makes `size` bytes usable. With `keep`, the bytes below the old and the new size keep their
  // values. Other bytes are not cleared.
  void Resize(std::size_t size, bool keep) {
    if (size > capacity_) {
      if (!keep) Release();  // the old and the new allocation are not needed at once
      std::unique_ptr<uint8_t[]> grown(new uint8_t[size]);
      if (size_ > 0) std::memcpy(grown.get(), memory_.get(), size_);
      Release();
      memory_ = std::move(grown);
      capacity_ = size_ = size;
      return;
    }
    if (size > size_) Mark(size_, size - size_, true);
    else Mark(size, size_ - size, false);
    size_ = size;
  }

 private:
  void Mark([[maybe_unused]] std::size_t at, [[maybe_unused]] std::size_t length, [[maybe_unused]] bool usable) {
#if RAR_ADDRESS_SANITIZER
    if (usable) ASAN_UNPOISON_MEMORY_REGION(memory_.get() + at, length);
    else ASAN_POISON_MEMORY_REGION(memory_.get() + at, length);
#endif
  }
  // The allocator gets its memory back as it gave it.
  void Release() {
    if (size_ < capacity_) Mark(size_, capacity_ - size_, true);
    memory_.reset();
    capacity_ = size_ = 0;
  }

  std::unique_ptr<uint8_t[]> memory_;
  std::size_t capacity_ = 0, size_ = 0;
};

}  // namespace rar
