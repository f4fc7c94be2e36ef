#include "app/net/names/name_watch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "base/main_loop.h"

namespace net {
namespace {

struct World {
  base::FakeClock clock;
  std::map<std::string, std::string> settings;
  NetKeys me = NetKeys::generate();
  NetKeys ann = NetKeys::generate();
  NetKeys other = NetKeys::generate();
  std::vector<WatchedName> friends{{"Ann", ""}};
  std::optional<NameHolder> answer;
  std::string failure;
  std::vector<std::string> asked;
  std::vector<std::pair<std::string, base::OrderedJson>> sent;
  std::pair<int, int> share{0, 1};

  World() { friends[0].id = ann.id(); }

  NameHolder holder(const NetKeys& keys) { return {keys.id(), base::toBase64(keys.publicKey())}; }

  NameWatch::Hooks hooks() {
    NameWatch::Hooks h;
    h.ownId = [this] { return std::optional(me.id()); };
    h.username = [] { return std::optional<std::string>("me"); };
    h.friends = [this] { return friends; };
    h.whois = [this](std::string name) -> base::Task<std::optional<NameHolder>> {
      asked.push_back(name);
      if (!failure.empty()) throw std::runtime_error(failure);
      co_return answer;
    };
    h.send = [this](std::string id, Envelope envelope) -> base::Task<void> {
      sent.emplace_back(id, envelope.body());
      co_return;
    };
    h.read = [this](const std::string& key) {
      return settings.contains(key) ? settings[key] : std::string();
    };
    h.keep = [this](const std::string& key, const std::string& value) { settings[key] = value; };
    h.relayNow = [] { return std::string("wss://relay.example.org/hub"); };
    h.share = [this] { return share; };
    return h;
  }

  // Moves time on and lets the asks that became due run.
  void pass(base::Millis by) {
    clock.advance(by);
    base::runUntil([] { return false; }, base::Millis(20));
  }
};

TEST(NameWatch, EachDeviceTakesItsOwnDayForAFriendAtTheSameTimeOfDay) {
  World w;
  NameWatch watch(w.hooks(), w.clock);
  const std::int64_t at = w.clock.epochMs();
  const auto [seed, offset] = watch.spread(w.ann.id());
  std::set<std::int64_t> days;
  for (int index = 0; index < 3; ++index) {
    w.share = {index, 3};
    const std::int64_t turn = watch.turnAfter(w.ann.id(), at);
    EXPECT_GT(turn, at);
    EXPECT_LE(turn, at + 3 * NameWatch::dayMs);
    EXPECT_EQ(turn % NameWatch::dayMs, offset);
    EXPECT_EQ((turn / NameWatch::dayMs) % 3, (seed + index) % 3);
    days.insert(turn / NameWatch::dayMs);
  }
  EXPECT_EQ(days.size(), 3u);
  // A share this device is not part of counts as the only device.
  w.share = {5, 3};
  const std::int64_t alone = watch.turnAfter(w.ann.id(), at);
  EXPECT_GT(alone, at);
  EXPECT_LE(alone, at + NameWatch::dayMs);
}

TEST(NameWatch, AConfirmedFriendWhoseNameLeadsElsewhereGetsOneNoticeAndIsToldOnceADay) {
  World w;
  NameWatch watch(w.hooks(), w.clock);
  watch.start();
  watch.confirmed(w.ann.id());
  w.answer = w.holder(w.other);
  w.pass(base::Millis(NameWatch::dayMs + 1));
  ASSERT_EQ(w.asked, std::vector<std::string>{"ann"});
  ASSERT_TRUE(watch.changeFor(w.ann.id()));
  EXPECT_EQ(watch.changeFor(w.ann.id())->id, w.other.id());
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.sent[0].first, w.ann.id());
  EXPECT_EQ(w.sent[0].second["u"], "ann");
  EXPECT_EQ(w.sent[0].second["i"], w.other.id());
  EXPECT_FALSE(watch.latest());  // friends' notices are never toasts

  // With an open notice the friend is asked again a day later, and told again only then.
  w.pass(base::Millis(NameWatch::dayMs / 2));
  EXPECT_EQ(w.asked.size(), 1u);
  w.pass(base::Millis(NameWatch::dayMs / 2 + 1));
  EXPECT_EQ(w.asked.size(), 2u);
  EXPECT_EQ(w.sent.size(), 2u);

  // The name leading to the friend again clears the notice.
  w.answer = w.holder(w.ann);
  w.pass(base::Millis(NameWatch::dayMs + 1));
  EXPECT_FALSE(watch.changeFor(w.ann.id()));
  EXPECT_TRUE(watch.changes().empty());
}

TEST(NameWatch, ANameNeverSeenLeadingToTheFriendRaisesNothing) {
  World w;
  NameWatch watch(w.hooks(), w.clock);
  watch.start();
  w.answer = w.holder(w.other);
  w.pass(base::Millis(NameWatch::dayMs + 1));
  EXPECT_EQ(w.asked.size(), 1u);
  EXPECT_FALSE(watch.changeFor(w.ann.id()));
  EXPECT_TRUE(w.sent.empty());
}

TEST(NameWatch, AFailedLookupHoldsLookupsBackTenMinutes) {
  World w;
  NameWatch watch(w.hooks(), w.clock);
  watch.start();
  watch.confirmed(w.ann.id());
  w.failure = "The relay could not be reached.";
  w.pass(base::Millis(NameWatch::dayMs + 1));
  ASSERT_EQ(w.asked.size(), 1u);
  w.failure.clear();
  w.pass(base::Millis(NameWatch::holdBackMs - 1'000));
  EXPECT_EQ(w.asked.size(), 1u);
  w.pass(base::Millis(1'000));
  EXPECT_EQ(w.asked.size(), 2u);
}

TEST(NameWatch, ReportsFromFriendsAreCheckedAndTakenOncePerHour) {
  World w;
  NameWatch watch(w.hooks(), w.clock);
  auto report = [](const std::string& u, const std::string& i) {
    Envelope::Options options;
    options.body = base::OrderedJson{{"u", u}, {"i", i}, {"at", 1}};
    return Envelope("name", std::move(options));
  };
  const std::string stranger = NetKeys::generate().id();
  watch.heard(stranger, report("me", w.other.id()));         // not a friend
  watch.heard(w.ann.id(), report("someone", w.other.id()));  // not this account's name
  watch.heard(w.ann.id(), report("me", w.me.id()));          // this account itself
  watch.heard(w.ann.id(), report("me", "NOT-AN-ID"));
  EXPECT_TRUE(watch.toldMe().empty());
  watch.heard(w.ann.id(), report(" @ME ", w.other.id()));
  ASSERT_EQ(watch.toldMe().size(), 1u);
  EXPECT_EQ(watch.toldMe()[0].from, w.ann.id());
  ASSERT_TRUE(watch.latest());
  EXPECT_EQ(watch.latest()->kind, NameKind::told);
  const std::string third = NetKeys::generate().id();
  watch.heard(w.ann.id(), report("me", third));
  EXPECT_EQ(watch.toldMe()[0].id, w.other.id());
  w.clock.advance(base::Millis(NameWatch::hourMs));
  watch.heard(w.ann.id(), report("me", third));
  ASSERT_EQ(watch.toldMe().size(), 1u);  // the newer report of one friend replaces the older
  EXPECT_EQ(watch.toldMe()[0].id, third);
}

TEST(NameWatch, SigningInChecksTheOwnNameAtMostEveryTenMinutes) {
  World w;
  w.friends.clear();
  std::optional<std::string> held = "key:me";
  auto hooks = w.hooks();
  hooks.heldName = [&]() -> base::Task<std::optional<std::string>> { co_return held; };
  hooks.nameKeyOf = [](const std::string& name) { return "key:" + name; };
  NameWatch watch(hooks, w.clock);
  watch.makeShared();
  std::vector<NameChange> toasts;
  auto listening = NameWatch::notices().listen([&](const NameChange& c) { toasts.push_back(c); });
  watch.start();
  w.answer = w.holder(w.other);
  w.pass(base::Millis(NameWatch::spacingMs));
  watch.signedIn();
  w.pass(base::Millis(1));
  ASSERT_EQ(w.asked, std::vector<std::string>{"me"});
  ASSERT_TRUE(watch.own());
  EXPECT_EQ(watch.own()->kind, NameKind::contradicts);
  EXPECT_EQ(toasts.size(), 1u);

  // Within ten minutes a new sign-in asks nothing; after them it asks again, and the same notice is no new
  // toast.
  watch.signedIn();
  w.pass(base::Millis(NameWatch::spacingMs));
  EXPECT_EQ(w.asked.size(), 1u);
  w.pass(base::Millis(NameWatch::holdBackMs));
  watch.signedIn();
  w.pass(base::Millis(1));
  EXPECT_EQ(w.asked.size(), 2u);
  EXPECT_EQ(toasts.size(), 1u);

  // A name the relay no longer holds for this account, never remembered here: the notice goes, nothing asked.
  held.reset();
  w.pass(base::Millis(NameWatch::holdBackMs));
  watch.signedIn();
  w.pass(base::Millis(1));
  EXPECT_EQ(w.asked.size(), 2u);
  EXPECT_FALSE(watch.own());
}

TEST(NameWatch, AFriendsNewNameIsFollowedWhenItLeadsToThem) {
  World w;
  NameWatch watch(w.hooks(), w.clock);
  watch.start();
  w.answer = w.holder(w.ann);
  w.pass(base::Millis(NameWatch::spacingMs));
  watch.saidName(w.ann.id(), "Annie");
  watch.saidName(w.ann.id(), "ann2");  // a second rename within the hour waits
  w.pass(base::Millis(1));
  ASSERT_EQ(w.asked, std::vector<std::string>{"annie"});
  w.pass(base::Millis(NameWatch::dayMs + 1));
  ASSERT_GE(w.asked.size(), 2u);
  EXPECT_EQ(w.asked[1], "annie");
}

}  // namespace
}  // namespace net
