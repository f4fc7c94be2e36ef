#include "app/net/relays/circle_fallback.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/main_loop.h"

namespace net {
namespace {

struct Stage {
  base::FakeClock clock;
  OfficialTable table{{"sea", "Seattle", 0, 0, "US", "wss://sea.example.org/hub"},
                      {"ams", "Amsterdam", 0, 0, "NL", "wss://ams.example.org/hub"}};
  std::set<std::string> up;
  int asked = 0;
  OfficialRelays officials{table,
                           [this](const OfficialRelay& relay) -> base::Task<std::optional<MeshAnswer>> {
                             ++asked;
                             if (!up.contains(relay.code)) co_return std::nullopt;
                             co_return MeshAnswer{base::Json::object(), 20};
                           },
                           {},
                           clock};
  std::string hub = "wss://circle.example.net/hub";
  std::optional<std::string> hubUp;
  std::vector<std::string> moves, events;
  bool busy = false;
  std::map<std::string, std::string> settings;
  CircleFallback fallback{CircleFallback::Ports{[this] { return hub; },
                                                [this] { return hubUp; },
                                                [this](std::string address) -> base::Task<void> {
                                                  moves.push_back(address);
                                                  co_return;
                                                },
                                                [this](const std::string& e) { events.push_back(e); },
                                                {},
                                                {}},
                          officials, table[0].hub, clock};

  void stay(const std::string& from, const std::string& to) {
    settings["net_circle_fallback"] =
        base::compact(OnCircleRelays{"c1", "Climbers", from, to, "", ""}.toJson());
    fallback.restore([this](const std::string& k) { return settings[k]; },
                     [this](const std::string& k, const std::string& v) { settings[k] = v; });
  }
  std::optional<std::string> look() { return base::runUntilDone(fallback.look()); }
};

TEST(OnCircleRelays, StoredStaysReadForgivinglyAndWriteOnlyWhatTheyHold) {
  EXPECT_FALSE(
      OnCircleRelays::fromJson(base::Json::parse(R"({"circle":"c","name":"n","from":"f","to":""})")));
  EXPECT_FALSE(OnCircleRelays::fromJson(base::Json::parse(R"({"circle":"c","name":"n","from":"f"})")));
  EXPECT_FALSE(OnCircleRelays::fromJson(base::Json::parse("[1]")));
  const auto record =
      OnCircleRelays::fromJson(base::Json::parse(R"({"circle":"c","name":"n","from":"f","to":"t","via":7})"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->via, "");
  EXPECT_EQ(base::compact(record->toJson()), R"({"circle":"c","name":"n","from":"f","to":"t"})");
}

TEST(CircleFallback, AStayOnAnotherRelayIsForgottenWithoutMoving) {
  Stage s;
  s.stay("wss://ams.example.org/hub", "wss://elsewhere.example.net/hub");
  ASSERT_TRUE(s.fallback.record());
  EXPECT_FALSE(s.look());
  EXPECT_FALSE(s.fallback.record());
  EXPECT_EQ(s.settings["net_circle_fallback"], "");
  EXPECT_TRUE(s.moves.empty());
}

TEST(CircleFallback, BackOnTheOfficialRelaysOnceTheyAnswerAndNoCallIsLive) {
  Stage s;
  s.settings["net_circle_fallback"] =
      base::compact(OnCircleRelays{"c1", "Climbers", "wss://ams.example.org/hub", s.hub, "", ""}.toJson());
  s.up = {"sea", "ams"};
  s.busy = true;
  s.fallback.start([&](const std::string& k) { return s.settings[k]; },
                   [&](const std::string& k, const std::string& v) { s.settings[k] = v; },
                   [&] { return s.busy; });
  ASSERT_TRUE(s.fallback.record());
  EXPECT_FALSE(s.look());
  EXPECT_TRUE(s.moves.empty());
  s.busy = false;
  EXPECT_EQ(s.look(), "wss://ams.example.org/hub");
  EXPECT_EQ(s.moves, std::vector<std::string>{"wss://ams.example.org/hub"});
  EXPECT_EQ(s.events, std::vector<std::string>{"Back on Corvel's relays, in Amsterdam"});
  EXPECT_FALSE(s.fallback.record());

  // The relay left is down: the first answering one, the default, which is set as the empty text.
  Stage t;
  t.stay("wss://ams.example.org/hub", t.hub);
  t.up = {"sea"};
  EXPECT_EQ(t.look(), "wss://sea.example.org/hub");
  EXPECT_EQ(t.moves, std::vector<std::string>{""});
  EXPECT_EQ(t.events, std::vector<std::string>{"Back on Corvel's relays, in Seattle"});
}

TEST(CircleFallback, OnAnOfficialRelayNothingIsProbedWhileItsLinkIsUpAndNoCircleMeansNoMove) {
  Stage s;
  s.hub = s.table[0].hub;
  s.hubUp = s.table[0].hub;
  EXPECT_FALSE(s.look());
  EXPECT_EQ(s.asked, 0);

  s.hubUp.reset();
  s.up.clear();
  EXPECT_FALSE(s.look());
  EXPECT_EQ(s.asked, 2);
  s.clock.advance(base::Millis(CircleFallback::awayAfterMs + 1'000));
  EXPECT_FALSE(s.look());
  EXPECT_TRUE(s.moves.empty());
  EXPECT_FALSE(s.fallback.record());
}

}  // namespace
}  // namespace net
