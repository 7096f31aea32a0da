// Decoder throughput of the carried archiver, in process: each archive is decoded `runs` times into
// a sink that only counts; prints MB/s of unpacked output per archive.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unrar/rar/extract.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rar_bench <runs> <archive>...\n");
    return 2;
  }
  const int runs = std::stoi(argv[1]);
  for (int a = 2; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rar::CountingSink sink;
    double best = 1e30;
    bool ok = true;
    for (int r = 0; r < runs; ++r) {
      sink.bytes = 0;
      const auto start = std::chrono::steady_clock::now();
      ok &= rar::ExtractAll(data, sink).Ok();
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (s < best) best = s;
    }
    std::printf("%s\t%s\t%llu\t%.6f\t%.1f\n", argv[a], ok ? "ok" : "FAILED",
                static_cast<unsigned long long>(sink.bytes), best, sink.bytes / best / 1e6);
  }
  return 0;
}
