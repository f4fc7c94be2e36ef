#include "app/looks/effect_catalogue.h"

#include <gtest/gtest.h>

namespace looks {
namespace {

using E = ScreenEffect;

TEST(EffectCatalogue, SentWithNotes) {
  auto s = sentWith("Happy birthday! (sent with Balloons)");
  EXPECT_EQ(s.text, "Happy birthday!");
  EXPECT_EQ(s.screen, E::balloons);
  EXPECT_EQ(effectFor("Happy birthday! (sent with Balloons)"), E::balloons);
  auto slam = sentWith("Happy birthday (sent with Slam)");
  EXPECT_EQ(slam.bubble, BubbleEffect::slam);
  EXPECT_FALSE(slam.screen);
  EXPECT_EQ(effectFor("Happy birthday (sent with Slam)"), E::balloons);
  EXPECT_EQ(sentWith("(Sent With Shooting Star Effect)").screen, E::celebration);
  EXPECT_EQ(sentWith("(SENT WITH SHOOTING STAR EFFECT)").screen, E::celebration);
  EXPECT_EQ(sentWith("hi (sent with Invisible Ink)").bubble, BubbleEffect::invisibleInk);
  auto unknown = sentWith("see you (sent with Sparkly)");
  EXPECT_EQ(unknown.text, "see you (sent with Sparkly)");
  EXPECT_FALSE(unknown.screen || unknown.bubble);
}

TEST(EffectCatalogue, PhrasesAsWholeWords) {
  const std::pair<const char*, std::optional<E>> cases[] = {
      {"Congrats!!", E::confetti},
      {"congrats2u", E::confetti},
      {"congratsss", std::nullopt},
      {"booking", std::nullopt},
      {"bookmark", std::nullopt},
      {"BOO!", E::zelkos},
      {"It\u2019s snowing", E::snow},
      {"Congrats and happy new year!", E::confetti},
      {"kisses, love you", E::kisses},
      {"wow, happy birthday", E::balloons},
      {"🎉🎉", E::confetti},
      {"🎉 great", std::nullopt},
      {"\u2764\uFE0F", E::hearts},
  };
  for (const auto& [text, effect] : cases)
    EXPECT_EQ(effectFor(text), effect) << text;
  std::string longText = "happy birthday " + std::string(286, 'x');
  EXPECT_EQ(longText.size(), 301u);
  EXPECT_FALSE(effectFor(longText));
  EXPECT_EQ(effectFor(longText + " (sent with Confetti)"), E::confetti);
}

TEST(EffectCatalogue, Reactions) {
  EXPECT_EQ(effectForReaction("\u2744\uFE0F"), E::snow);
  EXPECT_EQ(effectForReaction("\u2744"), E::snow);
  EXPECT_FALSE(effectForReaction("👍"));
  EXPECT_EQ(effectForReaction("📣"), E::echo);
}

TEST(EffectCatalogue, EmojiOnly) {
  EXPECT_EQ(emojiOnly("👋🏽 👋🏽"), 2);
  EXPECT_EQ(emojiOnly(""), 0);
  EXPECT_EQ(emojiOnly("a😀"), 0);
  EXPECT_EQ(emojiOnly("🇫🇷"), 1);
  EXPECT_EQ(emojiOnly("👨‍👩‍👧"), 1);
}

TEST(EffectCatalogue, TriggersAndDurations) {
  EXPECT_EQ(effectTriggers(E::confetti), "\"congratulations\", \"congrats\"  🎉 🎊 🏆");
  EXPECT_EQ(effectTriggers(E::lasers), "\"pew pew\"");
  EXPECT_EQ(effectTriggers(E::echo), "From an iPhone's \"sent with Echo\"");
  EXPECT_EQ(effectDuration(E::snow).count(), 6000);
  EXPECT_STREQ(effectLabel(E::goodNight), "Good night");
  EXPECT_EQ(allScreenEffects().size(), 20u);
}

}  // namespace
}  // namespace looks
