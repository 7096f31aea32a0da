// Code page 936 <-> wide text for the native builds (tools, tests, fuzzing), through iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "win/text.h"

namespace win {
namespace {

template <class Out>
Out Convert(const char* to, const char* from, const char* data, std::size_t size) {
  Out out;
  if (size == 0) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  std::string buffer(size * 4 + 16, '\0');
  char* in = const_cast<char*>(data);
  std::size_t inLeft = size;
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;
    // a character the target lacks, or a broken sequence: one '?' for it
    const std::size_t step = (sizeof(typename Out::value_type) == 1) ? sizeof(wchar_t) : 1;
    in += std::min(step, inLeft);
    inLeft -= std::min(step, inLeft);
    const char* question = (sizeof(typename Out::value_type) == 1) ? "?" : nullptr;
    if (question && outLeft > 0) {
      *outPtr++ = '?';
      --outLeft;
    } else if (!question && outLeft >= sizeof(wchar_t)) {
      const wchar_t q = L'?';
      std::memcpy(outPtr, &q, sizeof(q));
      outPtr += sizeof(q);
      outLeft -= sizeof(q);
    }
  }
  iconv_close(cd);
  const std::size_t bytes = buffer.size() - outLeft;
  out.resize(bytes / sizeof(typename Out::value_type));
  std::memcpy(out.data(), buffer.data(), out.size() * sizeof(typename Out::value_type));
  return out;
}

}  // namespace

std::wstring Wide(std::string_view text) { return Convert<std::wstring>("WCHAR_T", "CP936", text.data(), text.size()); }

std::string Narrow(std::wstring_view text) {
  return Convert<std::string>("CP936", "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                              text.size() * sizeof(wchar_t));
}

}  // namespace win
