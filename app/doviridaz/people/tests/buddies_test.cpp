#include "app/doviridaz/people/buddies.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/doviridaz/people/buddies_file.h"
#include "base/failure.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;

struct MemoryPort : BuddiesPort {
  void keep(const std::string& json) override {
    if (failing) throw zelko::Failure("The disk is full.");
    ++keeps;
    text = json;
  }
  std::optional<std::string> kept() override { return text; }
  bool remote() const override { return isRemote; }
  void giveHome(const base::OrderedJson& home) override { homes.push_back(base::compact(home)); }

  std::optional<std::string> text;
  int keeps = 0;
  bool failing = false;
  bool isRemote = false;
  std::vector<std::string> homes;
};

Buddy person(std::string username, std::string id, std::string state, std::int64_t at = 0) {
  Buddy b;
  b.username = std::move(username);
  b.id = std::move(id);
  b.key = "k" + b.id;
  b.state = std::move(state);
  b.at = at;
  return b;
}

std::vector<std::string> ids(const std::vector<Buddy>& list) {
  std::vector<std::string> out;
  for (const auto& b : list)
    out.push_back(b.id);
  return out;
}

class BuddiesTest : public ::testing::Test {
 protected:
  std::shared_ptr<MemoryPort> port = std::make_shared<MemoryPort>();
  Buddies store{port};
};

TEST_F(BuddiesTest, AddressFindsTheFriendBeforeAContestedOneAndNobodyElse) {
  store.put(person("ana", "1", "contested"));
  store.put(person("ana", "2", "yes"));
  store.put(person("bo", "3", "invited"));
  EXPECT_FALSE(store.byAddress("ana"));
  EXPECT_EQ(store.byAddress("@ANA")->id, "2");
  EXPECT_FALSE(store.byAddress("@bo"));
  store.replace(person("ana", "2", "blocked"));
  EXPECT_EQ(store.byAddress("@ana")->id, "1");
  EXPECT_TRUE(store.isBlocked("2"));
  EXPECT_EQ(store.blockedFor(" @Ana")->id, "2");
}

TEST_F(BuddiesTest, OnePerUsernameKeepsTheNewestAndTheEarlierOnATie) {
  auto a = person("x", "a", "yes", 5), b = person("X", "b", "yes", 9), c = person("y", "c", "yes", 1);
  EXPECT_EQ(ids(Buddies::onePerUsername({a, b, c})), (std::vector<std::string>{"b", "c"}));
  auto d = person("x", "d", "yes", 5);
  EXPECT_EQ(ids(Buddies::onePerUsername({a, d})), (std::vector<std::string>{"a"}));
}

TEST_F(BuddiesTest, PutMovesToTheEndAndOldListsStayAsTheyWere) {
  store.put(person("ana", "1", "yes"));
  store.put(person("bo", "2", "yes"));
  auto before = store.people();
  store.put(person("ana", "1", "asked"));
  EXPECT_EQ(ids(*store.people()), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(ids(*before), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ids(store.asked()), (std::vector<std::string>{"1"}));
}

TEST_F(BuddiesTest, AccountBackupAddsFriendsButLeavesBlockedAndFriendsAlone) {
  auto invited = person("ana", "1", "invited", 3);
  invited.name = "Local Ana";
  store.put(invited);
  store.put(person("bo", "2", "blocked"));
  base::OrderedJson backup = base::OrderedJson::array();
  backup.push_back(person("ana", "1", "yes").toJson());
  backup.push_back(person("bo", "2", "yes").toJson());
  backup.push_back(person("cy", "3", "yes").toJson());
  backup.push_back(person("di", "4", "asked").toJson());
  backup.push_back(42);
  EXPECT_EQ(store.takeFromAccount(backup), 2);
  EXPECT_EQ(store.byId("1")->state, "yes");
  EXPECT_EQ(store.byId("1")->name, "Local Ana");
  EXPECT_EQ(store.byId("2")->state, "blocked");
  EXPECT_TRUE(store.byId("3"));
  EXPECT_FALSE(store.byId("4"));
  EXPECT_EQ(port->keeps, 1);
}

TEST_F(BuddiesTest, TakeAllReplacesTheListAndGivesHomesOfFriendsAndAsked) {
  store.put(person("old", "9", "yes"));
  store.takeAll("{}");
  EXPECT_EQ(port->keeps, 0);
  EXPECT_EQ(store.people()->size(), 1u);

  auto f = person("ana", "1", "yes");
  f.home = base::OrderedJson{{"a", "1"}};
  auto inv = person("bo", "2", "invited");
  inv.home = base::OrderedJson{{"a", "2"}};
  base::OrderedJson list = base::OrderedJson::array({f.toJson(), inv.toJson(), "junk"});
  store.takeAll(base::compact(list));
  EXPECT_EQ(ids(*store.people()), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(port->homes, (std::vector<std::string>{R"({"a":"1"})"}));
  EXPECT_EQ(port->keeps, 1);
}

TEST_F(BuddiesTest, SaveNotifiesOnlyAfterKeepingAndARemoteDeviceKeepsNothing) {
  int heard = 0;
  auto listening = store.listen([&] { ++heard; });
  store.put(person("ana", "1", "yes"));
  port->failing = true;
  EXPECT_THROW(store.save(), zelko::Failure);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(store.people()->size(), 1u);
  port->isRemote = true;
  store.save();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(port->keeps, 0);
}

class BuddiesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("buddies-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(BuddiesFileTest, KeptListReloadsAndSurvivesAKilledWriter) {
  const auto path = dir / "people.json";
  {
    Buddies store(std::make_shared<BuddiesFile>(path));
    store.put(person("ana", "1", "yes"));
    store.save();
  }
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A writer killed at any point leaves either the old list or a newer whole one, never a torn file.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Buddies store(std::make_shared<BuddiesFile>(path));
    store.load();
    for (int i = 0;; ++i) {
      auto b = person("p" + std::to_string(i), std::to_string(i + 2), "yes");
      b.bio = std::string(4000, 'b');
      store.put(b);
      store.save();
    }
  }
  ::usleep(30000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);

  // A half-written temp file left beside it by an interrupted save is no part of the list.
  std::ofstream(dir / "people.json.tmp-partial") << R"([{"u":"half)";

  Buddies reloaded(std::make_shared<BuddiesFile>(path));
  reloaded.load();
  ASSERT_FALSE(reloaded.people()->empty());
  EXPECT_EQ(reloaded.people()->front().id, "1");
  auto text = BuddiesFile(path).kept();
  ASSERT_TRUE(text);
  EXPECT_TRUE(readBuddyList(*text));
}

TEST_F(BuddiesFileTest, NothingKeptReadsAsAnEmptyList) {
  Buddies store(std::make_shared<BuddiesFile>(dir / "none.json"));
  store.load();
  EXPECT_TRUE(store.people()->empty());
}

}  // namespace
}  // namespace doviridaz
