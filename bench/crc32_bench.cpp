// The archiver's checksum alone on one core: Crc32Table (the tables) beside Crc32 (folded with
// carry-less multiplication where the processor has it), best of `runs`, in MB/s, over buffers of
// the given sizes, each run about 256 MB of checksummed bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "unrar/rar/crc32.h"

namespace {

using CrcFunction = uint32_t (*)(uint32_t, const uint8_t*, std::size_t);

// Best MB/s; `crc` receives the checksum of one pass, for the two functions to be compared.
double Rate(CrcFunction f, const std::vector<uint8_t>& data, int runs, uint32_t& crc) {
  const std::size_t repeat = std::max<std::size_t>(1, (std::size_t{256} << 20) / data.size());
  double best = 1e30;
  uint32_t chained = 0;  // each pass continues the last, so none can be left out
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < repeat; ++i) chained = f(chained, data.data(), data.size());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  volatile uint32_t kept = chained;
  (void)kept;
  crc = f(0, data.data(), data.size());
  return static_cast<double>(repeat * data.size()) / best / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: crc32_bench <runs> <bytes>...\n");
    return 2;
  }
  const int runs = std::stoi(argv[1]);
  std::printf("folded: %s\n\n", rar::Crc32HasCarrylessMultiply() ? "yes (PCLMULQDQ)" : "no (tables only)");
  std::printf("| bytes | Crc32Table MB/s | Crc32 MB/s | ratio |\n|---|---|---|---|\n");
  std::mt19937 gen(1);
  for (int a = 2; a < argc; ++a) {
    std::vector<uint8_t> data(std::stoul(argv[a]));
    for (auto& b : data) b = static_cast<uint8_t>(gen());
    uint32_t tableCrc = 0, crc = 0;
    const double table = Rate(rar::Crc32Table, data, runs, tableCrc);
    const double folded = Rate(rar::Crc32, data, runs, crc);
    std::printf("| %zu | %.0f | %.0f | %.1f%s |\n", data.size(), table, folded, folded / table,
                crc == tableCrc ? "" : " (CRC differs)");
  }
  return 0;
}
