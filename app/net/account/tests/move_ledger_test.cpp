// Identity moves: the statement's checks and the ledger of moves heard.

#include "app/net/account/move_ledger.h"

#include <gtest/gtest.h>

#include "app/net/sealing/keys_signer.h"
#include "base/main_loop.h"

namespace net {
namespace {

std::shared_ptr<KeysSigner> signer() {
  return std::make_shared<KeysSigner>(NetKeys::generate());
}

MoveStatement moveOf(const std::shared_ptr<KeysSigner>& from, const std::shared_ptr<KeysSigner>& to,
                     std::int64_t at, const std::string& device = "") {
  return base::runUntilDone(MoveStatement::make(from, to, device, at));
}

class Ledger : public ::testing::Test {
 protected:
  base::FakeClock clock_;
  MoveLedger ledger_{clock_};
  std::int64_t now() const { return clock_.epochMs(); }
};

TEST_F(Ledger, StatementChecks) {
  const auto a = signer(), b = signer();
  const MoveStatement m = moveOf(a, b, now(), std::string(32, 'a'));
  const base::Json json = base::Json::parse(m.toJson().dump());
  EXPECT_TRUE(MoveStatement::check(json, now()));
  EXPECT_TRUE(MoveStatement::check(json, now(), a->id()));
  EXPECT_FALSE(MoveStatement::check(json, now(), b->id()));
  struct Case {
    const char* key;
    base::Json value;
  };
  const Case spoiled[] = {{"v", 2},
                          {"d", std::string(32, 'A')},
                          {"t", now() + 601'000},
                          {"ok", base::toBase64(base::Bytes(32, 1))},
                          {"nk", std::string(65, 'A')},
                          {"so", base::toBase64(base::Bytes(64, 1))},
                          {"n", a->id()}};
  for (const auto& c : spoiled) {
    base::Json bad = json;
    bad[c.key] = c.value;
    EXPECT_FALSE(MoveStatement::check(bad, now())) << c.key;
  }
  EXPECT_THROW(moveOf(a, a, now()), std::invalid_argument);
  EXPECT_THROW(moveOf(a, b, now(), "ABC"), std::invalid_argument);
  EXPECT_TRUE(MoveStatement::check(base::Json::parse(moveOf(a, b, now()).toJson().dump()), now()));
}

TEST_F(Ledger, FirstRepeatContestedAndChoice) {
  const auto a = signer(), b = signer(), c = signer();
  std::string saved;
  ledger_.save = [&](const std::string& text) { saved = text; };
  EXPECT_EQ(ledger_.take(moveOf(a, b, now())), MoveTake::first);
  EXPECT_EQ(ledger_.take(moveOf(a, b, now())), MoveTake::repeat);
  EXPECT_EQ(ledger_.current(a->id()), b->id());
  EXPECT_EQ(ledger_.currentKey(a->id()), base::toHex(b->publicKey()));
  EXPECT_EQ(ledger_.take(moveOf(a, c, now())), MoveTake::contested);
  EXPECT_TRUE(ledger_.contested(a->id()));
  EXPECT_EQ(ledger_.current(a->id()), std::nullopt);
  EXPECT_THROW(ledger_.choose(a->id(), signer()->id()), std::invalid_argument);
  ledger_.choose(a->id(), c->id());
  EXPECT_EQ(ledger_.current(a->id()), c->id());
  // A move to an identity that has moved away itself is refused.
  EXPECT_EQ(ledger_.take(moveOf(c, a, now())), MoveTake::refused);
  // A statement from the future is refused live, but kept ones come back.
  const auto d = signer(), e = signer();
  const base::Json ahead = base::Json::parse(moveOf(d, e, now() + 3'600'000).toJson().dump());
  EXPECT_EQ(ledger_.take(ahead), MoveTake::refused);
  MoveLedger again(clock_);
  again.restore(saved);
  EXPECT_EQ(again.current(a->id()), c->id());
  EXPECT_EQ(again.claims(a->id()).size(), 2u);
  base::Json stored = base::Json::parse(saved);
  stored["first"].push_back(base::Json{{"m", ahead}, {"at", 1}});
  again.restore(stored.dump());
  EXPECT_EQ(again.current(d->id()), e->id());
  again.restore("not json");
  EXPECT_FALSE(again.retired(a->id()));
}

TEST_F(Ledger, ChainsResolveUpToEightMovesAndLoopsNever) {
  std::vector<std::shared_ptr<KeysSigner>> ids;
  for (int i = 0; i < 10; ++i)
    ids.push_back(signer());
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(ledger_.take(moveOf(ids[i], ids[i + 1], now())), MoveTake::first);
  EXPECT_EQ(ledger_.current(ids[0]->id()), ids[8]->id());
  EXPECT_EQ(ledger_.foldedInto(ids[8]->id()).size(), 8u);
  ASSERT_EQ(ledger_.take(moveOf(ids[8], ids[9], now())), MoveTake::first);
  EXPECT_EQ(ledger_.current(ids[0]->id()), std::nullopt);
  EXPECT_EQ(ledger_.current(ids[1]->id()), ids[9]->id());
}

}  // namespace
}  // namespace net
