#include "app/desktop/standalone/standalone_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/desktop/platform/memory_secret_store.h"
#include "base/json.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class StandaloneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("standalone-files-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "tmp");
    folder_ = root_ / "data" / "standalone";
    keys_->refuse(true);
  }
  void TearDown() override { fs::remove_all(root_); }

  StandaloneFiles files() { return StandaloneFiles(folder_, keys_, root_ / "tmp"); }
  fs::path misplaced() { return root_ / "tmp" / "Library" / "Application Support" / "Zelko Doviridaz"; }

  fs::path root_;
  fs::path folder_;
  std::shared_ptr<MemorySecretStore> keys_ = std::make_shared<MemorySecretStore>();
};

TEST_F(StandaloneFilesTest, WipeDeletesOnlyTheStoresOwnFiles) {
  struct Case {
    const char* name;
    bool wiped;
  };
  const Case cases[] = {
      {"standalone.json", true},
      {"standalone.json.new", true},
      {"standalone.json.unreadable-1700000000000", true},
      {"standalone.json.tmp-abcdef123456", true},
      {"standalone.json.unreadable-", false},
      {"standalone.json.unreadable-12x", false},
      {"identity.key", true},
      {"identity.key.new", true},
      {"secret-names.json", true},
      {"secret-api_key2.key", true},
      {"secret-api_key2.key.new", true},
      {"secret-Token.key", false},
      {"secret-.key", false},
      {"notes.txt", false},
      {"standalone.json.bak", false},
  };
  auto store = files();
  store.open();
  for (const Case& c : cases)
    put(folder_ / c.name, "x");
  base::runUntilDone(store.wipe());
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(folder_ / c.name), !c.wiped) << c.name;
  EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(StandaloneFilesTest, SecretNamesLoseEveryCharacterOutsideLowerLettersDigitsAndUnderscore) {
  EXPECT_EQ(StandaloneFiles::cleanName("Api-Key_2!"), "piey_2");
  auto store = files();
  store.open();
  base::runUntilDone(store.writeSecret("Api-Key_2!", "v"));
  EXPECT_EQ(readAll(folder_ / "secret-piey_2.key"), "v");
  put(folder_ / "secret-Token.key", "stays");
  base::runUntilDone(store.wipe());
  EXPECT_FALSE(fs::exists(folder_ / "secret-piey_2.key"));
  EXPECT_TRUE(fs::exists(folder_ / "secret-Token.key"));
}

TEST_F(StandaloneFilesTest, AKeyStoreThatTakesEverythingLeavesOnlyTheNamesOnDisk) {
  keys_->refuse(false);
  auto store = files();
  store.open();
  base::runUntilDone(store.writeIdentity(std::string(64, 'a')));
  base::runUntilDone(store.writeSecret("token", "s3cret"));
  EXPECT_FALSE(fs::exists(folder_ / "identity.key"));
  EXPECT_FALSE(fs::exists(folder_ / "secret-token.key"));
  EXPECT_EQ(base::Json::parse(readAll(folder_ / "secret-names.json")), base::Json::array({"token"}));
  EXPECT_EQ(base::runUntilDone(store.readSecret("token")), "s3cret");
  EXPECT_EQ(keys_->entries().at("standalone-secret-token"), "s3cret");

  // A later wipe clears the key store too, also for a secret dropped before.
  base::runUntilDone(store.deleteSecret("token"));
  base::runUntilDone(store.writeSecret("token", "again"));
  auto fresh = files();
  base::runUntilDone(fresh.wipe());
  EXPECT_TRUE(keys_->entries().empty());
}

TEST_F(StandaloneFilesTest, FilesTakeOverWhenTheKeyStoreRefusesAndAreOwnerOnly) {
  auto store = files();
  store.open();
  base::runUntilDone(store.writeIdentity(std::string(64, 'b') + "\n"));
  base::runUntilDone(store.writeSecret("token", "line\n"));
  for (const char* name : {"identity.key", "secret-token.key", "secret-names.json"}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  // A secret comes back exactly as kept; the identity without surrounding white space.
  EXPECT_EQ(base::runUntilDone(store.readSecret("token")), "line\n");
  EXPECT_EQ(base::runUntilDone(store.readIdentity()), std::string(64, 'b'));
  base::runUntilDone(store.deleteSecret("token"));
  EXPECT_FALSE(fs::exists(folder_ / "secret-token.key"));
  EXPECT_EQ(base::runUntilDone(store.readSecret("token")), std::nullopt);
}

TEST_F(StandaloneFilesTest, AnImportedIdentityTakenByTheKeyStoreRemovesTheOldFile) {
  auto store = files();
  store.open();
  base::runUntilDone(store.writeIdentity(std::string(64, 'c')));
  ASSERT_TRUE(fs::exists(folder_ / "identity.key"));
  keys_->refuse(false);
  base::runUntilDone(store.writeIdentity(std::string(64, 'd'), true));
  EXPECT_FALSE(fs::exists(folder_ / "identity.key"));
  EXPECT_EQ(base::runUntilDone(store.readIdentity()), std::string(64, 'd'));
}

TEST_F(StandaloneFilesTest, TheMisplacedStoreIsCopiedOnlyWhenThereIsNoneAndStaysWhereItWas) {
  fs::create_directories(misplaced());
  fs::permissions(root_ / "tmp" / "Library", fs::perms(0700));
  fs::permissions(root_ / "tmp" / "Library" / "Application Support", fs::perms(0700));
  fs::permissions(misplaced(), fs::perms(0700));
  put(misplaced() / "standalone.json", R"({"prefs":{"a":"1"}})");
  put(misplaced() / "identity.key", std::string(64, 'e'));
  put(misplaced() / "other.txt", "never");

  auto store = files();
  store.open();
  EXPECT_EQ(store.readState(), R"({"prefs":{"a":"1"}})");
  EXPECT_EQ(readAll(folder_ / "identity.key"), std::string(64, 'e'));
  EXPECT_FALSE(fs::exists(folder_ / "other.txt"));
  EXPECT_TRUE(fs::exists(misplaced() / "standalone.json"));

  // With a store in place the misplaced folder is never looked at again.
  store.writeState("{}");
  put(misplaced() / "standalone.json", R"({"prefs":{"b":"2"}})");
  files().open();
  EXPECT_EQ(store.readState(), "{}");

  base::runUntilDone(store.wipe());
  EXPECT_FALSE(fs::exists(misplaced() / "standalone.json"));
  EXPECT_FALSE(fs::exists(misplaced() / "identity.key"));
  EXPECT_TRUE(fs::exists(misplaced() / "other.txt"));
}

TEST_F(StandaloneFilesTest, AMisplacedFolderThatOthersCouldWriteIsNotTrusted) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> spoil;
  };
  const Case cases[] = {
      {"writable by all", [](const fs::path& folder) { fs::permissions(folder, fs::perms(0777)); }},
      {"a parent writable by the group",
       [](const fs::path& folder) { fs::permissions(folder.parent_path(), fs::perms(0770)); }},
      {"another user's",
       [](const fs::path& folder) {
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         }
       }},
      {"a link to a folder",
       [](const fs::path& folder) {
         fs::rename(folder, folder.parent_path() / "real");
         fs::create_directory_symlink(folder.parent_path() / "real", folder);
       }},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "another user's" && ::geteuid() != 0) continue;
    fs::remove_all(root_ / "tmp" / "Library");
    fs::remove_all(root_ / "data");
    fs::create_directories(misplaced());
    for (fs::path p = misplaced(); p != root_ / "tmp"; p = p.parent_path())
      fs::permissions(p, fs::perms(0700));
    put(misplaced() / "standalone.json", R"({"planted":true})");
    c.spoil(misplaced());
    auto store = files();
    store.open();
    EXPECT_EQ(store.readState(), std::nullopt) << c.what;
    EXPECT_TRUE(fs::is_directory(folder_)) << c.what;
  }
}

TEST_F(StandaloneFilesTest, AnUnreadableStoreIsSetAsideWithoutReplacingAnother) {
  auto store = files();
  store.open();
  EXPECT_EQ(store.unreadableState(), std::nullopt);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Every name of the next moments is taken already: none of them may be lost.
  for (std::int64_t at = now; at < now + 300; ++at)
    put(folder_ / ("standalone.json.unreadable-" + std::to_string(at)), std::to_string(at));
  store.writeState("garbage");
  const auto aside = store.unreadableState();
  ASSERT_TRUE(aside);
  EXPECT_EQ(readAll(*aside), "garbage");
  EXPECT_FALSE(fs::exists(folder_ / "standalone.json"));
  for (std::int64_t at = now; at < now + 300; ++at)
    ASSERT_EQ(readAll(folder_ / ("standalone.json.unreadable-" + std::to_string(at))), std::to_string(at));
  EXPECT_TRUE(StandaloneFiles::wipes(aside->filename().string()));
}

// A store write killed at any moment leaves the old store or the new one, whole.
TEST_F(StandaloneFilesTest, AKilledWriteLeavesAWholeStore) {
  auto store = files();
  store.open();
  const std::string a = base::Json{{"prefs", {{"v", std::string(400000, 'a')}}}}.dump();
  const std::string b = base::Json{{"prefs", {{"v", std::string(400000, 'b')}}}}.dump();
  store.writeState(a);
  for (int round = 0; round < 6; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i)
        store.writeState(i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + round * 7));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::optional<std::string> kept = store.readState();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(*kept == a || *kept == b) << "round " << round << ": " << kept->size() << " bytes";
  }
  // What a killed write left behind goes with the account.
  base::runUntilDone(store.wipe());
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace desktop
