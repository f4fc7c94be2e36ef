#include "app/doviridaz/presence/presence.h"

#include <gtest/gtest.h>

#include <map>

#include "app/doviridaz/presence/presence_dot.h"

namespace doviridaz {
namespace {

class FakeSources : public PresenceSources {
 public:
  std::map<std::string, std::string> usernames, conversations;
  std::map<std::string, OwnPresence> own;
  std::map<std::string, InboxPresence> inbox;
  std::string apartId;
  std::optional<std::string> friendIdByUsername(const std::string& a) const override {
    return find(usernames, a);
  }
  std::optional<std::string> friendIdOf(const std::string& a) const override {
    return find(conversations, a);
  }
  bool apart(const std::string& id) const override { return id == apartId; }
  std::optional<OwnPresence> netPresenceOfId(const std::string& id) const override { return find(own, id); }
  std::optional<InboxPresence> inboxPresenceOf(const std::string& a) const override { return find(inbox, a); }
  core::Notifier& changes() override { return changes_; }

 private:
  template <typename T>
  static std::optional<T> find(const std::map<std::string, T>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional(found->second);
  }
  core::Notifier changes_;
};

InboxPresence inboxSays(bool online, bool away, std::optional<std::int64_t> seen = std::nullopt) {
  return InboxPresence{"Chatnet", online, away, false, seen, std::nullopt};
}

TEST(Presence, OwnActiveWinsThenInboxOnlineThenLastSeen) {
  FakeSources sources;
  sources.usernames["@ann"] = "A";
  sources.conversations["+1555"] = "B";
  sources.own["A"] = {true, false, false, std::nullopt};
  sources.inbox["@ann"] = inboxSays(false, true);
  Presence presence(sources);
  EXPECT_EQ(presence.of("@ann")->network, "Corvel");
  EXPECT_TRUE(presence.of("@ann")->online);

  sources.own["B"] = {false, false, false, 100};
  sources.inbox["+1555"] = inboxSays(true, false);
  EXPECT_EQ(presence.of("+1555")->network, "Chatnet");

  sources.inbox["+1555"] = inboxSays(false, false, 200);
  EXPECT_EQ(presence.of("+1555")->lastSeen, 200);
  sources.own["B"].lastSeen = 300;
  EXPECT_EQ(presence.of("+1555")->network, "Corvel");
  sources.inbox["+1555"].lastSeen.reset();
  EXPECT_EQ(presence.of("+1555")->network, "Corvel");
  sources.own["B"].lastSeen.reset();
  EXPECT_EQ(presence.of("+1555")->network, "Chatnet");
  sources.inbox.erase("+1555");
  EXPECT_EQ(presence.of("+1555")->network, "Corvel");

  sources.apartId = "A";
  EXPECT_EQ(presence.ofId("A"), std::nullopt);
  sources.conversations["net:chat"] = "C";
  EXPECT_EQ(presence.zelkoIdOf("net:chat"), std::nullopt);
  EXPECT_EQ(presence.of("unknown"), std::nullopt);
}

TEST(Presence, AbsentServicesKnowNothing) {
  Presence presence;
  EXPECT_EQ(presence.of("@ann"), std::nullopt);
  EXPECT_EQ(presence.zelkoIdOf("+1555"), std::nullopt);
}

TEST(PresenceDot, Looks) {
  InboxPresence busy{"Corvel", true, false, true, std::nullopt, std::nullopt};
  const auto small = presenceDotLook(busy, 4);
  EXPECT_EQ(small.key, "presence-busy");
  EXPECT_EQ(small.label, "Busy");
  EXPECT_EQ(small.fill, 0xFFED4245u);
  EXPECT_DOUBLE_EQ(small.border, 1.0);
  EXPECT_DOUBLE_EQ(small.markWidth, 1.68);
  EXPECT_DOUBLE_EQ(small.markHeight, 1.5);

  const auto online =
      presenceDotLook(InboxPresence{"Corvel", true, false, false, std::nullopt, std::nullopt}, 10);
  EXPECT_EQ(online.label, "Online on Corvel");
  EXPECT_EQ(online.mark, PresenceDotLook::Mark::none);
  EXPECT_DOUBLE_EQ(online.border, 1.8);
  const auto away = presenceDotLook(InboxPresence{"X", false, true, false, std::nullopt, std::nullopt}, 10);
  EXPECT_EQ(away.key, "presence-away");
  EXPECT_EQ(away.mark, PresenceDotLook::Mark::crescent);
  EXPECT_DOUBLE_EQ(away.markWidth, 5.0);
}

}  // namespace
}  // namespace doviridaz
