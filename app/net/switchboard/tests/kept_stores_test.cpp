#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "app/net/switchboard/files_fs_store.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;

Environment envOf(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(KeptStores, TheKeptFolderComesFromTheCacheVariables) {
  EXPECT_EQ(keptPathFor("routes", envOf({{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}})),
            fs::path("/c/zelko-doviridaz/routes"));
  EXPECT_EQ(keptPathFor("ledger", envOf({{"HOME", "/h"}})), fs::path("/h/.cache/zelko-doviridaz/ledger"));
  EXPECT_FALSE(keptPathFor("routes", envOf({{"XDG_CACHE_HOME", ""}, {"HOME", "/h"}})));
  EXPECT_FALSE(keptPathFor("routes", envOf({})));
}

TEST(KeptStores, KeysBecomeFileNamesThatStayInTheFolder) {
  EXPECT_EQ(FilesFsStore::fileName("used"), "used");
  EXPECT_EQ(FilesFsStore::fileName("a/b c"), "a_b_c");
  EXPECT_EQ(FilesFsStore::fileName("../x"), ".._x");
  EXPECT_EQ(FilesFsStore::fileName("."), "_.");
  EXPECT_EQ(FilesFsStore::fileName(".."), "_..");
  EXPECT_EQ(FilesFsStore::fileName(""), "_");
}

class FilesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kept-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(FilesStoreTest, AReadRightAfterAWriteSeesItAndFilesArePrivate) {
  FilesFsStore store(root / "routes");
  auto written = store.write("used", "{\"v\":1}");
  auto read = store.read("used");
  EXPECT_EQ(base::runUntilDone(read), "{\"v\":1}");
  base::runUntilDone(written);
  struct stat file {}, folder {};
  ASSERT_EQ(::stat((root / "routes" / "used").c_str(), &file), 0);
  ASSERT_EQ(::stat((root / "routes").c_str(), &folder), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  base::runUntilDone(store.write("used", ""));
  EXPECT_FALSE(fs::exists(root / "routes" / "used"));
  base::runUntilDone(store.write("never", ""));
  EXPECT_EQ(base::runUntilDone(store.read("never")), std::nullopt);
}

TEST_F(FilesStoreTest, AFailedWriteKeepsTheChainGoingAndTheOldFileWhole) {
  FilesFsStore store(root);
  base::runUntilDone(store.write("k", "old"));
  fs::create_directories(root / "blocked");
  // A key whose file is a folder cannot be written; the next write runs normally.
  auto bad = store.write("blocked", "x");
  auto good = store.write("k", "new");
  EXPECT_THROW(base::runUntilDone(bad), std::exception);
  base::runUntilDone(good);
  EXPECT_EQ(base::runUntilDone(store.read("k")), "new");
}

TEST_F(FilesStoreTest, WithoutAFolderNothingIsReadOrWritten) {
  FilesFsStore store(std::nullopt);
  base::runUntilDone(store.write("k", "v"));
  EXPECT_EQ(base::runUntilDone(store.read("k")), std::nullopt);
}

TEST(KeptStores, MemoryStoreCountsWritesAndKeepsTheEmptyText) {
  MemoryFsStore store;
  base::runUntilDone(store.write("k", ""));
  EXPECT_EQ(base::runUntilDone(store.read("k")), "");
  EXPECT_EQ(base::runUntilDone(store.read("x")), std::nullopt);
  EXPECT_EQ(store.writes(), 1u);
}

}  // namespace
}  // namespace net
