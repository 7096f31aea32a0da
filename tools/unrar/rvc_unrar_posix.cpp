// Native build of the archiver for tests, fuzzing and benchmarks: `rvc_unrar e [-switches]
// <archive> [<folder>/]`. Same extraction as the Windows program; errors go to stderr.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "unrar/folder_sink.h"
#include "unrar/rar/extract.h"

int main(int argc, char** argv) {
  std::vector<std::string> names;
  bool test = false;
  if (argc < 2 || (std::string(argv[1]) != "e" && std::string(argv[1]) != "t")) {
    std::fprintf(stderr, "usage: rvc_unrar e|t [-switches] <archive> [<folder>/]\n");
    return 2;
  }
  test = std::string(argv[1]) == "t";
  for (int i = 2; i < argc; ++i)
    if (argv[i][0] != '-' || !names.empty()) names.push_back(argv[i]);
  if (names.empty() || names.size() > 2) return 2;
  // The archive is mapped, not copied.
  const int fd = open(names[0].c_str(), O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::fprintf(stderr, "%s: cannot read\n", names[0].c_str());
    return 1;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* mapped = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  close(fd);
  if (size && mapped == MAP_FAILED) {
    std::fprintf(stderr, "%s: cannot read\n", names[0].c_str());
    return 1;
  }
  const std::span<const uint8_t> data(static_cast<const uint8_t*>(mapped), size);
  std::string folder = names.size() == 2 ? names[1] : std::string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  unrar::FolderSink folderSink(folder);
  rar::CountingSink nullSink;
  rar::FileSink& sink = test ? static_cast<rar::FileSink&>(nullSink) : folderSink;
  const rar::ExtractReport report = rar::ExtractAll(data, sink);
  for (const std::string& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
  return report.Ok() ? 0 : 1;
}
