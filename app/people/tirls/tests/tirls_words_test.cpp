#include "app/people/tirls/tirls_words.h"

#include <gtest/gtest.h>

#include "app/people/tirls/send_tirls_model.h"
#include "base/main_loop.h"

namespace me {
namespace {

TirlsGift gift(std::int64_t n, std::optional<std::string> badge = std::nullopt) {
  TirlsGift g;
  g.n = n;
  g.badge = std::move(badge);
  return g;
}

TEST(TirlsWords, GiftsReadAsSentences) {
  EXPECT_EQ(giftWords(TirlsGift{-5, "Refund", std::nullopt, std::nullopt, false}),
            "5 tessarin was taken back: Refund");
  EXPECT_EQ(giftLine(TirlsGift{-5, "Refund", std::nullopt, std::nullopt, false}),
            "\u22125 tessarin taken back · Refund");
  EXPECT_EQ(giftWords(TirlsGift{10, "", std::nullopt, std::nullopt, false}), "You got 10 tessarin");
  EXPECT_EQ(giftsTitle({gift(10), gift(20)}), "You got 30 tessarin");
  EXPECT_EQ(giftsTitle({gift(-5), gift(0, "early")}), "Tessarin and badges");
  auto before = specialBadgeTitle();
  specialBadgeTitle() = [](const std::string& id) -> std::optional<std::string> {
    return id == "early" ? std::optional<std::string>("Early Bird") : std::nullopt;
  };
  EXPECT_EQ(giftsTitle({gift(0, "early")}), "You were given the Early Bird badge");
  EXPECT_EQ(giftLine(gift(0, "early")), "The Early Bird badge");
  specialBadgeTitle() = before;
}

TEST(TirlsWords, TheRelayNoteNamesItsHost) {
  EXPECT_EQ(tirlsRelayWords("ws://home/hub", "ws://home/hub"), std::nullopt);
  EXPECT_NE(
      tirlsRelayWords("wss://relay.example.org/hub", "ws://home/hub")->find("count on relay.example.org,"),
      std::string::npos);
  EXPECT_NE(tirlsRelayWords("::::", "ws://home/hub")->find("count on the relay you chose,"),
            std::string::npos);
  EXPECT_EQ(tessarinGold(true), 0xFFD978u);
}

TEST(TirlsWords, CardsSayWhatTheRelayKnows) {
  const TirlsCard card{5, "", std::string(32, 'a')};
  using S = TirlsCardState;
  EXPECT_EQ(tirlsCardWords(card, S::confirmed, true, "Ana", true).second, "Tessarin card, repeated");
  EXPECT_EQ(tirlsCardWords(card, S::unknown, false, "Ana", false).second, "5 tessarin from Ana");
  EXPECT_EQ(tirlsCardWords(card, S::refused, false, "Ana", false).first,
            "This says Ana sent you 5 tessarin, but the relay has no record of it.");
  EXPECT_EQ(tirlsCardWords(card, S::confirmed, true, "Ana", false),
            (std::pair<std::optional<std::string>, std::string>{std::nullopt, "You sent Ana 5 tessarin"}));
}

struct Sending {
  std::int64_t have = 100;
  int ids = 0;
  std::vector<std::string> usedIds;
  std::function<TirlsCardSent(std::int64_t)> outcome;
  SendTirlsModel model{"Ana", SendTirlsModel::Hooks{[this] { return have; },
                                                    [this](std::string id, std::string,
                                                           std::int64_t n) -> base::Task<TirlsCardSent> {
                                                      usedIds.push_back(id);
                                                      co_return outcome(n);
                                                    },
                                                    [this] { return "id" + std::to_string(++ids); }}};
};

TEST(SendTirlsModel, SaysWhatIsWrongWithTheAmount) {
  Sending s;
  struct Case {
    std::int64_t have;
    std::string typed;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {100, "100", std::nullopt},
      {500, "101", "Up to 100 tessarin at a time."},
      {40, "50", "You have 40 tessarin."},
      {0, "5", "You have no tessarin to send yet."},
      {10, "", "Say how much tessarin to send."},
      {10, "0", "Say how much tessarin to send."},
      {10, "x", "Say how much tessarin to send."},
  };
  for (const auto& c : cases) {
    s.have = c.have;
    s.model.amountText = c.typed;
    EXPECT_EQ(s.model.problem(), c.problem) << c.typed;
  }
  EXPECT_EQ(SendTirlsModel::digitsOnly("1a2b3c4"), "123");
  s.have = 50;
  s.model.amountText = "20";
  EXPECT_EQ(s.model.rowTitle(), "Send 20 tessarin to Ana");
  EXPECT_EQ(s.model.hint(), "A card in the chat tells Ana.");
  EXPECT_EQ(s.model.confirmTitle(20), "Send 20 tessarin to Ana? They can't be taken back.");
}

TEST(SendTirlsModel, KeepsTheReceiptIdOnlyAcrossALostAnswer) {
  Sending s;
  s.outcome = [](std::int64_t) -> TirlsCardSent {
    throw TirlsSendError("unreachable", "Couldn't reach the relay. Check your connection and try again.");
  };
  EXPECT_EQ(base::runUntilDone(s.model.send(5)), std::nullopt);
  EXPECT_EQ(
      s.model.hint(),
      "Couldn't reach the relay. Check your connection and try again. Send again: nothing is sent twice.");
  base::runUntilDone(s.model.send(5));
  EXPECT_EQ(s.usedIds, (std::vector<std::string>{"id1", "id1"}));
  base::runUntilDone(s.model.send(6));
  EXPECT_EQ(s.usedIds.back(), "id2");

  s.outcome = [](std::int64_t) -> TirlsCardSent { throw TirlsSendError("short", "Not enough."); };
  base::runUntilDone(s.model.send(6));
  EXPECT_EQ(s.model.hint(), "Not enough.");
  EXPECT_EQ(s.model.pendingId(), std::nullopt);

  s.outcome = [](std::int64_t n) { return TirlsCardSent{TirlsCard{n, "", "x"}, 90, {}, false}; };
  const auto sent = base::runUntilDone(s.model.send(6));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->balance, 90);
  EXPECT_EQ(sent->toast, "Ana got 6 tessarin, but the card couldn't be put in the chat. Tell them yourself.");
  EXPECT_EQ(s.usedIds.back(), "id3");  // the refusal dropped id2
}

}  // namespace
}  // namespace me
