// Move-only owners of Win32 handles: one template, one traits line per handle kind.
#pragma once

#include <windows.h>

#include <utility>

namespace win {

template <class Traits>
class UniqueAny {
 public:
  using Handle = typename Traits::Handle;
  UniqueAny() = default;
  explicit UniqueAny(Handle h) noexcept : h_(h) {}
  UniqueAny(UniqueAny&& other) noexcept : h_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  ~UniqueAny() { reset(); }

  Handle get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::Invalid(); }
  Handle* put() noexcept {  // for Win32 out-parameters
    reset();
    return &h_;
  }
  [[nodiscard]] Handle release() noexcept { return std::exchange(h_, Traits::Invalid()); }
  void reset(Handle h = Traits::Invalid()) noexcept {
    if (h_ != Traits::Invalid() && h_ != h) {
      const DWORD lastError = ::GetLastError();  // closing must not hide the caller's error
      Traits::Close(h_);
      ::SetLastError(lastError);
    }
    h_ = h;
  }

 private:
  Handle h_ = Traits::Invalid();
};

struct HandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
struct HfileTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
struct HkeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::RegCloseKey(h); }
};
struct HmoduleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};
struct HwndTraits {
  using Handle = HWND;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::DestroyWindow(h); }
};

using UniqueHandle = UniqueAny<HandleTraits>;   // process, thread, mutex
using UniqueHfile = UniqueAny<HfileTraits>;     // CreateFileW, CreateToolhelp32Snapshot
using UniqueHkey = UniqueAny<HkeyTraits>;
using UniqueHmodule = UniqueAny<HmoduleTraits>;
using UniqueHwnd = UniqueAny<HwndTraits>;

}  // namespace win
