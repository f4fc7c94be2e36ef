#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace looks {

// Screen effects in their listing order, which is also the painter's dispatch order.
enum class ScreenEffect {
  confetti,
  balloons,
  fireworks,
  celebration,
  hearts,
  kisses,
  snow,
  lasers,
  zelkos,
  wow,
  thanks,
  goodNight,
  goodMorning,
  getWell,
  bye,
  hungry,
  sorry,
  party,
  echo,
  spotlight,
};
inline constexpr int kScreenEffectCount = 20;

enum class BubbleEffect { slam, loud, gentle, invisibleInk };

std::vector<ScreenEffect> allScreenEffects();
const char* effectLabel(ScreenEffect effect);
// The member's name as written in code; also the stem of its picture files.
const char* effectName(ScreenEffect effect);
std::chrono::milliseconds effectDuration(ScreenEffect effect);

// A text with the "(sent with … effect)" note that phones append split off.
struct SentWith {
  std::string text;
  std::optional<ScreenEffect> screen;
  std::optional<BubbleEffect> bubble;
};

SentWith sentWith(std::string_view text);
std::optional<ScreenEffect> effectFor(std::string_view text);
std::optional<ScreenEffect> effectForReaction(std::string_view emoji);
// How many emoji a text made only of emoji holds (a flag or a joined family counts once); else 0.
int emojiOnly(std::string_view text);
std::string effectTriggers(ScreenEffect effect);

// The effect's trigger phrases and emoji, in table order.
const std::vector<std::string>& effectPhrases(ScreenEffect effect);
const std::vector<std::string>& effectEmoji(ScreenEffect effect);

// Code points of UTF-8 text; malformed bytes come out as U+FFFD.
std::vector<char32_t> codePoints(std::string_view text);
std::string utf8Of(char32_t cp);

}  // namespace looks
