#include "app/people/tirls/tirls_card.h"

#include <gtest/gtest.h>

#include "app/people/tirls/tirls_api.h"

namespace me {
namespace {

const std::string kId = "0123456789abcdef0123456789abcdef";

TEST(TirlsCard, ReadsOnlyWellFormedCards) {
  struct Case {
    std::string text;
    std::optional<TirlsCard> card;
  };
  const Case cases[] = {
      {"I sent you 100 tessarin.\nTessarin receipt: " + kId, TirlsCard{100, "", kId}},
      {"\n\n  I sent you 5 tessarin.\nthanks\nTessarin receipt: " + kId + "\n ", TirlsCard{5, "thanks", kId}},
      {"I sent you 7 tirls.\nTirls receipt: " + kId, TirlsCard{7, "", kId}},
      {"I sent you 1 tirl.\nTessarin receipt: " + kId, TirlsCard{1, "", kId}},
      {"I sent you 101 tessarin.\nTessarin receipt: " + kId, std::nullopt},
      {"I sent you 0 tessarin.\nTessarin receipt: " + kId, std::nullopt},
      {"I sent you 5 tessarin.\nTessarin receipt: " + std::string(32, 'A'), std::nullopt},
      {"I sent you 5 tessarin.\nTessarin receipt: " + kId.substr(1), std::nullopt},
      {"I sent you 5 tessarin.\nTessarin receipt: " + kId + " ok", std::nullopt},
      {"I sent you 5 tessarin.\n" + std::string(81, 'x') + "\nTessarin receipt: " + kId, std::nullopt},
      {"I sent you 5 coins.\nTessarin receipt: " + kId, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TirlsCard::of(c.text), c.card) << c.text;
}

TEST(TirlsCard, WritesNotesOnOneLineOfEightyAtMost) {
  const TirlsCard card{5, "thanks", kId};
  EXPECT_EQ(card.words(), "I sent you 5 tessarin.\nthanks\nTessarin receipt: " + kId);
  EXPECT_EQ(TirlsCard::of(card.words()), card);
  const std::string tidied = TirlsCard::tidyNote("  a\n\nb " + std::string(90, 'c'));
  EXPECT_LE(tidied.size(), 80u);
  EXPECT_EQ(tidied.rfind("a b ccc", 0), 0u);
  const TirlsCard noted{5, "line\nbreak", kId};
  EXPECT_EQ(TirlsCard::of(noted.words())->note, "line break");
  EXPECT_EQ(TirlsCard::newId().size(), 32u);
  EXPECT_NE(TirlsCard::newId(), TirlsCard::newId());
}

TEST(TirlsCard, PreviewDropsTheReceiptLine) {
  EXPECT_EQ(TirlsCard::preview("I sent you 5 tessarin.\nthanks\nTessarin receipt: " + kId),
            "I sent you 5 tessarin.\nthanks");
  EXPECT_EQ(TirlsCard::preview("I sent you 5 tessarin.\nTirls receipt: 01ab \n"), "I sent you 5 tessarin.");
  EXPECT_EQ(TirlsCard::preview("Hello\nTessarin receipt: " + kId), "Hello\nTessarin receipt: " + kId);
}

TEST(TirlsCard, CountsCompactly) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},         {999, "999"},      {1234, "1,234"},   {9999, "9,999"},
      {10'000, "10k"},  {10'499, "10.5k"}, {12'345, "12.3k"}, {20'000, "20k"},
      {99'960, "100k"}, {123'456, "123k"}, {999'999, "1000k"}};
  for (const auto& [n, text] : cases)
    EXPECT_EQ(tirlsCount(n), text) << n;
  EXPECT_EQ(tirlsWords(5), "5 tessarin");
}

TEST(TirlsUrl, PointsAtTheCreditService) {
  EXPECT_EQ(tirlsUrlFor(" wss://relay.example.org/hub ", "send"), "https://relay.example.org/tirls/send");
  EXPECT_EQ(tirlsUrlFor("ws://127.0.0.1:7780/hub", "receipt"), "http://127.0.0.1:7780/tirls/receipt");
  EXPECT_EQ(tirlsUrlFor("https://relay.example.org/base/", "send"),
            "https://relay.example.org/base/tirls/send");
}

}  // namespace
}  // namespace me
