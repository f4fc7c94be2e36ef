#include "app/desktop/standalone/username_overlay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/core/facade/memory_calls.h"
#include "base/failure.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using base::Json;

constexpr const char* kAna =
    R"([{"u":"ana","i":"0123456789abcdef0123456789abcdef","k":"AAAA","n":"Ana","s":"yes"}])";

class UsernameOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("overlay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    phone_->answer("buddiesKept", kAna);
    phone_->answer("notifyChat", Json());
    phone_->answer("cancelChat", Json());
    phone_->answer("setOpenThread", Json());
    phone_->answer("buddiesKeep", Json());
    phone_->answer("searchContacts", Json::array());
  }
  void TearDown() override {
    if (overlay_) base::runUntilDone(overlay_->written());
    overlay_.reset();
    base::drain();
    fs::remove_all(folder_);
  }

  void make() {
    UsernameOverlay::Parts parts;
    parts.clock = &clock_;
    parts.textsOff = [this] { return textsOff_; };
    parts.changed = [this](std::int64_t thread) { changes_.push_back(thread); };
    overlay_ = std::make_shared<UsernameOverlay>(phone_, folder_ / "own" / "chats.json", std::move(parts));
    base::runUntilDone(overlay_->load());
    phone_->clearLog();
  }

  Json call(const std::string& method, Json args = Json()) {
    return base::runUntilDone(overlay_->invokeMethod(method, std::move(args)));
  }

  std::int64_t localThread() {
    call("netTextIn", {{"address", "@ana"}, {"body", "hi"}, {"fresh", false}});
    return overlay_->chats().threadWith("@ana").id;
  }

  fs::path folder_;
  base::FakeClock clock_{1'700'000'000'000};
  std::shared_ptr<core::MemoryCalls> phone_ = std::make_shared<core::MemoryCalls>(core::CallsKind::link);
  std::shared_ptr<UsernameOverlay> overlay_;
  bool textsOff_ = false;
  std::vector<std::int64_t> changes_;
};

TEST_F(UsernameOverlayTest, CallsOnThePhonesThreadsGoToThePhoneUnchanged) {
  make();
  const std::pair<const char*, Json> cases[] = {
      {"markRead", {{"thread", 7}}},
      {"messages", {{"thread", 7}, {"limit", 5}}},
      {"netTextState", {{"id", 12345}, {"state", "sent"}}},
      {"netTextOut", {{"address", "+15551234"}, {"body", "hi"}}},
      {"e2e", {{"address", "+15551234"}}},
      {"someCall", "not a map"},
  };
  for (const auto& [method, args] : cases) {
    phone_->answer(method, "from the phone");
    EXPECT_EQ(call(method, args), "from the phone") << method;
    ASSERT_FALSE(phone_->log().empty()) << method;
    EXPECT_EQ(phone_->log().back().method, method);
    EXPECT_EQ(phone_->log().back().arguments, args) << method;
  }
}

TEST_F(UsernameOverlayTest, LocalThreadsAreAnsweredHereWithIdsAboveTheirBase) {
  make();
  const std::int64_t thread = localThread();
  EXPECT_GT(thread, UsernameOverlay::kBase);
  EXPECT_EQ(call("conversation", {{"thread", thread}})["people"][0]["name"], "Ana");
  EXPECT_EQ(call("messages", {{"thread", thread}}).size(), 1u);
  call("markRead", {{"thread", thread}});
  EXPECT_EQ(phone_->count("cancelChat"), 1u);
  EXPECT_EQ(phone_->count("markRead"), 0u);
  EXPECT_THROW(call("markRead", {{"thread", "seven"}}), std::exception);
}

TEST_F(UsernameOverlayTest, PagesJoinLocalConversationsOnlyToTheFirstPage) {
  make();
  localThread();
  phone_->answer("conversationsPage", Json{{"items", {{{"id", 1}}}}, {"next", 50}});
  const Json first = call("conversationsPage", {{"offset", 0}, {"limit", 50}});
  ASSERT_EQ(first["items"].size(), 2u);
  EXPECT_EQ(first["items"][0]["id"], 1);
  EXPECT_EQ(first["next"], 50);
  const Json later = call("conversationsPage", {{"offset", 50}, {"limit", 50}});
  EXPECT_EQ(later["items"].size(), 1u);

  textsOff_ = true;
  EXPECT_EQ(call("conversationsPage"), Json({{"items", Json::array()}, {"next", nullptr}}));
  phone_->answer("archivedCount", 4);
  EXPECT_EQ(call("archivedCount"), 0);
  textsOff_ = false;
  EXPECT_EQ(call("archivedCount"), 4);
}

TEST_F(UsernameOverlayTest, DeletingOnlyLocalThreadsAsksThePhoneNothing) {
  make();
  const std::int64_t thread = localThread();
  call("deleteThreads", {{"threads", {thread}}});
  EXPECT_EQ(phone_->count("deleteThreads"), 0u);
  EXPECT_FALSE(overlay_->chats().ownsThread(thread));

  const std::int64_t again = localThread();
  call("deleteThreads", {{"threads", {again, 5, 6}}, {"other", true}});
  ASSERT_EQ(phone_->count("deleteThreads"), 1u);
  EXPECT_EQ(phone_->log().back().arguments, Json({{"threads", {5, 6}}, {"other", true}}));
}

TEST_F(UsernameOverlayTest, ReadMarksOfNumbersAnswerFalseAndGoNowhere) {
  make();
  EXPECT_EQ(call("netReadKeep", {{"address", "+15551234"}, {"at", 5}}), false);
  EXPECT_TRUE(phone_->log().empty());
}

TEST_F(UsernameOverlayTest, ATextAlreadyKeptShowsNoSecondNotice) {
  make();
  call("netTextIn", {{"address", "@ana"}, {"body", "hello"}, {"mid", "m1"}});
  clock_.advance(base::Millis(300));
  base::drain();
  call("netTextIn", {{"address", "@ana"}, {"body", "hello"}, {"mid", "m1"}});
  clock_.advance(base::Millis(1300));
  base::drain();
  ASSERT_EQ(phone_->count("notifyChat"), 1u);
  EXPECT_EQ(phone_->log().back().arguments["who"], "Ana");
}

TEST_F(UsernameOverlayTest, OpenThreadAndPeopleActHereAndStillReachThePhone) {
  make();
  call("setOpenThread", {{"thread", 9}});
  EXPECT_EQ(phone_->count("setOpenThread"), 1u);
  call("buddiesKeep", {{"json", "[]"}});
  EXPECT_EQ(phone_->count("buddiesKeep"), 1u);
  EXPECT_EQ(call("contact", {{"address", "@ana"}})["name"], nullptr);
}

TEST_F(UsernameOverlayTest, ThreadForAUsernameIsKeptWithoutAnnouncingAChange) {
  make();
  const Json id = call("threadFor", {{"addresses", {"@bo"}}});
  EXPECT_GT(id.get<std::int64_t>(), UsernameOverlay::kBase);
  EXPECT_TRUE(changes_.empty());
  base::runUntilDone(overlay_->written());
  std::ifstream in(folder_ / "own" / "chats.json");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(Json::parse(text.str())["threads"].size(), 1u);

  // Another start reads the chats file back.
  make();
  EXPECT_TRUE(overlay_->chats().ownsThread(id.get<std::int64_t>()));
}

TEST_F(UsernameOverlayTest, SendingPicksItsRoadByAddress) {
  make();
  struct Case {
    Json addresses;
    bool textsOff;
    const char* failure;  // none: answered
    bool phone;
  };
  const Case cases[] = {
      {{"@ana", "+1555"}, false, UsernameOverlay::kOnTheirOwn, false},
      {{"+1555"}, true, UsernameOverlay::kTextsOff, false},
      {{"+1555"}, false, nullptr, true},
      {{"@ana"}, true, nullptr, false},
  };
  phone_->answer("send", 77);
  for (const Case& c : cases) {
    textsOff_ = c.textsOff;
    phone_->clearLog();
    Json args = {{"addresses", c.addresses}, {"body", "hi"}};
    if (c.failure) {
      try {
        call("send", args);
        ADD_FAILURE() << c.addresses.dump();
      } catch (const zelko::Failure& e) {
        EXPECT_STREQ(e.what(), c.failure);
      }
    } else {
      const Json answer = call("send", args);
      EXPECT_EQ(answer == 77, c.phone) << c.addresses.dump();
    }
    EXPECT_EQ(phone_->count("send"), c.phone ? 1u : 0u) << c.addresses.dump();
  }
  EXPECT_THROW(call("threadFor", {{"addresses", {"+1555"}}}), zelko::Failure);
}

TEST_F(UsernameOverlayTest, MixedListsJoinThePhonesAnswerWithTheLocalOne) {
  make();
  phone_->answer("e2eList", Json::array({{{"address", "+1555"}}, {{"address", "@old"}}}));
  const Json list = call("e2eList");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["address"], "+1555");
  EXPECT_EQ(list[1]["address"], "@ana");
  phone_->answer("searchContacts", Json::array({{{"address", "+1555"}}}));
  EXPECT_EQ(call("searchContacts", {{"query", "an"}}).size(), 2u);
}

TEST_F(UsernameOverlayTest, AnUnreadableChatsFileAndPeopleListLeaveAnEmptyStore) {
  fs::create_directories(folder_ / "own");
  std::ofstream(folder_ / "own" / "chats.json") << "{broken";
  phone_->fail("buddiesKept", "the phone is away");
  make();
  EXPECT_EQ(call("searchContacts", {{"query", ""}}), Json::array());
}

}  // namespace
}  // namespace desktop
