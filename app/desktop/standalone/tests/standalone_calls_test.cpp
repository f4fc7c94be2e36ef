#include "app/desktop/standalone/standalone_calls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/core/facade/answers.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/desktop/standalone/friends.h"
#include "app/doviridaz/friends/friends.h"
#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using base::Json;

constexpr std::int64_t kStart = 1'700'000'000'000;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StandaloneCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("standalone-calls-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "tmp");
    folder_ = root_ / "data" / "standalone";
  }
  void TearDown() override {
    if (calls_) base::runUntilDone(settle());
    calls_.reset();
    fs::remove_all(root_);
  }

  base::Task<void> settle() {
    try {
      co_await calls_->written();
    } catch (const std::exception&) {
    }
  }

  std::shared_ptr<StandaloneCalls> make() {
    StandaloneCalls::Parts parts;
    parts.clock = &clock_;
    parts.changed = [this](std::int64_t thread) { changes_.push_back(thread); };
    parts.prefsChanged = [this] { ++prefsEvents_; };
    parts.showNotice = [this](const Json& notice) { notices_.push_back(notice); };
    parts.readNotice = [this](std::int64_t thread) { readNotices_.push_back(thread); };
    return StandaloneCalls::on(StandaloneFiles(folder_, keys_, root_ / "tmp"), std::move(parts));
  }

  // Loads with the fake clock moving on, so the pauses between tries pass.
  void loadAgain(StandaloneCalls& calls) {
    auto task = calls.loadAgain();
    for (int i = 0; i < 20 && !task.isDone(); ++i) {
      base::drain();
      clock_.advance(base::Millis(100));
    }
    base::runUntilDone(task);
  }

  std::shared_ptr<StandaloneCalls> loaded() {
    calls_ = make();
    loadAgain(*calls_);
    return calls_;
  }

  Json call(const std::string& method, Json args = Json()) {
    return base::runUntilDone(calls_->invokeMethod(method, std::move(args)));
  }

  Json storeOnDisk() {
    base::runUntilDone(calls_->written());
    return Json::parse(readAll(folder_ / "standalone.json"));
  }

  fs::path root_;
  fs::path folder_;
  base::FakeClock clock_{kStart};
  std::shared_ptr<MemorySecretStore> keys_ = std::make_shared<MemorySecretStore>();
  std::shared_ptr<StandaloneCalls> calls_;
  std::vector<std::int64_t> changes_;
  int prefsEvents_ = 0;
  std::vector<Json> notices_;
  std::vector<std::int64_t> readNotices_;
};

TEST_F(StandaloneCallsTest, AFreshFolderStartsEmptyWithANewKeptIdentity) {
  loaded();
  EXPECT_EQ(call("prefs"), Json::object());
  EXPECT_EQ(call("buddiesKept"), "[]");
  const Json identity = call("netIdentity");
  EXPECT_EQ(identity["id"].get<std::string>().size(), 32u);
  const auto key = base::fromBase64(identity["key"].get<std::string>());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 33u);
  EXPECT_EQ(keys_->entries().at("standalone-identity").size(), 64u);

  const base::Bytes message = {1, 2, 3};
  const base::Bytes signature =
      core::answers::bytes(call("netSign", {{"message", core::answers::bytesValue(message)}}), "netSign");
  EXPECT_TRUE(net::NetCrypto::verify(*key, message, signature));
  EXPECT_EQ(core::answers::bytes(call("identityExport"), "identityExport").size(), 32u);

  // The next start reads the same identity.
  base::runUntilDone(settle());
  loaded();
  EXPECT_EQ(call("netIdentity"), identity);
}

TEST_F(StandaloneCallsTest, AStoreThatIsNotJsonIsSetAsideAndTheAccountKeepsItsIdentity) {
  loaded();
  const Json identity = call("netIdentity");
  call("setPref", {{"key", "k"}, {"value", "v"}});
  base::runUntilDone(settle());
  { std::ofstream(folder_ / "standalone.json") << "{not json"; }
  loaded();
  EXPECT_EQ(call("prefs"), Json::object());
  EXPECT_EQ(call("buddiesKept"), "[]");
  EXPECT_EQ(call("netIdentity"), identity);
  ASSERT_TRUE(calls_->setAside());
  EXPECT_NE(calls_->setAside()->filename().string().find("standalone.json.unreadable-"), std::string::npos);
  EXPECT_EQ(readAll(*calls_->setAside()), "{not json");
}

TEST_F(StandaloneCallsTest, StoresThatDoNotFitAreSetAsideToo) {
  for (const char* text :
       {R"([1,2])", R"({"prefs":[1]})", R"({"buddies":5})", R"({"threads":[{"id":"x"}]})"}) {
    fs::remove_all(root_ / "data");
    fs::create_directories(folder_);
    std::ofstream(folder_ / "standalone.json") << text;
    loaded();
    EXPECT_TRUE(calls_->setAside()) << text;
    EXPECT_EQ(call("prefs"), Json::object()) << text;
    base::runUntilDone(settle());
  }
}

TEST_F(StandaloneCallsTest, AnIdentityOfTheWrongLengthIsReplaced) {
  keys_->refuse(true);
  for (std::size_t length : {63u, 65u, 64u}) {
    fs::remove_all(root_ / "data");
    fs::create_directories(folder_);
    const std::string kept(length, '1');
    std::ofstream(folder_ / "identity.key") << kept;
    loaded();
    const std::string now = readAll(folder_ / "identity.key");
    EXPECT_EQ(now.size(), 64u) << length;
    EXPECT_EQ(now == kept, length == 64) << length;
  }
}

TEST_F(StandaloneCallsTest, LoadingTriesThreeTimesAndGivesTheLastError) {
  fs::create_directories(folder_.parent_path());
  std::ofstream(folder_) << "a file where the folder belongs";
  calls_ = make();
  auto task = calls_->loadAgain();
  base::drain();
  EXPECT_FALSE(task.isDone());
  clock_.advance(base::Millis(399));
  EXPECT_FALSE(task.isDone());
  // Three tries and two pauses of 400 ms.
  clock_.advance(base::Millis(401));
  base::runUntil([&] { return task.isDone(); }, std::chrono::seconds(1));
  EXPECT_TRUE(task.isDone());
  EXPECT_THROW(task.result(), std::exception);

  // A folder that becomes usable between tries is loaded.
  fs::remove(folder_);
  auto again = calls_->loadAgain();
  base::runUntilDone(again);
  EXPECT_EQ(call("prefs"), Json::object());
}

TEST_F(StandaloneCallsTest, StoreWritesReachTheFileInOrderWithTheStateOfTheirMoment) {
  loaded();
  for (int i = 0; i < 5; ++i)
    call("setPref", {{"key", "n"}, {"value", i}});
  call("buddiesKeep", {{"json", R"([{"u":"ana"}])"}});
  EXPECT_EQ(prefsEvents_, 1);
  const Json stored = storeOnDisk();
  EXPECT_EQ(stored["prefs"], Json({{"n", "4"}}));
  EXPECT_EQ(stored["buddies"], R"([{"u":"ana"}])");
  EXPECT_TRUE(stored.contains("threads"));
  EXPECT_TRUE(stored.contains("next"));
  EXPECT_EQ(call("restartApp"), false);

  // Another start reads it all back.
  loaded();
  EXPECT_EQ(call("prefs"), Json({{"n", "4"}}));
  EXPECT_EQ(call("buddiesKept"), R"([{"u":"ana"}])");
}

TEST_F(StandaloneCallsTest, RestartFailsWithTheErrorOfAFailedLastWrite) {
  loaded();
  fs::remove_all(folder_);
  std::ofstream(folder_) << "in the way";
  call("setPref", {{"key", "a"}, {"value", "b"}});
  EXPECT_THROW(call("restartApp"), std::exception);
  fs::remove(folder_);
}

TEST_F(StandaloneCallsTest, AWipeWithANoteLeavesOnlyTheNoteOnDisk) {
  loaded();
  call("setPref", {{"key", "theme"}, {"value", "dark"}});
  call("secretKeep", {{"name", "token"}, {"value", "s"}});
  call("wipeHere", {{"note", "signed-out"}});
  EXPECT_TRUE(keys_->entries().empty());
  call("setPref", {{"key", "after"}, {"value", "1"}});
  EXPECT_EQ(call("prefs"), Json({{"after", "1"}}));
  call("secretKeep", {{"name", "token"}, {"value", "t"}});
  EXPECT_EQ(call("secretRead", {{"name", "token"}}), Json());
  EXPECT_EQ(storeOnDisk(), Json({{"prefs", {{"acct_note", "signed-out"}}}}));

  loaded();
  EXPECT_EQ(call("prefs"), Json({{"acct_note", "signed-out"}}));
}

TEST_F(StandaloneCallsTest, AWipeWithoutANoteLeavesNoStore) {
  loaded();
  call("setPref", {{"key", "theme"}, {"value", "dark"}});
  call("wipeHere", {{"note", 5}});
  EXPECT_FALSE(fs::exists(folder_ / "standalone.json"));
}

TEST_F(StandaloneCallsTest, ThreadForOpensOneThreadPerAddress) {
  loaded();
  EXPECT_EQ(call("threadFor", {{"addresses", {"@ana", "@bo"}}}), -1);
  EXPECT_EQ(call("threadFor"), -1);
  const Json id = call("threadFor", {{"addresses", {"@ana"}}});
  EXPECT_GT(id.get<std::int64_t>(), 0);
  EXPECT_EQ(call("threadFor", {{"addresses", {"@ana"}}}), id);
  EXPECT_EQ(storeOnDisk()["threads"].size(), 1u);
}

TEST_F(StandaloneCallsTest, ConversationPagesAddPinnedThreadsToTheFirstPage) {
  loaded();
  for (int i = 0; i < 30; ++i) {
    clock_.advance(base::Millis(1000));
    call("netTextIn", {{"address", "@u" + std::to_string(i)}, {"body", "hi"}, {"fresh", false}});
  }
  const Json all = call("conversations");
  ASSERT_EQ(all.size(), 30u);
  const std::int64_t pinned = all[24]["id"];
  call("threadFlag", {{"name", "pinned"}, {"thread", pinned}, {"on", true}});

  const Json first = call("conversationsPage", {{"limit", 20}, {"offset", 0}, {"pinned", true}});
  ASSERT_EQ(first["items"].size(), 21u);
  EXPECT_EQ(first["items"][20]["id"], pinned);
  EXPECT_EQ(first["next"], 20);
  const Json last = call("conversationsPage", {{"limit", 20}, {"offset", 20}, {"pinned", true}});
  EXPECT_EQ(last["items"].size(), 10u);
  EXPECT_TRUE(last["next"].is_null());
  EXPECT_EQ(call("conversationsPage")["items"].size(), 30u);
  EXPECT_EQ(call("archivedCount"), 0);
}

TEST_F(StandaloneCallsTest, FixedAnswersWithoutAPhone) {
  loaded();
  const std::pair<const char*, Json> cases[] = {
      {"status",
       {{"isDefault", true}, {"contacts", true}, {"notifications", true}, {"phone", false}, {"sms", false}}},
      {"netSmsAvailable", false},
      {"ownNumber", Json()},
      {"groups", Json::array()},
      {"computers", Json::array()},
      {"deskList", Json::array()},
      {"blockedNumbers", Json::array()},
      {"netSmsDrain", Json::array()},
      {"friendSet", Json()},
      {"noSuchCall", Json()},
      {"e2e", {{"address", "@nobody"}, {"state", "none"}}},
      {"e2eList", Json::array()},
      {"openLink", false},
      {"pickImages", Json::array()},
      {"voiceLength", 0},
      {"voiceLevel", 0.0},
      {"voiceCancel", Json()},
      {"photo", Json()},
  };
  for (const auto& [method, answer] : cases) {
    Json args = {{"address", "@nobody"}, {"uri", "relative/path"}};
    EXPECT_EQ(call(method, args), answer) << method;
  }
  EXPECT_EQ(calls_->kind(), core::CallsKind::standalone);
  EXPECT_FALSE(calls_->offers("anything"));
}

TEST_F(StandaloneCallsTest, CallsFailOnArgumentsOfTheWrongTypeAndOnSendsToSeveral) {
  loaded();
  EXPECT_THROW(call("messages", {{"thread", "seven"}}), std::exception);
  EXPECT_THROW(call("netSign", {{"message", "text"}}), std::exception);
  try {
    call("send", {{"addresses", {"@a", "@b"}}, {"body", "hi"}});
    FAIL();
  } catch (const zelko::Failure& e) {
    EXPECT_STREQ(e.what(), StandaloneCalls::kOneFriend);
  }
  try {
    call("voiceStart");
    FAIL();
  } catch (const zelko::Failure& e) {
    EXPECT_STREQ(e.what(), DeskRecorder::kNoRecorder);
  }
}

TEST_F(StandaloneCallsTest, WithoutTheFriendsServiceASentTextStaysAsFailed) {
  loaded();
  const std::int64_t thread = call("send", {{"addresses", {"@ana"}}, {"body", "hi"}});
  const Json messages = call("messages", {{"thread", thread}});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["state"], "failed");
  EXPECT_EQ(call("people", {{"thread", thread}})[0]["address"], "@ana");
  EXPECT_EQ(call("people", {{"thread", thread + 2}}), Json::array());
}

TEST_F(StandaloneCallsTest, ANewUnreadTextIsNotifiedAndReadingRemovesTheNotice) {
  loaded();
  call("buddiesKeep",
       {{"json", R"([{"u":"ana","i":"0123456789abcdef0123456789abcdef","k":"AAAA","n":"Ana","s":"yes"}])"}});
  call("netTextIn", {{"address", "@ana"}, {"body", "hello"}, {"mid", "m1"}});
  clock_.advance(base::Millis(300));
  base::drain();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0]["who"], "Ana");
  EXPECT_EQ(notices_[0]["body"], "hello");
  EXPECT_EQ(notices_[0]["unread"], 1);

  // The same message again is no new row and shows nothing.
  call("netTextIn", {{"address", "@ana"}, {"body", "hello"}, {"mid", "m1"}});
  clock_.advance(base::Millis(1000));
  EXPECT_EQ(notices_.size(), 1u);

  const std::int64_t thread = notices_[0]["thread"];
  call("markRead", {{"thread", thread}});
  EXPECT_EQ(readNotices_, std::vector<std::int64_t>{thread});
  EXPECT_EQ(call("conversation", {{"thread", thread}})["unread"], false);
}

TEST_F(StandaloneCallsTest, NotesExistOnceTheProfileHasAUsername) {
  loaded();
  EXPECT_EQ(call("conversations"), Json::array());
  call("setPref", {{"key", "me_username"}, {"value", "me"}});
  const Json list = call("conversations");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["people"][0]["address"], "@:notes");
}

// A friends service that takes every text and records read marks.
class TakingFriends : public Friends {
 public:
  bool running() const override { return true; }
  void noteRead(const std::string& address, std::int64_t at) override { reads.emplace_back(address, at); }
  base::Task<bool> sendText(std::string address, std::string text) override {
    sent.emplace_back(std::move(address), std::move(text));
    co_return true;
  }
  std::vector<std::pair<std::string, std::int64_t>> reads;
  std::vector<std::pair<std::string, std::string>> sent;
};

TEST_F(StandaloneCallsTest, TextsAndReadMarksGoThroughTheFriendsService) {
  auto friends = std::make_shared<TakingFriends>();
  Friends::use(friends);
  loaded();
  const std::int64_t thread = call("send", {{"addresses", {"@ana"}}, {"body", "hi"}});
  ASSERT_EQ(friends->sent.size(), 1u);
  EXPECT_EQ(friends->sent[0], std::make_pair(std::string("@ana"), std::string("hi")));
  // The service reports the row back; no failed row is kept meanwhile.
  EXPECT_EQ(call("messages", {{"thread", thread}}), Json::array());
  call("netTextIn", {{"address", "@ana"}, {"body", "back"}, {"at", kStart + 5}});
  call("markRead", {{"thread", thread}});
  ASSERT_EQ(friends->reads.size(), 1u);
  EXPECT_EQ(friends->reads[0].first, "@ana");
  Friends::use(nullptr);
}

TEST_F(StandaloneCallsTest, TheAppsFriendsServiceBeforeItStartsSendsNothing) {
  auto service = std::make_shared<doviridaz::Friends>(std::make_shared<doviridaz::FriendsPort>(), clock_);
  Friends::useService(service);
  ASSERT_NE(Friends::instance(), nullptr);
  EXPECT_FALSE(Friends::instance()->running());
  loaded();
  const std::int64_t thread = call("send", {{"addresses", {"@ana"}}, {"body", "hi"}});
  EXPECT_EQ(call("messages", {{"thread", thread}})[0]["state"], "failed");
  Friends::useService(nullptr);
  EXPECT_EQ(Friends::instance(), nullptr);
}

}  // namespace
}  // namespace desktop
