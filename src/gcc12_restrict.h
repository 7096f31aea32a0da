// GCC 12, optimising, can report that std::string's inlined _M_replace copies overlapping bytes, with
// sizes beyond any string (GCC bug 105651: a literal put before a temporary string, "'" + s; GCC bug
// 105329: a one-character literal assigned or replaced, s = "."). Nothing overlaps there. These
// two macros bracket the one statement that it misreads and silence -Wrestrict for it, on GCC 12 only.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define SETUP_GCC12_RESTRICT_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define SETUP_GCC12_RESTRICT_END _Pragma("GCC diagnostic pop")
#else
#define SETUP_GCC12_RESTRICT_BEGIN
#define SETUP_GCC12_RESTRICT_END
#endif
