// Watch list, links, kept copies, profile pieces and credit, against a relay link the test drives.

#include <glib.h>
#include <gtest/gtest.h>

#include "app/net/sealing/account_crypto.h"
#include "app/people/me/handle.h"
#include "app/people/me/networks.h"
#include "app/people/me/tests/me_world.h"
#include "app/people/me/verified_numbers.h"

namespace me {
namespace {

using test::failureOf;
using test::World;

TEST(MeWatch, AddsOnlyNewFittingHandlesUpToTheLimit) {
  World w;
  w.store.set("me_links", R"({"github":"ana"})");
  w.start();
  EXPECT_EQ(w.me.addWatch("github", {"@Ana", "not a handle", "ANA"}), 0);
  EXPECT_TRUE(w.link.said("watch").empty());
  EXPECT_EQ(w.me.addWatch("github", {"bob", "@Bob", "cy"}), 2);
  EXPECT_EQ(w.me.watched().front(), (Watched{"github", "bob"}));
  EXPECT_EQ(w.me.addWatch("github", {"bob"}), 0);
  ASSERT_EQ(w.link.said("watch").size(), 1u);
  EXPECT_EQ(w.link.said("watch")[0]["add"],
            base::Json::array({handleKey("github", "bob"), handleKey("github", "cy")}));

  base::Json many = base::Json::array();
  for (int i = 0; i < 4998; ++i)
    many.push_back("x:u" + std::to_string(i));
  World full;
  full.store.set("me_watch", many.dump());
  full.start();
  EXPECT_EQ(full.me.addWatch("x", {"a1", "a2", "a3"}), 2);
  EXPECT_EQ(full.me.watched().size(), 5000u);
}

TEST(MeWatch, JoinedPeopleAreNotedOnceAndGoWithTheirEntry) {
  World w;
  w.start();
  w.me.addWatch("github", {"bob", "cy"});
  const base::Json joined{{"dir", "joined"}, {"list", {handleKey("github", "bob")}}};
  w.link.hear(joined);
  ASSERT_EQ(w.me.joined().size(), 1u);
  EXPECT_EQ(w.me.unseen(), 1);
  EXPECT_EQ(friendsSummary(w.me), "1 new");
  const std::string saved = w.store.choice("me_joined");
  w.link.hear(joined);
  EXPECT_EQ(w.me.joined().size(), 1u);
  EXPECT_EQ(w.store.choice("me_joined"), saved);
  w.me.markSeen();
  EXPECT_EQ(friendsSummary(w.me), "Watching for 2 · 1 here");

  w.me.removeWatch(Watched{"github", "bob"});
  EXPECT_TRUE(w.me.joined().empty());
  ASSERT_EQ(w.link.said("watch").back()["remove"], base::Json::array({handleKey("github", "bob")}));

  World none;
  none.start();
  EXPECT_EQ(friendsSummary(none.me), "Hear when people you know join");
}

TEST(MeWatch, SplitsTypedHandles) {
  EXPECT_EQ(Me::split(" ana, @ANA;bob\n\ncy  ana"), (std::vector<std::string>{"ana", "bob", "cy"}));
  EXPECT_TRUE(Me::split(" ,; ").empty());
}

TEST(MeLinks, AnUnlinkTheRelayMissesIsSentAfterTheNextGreeting) {
  World w;
  w.store.set("me_links", R"({"github":"ana","x":"ana"})");
  w.start();
  w.link.setState(net::CarrierState::down);
  auto unlinking = w.me.unlink("github");
  base::drain();
  EXPECT_FALSE(w.me.links().contains("github"));
  base::runUntil([&] { return unlinking.isDone(); });
  unlinking.result();
  EXPECT_EQ(w.store.choice("me_dropped"), "github");
  w.link.setState(net::CarrierState::up);
  w.link.hear(base::Json{{"dir", "hello"}, {"links", {{{"p", "x"}, {"k", handleKey("x", "ana")}}}}});
  ASSERT_EQ(w.link.said("unlink").size(), 1u);
  EXPECT_EQ(w.link.said("unlink")[0]["p"], "github");
  EXPECT_EQ(w.store.choice("me_dropped"), "");
}

TEST(MeLinks, ImportingNeedsALinkedAccount) {
  World w;
  w.start();
  auto importing = w.me.importFollows("telegram");
  base::drain();
  EXPECT_EQ(failureOf(importing), "Link your Telegram account first.");
}

TEST(MeLinks, ASignInThatCannotOpenGivesNothing) {
  World w;
  w.start();
  auto signing = w.me.signInWith([](std::string) -> base::Task<bool> { co_return false; });
  base::drain();
  w.link.hear(base::Json{{"dir", "link"}, {"p", "discord"}, {"url", "https://relay.test/link"}});
  base::runUntil([&] { return signing.isDone(); });
  EXPECT_EQ(signing.result(), std::nullopt);
  EXPECT_EQ(w.me._waiting(), 0u);

  std::string opened;
  auto linking = w.me.signInWith([&](std::string address) -> base::Task<bool> {
    opened = address;
    co_return true;
  });
  base::drain();
  w.link.hear(base::Json{{"dir", "link"}, {"p", "discord"}, {"url", "https://relay.test/link2"}});
  base::runUntil([&] { return !opened.empty(); });
  w.link.hear(base::Json{
      {"dir", "linked"}, {"p", "discord"}, {"handle", "ana"}, {"about", {{"name", "Ana"}, {"n", 1}}}});
  base::runUntil([&] { return linking.isDone(); });
  ASSERT_TRUE(linking.result());
  EXPECT_EQ(linking.result()->handle, "ana");
  EXPECT_EQ(linking.result()->about, (std::map<std::string, std::string>{{"name", "Ana"}}));
  EXPECT_EQ(w.me.accounts().at("discord"), "ana");
}

TEST(MeLinks, PhoneNumbersAreTidiedAndChecked) {
  EXPECT_EQ(tidyNumber(" (555) 555-0100 "), "+15555550100");
  EXPECT_EQ(tidyNumber("15555550100"), "+15555550100");
  EXPECT_EQ(tidyNumber("+44 20 7946 0000"), "+442079460000");
  EXPECT_EQ(tidyNumber("555x"), "");
  EXPECT_TRUE(numberFits("+15555550100"));
  EXPECT_FALSE(numberFits("+11555550100"));
  EXPECT_FALSE(numberFits("+0123456789"));
  EXPECT_TRUE(numberFits("+442079460000"));
  EXPECT_EQ(showNumber("+15555550100"), "+1 (555) 555-0100");
  EXPECT_TRUE(handleFits("mastodon", "ana@mastodon.social"));
  EXPECT_FALSE(handleFits("mastodon", "@mastodon.social"));
  EXPECT_TRUE(handleFits("bluesky", "ana.bsky.social"));
  EXPECT_FALSE(handleFits("bluesky", "ana"));
  EXPECT_EQ(networkOf("nope").id, "discord");
}

TEST(MeKept, WithoutWordsThereIsNoKeptData) {
  World w;
  w.start();
  auto strict = w.me.curlKept(true);
  auto loose = w.me.curlKept(false);
  base::runUntil([&] { return strict.isDone() && loose.isDone(); });
  EXPECT_EQ(failureOf(strict), "No Corvel account on this device.");
  EXPECT_EQ(loose.result(), std::nullopt);

  w.secrets["account_words"] = "not valid words at all";
  w.secrets["account_mine"] = std::string(64, 'a');
  auto mine = w.me.mineKey();
  base::runUntil([&] { return mine.isDone(); });
  EXPECT_EQ(mine.result(), std::nullopt);

  World keyed;
  keyed.secrets["account_mine"] = std::string(64, 'b');
  keyed.start();
  auto own = keyed.me.mineKey();
  base::runUntil([&] { return own.isDone(); });
  EXPECT_EQ(own.result(), base::Bytes(32, 0xbb));
}

TEST(MeKept, AShortKeptKeyIsReplaced) {
  World w;
  w.store.set("kept_key", std::string(63, 'a'));
  w.start();
  auto reading = w.me.kept();
  base::drain();
  EXPECT_EQ(w.store.choice("kept_key").size(), 64u);
  EXPECT_NE(w.store.choice("kept_key"), std::string(63, 'a') + "a");
  w.link.hear(base::Json{{"dir", "kept"}});
  base::runUntil([&] { return reading.isDone(); });
  EXPECT_EQ(reading.result(), std::nullopt);
}

TEST(MePieces, StampsAlwaysGrow) {
  World w;
  w.start();
  std::vector<std::string> told;
  auto listening = w.me.ownChanged().listen([&](const std::string& piece) { told.push_back(piece); });
  w.me.setProfile("Ana");
  const std::int64_t first = w.me.ownAt("words");
  EXPECT_EQ(first, w.clock.epochMs());
  w.me.setProfile(std::nullopt, "Hi");
  EXPECT_EQ(w.me.ownAt("words"), first + 1);
  w.me.setProfile("Ana");  // unchanged: no stamp
  EXPECT_EQ(w.me.ownAt("words"), first + 1);
  base::drain();
  EXPECT_EQ(told, (std::vector<std::string>{"words", "words"}));
  EXPECT_FALSE(w.me.takeOwn("words", first + 1, base::Json{{"n", "Other"}}));
  EXPECT_FALSE(w.me.takeOwn("nope", first + 9, base::Json::object()));
}

TEST(MePieces, StatusIsOneLineOfEightyAtMost) {
  World w;
  w.start();
  std::string status = "  line one\n\n";
  while (status.size() < 100)
    status += "word \t";
  w.me.setProfile(std::nullopt, std::nullopt, status);
  EXPECT_EQ(g_utf8_strlen(w.me.status().c_str(), -1), 80);
  EXPECT_EQ(w.me.status().find('\n'), std::string::npos);
  EXPECT_EQ(w.me.status().rfind("line one word", 0), 0u);
}

TEST(MePieces, TakingWordsAppliesOnlyWhatTheyCarry) {
  World w;
  w.start();
  w.me.setOwnLinks({OwnLink("Site", "https://ana.example.org")});
  w.me.setCosmetics(Cosmetics().withKind(CosmeticKind::name, "prism"));
  const std::int64_t later = w.me.ownAt("words") + 10;
  ASSERT_TRUE(w.me.takeOwn("words", later, base::Json{{"n", " Ana "}, {"sl", "yes"}}));
  EXPECT_EQ(w.me.displayName(), "Ana");
  EXPECT_FALSE(w.me.shareLinks());
  EXPECT_EQ(w.me.ownLinks().size(), 1u);
  EXPECT_EQ(w.me.cosmetics().of(CosmeticKind::name), "prism");
  EXPECT_EQ(w.me.ownAt("words"), later);
  ASSERT_TRUE(w.me.takeOwn("words", later + 1, base::Json{{"ol", base::Json::array()}, {"cx", 5}}));
  EXPECT_TRUE(w.me.ownLinks().empty());
  EXPECT_EQ(w.store.choice("me_own_links"), "");
  EXPECT_EQ(w.store.choice("me_cosmetics"), "");
}

TEST(MePieces, PicturesKeepThePastAndRespectTheirCaps) {
  World w;
  w.start();
  ProfilePicture first{"SHARP1", "SMALL1", "FULL1"};
  w.me.setPicture(first);
  EXPECT_EQ(w.me.pictureOwn(), "FULL1");
  EXPECT_EQ(w.me.ownPieces("picture").size(), 2u);
  ASSERT_TRUE(w.me.takeOwn("picture", w.me.ownAt("picture") + 1, base::Json{{"p", ""}}));
  EXPECT_EQ(w.me.picture(), "");
  EXPECT_EQ(w.me.pictureOwn(), "");
  EXPECT_EQ(w.me.picturesPast(), std::vector<std::string>{"FULL1"});
  EXPECT_FALSE(
      w.me.takeOwn("picture", w.me.ownAt("picture") + 1, base::Json{{"p", std::string(24'001, 'A')}}));

  const std::string sharp(20'000, 'S');
  w.me.setPicture(ProfilePicture{sharp, "", ""});
  EXPECT_EQ(w.me.picture(), sharp);
  EXPECT_EQ(w.me.pictureSharp(), sharp);
  w.me.forgetPast("FULL1");
  EXPECT_TRUE(w.me.picturesPast().empty());

  w.me.setBanner(std::string(12'001, 'B'));
  EXPECT_EQ(w.me.banner(), "");
  w.me.setBanner("QkFOTkVS");
  EXPECT_EQ(w.me.ownPieces("banner")[0]["bp"], "QkFOTkVS");
  EXPECT_FALSE(w.me.takeOwn("banner", w.me.ownAt("banner") + 1, base::Json{{"bp", "not base64!"}}));
}

TEST(MeCosmetics, ChoicesFallBackToTheFirstOption) {
  World w;
  w.store.set("me_owned", "d:orbit,d:orbit-2,d:orbit-3");
  w.store.set("me_choice_orbit", "moonfae");
  w.start();
  const Cosmetic orbit = *CosmeticCatalog::find(CosmeticKind::decoration, "orbit");
  EXPECT_EQ(w.me.wornIdOf(orbit), "orbit-3-moonfae");
  w.me.setChoicesFor(orbit, {"gold"});
  EXPECT_EQ(w.me.wornIdOf(orbit), "orbit-3-prismatic");
  EXPECT_EQ(w.me._ownWords()["ch"]["orbit"], "gold");
}

TEST(MeCosmetics, ARefusedPurchaseStillTakesTheBalance) {
  World w;
  w.start();
  auto buying = w.me.buy("d:orbit");
  base::drain();
  w.link.hear(base::Json{{"dir", "shop-buy"}, {"ok", false}, {"err", "not_enough"}, {"n", 40}});
  base::runUntil([&] { return buying.isDone(); });
  EXPECT_EQ(failureOf(buying), "You don't have enough Tessarin for that yet.");
  EXPECT_EQ(w.me.tirls(), 40);
  auto bought = w.me.buy("d:orbit");
  base::drain();
  w.link.hear(base::Json{{"dir", "shop-buy"}, {"ok", true}, {"n", 10}, {"owned", {"d:orbit"}}});
  base::runUntil([&] { return bought.isDone(); });
  bought.result();
  EXPECT_EQ(w.me.owned(), std::vector<std::string>{"d:orbit"});
}

TEST(MeCredit, TakesTheFieldsThatAreWellFormed) {
  World w;
  w.start();
  w.me._takeTirls(base::Json{{"n", 5}, {"tirls", 7}});
  EXPECT_EQ(w.me.tirls(), 5);
  w.me._takeTirls(base::Json{{"tirls", 7}});
  EXPECT_EQ(w.me.tirls(), 7);
  w.me._takeTirls(base::Json{{"n", "5"}});
  EXPECT_EQ(w.me.tirls(), 7);
  EXPECT_EQ(w.store.choice("me_tirls"), "7");

  w.me._takeTirls(base::Json{{"special", {"early"}}, {"show", "early"}});
  EXPECT_EQ(w.me.showcase(), "early");
  w.me._takeTirls(base::Json{{"n", 7}});
  EXPECT_EQ(w.me.special(), std::vector<std::string>{"early"});
  w.me._takeTirls(base::Json{{"special", base::Json::array()}});
  EXPECT_EQ(w.me.showcase(), std::nullopt);
  EXPECT_TRUE(w.me.special().empty());

  w.me._takeTirls(base::Json{{"packs", {"alpha", "Alpha", "a b", ""}}});
  EXPECT_EQ(w.me.gifted(), std::vector<std::string>{"alpha"});
  w.me._takeTirls(base::Json{{"owned", {"d:orbit", 3}}});
  int told = 0;
  auto listening = w.me.listen([&] { ++told; });
  w.me._takeTirls(base::Json{{"owned", {"d:orbit"}}, {"packs", {"alpha"}}});
  EXPECT_EQ(told, 0);
  EXPECT_EQ(w.me.held(), (std::vector<std::string>{"alpha", "d:orbit"}));
}

TEST(MeCredit, GiftsAreHandedOutOnce) {
  World w;
  w.start();
  w.link.hear(
      base::Json{{"dir", "tirls"}, {"got", 50}, {"why", " Welcome "}, {"gift", "g1"}, {"badge", "early"}});
  // The badge of the same gift id counts as that gift, already pending.
  ASSERT_EQ(w.me.gifts().value().size(), 1u);
  EXPECT_EQ(w.me.gifts().value()[0], (TirlsGift{50, "Welcome", std::nullopt, "g1", false}));
  w.link.hear(base::Json{{"dir", "tirls"}, {"badge", "early"}});
  ASSERT_EQ(w.me.gifts().value().size(), 2u);
  EXPECT_EQ(w.me.gifts().value()[1].badge, "early");
  w.link.hear(base::Json{
      {"dir", "tirls-gifts"},
      {"list", {{{"g", "g1"}, {"tirls", 5}}, {{"g", "g2"}, {"tirls", "x"}}, {{"g", "g3"}, {"badge", "b"}}}}});
  EXPECT_EQ(w.me.gifts().value().size(), 3u);  // g1 is pending already, g2 carries nothing
  const auto taken = w.me.takeGifts();
  EXPECT_EQ(taken.size(), 3u);
  ASSERT_EQ(w.link.said("tirls-seen").size(), 1u);
  EXPECT_EQ(w.link.said("tirls-seen")[0]["ids"], base::Json::array({"g1", "g3"}));
  EXPECT_TRUE(w.me.takeGifts().empty());
  EXPECT_EQ(w.link.said("tirls-seen").size(), 1u);
}

TEST(MeCredit, LockedCreditComesAndGoesWithTheReplies) {
  World w;
  w.start();
  w.link.hear(base::Json{{"dir", "tirls"}, {"locked", {{"n", 0}}}});
  EXPECT_EQ(w.me.locked(), std::nullopt);
  const base::Json locked{{"n", 15},
                          {"list", {{{"n", 10}, {"until", "grown"}}, {{"n", 5}, {"until", "friend"}}}},
                          {"since", "2024-01-01"}};
  w.link.hear(base::Json{{"dir", "tirls"}, {"locked", locked}});
  const auto now = w.me.locked();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->age, 30);
  EXPECT_EQ(now->friendsN(), 5);
  EXPECT_EQ(now->grownN(), 10);
  EXPECT_EQ(now->parts[1].friendName, "");
  const std::int64_t jan1 = 1'704'067'200'000;
  EXPECT_EQ(now->accountDaysLeft(jan1), 30);
  EXPECT_EQ(now->accountDaysLeft(jan1 + 29 * 86'400'000LL), 1);
  EXPECT_EQ(now->accountDaysLeft(jan1 + 30 * 86'400'000LL), 0);
  EXPECT_EQ(now->phoneDaysLeft(jan1), std::nullopt);
  EXPECT_EQ(LockedTirls::from(now->toJson()), now);
  EXPECT_EQ(now->toJson()["since"], "2024-01-01");
  w.link.hear(base::Json{{"dir", "tirls"}});
  EXPECT_EQ(w.me.locked(), std::nullopt);
  EXPECT_EQ(w.store.choice("me_locked"), "");
}

TEST(VerifiedNumbers, AsksInBatchesAndTrustsAnswersForHalfAnHour) {
  base::FakeClock clock;
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  bool fail = false;
  VerifiedNumbers numbers(
      [&](std::vector<std::string> ids, std::vector<std::string> names) -> base::Task<Verified> {
        asked.emplace_back(ids.size(), names.size());
        if (fail) throw MeError("The relay server did not answer.");
        Verified out;
        out.names.insert("ana");
        co_return out;
      },
      clock);
  EXPECT_EQ(numbers.of("id1", "ANA"), std::nullopt);
  EXPECT_EQ(numbers.of("id1", "Ana"), std::nullopt);
  base::drain();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_EQ(numbers.of("id1", "ana"), true);  // by name, though not by id
  EXPECT_EQ(numbers.of("id1"), false);

  asked.clear();
  for (int i = 0; i < 100; ++i)
    numbers.of("p" + std::to_string(i));
  base::runUntil([&] { return asked.size() == 2; });
  EXPECT_EQ(asked[0].first, 64u);
  EXPECT_EQ(asked[1].first, 36u);

  fail = true;
  asked.clear();
  numbers.of("q1");
  base::drain();
  numbers.of("q2");
  base::drain();
  EXPECT_EQ(asked.size(), 1u);  // paused after the failure
  clock.advance(base::Millis(30'000));
  fail = false;
  numbers.of("q2");
  base::drain();
  EXPECT_EQ(asked.size(), 2u);
  clock.advance(base::Millis(1'800'001));
  EXPECT_EQ(numbers.of("q2"), std::nullopt);
}

}  // namespace
}  // namespace me
