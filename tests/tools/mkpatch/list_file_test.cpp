#include "mkpatch/list_file.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseListFile, ReadsEntries) {
  const char* text =
      "\xEF\xBB\xBF# a patch\r\n"
      "product pd_name=\"\xe7\xa8\x8e\xe5\x8a\xa1 V3\" pd_version=3.1 soft_version=3.1.0 pd_type=1 area_code= "
      "area_name= pt_ismodel=0 pt_name=P1 regkey=\"SOFTWARE\\A,SOFTWARE\\B\"\r\n"
      "\n"
      "key name=c01 val=SOFTWARE\\T\\c01 path=Tax\n"
      "  file name=\"a b.exe\" source=\"bin/a b.exe\" isrun=1 path=\\bin key=\"c01, c02\"\n"
      "file name=x.txt rar=x.rar isdata=1 iskeypath=1 key=c01 path=\"say \"\"hi\"\"\"\n";
  std::string error;
  const auto list = mkpatch::ParseListFile(text, error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->product.pd_name, "\xcb\xb0\xce\xf1 V3");  // 税务, now code page 936
  EXPECT_EQ(list->product.regkey, "SOFTWARE\\A,SOFTWARE\\B");
  EXPECT_FALSE(list->product.pt_ismodel);
  ASSERT_EQ(list->keys.size(), 1u);
  EXPECT_EQ(list->keys[0].val, "SOFTWARE\\T\\c01");
  ASSERT_EQ(list->files.size(), 2u);
  EXPECT_EQ(list->files[0].file.name, "a b.exe");
  EXPECT_EQ(list->files[0].source, "bin/a b.exe");
  EXPECT_TRUE(list->files[0].file.isrun);
  EXPECT_EQ(list->files[0].file.path, "\\bin");
  EXPECT_EQ(list->files[0].file.key, "c01, c02");
  EXPECT_EQ(list->files[1].rar, "x.rar");
  EXPECT_TRUE(list->files[1].file.isdata && list->files[1].file.iskeypath);
  EXPECT_FALSE(list->files[1].file.isrun);
  EXPECT_EQ(list->files[1].file.path, "say \"hi\"");
}

TEST(ParseListFile, Errors) {
  const struct {
    const char* why;
    const char* text;
    const char* error;
  } kCases[] = {
      {"no product", "key name=a val=b path=\n", "no product line"},
      {"unknown entry", "product pt_name=a\nfiles name=a\n", "line 2: unknown entry \"files\""},
      {"unknown word", "product pt_nam=a\n", "line 1: unknown word pt_nam"},
      {"word without value", "product pt_name\n", "line 1: expected name=value at \"pt_name\""},
      {"unclosed quote", "product pt_name=\"a\n", "line 1: unclosed quote in pt_name"},
      {"flag not 0 or 1", "product pt_ismodel=yes\n", "line 1: pt_ismodel must be 0 or 1"},
      {"file without source", "product\nfile name=a key=k\n", "line 2: a file needs either source= or rar="},
      {"file with both", "product\nfile name=a source=a rar=b\n", "line 2: a file needs either source= or rar="},
      {"file without name", "product\nfile source=a\n", "line 2: a file needs a name"},
      {"not UTF-8", "product pt_name=\xff\n", "line 1: pt_name is not UTF-8"},
      {"two products", "product\nproduct\n", "line 2: a second product line"},
      {"duplicate word", "product pt_name=a pt_name=b\n", "line 1: duplicate pt_name"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string error;
    EXPECT_FALSE(mkpatch::ParseListFile(c.text, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
