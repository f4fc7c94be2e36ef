#include "base/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"

namespace base {
namespace {

namespace fs = std::filesystem;

class PrivateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-private-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  static mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  fs::path root_;
};

TEST_F(PrivateFileTest, WritesOwnerOnlyFilesAndFoldersAndReplacesWhole) {
  const mode_t old = ::umask(0);
  const fs::path folder = root_ / "a" / "b";
  ensurePrivateFolder(folder);
  EXPECT_EQ(modeOf(root_ / "a"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);

  writePrivateFile(folder / "f", std::string_view("first"));
  EXPECT_EQ(modeOf(folder / "f"), 0600u);
  writePrivateFile(folder / "f", std::string_view("second"));
  ::umask(old);
  EXPECT_EQ(readFileBytes(folder / "f"), bytesOf("second"));
  // No temp files are left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(PrivateFileTest, TightensAnExistingFolderAndRefusesALinkInItsPlace) {
  fs::create_directory(root_ / "open");
  fs::permissions(root_ / "open", fs::perms::all);
  ensurePrivateFolder(root_ / "open");
  EXPECT_EQ(modeOf(root_ / "open"), 0700u);

  fs::create_directory_symlink(root_ / "open", root_ / "link");
  EXPECT_THROW(ensurePrivateFolder(root_ / "link"), zelko::Failure);
}

TEST_F(PrivateFileTest, FailedWriteKeepsTheOldFile) {
  writePrivateFile(root_ / "f", std::string_view("kept"));
  EXPECT_THROW(writePrivateFile(root_ / "missing" / "f", std::string_view("x")), zelko::Failure);
  // A folder standing where the file should go cannot be replaced by rename.
  fs::create_directory(root_ / "d");
  EXPECT_THROW(writePrivateFile(root_ / "d", std::string_view("x")), zelko::Failure);
  EXPECT_EQ(readFileBytes(root_ / "f"), bytesOf("kept"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
  EXPECT_EQ(readFileBytes(root_ / "nothing"), std::nullopt);
}

}  // namespace
}  // namespace base
