// The error text of a run: empty means success. Steps set it with SetError and return; the caller
// tests `if (!error.empty()) return;` on the next line.
#pragma once

#include <cassert>
#include <string>
#include <string_view>

inline void SetError(std::string& error, std::string_view text) {
  assert(!text.empty());  // an empty text would read as success
  error.assign(text);
}

inline void AppendError(std::string& error, std::string_view text) { error.append(text); }
