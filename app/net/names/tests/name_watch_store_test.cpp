#include "app/net/names/name_watch_store.h"

#include <gtest/gtest.h>

#include <map>

namespace net {
namespace {

const std::string kMe(32, 'a');
const std::string kAda(32, 'b');
const std::string kBo(32, 'c');

class NameWatchStoreTest : public ::testing::Test {
 protected:
  NameWatchStore make() {
    NameWatchStore::Hooks hooks;
    hooks.read = [this](const std::string& key) { return settings[key]; };
    hooks.write = [this](const std::string& key, const std::string& value) { settings[key] = value; };
    hooks.ownId = [this] { return me; };
    hooks.friends = [this] { return friends; };
    hooks.relayNow = [this] { return relay; };
    return NameWatchStore(hooks, clock);
  }
  base::FakeClock clock;
  std::map<std::string, std::string> settings;
  std::optional<std::string> me = kMe;
  std::set<std::string> friends{kAda};
  std::string relay = "wss://r1.example/hub";
};

TEST_F(NameWatchStoreTest, NoticesReadForgivingly) {
  EXPECT_EQ(NameChange::fromJson(base::Json::array({"ann", kAda, 5, "moved"}))->kind, NameKind::friendName);
  EXPECT_FALSE(NameChange::fromJson(base::Json::array({"ann", kAda})));
  const NameChange told{"ann", kAda, 5, NameKind::told, kBo};
  EXPECT_EQ(NameChange::fromJson(told.toJson())->from, kBo);
  EXPECT_EQ(told.key(), "ann|" + kAda + "|t");
  const auto book =
      NameBook::fromJson({{"c", {{kAda, clock.epochMs() + 3'600'000}, {kBo, "x"}}}}, clock.epochMs());
  EXPECT_EQ(book.checked.at(kAda), clock.epochMs());
  EXPECT_FALSE(book.checked.contains(kBo));
}

TEST_F(NameWatchStoreTest, SavedBooksComeBackAndAnotherAccountKeepsOnlyItsRememberedNames) {
  {
    auto store = make();
    store.load();
    store.books().getOrAdd(relay).checked[kAda] = clock.epochMs();
    store.books().getOrAdd(relay).changes[kAda] =
        NameChange{"ann", kBo, clock.epochMs(), NameKind::friendName, {}};
    store.addTold(NameChange{"me", kBo, clock.epochMs(), NameKind::told, kAda});
    store.remember({clock.epochMs(), kMe, relay, "me"});
    store.remember({clock.epochMs(), kMe, relay, "me"});
    store.save();
  }
  auto again = make();
  again.load();
  EXPECT_EQ(again.books().find(relay)->changes.at(kAda).id, kBo);
  EXPECT_EQ(again.toldNotices().size(), 1u);
  EXPECT_EQ(again.remembered().size(), 1u);

  me = std::string(32, 'd');
  auto other = make();
  other.load();
  EXPECT_TRUE(other.books().empty());
  EXPECT_TRUE(other.toldNotices().empty());
  EXPECT_EQ(other.remembered().size(), 1u);
}

TEST_F(NameWatchStoreTest, SavingPrunesFormerFriendsOldNoticesAndExtraBooks) {
  auto store = make();
  store.load();
  for (int i = 1; i <= 5; ++i) {
    auto& book = store.books().getOrAdd("wss://r" + std::to_string(i) + ".example/hub");
    if (i != 2) book.checked[kAda] = clock.epochMs() + i;
  }
  store.books().find(relay)->changes[kBo] = NameChange{"bo", kMe, 1, NameKind::friendName, {}};
  store.books().find(relay)->confirmed[kBo] = clock.epochMs();
  store.books().find(relay)->checked[kBo] = clock.epochMs();
  store.addTold(NameChange{"me", kBo, clock.epochMs(), NameKind::told, kAda});
  clock.advance(std::chrono::milliseconds(NameWatchStore::weekMs));
  store.save();
  EXPECT_EQ(store.books().size(), 4u);
  EXPECT_FALSE(store.books().contains("wss://r2.example/hub"));
  EXPECT_FALSE(store.books().find(relay)->changes.contains(kBo));
  EXPECT_TRUE(store.books().find(relay)->checked.contains(kBo));
  EXPECT_TRUE(store.toldNotices().empty());
  clock.advance(std::chrono::milliseconds(NameWatchStore::monthMs));
  store.save();
  EXPECT_FALSE(store.books().find(relay)->checked.contains(kBo));
  store.wipe();
  EXPECT_EQ(settings["name_watch"], "");
  store.save();
  EXPECT_EQ(settings["name_watch"], "");
}

}  // namespace
}  // namespace net
