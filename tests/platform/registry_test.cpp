/*
 * Runs FileRegistry on real files, each fixture test in a temporary directory of its own. What one
 * object commits is read back by a second on the same path, so the file format is tested and not
 * just the memory copy.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "platform/registry.h"

using namespace kolvane::platform;
namespace fs = std::filesystem;

namespace {

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kolvane-registry-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // "sub" is not created here, so writing to path_ has to make the missing parent directory.
    path_ = (dir_ / "sub" / "registry").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

TEST_F(RegistryFile, ValuesSurviveCommitAndReload) {
  {
    FileRegistry reg(path_);
    ASSERT_EQ(reg.SetValue(u"CLSID\\{X}\\InprocServer32", u"", u"/lib/libkolvane.so"), S_OK);
    ASSERT_EQ(reg.SetValue(u"CLSID\\{X}\\InprocServer32", u"ThreadingModel", u"Apartment"), S_OK);
    // The = in the name and the line break, backslash and ] in the value must not be taken for
    // file syntax.
    ASSERT_EQ(reg.SetValue(u"Odd", u"a=b", u"line\nbreak\\ and ]"), S_OK);
    ASSERT_EQ(reg.Commit(), S_OK);
  }
  FileRegistry reg(path_);
  EXPECT_FALSE(reg.load_failed());
  // Set in upper case, found in lower case: key lookup ignores case.
  EXPECT_EQ(reg.GetValue(u"clsid\\{x}\\inprocserver32", u""), u"/lib/libkolvane.so");
  EXPECT_EQ(reg.GetValue(u"CLSID\\{X}\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(reg.GetValue(u"Odd", u"a=b"), u"line\nbreak\\ and ]");
  EXPECT_TRUE(reg.KeyExists(u"CLSID"));
}

TEST_F(RegistryFile, DeleteTreeRemovesOnlyTheSubtree) {
  FileRegistry reg(path_);
  reg.SetValue(u"CLSID\\{A}\\ProgID", u"", u"a");
  // A plain prefix comparison would delete this key too; the match must end at a separator.
  reg.SetValue(u"CLSID\\{A}B", u"", u"sibling with the same prefix");
  reg.SetValue(u"CLSID\\{B}", u"", u"b");
  ASSERT_EQ(reg.DeleteTree(u"CLSID\\{A}"), S_OK);
  EXPECT_FALSE(reg.KeyExists(u"CLSID\\{A}"));
  EXPECT_FALSE(reg.KeyExists(u"CLSID\\{A}\\ProgID"));
  EXPECT_TRUE(reg.KeyExists(u"CLSID\\{A}B"));
  EXPECT_TRUE(reg.KeyExists(u"CLSID\\{B}"));
  EXPECT_EQ(reg.DeleteTree(u"Absent"), S_OK);
}

TEST_F(RegistryFile, MalformedFileIsReported) {
  // A value line before any key line.
  ASSERT_TRUE(WriteFileAtomically(path_, "value-without-key=1\n"));
  FileRegistry reg(path_);
  EXPECT_TRUE(reg.load_failed());
}

}  // namespace

// A failed read must leave the caller's string as it was.
TEST(FileUtil, ReadWholeFileRefusesADirectoryAndAMissingFile) {
  std::string contents = "kept";
  EXPECT_FALSE(ReadWholeFile(fs::temp_directory_path().string(), contents));
  EXPECT_FALSE(ReadWholeFile("/nonexistent/kolvane/file", contents));
  EXPECT_EQ(contents, "kept");
}
