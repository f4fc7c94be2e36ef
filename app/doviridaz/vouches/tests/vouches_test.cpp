#include "app/doviridaz/vouches/vouches.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/doviridaz/people/kept_texts.h"
#include "app/doviridaz/vouches/tests/test_account.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;
using testing::TestAccount;

class VouchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vouches-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    texts = std::make_unique<KeptTexts>(dir / "people.json");
    store = makeStore();
    store->load(me.id, me.key);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Vouches> makeStore() {
    return std::make_unique<Vouches>(
        [this](const std::string& k) { return texts->recall(k); },
        [this](const std::string& k, const std::string& v) { texts->remember(k, v); }, clock);
  }

  // A vouch by `by` for `of`, signed by `by`.
  static Vouch signed_(const TestAccount& by, const TestAccount& of, bool yes, std::int64_t at) {
    Vouch vouch;
    vouch.by = by.id;
    vouch.forId = of.id;
    vouch.yes = yes;
    vouch.at = at;
    vouch.sig = by.sign(Vouch::signedBytes(by.id, of.id, of.key, yes, at));
    return vouch;
  }
  bool hear(const TestAccount& from, bool yes, std::int64_t at) {
    return store->heard(base::Json(signed_(from, me, yes, at).toJson()), from.id, from.key, me.id, me.key);
  }
  std::int64_t now() const { return clock.epochMs(); }

  fs::path dir;
  base::FakeClock clock;
  std::unique_ptr<KeptTexts> texts;
  std::unique_ptr<Vouches> store;
  TestAccount me = TestAccount::make();
};

TEST_F(VouchesTest, MakingTwiceInOneMillisecondStampsOneLater) {
  auto friendAccount = TestAccount::make();
  Vouches::Signer signer = [this](base::Bytes m) { return testing::signWith(me.scalar, std::move(m)); };
  auto first = base::runUntilDone(store->make(friendAccount.id, friendAccount.key, me.id, true, signer));
  auto second = base::runUntilDone(store->make(friendAccount.id, friendAccount.key, me.id, false, signer));
  EXPECT_EQ(first.at, now());
  EXPECT_EQ(second.at, first.at + 1);
  EXPECT_TRUE(second.checks(me.key, friendAccount.key));
  EXPECT_FALSE(second.yes);
  // Kept in the file: a fresh store for the same account reads it back.
  auto again = makeStore();
  again->load(me.id, me.key);
  ASSERT_TRUE(again->given().contains(friendAccount.id));
  EXPECT_EQ(again->given().at(friendAccount.id), second);
  EXPECT_TRUE(again->own().size() == 1);
  EXPECT_FALSE(again->givenFor(friendAccount.id, friendAccount.key)) << "a take-back is no vouch given";
}

TEST_F(VouchesTest, HeardTakesOnlyTheSendersOwnWordAboutThisAccount) {
  auto alice = TestAccount::make();
  auto carol = TestAccount::make();
  const std::int64_t at = now();
  // About someone else, by someone else than the sender, signed by another key.
  EXPECT_FALSE(
      store->heard(base::Json(signed_(alice, carol, true, at).toJson()), alice.id, alice.key, me.id, me.key));
  EXPECT_FALSE(
      store->heard(base::Json(signed_(carol, me, true, at).toJson()), alice.id, alice.key, me.id, me.key));
  Vouch forged = signed_(alice, me, true, at);
  forged.sig = carol.sign(Vouch::signedBytes(alice.id, me.id, me.key, true, at));
  EXPECT_FALSE(store->heard(base::Json(forged.toJson()), alice.id, alice.key, me.id, me.key));
  EXPECT_TRUE(store->held().empty());

  EXPECT_TRUE(hear(alice, true, at));
  EXPECT_FALSE(hear(alice, true, at)) << "an equal stamp never replaces";
  EXPECT_EQ(store->carry().size(), 1u);
}

TEST_F(VouchesTest, TakeBackIsCarriedUntilTheEarlierYearEndsAndDropsAreKept) {
  auto alice = TestAccount::make();
  const std::int64_t first = now();
  ASSERT_TRUE(hear(alice, true, first));
  store->carriedTo("f1");
  clock.advance(std::chrono::hours(1));
  ASSERT_TRUE(hear(alice, false, now()));
  EXPECT_EQ(store->takenBackUntil().at(alice.id), first + Vouch::kLifeMs);
  ASSERT_EQ(store->carry().size(), 1u);
  EXPECT_EQ(store->carry()[0]["x"], 1);
  EXPECT_TRUE(store->shownTo().empty()) << "shown only while the held vouch is a yes";

  // A take-back of a voucher that had no good earlier vouch is not carried.
  auto bob = TestAccount::make();
  ASSERT_TRUE(hear(bob, false, now()));
  EXPECT_EQ(store->carry().size(), 1u);

  // A voucher that stops being a friend while its yes is held: the drop is recorded with who saw it.
  auto carol = TestAccount::make();
  ASSERT_TRUE(hear(carol, true, now()));
  store->carriedTo("f2");
  store->forget(carol.id);
  EXPECT_EQ(store->droppedAt().at(carol.id), now());
  EXPECT_EQ(store->droppedFor("f2"), (std::map<std::string, std::int64_t>{{carol.id, now()}}));
  EXPECT_TRUE(store->droppedFor("f1").empty());
  // Forgetting one whose held vouch is a take-back records no drop.
  store->forget(bob.id);
  EXPECT_FALSE(store->droppedAt().contains(bob.id));
  // A vouch stamped before the drop does not come back.
  EXPECT_FALSE(hear(carol, true, now() - 1));
  // Drops are kept two years.
  clock.advance(std::chrono::milliseconds(Vouches::kKeepDropsMs));
  store->setHidden(true);
  EXPECT_TRUE(store->droppedAt().empty());
  EXPECT_TRUE(store->dropFor().empty());
}

TEST_F(VouchesTest, CapsYesAndTakeBacksSeparately) {
  std::vector<TestAccount> vouchers;
  for (int i = 0; i < 70; ++i)
    vouchers.push_back(TestAccount::make());
  for (int i = 0; i < 70; ++i)
    ASSERT_TRUE(hear(vouchers[i], true, now() - 70 + i));
  EXPECT_EQ(store->held().size(), 64u);
  for (int i = 0; i < 6; ++i)
    EXPECT_FALSE(store->held().contains(vouchers[i].id)) << i;
  auto taker = TestAccount::make();
  ASSERT_TRUE(hear(taker, false, now()));
  EXPECT_EQ(store->held().size(), 65u);
}

TEST_F(VouchesTest, RunsOutAtAYearAndIsPrunedOnLoad) {
  auto alice = TestAccount::make();
  ASSERT_TRUE(hear(alice, true, now()));
  clock.advance(std::chrono::milliseconds(Vouch::kLifeMs - 1));
  EXPECT_EQ(store->carry().size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(store->carry().empty());
  auto again = makeStore();
  again->load(me.id, me.key);
  EXPECT_TRUE(again->held().empty());
}

TEST_F(VouchesTest, CarryWhileHiddenIsEmpty) {
  auto alice = TestAccount::make();
  ASSERT_TRUE(hear(alice, true, now()));
  store->setHidden(true);
  EXPECT_TRUE(store->carry().empty());
  auto again = makeStore();
  again->load(me.id, me.key);
  EXPECT_TRUE(again->hidden());
}

TEST_F(VouchesTest, CarriedListsAreCheckedAndVouchersOfCountsOnlyGoodFriends) {
  auto friendAccount = TestAccount::make();  // the friend who carries
  auto voucher = TestAccount::make();        // a friend of both
  auto stranger = TestAccount::make();       // unknown here
  Vouches::KeyOf lookup = [&](const std::string& id) -> std::optional<std::string> {
    if (id == voucher.id) return voucher.key;
    return std::nullopt;
  };
  const std::int64_t at = now();
  auto carried = [&](const TestAccount& by, bool yes, std::int64_t when) {
    return base::Json(signed_(by, friendAccount, yes, when).carried());
  };
  Vouch wrong = signed_(voucher, friendAccount, true, at);
  wrong.sig = stranger.sign(Vouch::signedBytes(voucher.id, friendAccount.id, friendAccount.key, true, at));
  base::Json self = base::Json(signed_(friendAccount, friendAccount, true, at).carried());
  store->tookCarried(friendAccount.id,
                     base::Json::array({base::Json(wrong.carried()), self, carried(stranger, true, at)}),
                     base::Json(), friendAccount.key, false, lookup);
  ASSERT_NE(store->carriedBy(friendAccount.id), nullptr);
  EXPECT_EQ(store->carriedBy(friendAccount.id)->size(), 1u) << "only the unknown voucher's unchecked yes";
  EXPECT_TRUE(store->carriedBy(friendAccount.id)->contains(stranger.id));

  store->tookCarried(friendAccount.id, base::Json::array({carried(voucher, true, at)}), base::Json(),
                     friendAccount.key, false, lookup);
  struct Candidate {
    std::string id, key;
  };
  std::vector<Candidate> candidates = {{voucher.id, voucher.key}, {stranger.id, voucher.key}};
  auto found = store->vouchersOf(
      friendAccount.id, friendAccount.key, candidates, [](const Candidate& c) { return c.id; },
      [](const Candidate& c) { return c.key; });
  ASSERT_EQ(found.size(), 1u) << "the stranger's vouch does not check against the key given";
  EXPECT_EQ(found[0].id, voucher.id);

  // A take-back by a voucher nobody here knows removes that voucher's vouch.
  store->tookCarried(friendAccount.id, base::Json::array({carried(stranger, false, at + 1)}), base::Json(),
                     friendAccount.key, false, lookup);
  EXPECT_FALSE(store->carriedBy(friendAccount.id)->contains(stranger.id));

  // The friend reports that the voucher was dropped after its vouch: it no longer counts.
  store->tookCarried(friendAccount.id, base::Json::array(), base::Json{{voucher.id, at + 5}},
                     friendAccount.key, false, lookup);
  EXPECT_EQ(store->dropMarks().at(friendAccount.id).at(voucher.id), at + 5);
  EXPECT_TRUE(store
                  ->vouchersOf(
                      friendAccount.id, friendAccount.key, candidates,
                      [](const Candidate& c) { return c.id; }, [](const Candidate& c) { return c.key; })
                  .empty());
}

TEST_F(VouchesTest, HiddenCarryEmptiesYesButKeepsTakeBacks) {
  auto friendAccount = TestAccount::make();
  auto a = TestAccount::make();
  auto b = TestAccount::make();
  Vouches::KeyOf lookup = [&](const std::string& id) -> std::optional<std::string> {
    if (id == a.id) return a.key;
    if (id == b.id) return b.key;
    return std::nullopt;
  };
  const std::int64_t at = now();
  store->tookCarried(friendAccount.id,
                     base::Json::array({base::Json(signed_(a, friendAccount, true, at).carried()),
                                        base::Json(signed_(b, friendAccount, false, at).carried())}),
                     base::Json(), friendAccount.key, false, lookup);
  ASSERT_EQ(store->carriedBy(friendAccount.id)->size(), 2u);
  store->tookCarried(friendAccount.id, base::Json::array(), base::Json(), friendAccount.key, true, lookup);
  ASSERT_EQ(store->carriedBy(friendAccount.id)->size(), 1u);
  EXPECT_FALSE(store->carriedBy(friendAccount.id)->at(b.id).yes);
}

TEST_F(VouchesTest, DamagedTextLeavesTheStoreEmpty) {
  texts->remember(Vouches::keyOf("0123456789abcdef0123456789abcdef"), "{not json");
  auto other = makeStore();
  other->load("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(other->given().empty());
  EXPECT_TRUE(other->held().empty());
  texts->remember(Vouches::keyOf("0123456789abcdef0123456789abcdee"),
                  R"({"given":[{"b":1},"x"],"held":5,"hide":"yes","dr":{"a":"b"},"lc":"h1"})");
  other->load("0123456789abcdef0123456789abcdee");
  EXPECT_TRUE(other->given().empty());
  EXPECT_FALSE(other->hidden());
  EXPECT_EQ(other->lastCarried(), "h1");
}

}  // namespace
}  // namespace doviridaz
