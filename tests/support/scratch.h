// Real resources for tests, removed when the object goes: a folder under %TEMP% and a registry key
// under HKLM\SOFTWARE. Paths and key paths are code-page-936 text.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class ScratchDir {
 public:
  // A new, empty folder under `parent` (ending with a backslash), by default under %TEMP%.
  explicit ScratchDir(const std::string& parent = "");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The folder, ending with a backslash.
  const std::string& path() const { return path_; }
  // path() + relative.
  std::string operator/(const std::string& relative) const { return path_ + relative; }

 private:
  std::string path_;
};

class ScratchHklmKey {
 public:
  ScratchHklmKey();  // a new key path below HKLM\SOFTWARE (created)
  ~ScratchHklmKey();
  ScratchHklmKey(const ScratchHklmKey&) = delete;
  ScratchHklmKey& operator=(const ScratchHklmKey&) = delete;
  // Relative to HKEY_LOCAL_MACHINE, without leading backslash, e.g. "SOFTWARE\SetupTests\k1234".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& sub) const { return path_ + "\\" + sub; }

 private:
  std::string path_;
};

// Whole-file helpers for tests.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Names of the files in `folder` (ending with a backslash), sorted; folders are left out.
std::vector<std::string> FilesIn(const std::string& folder);

// Registry helpers for tests (HKLM-relative paths, created as needed).
void SetRegString(const std::string& key, const std::string& value, const std::string& data);
void SetRegDword(const std::string& key, const std::string& value, unsigned long data);
std::string GetRegString(const std::string& key, const std::string& value);  // "" when missing
bool RegValueExists(const std::string& key, const std::string& value);
bool RegKeyPresent(const std::string& key);

// Records every message box of the application while alive and answers with `answer`.
class MessageBoxRecorder {
 public:
  struct Box {
    std::string text, caption;
    unsigned flags;
  };
  explicit MessageBoxRecorder(int answer = 1 /* IDOK */);
  ~MessageBoxRecorder();
  const std::vector<Box>& boxes() const { return boxes_; }
  void set_answer(int answer) { answer_ = answer; }

 private:
  std::vector<Box> boxes_;
  int answer_;
};

}  // namespace testing_support
