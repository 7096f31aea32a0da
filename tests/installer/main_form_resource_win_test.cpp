/*
 * Checks that Setup.exe holds the carried archiver program inside its TFRMMAIN RCDATA form
 * resource. It also checks that the running test program's own form resource writes those same
 * bytes to disk, once and again.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/main_form.h"
#include "support/paths.h"
#include "support/scratch.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using testing_support::BinaryDir;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

// Lets UniqueAny release a module with FreeLibrary when it goes out of scope; nullptr marks no
// module.
struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};

// The RCDATA resource TFRMMAIN of a program file, read as data.
std::string FormResourceOf(const std::string& program) {
  // LOAD_LIBRARY_AS_DATAFILE maps the file only to read its resources; none of its code runs.
  win::UniqueAny<ModuleTraits> module{::LoadLibraryExW(win::Wide(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
  // Every failure yields an empty string, which the caller asserts against.
  if (!module) return "";
  HRSRC info = ::FindResourceW(module.get(), win::Wide(kMainFormResourceName).c_str(), RT_RCDATA);
  if (!info) return "";
  HGLOBAL loaded = ::LoadResource(module.get(), info);
  const char* bytes = static_cast<const char*>(::LockResource(loaded));
  // The locked pointer is valid only while the module stays loaded, so the bytes are copied out
  // before it is freed.
  return bytes ? std::string(bytes, ::SizeofResource(module.get(), info)) : "";
}

const std::string& CarriedProgram() {
  // Read once, on first use, and shared by every test.
  static const std::string bytes = ReadFileBytes(BinaryDir() + SETUP_CARRIED_PROGRAM);
  return bytes;
}

TEST(MainFormResource, SetupCarriesTheArchiverProgram) {
  ASSERT_GT(CarriedProgram().size(), 1024u);
  // A size over 1 KiB and the "MZ" header show the file is a Windows executable, not an empty or
  // stray file.
  ASSERT_EQ(CarriedProgram().substr(0, 2), "MZ");
  const std::string form = FormResourceOf(BinaryDir() + "Setup.exe");
  ASSERT_FALSE(form.empty());
  int owner = 0;
  const auto svbjct1 = ReadMainForm(form, &owner);
  EXPECT_TRUE(svbjct1->DataObject.Store().Bytes() == CarriedProgram());
  EXPECT_EQ(svbjct1->ObjectSize, static_cast<int>(CarriedProgram().size()));
  EXPECT_EQ(svbjct1->ComponentCNName(), TSaveObject::kComponentCNName);
}

// The running program's own resource, written to disk as deployment does it.
TEST(MainFormResource, RunningProgramWritesItByteIdentical) {
  int owner = 0;
  const auto svbjct1 = ReadMainFormResource(&owner);
  ScratchDir dir;
  svbjct1->SaveToFile(dir / "RVC_Compress.MV");
  EXPECT_TRUE(ReadFileBytes(dir / "RVC_Compress.MV") == CarriedProgram());
  // A second save gives identical bytes, so saving does not use up the carried data.
  svbjct1->SaveToFile(dir / "second.MV");
  EXPECT_TRUE(ReadFileBytes(dir / "second.MV") == CarriedProgram());
}

}  // namespace
