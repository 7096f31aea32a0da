// mkpatch --image <installer image> --list <list file> --out <package>
// Writes the patch package that the list file describes (see list_file.h); payload and archive paths
// are relative to the list file's folder.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "mkpatch/list_file.h"
#include "mkpatch/package_builder.h"
#include "mkpatch/stored_rar.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::uint32_t ModifiedDosTime(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return mkpatch::DosTime(1980, 1, 1, 0, 0, 0);
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  localtime_r(&t, &local);
  return mkpatch::DosTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
}

int Fail(const std::string& text) {
  std::cerr << "mkpatch: " << text << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string image, list, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--image") image = argv[i + 1];
    else if (option == "--list") list = argv[i + 1];
    else if (option == "--out") out = argv[i + 1];
    else return Fail("unknown option " + option);
  }
  if (argc % 2 == 0 || image.empty() || list.empty() || out.empty())
    return Fail("usage: mkpatch --image <installer image> --list <list file> --out <package>");

  const std::optional<std::string> listText = ReadAll(list);
  if (!listText) return Fail("cannot read " + list);
  std::string error;
  std::optional<mkpatch::ListFile> parsed = mkpatch::ParseListFile(*listText, error);
  if (!parsed) return Fail(list + ": " + error);

  mkpatch::Package package;
  const std::optional<std::string> imageBytes = ReadAll(image);
  if (!imageBytes) return Fail("cannot read " + image);
  package.image = *imageBytes;
  package.product = parsed->product;
  package.keys = parsed->keys;

  const fs::path base = fs::path(list).parent_path();
  for (mkpatch::ListedFile& entry : parsed->files) {
    const fs::path source = base / (entry.rar.empty() ? entry.source : entry.rar);
    const std::optional<std::string> bytes = ReadAll(source);
    if (!bytes) return Fail("cannot read " + source.string());
    entry.file.segment = entry.rar.empty() ? mkpatch::StoredRar(entry.file.name, *bytes, ModifiedDosTime(source)) : *bytes;
    package.files.push_back(std::move(entry.file));
  }

  const std::optional<mkpatch::BuiltPackage> built = mkpatch::BuildPackage(package, error);
  if (!built) return Fail(error);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(built->bytes.data(), static_cast<std::streamsize>(built->bytes.size()));
  file.close();
  if (!file) return Fail("cannot write " + out);
  return 0;
}
