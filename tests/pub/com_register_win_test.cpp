// COM-server self-registration with the commark helper DLL, which leaves a mark per call.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pub/Unt_Pub.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/file.h"
#include "win/text.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// The library is used through a copy in a scratch folder, and the mark file is that copy's path
// plus ".log". Each call adds one CRLF-ended line, so the second read shows both calls in their
// order.
TEST(RegisterServerDll, CallsTheEntryPointsOfTheLibrary) {
  ScratchDir dir;
  const std::string dll = dir / "\xB7\xFE\xCE\xF1.dll";  // 服务.dll
  ASSERT_TRUE(::CopyFileW(win::Wide(testing_support::BinaryDir() + "commark.dll").c_str(), win::Wide(dll).c_str(),
                          FALSE));
  RegisterServerDll(dll);
  EXPECT_EQ(ReadFileBytes(dll + ".log"), "register\r\n");
  UnregisterServerDll(dll);
  EXPECT_EQ(ReadFileBytes(dll + ".log"), "register\r\nunregister\r\n");
  EXPECT_EQ(::GetModuleHandleW(win::Wide(dll).c_str()), nullptr);  // freed again
  // Windows refuses to delete a file that a process still has loaded as a module, so this
  // succeeding is a second sign that the library was freed.
  EXPECT_TRUE(win::RemoveFile(dll));
}

// The three inputs fail at different points: the file cannot be opened, it cannot be loaded, or it
// loads but has neither entry point.
TEST(RegisterServerDll, NothingHappensWithoutALibraryOrEntryPoint) {
  ScratchDir dir;
  WriteFileBytes(dir / "text.dll", "not a library");
  const struct {
    const char* why;
    std::string file;
  } kCases[] = {
      {"missing file", dir / "missing.dll"},
      {"not a library", dir / "text.dll"},
      {"library without the entry points", testing_support::BinaryDir() + "showstate.exe"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Neither call may raise, and no mark file may appear, so each of these failures is passed
    // over without a call into the file.
    EXPECT_NO_THROW(RegisterServerDll(c.file));
    EXPECT_NO_THROW(UnregisterServerDll(c.file));
    EXPECT_FALSE(win::FileExists(c.file + ".log"));
  }
}

}  // namespace
