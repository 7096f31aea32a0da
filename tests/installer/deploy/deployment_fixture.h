// A deployment under Wine: scratch installations with registry installation keys, a package made by
// the package builder, and the main window object with the carried archiver.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "installer/Unt_Main.h"
#include "installer/Unt_Pb.h"
#include "installer/messages.h"
#include "mkpatch/package_builder.h"
#include "mkpatch/stored_rar.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/file.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace deploy_test {

using testing_support::FilesIn;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The carried archiver as the build makes it.
inline std::string ArchiverBytes() { return ReadFileBytes(testing_support::BinaryDir() + "RVC_Compress.exe"); }

// A payload file whose segment the builder stores; the content defaults to a text naming the file.
inline mkpatch::PayloadFile Stored(mkpatch::PayloadFile file, std::string content = {}) {
  if (content.empty()) content = "content of " + file.name;
  file.segment = mkpatch::StoredRar(file.name, content, mkpatch::DosTime(2024, 1, 2, 3, 4, 6));
  return file;
}

inline std::string Content(const std::string& name) { return "content of " + name; }

// As Stored, with the last data byte flipped: the CRC no longer matches, the archiver extracts nothing.
inline mkpatch::PayloadFile Damaged(mkpatch::PayloadFile file, std::string content = {}) {
  file = Stored(std::move(file), std::move(content));
  file.segment[file.segment.size() - 8] ^= 0x55;  // the end block is the last 7 bytes
  return file;
}

// Read-only, hidden and system of a file.
inline DWORD KeptAttributes(const std::string& path) {
  return ::GetFileAttributesW(win::Wide(path).c_str()) &
         (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// The entries of this month's log whose message satisfies `match`.
template <class Match>
int LogEntriesWhere(Match match) {
  wchar_t windows[MAX_PATH];
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char month[16];
  std::snprintf(month, sizeof(month), "%04u%02u", now.wYear, now.wMonth);
  const std::string log =
      ReadFileBytes(win::IncludeTrailingBackslash(win::Narrow(windows)) + "MVTaxlog\\" + month + "log.txt");
  int count = 0;
  for (std::size_t at = 0; (at = log.find("\r\n\r\n", at)) != std::string::npos;) {
    at += 4;
    const std::size_t next = log.find("\r\n\r\n", at);
    const std::string entry = log.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const std::size_t blanks = entry.find("    ");
    if (blanks != std::string::npos && match(std::string_view(entry).substr(blanks + 4))) ++count;
  }
  return count;
}

// The entries of this month's log whose message is exactly `message`.
inline int LogEntries(const std::string& message) {
  return LogEntriesWhere([&](std::string_view m) { return m == message; });
}

inline std::string IniValue(const std::string& file, const std::string& section, const std::string& ident) {
  wchar_t buffer[512];
  const DWORD length = ::GetPrivateProfileStringW(win::Wide(section).c_str(), win::Wide(ident).c_str(), L"", buffer,
                                                  512, win::Wide(file).c_str());
  return win::Narrow(std::wstring_view(buffer, length));
}

// Lines of a text file, without their line breaks.
inline std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string text = ReadFileBytes(path);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

using Paths = std::vector<std::string>;

// `path` opened for reading with `share`; closed when the handle goes.
inline win::UniqueHfile Hold(const std::string& path, DWORD share) {
  return win::UniqueHfile{
      ::CreateFileW(win::Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)};
}

// The log entry of a copy or put-in-place of `target` that did not happen for `error`.
inline std::string NotReplaced(const std::string& target, DWORD error) {
  return target + msg::kFailedSuffix + win::SysErrorMessage(error);
}

inline int NotReplacedEntries(const std::string& target) {
  const std::string prefix = target + msg::kFailedSuffix;
  return LogEntriesWhere([&](std::string_view m) { return m.starts_with(prefix); });
}

// `size` bytes that tell old from new at every offset.
inline std::string Pattern(const std::string& tag, std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += tag + std::to_string(i) + ";";
  bytes.resize(size);
  return bytes;
}

inline Paths Sorted(Paths names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A program of our own started by path; ended (if still running) when the object goes.
class Started {
 public:
  explicit Started(const std::string& exe) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    std::wstring commandW = L"\"" + win::Wide(exe) + L"\"";
    if (::CreateProcessW(nullptr, commandW.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
      ::CloseHandle(pi_.hThread);
  }
  ~Started() {
    if (pi_.hProcess) {
      ::TerminateProcess(pi_.hProcess, 1);
      ::CloseHandle(pi_.hProcess);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  bool EndsWithin(DWORD ms) const { return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0; }

 private:
  PROCESS_INFORMATION pi_{};
};

class Deployment : public ::testing::Test {
 protected:
  void SetUp() override {
    // svbjct1 comes from the form resource linked into the test program: the carried archiver
    form_ = std::make_unique<TfrmMain>();
    archiver_ = ArchiverBytes();
    ASSERT_FALSE(archiver_.empty()) << "the carried archiver is missing";
    ASSERT_EQ(form_->svbjct1->DataObject.Store().Bytes(), archiver_);
    form_->PatchName = "P 1";
    form_->ProductVersion = "3.1.0";
  }

  // An installation of key `name`: its installation key holds Path = scratch + `base` + "\" (created)
  // and, for a green one, ISGreen = "1". Fills the key maps as the manifest reader does. Returns the
  // key folder.
  std::string AddKey(const std::string& name, const std::string& base, const std::string& sub = "",
                     bool green = false) {
    return AddKeyAt(name, dir_ / base + "\\", sub, green);
  }
  // As AddKey, with the base folder anywhere (ending with a backslash).
  std::string AddKeyAt(const std::string& name, const std::string& baseFolder, const std::string& sub = "",
                       bool green = false) {
    const std::string regKey = reg_ / name;
    win::ForceDirectories(baseFolder);
    testing_support::SetRegString(regKey, "Path", baseFolder);
    if (green) testing_support::SetRegString(regKey, "ISGreen", "1");
    const std::string keyFolder = sub.empty() ? baseFolder : baseFolder + sub + "\\";
    form_->KeyFolders->SetValue("KEY" + name, baseFolder);
    form_->KeyFolders->SetValue(name, keyFolder);
    form_->KeyRegKeys->SetValue(name, regKey);
    return keyFolder;
  }

  // Builds the package and deploys its Files element; returns the error text.
  std::string Deploy(std::vector<mkpatch::PayloadFile> files) {
    mkpatch::Package package;
    package.image = "MZ image of the installer";
    package.files = std::move(files);
    std::string error;
    const auto built = mkpatch::BuildPackage(package, error);
    EXPECT_TRUE(built) << error;
    if (!built) return error;
    root_ = built->root;
    form_->PackageStream->Assign(built->bytes);
    return DeployElement(*root_.children.at(0).FirstElement("Files"));
  }
  std::string DeployElement(const pkg::XmlNode& files) {
    std::string error;
    form_->DeployFiles(progress_, files, error);
    return error;
  }
  pkg::XmlNode& FilesElement() { return *const_cast<pkg::XmlNode*>(root_.children.at(0).FirstElement("Files")); }

  std::vector<std::string> RunList() const { return form_->RunList->Items(); }
  std::vector<std::string> Before() const { return form_->ScriptsBeforeIndex->Items(); }
  std::vector<std::string> After() const { return form_->ScriptsAfterIndex->Items(); }

  testing_support::ScratchDir dir_;
  testing_support::ScratchHklmKey reg_;
  std::unique_ptr<TfrmMain> form_;
  TPbFrm progress_;
  std::string archiver_;
  pkg::XmlNode root_;
};

}  // namespace deploy_test
