#include <gtest/gtest.h>

#include <string>

#include "save_object/SaveObjectUnit.h"
#include "support/scratch.h"
#include "vcl/exceptions.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

TSaveObject Carrying(const std::string& bytes) {
  TSaveObject object(nullptr);
  object.DataObject.ReadData(bytes);
  return object;
}

TEST(SaveToFile, WritesExactlyTheCarriedBytes) {
  const std::string carried("MZ\0\x90\xFF program", 14);
  const struct {
    const char* why;
    std::string bytes;
    const char* existing;  // nullptr: no file there yet
  } kCases[] = {
      {"new file", carried, nullptr},
      {"onto a longer file", carried, "a much longer file that was there before"},
      {"onto a shorter file", carried, "x"},
      {"empty block creates an empty file", "", nullptr},
      {"empty block empties a file", "", "old content"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    const std::string target = dir / "RVC_Compress.MV";
    if (c.existing) WriteFileBytes(target, c.existing);
    const TSaveObject object = Carrying(c.bytes);
    object.SaveToFile(target);
    EXPECT_EQ(ReadFileBytes(target), c.bytes);
    EXPECT_EQ(object.DataObject.WriteData(), c.bytes);  // the byte store is unchanged
  }
}

TEST(SaveToFile, TwiceOntoTwoPaths) {
  ScratchDir dir;
  const TSaveObject object = Carrying(std::string(70000, '\x5C') + "补");
  object.SaveToFile(dir / "a.MV");
  object.SaveToFile(dir / "文件夹b.MV");
  EXPECT_EQ(ReadFileBytes(dir / "a.MV"), object.DataObject.WriteData());
  EXPECT_EQ(ReadFileBytes(dir / "文件夹b.MV"), object.DataObject.WriteData());
}

TEST(SaveToFile, MissingFolderRaisesCreateError) {
  ScratchDir dir;
  const TSaveObject object = Carrying("x");
  EXPECT_THROW(object.SaveToFile(dir / "no such folder\\RVC_Compress.MV"), vcl::EFCreateError);
}

}  // namespace
