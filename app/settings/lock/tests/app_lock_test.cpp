#include "app/settings/lock/app_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/desktop/platform/memory_secret_store.h"
#include "app/settings/lock/folder_lock_store.h"
#include "app/settings/lock/pin_hash.h"
#include "base/bytes.h"

namespace settings {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class MemoryLockStore : public AppLockStore {
 public:
  base::Task<std::optional<std::string>> read() override { co_return text; }
  base::Task<void> write(std::string next) override {
    if (refusing) throw std::runtime_error("refused");
    ++writes;
    text = next.empty() ? std::nullopt : std::optional<std::string>(next);
    co_return;
  }
  std::optional<fs::path> folder() const override { return std::nullopt; }

  std::optional<std::string> text;
  bool refusing = false;
  int writes = 0;
};

// A record for `pin` with cheap Argon2 parameters, so tests of many tries stay quick.
LockRecord cheapRecord(const std::string& pin, std::int64_t after = 60) {
  const base::Bytes salt(16, 7);
  const base::Bytes hash = base::runUntilDone(PinHash::of(pin, salt, 64, 1));
  LockRecord record;
  record.salt = base::toHex(salt);
  record.hash = base::toHex(hash);
  record.m = 64;
  record.t = 1;
  record.after = after;
  return record;
}

class AppLockTest : public ::testing::Test {
 protected:
  std::shared_ptr<AppLock> withRecord(const LockRecord& record) {
    store->text = record.text();
    auto made = std::make_shared<AppLock>(store, nullptr, &clock);
    base::runUntilDone(made->load());
    return made;
  }
  bool check(AppLock& lock, const std::string& pin) { return base::runUntilDone(lock.check(pin)); }
  LockRecord stored() const { return *LockRecord::tryParse(store->text); }

  base::FakeClock clock;
  std::shared_ptr<MemoryLockStore> store = std::make_shared<MemoryLockStore>();
};

TEST_F(AppLockTest, NoRecordMeansNoLock) {
  auto lock = std::make_shared<AppLock>(store, nullptr, &clock);
  base::runUntilDone(lock->load());
  EXPECT_FALSE(lock->locked());
  EXPECT_TRUE(check(*lock, "0000"));
  store->text = "{\"kdf\":\"pbkdf2\"}";
  base::runUntilDone(lock->load());
  EXPECT_FALSE(lock->record());
  EXPECT_FALSE(lock->locked());
}

TEST_F(AppLockTest, WrongTriesGrowAWaitThatSurvivesARestart) {
  auto lock = withRecord(cheapRecord("2468"));
  EXPECT_TRUE(lock->locked());
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FALSE(check(*lock, "1111"));
    EXPECT_EQ(lock->wait(), 0ms) << i;
  }
  EXPECT_FALSE(check(*lock, "1111"));
  EXPECT_EQ(lock->wait(), 30s);
  EXPECT_EQ(stored().fails, 5);
  EXPECT_EQ(stored().until, clock.epochMs() + 30'000);

  // Within the wait even the right PIN is refused and not counted.
  EXPECT_FALSE(check(*lock, "2468"));
  EXPECT_EQ(stored().fails, 5);

  // A restart (a new lock over the same store) keeps the count and the wait.
  auto restarted = std::make_shared<AppLock>(store, nullptr, &clock);
  base::runUntilDone(restarted->load());
  EXPECT_TRUE(restarted->locked());
  EXPECT_EQ(restarted->wait(), 30s);

  const std::vector<std::pair<int, std::chrono::milliseconds>> steps = {
      {6, 60s}, {7, 300s}, {8, 900s}, {9, 3600s}, {10, 3600s}};
  for (auto [fails, pause] : steps) {
    clock.advance(restarted->wait());
    EXPECT_FALSE(check(*restarted, "1111"));
    EXPECT_EQ(stored().fails, fails);
    EXPECT_EQ(restarted->wait(), pause) << fails;
  }

  clock.advance(restarted->wait());
  const int writesBefore = store->writes;
  EXPECT_TRUE(base::runUntilDone(restarted->unlockWith("2468")));
  EXPECT_FALSE(restarted->locked());
  EXPECT_EQ(stored().fails, 0);
  EXPECT_EQ(stored().until, 0);
  EXPECT_EQ(store->writes, writesBefore + 1);
  // Right again with nothing to clear: nothing is written.
  EXPECT_TRUE(check(*restarted, "2468"));
  EXPECT_EQ(store->writes, writesBefore + 1);
}

TEST_F(AppLockTest, AClockSetBackNeverLengthensTheWait) {
  LockRecord record = cheapRecord("2468");
  record.fails = 5;
  record.until = clock.epochMs() + 10 * 3600'000;
  auto lock = withRecord(record);
  EXPECT_EQ(lock->wait(), 30s);
}

TEST_F(AppLockTest, WaitWords) {
  const std::vector<std::pair<std::chrono::milliseconds, std::string>> cases = {
      {500ms, "1 second"}, {59900ms, "59 seconds"}, {60s, "1 minute"},
      {61s, "2 minutes"},  {3600s, "60 minutes"},   {2s, "2 seconds"},
  };
  for (const auto& [wait, words] : cases)
    EXPECT_EQ(AppLock::waitWords(wait), words);
}

TEST_F(AppLockTest, SetPinKeepsChoicesAndClearsTries) {
  LockRecord record = cheapRecord("2468", 300);
  record.bio = true;
  record.fails = 3;
  auto lock = withRecord(record);
  EXPECT_THROW(base::runUntilDone(lock->setPin("12")), std::invalid_argument);
  base::runUntilDone(lock->setPin("13579"), 30s);
  const LockRecord now = stored();
  EXPECT_EQ(now.after, 300);
  EXPECT_TRUE(now.bio);
  EXPECT_EQ(now.fails, 0);
  EXPECT_EQ(now.m, 19456);
  EXPECT_EQ(now.t, 2);
  EXPECT_EQ(now.salt.size(), 32u);
  EXPECT_EQ(now.hash.size(), 64u);
  EXPECT_EQ(store->text->find("13579"), std::string::npos);
  EXPECT_TRUE(lock->locked());  // setPin does not open a locked app
  EXPECT_TRUE(base::runUntilDone(lock->unlockWith("13579"), 30s));

  // A store that refuses leaves everything as it was.
  store->refusing = true;
  const LockRecord before = *lock->record();
  EXPECT_THROW(base::runUntilDone(lock->setPin("0000"), 30s), std::runtime_error);
  EXPECT_EQ(*lock->record(), before);
  EXPECT_THROW(base::runUntilDone(lock->remove()), std::runtime_error);
  EXPECT_TRUE(lock->record());
  store->refusing = false;
  base::runUntilDone(lock->remove());
  EXPECT_FALSE(lock->record());
  EXPECT_FALSE(store->text);
}

TEST_F(AppLockTest, ChoicesChangeOnlyForRealChanges) {
  auto lock = withRecord(cheapRecord("2468"));
  const int writes = store->writes;
  base::runUntilDone(lock->setAfter(120));
  base::runUntilDone(lock->setAfter(60));
  base::runUntilDone(lock->setBiometric(false));
  EXPECT_EQ(store->writes, writes);
  base::runUntilDone(lock->setAfter(300));
  EXPECT_EQ(stored().after, 300);
  // A failed write is ignored; the choice holds in memory.
  store->refusing = true;
  base::runUntilDone(lock->setAfter(0));
  EXPECT_EQ(lock->record()->after, 0);
}

TEST_F(AppLockTest, ARecordReplacedWhileHashingDropsTheCheck) {
  auto lock = withRecord(cheapRecord("2468"));
  auto pending = lock->check("1111");
  base::runUntilDone(lock->setAfter(300));  // replaces the record while the hash runs
  EXPECT_FALSE(base::runUntilDone(pending));
  EXPECT_EQ(lock->record()->fails, 0);
}

TEST_F(AppLockTest, TimeAway) {
  auto lock = withRecord(cheapRecord("2468", 0));
  ASSERT_TRUE(base::runUntilDone(lock->unlockWith("2468")));
  lock->away();
  EXPECT_TRUE(lock->locked());

  ASSERT_TRUE(base::runUntilDone(lock->unlockWith("2468")));
  lock->away(true);
  EXPECT_FALSE(lock->locked());
  clock.advance(9s);
  EXPECT_FALSE(lock->locked());
  clock.advance(1s);
  EXPECT_TRUE(lock->locked());

  // After 300 s: 200 s behind another window, then hidden, locks 300 s after first going away.
  ASSERT_TRUE(base::runUntilDone(lock->unlockWith("2468")));
  base::runUntilDone(lock->setAfter(300));
  lock->away(true);
  clock.advance(200s);
  lock->away(false);
  clock.advance(99s);
  EXPECT_FALSE(lock->locked());
  clock.advance(1s);
  EXPECT_TRUE(lock->locked());

  // Back in time: returning within the time stays open; returning late locks.
  ASSERT_TRUE(base::runUntilDone(lock->unlockWith("2468")));
  lock->away();
  clock.advance(100s);
  lock->back();
  EXPECT_FALSE(lock->locked());
  lock->lockNow();
  EXPECT_TRUE(lock->locked());
}

TEST_F(AppLockTest, BiometricIsNeverOfferedOnThisDesktop) {
  LockRecord record = cheapRecord("2468");
  record.bio = true;
  auto lock = withRecord(record);
  EXPECT_FALSE(lock->biometricReady());
  EXPECT_FALSE(base::runUntilDone(lock->unlockWithBiometric()));
  EXPECT_TRUE(lock->locked());
}

TEST(FolderLockStore, RecordGoesToTheKeyStoreOrAPrivateFile) {
  const fs::path folder = fs::temp_directory_path() / ("lock-store-" + std::to_string(::getpid())) / "data";
  fs::remove_all(folder.parent_path());
  auto keys = std::make_shared<desktop::MemorySecretStore>();
  FolderLockStore store(folder, keys);
  EXPECT_FALSE(base::runUntilDone(store.read()));

  base::runUntilDone(store.write("{\"x\":1}"));
  std::ifstream in(store.file());
  std::string onDisk((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(onDisk, "keychain");
  EXPECT_EQ(keys->entries().at("app-lock"), "{\"x\":1}");
  EXPECT_EQ(base::runUntilDone(store.read()), "{\"x\":1}");

  base::runUntilDone(store.write(""));
  EXPECT_FALSE(fs::exists(store.file()));
  EXPECT_TRUE(keys->entries().empty());

  // "keychain" with nothing in the key store reads as no lock.
  base::runUntilDone(store.write("{\"x\":1}"));
  keys->refuse(true);
  EXPECT_FALSE(base::runUntilDone(store.read()));
  // A key store that refuses: the record itself goes into the owner-only file.
  base::runUntilDone(store.write("{\"x\":2}"));
  EXPECT_EQ(base::runUntilDone(store.read()), "{\"x\":2}");
  EXPECT_EQ(fs::status(store.file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(store.folder(), folder);
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace settings
