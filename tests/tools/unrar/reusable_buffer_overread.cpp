// Reads one byte past the size in use of a buffer that an earlier, larger use left behind. In a
// build with AddressSanitizer the read is reported as use-after-poison and the program stops; the
// test that runs it fails when "not reported" is printed instead.
#include <cstdint>
#include <cstdio>

#include "unrar/rar/reusable_buffer.h"

int main() {
  rar::ReusableBuffer buffer;
  buffer.Resize(1 << 20, false);  // an earlier input's window
  buffer.Resize(4096, false);     // this input's, in the same memory
  volatile uint8_t* data = buffer.data();
  data[4095] = 1;  // the last byte in use
  std::printf("reading one byte past the size in use\n");
  std::fflush(stdout);
  const int past = data[4096];
  std::printf("not reported (read %d)\n", past);
  return 0;
}
