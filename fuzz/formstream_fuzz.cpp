// The form stream reader over any bytes: it raises EReadError or returns a tree; a tree is written
// back without error, and reading that again gives the same stream; svbjct1 is restored or refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "installer/main_form.h"
#include "vcl/form_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  vcl::FormObject form;
  try {
    form = vcl::ReadFormStream(input);
  } catch (const vcl::EReadError&) {
    return 0;
  }
  const std::string written = vcl::WriteFormStream(form);  // must not raise
  if (vcl::WriteFormStream(vcl::ReadFormStream(written)) != written) __builtin_trap();
  try {
    int owner = 0;
    ReadMainForm(input, &owner);
  } catch (const vcl::EReadError&) {
  }
  return 0;
}
