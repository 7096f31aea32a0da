// Writes a one-file RAR archive whose member is stored, with header CRCs and the file's CRC32.
#include "mkpatch/stored_rar.h"

#include <array>

#include "win/text.h"

namespace mkpatch {
namespace {

constexpr char kMarker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr unsigned char kMainHeader = 0x73;
constexpr unsigned char kFileHeader = 0x74;
constexpr unsigned char kEndHeader = 0x7B;
constexpr std::uint16_t kFlagDataFollows = 0x8000;
constexpr std::uint16_t kFlagUnicodeName = 0x0200;
constexpr std::uint16_t kFlagOldVersionMayDelete = 0x4000;
constexpr unsigned char kHostWin32 = 2;
constexpr unsigned char kUnpackVersion = 29;
constexpr unsigned char kMethodStore = 0x30;
constexpr std::uint32_t kAttributeArchive = 0x20;

std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A header: its CRC16 (low half of the CRC32 of everything after the CRC field) in front of `body`,
// which starts with the type byte.
std::string Header(const std::string& body) {
  std::string out;
  Put16(out, Crc32(body) & 0xFFFF);
  return out + body;
}

// ANSI name, NUL, then the Unicode form: a high byte, then groups of four characters, each group led
// by a flags byte whose 2-bit codes (2 = a UTF-16 unit follows, low byte first) come first-pair-high.
std::string UnicodeNameField(std::string_view name) {
  const std::wstring wide = win::Wide(name);
  std::u16string units;
  for (wchar_t c : wide) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp);
    }
  }
  std::string field(name);
  field += '\0';
  field += '\0';  // high byte, unused by code 2
  for (std::size_t i = 0; i < units.size(); i += 4) {
    unsigned char flags = 0;
    for (std::size_t k = 0; k < 4 && i + k < units.size(); ++k) flags |= static_cast<unsigned char>(2u << (6 - 2 * k));
    field += static_cast<char>(flags);
    for (std::size_t k = 0; k < 4 && i + k < units.size(); ++k) Put16(field, units[i + k]);
  }
  return field;
}

}  // namespace

std::uint32_t Crc32(std::string_view data) {
  static const std::array<std::uint32_t, 256> kTable = MakeTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) crc = kTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  const auto field = [](int v, int lo, int hi) { return static_cast<std::uint32_t>(v < lo ? lo : v > hi ? hi : v); };
  return field(year - 1980, 0, 127) << 25 | field(month, 1, 12) << 21 | field(day, 1, 31) << 16 |
         field(hour, 0, 23) << 11 | field(minute, 0, 59) << 5 | field(second, 0, 59) / 2;
}

std::string StoredRar(std::string_view name, std::string_view data, std::uint32_t dosTime) {
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  const std::string nameField = ascii ? std::string(name) : UnicodeNameField(name);

  std::string archive(kMarker, sizeof(kMarker));

  std::string main;
  main += static_cast<char>(kMainHeader);
  Put16(main, 0);       // flags
  Put16(main, 13);      // header size
  Put16(main, 0);       // reserved
  Put32(main, 0);       // reserved
  archive += Header(main);

  std::string file;
  file += static_cast<char>(kFileHeader);
  Put16(file, kFlagDataFollows | (ascii ? 0 : kFlagUnicodeName));
  Put16(file, static_cast<std::uint32_t>(32 + nameField.size()));
  Put32(file, static_cast<std::uint32_t>(data.size()));  // packed size
  Put32(file, static_cast<std::uint32_t>(data.size()));  // unpacked size
  file += static_cast<char>(kHostWin32);
  Put32(file, Crc32(data));
  Put32(file, dosTime);
  file += static_cast<char>(kUnpackVersion);
  file += static_cast<char>(kMethodStore);
  Put16(file, static_cast<std::uint32_t>(nameField.size()));
  Put32(file, kAttributeArchive);
  file += nameField;
  archive += Header(file);
  archive += data;

  std::string end;
  end += static_cast<char>(kEndHeader);
  Put16(end, kFlagOldVersionMayDelete);
  Put16(end, 7);
  archive += Header(end);
  return archive;
}

}  // namespace mkpatch
