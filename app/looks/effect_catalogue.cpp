#include "app/looks/effect_catalogue.h"

#include <map>

#include "base/text.h"

namespace looks {

namespace {

struct EffectRow {
  const char* name;
  const char* label;
  int ms;
  const char* reaction;
};

const EffectRow kEffects[kScreenEffectCount] = {
    {"confetti", "Confetti", 3600, "🎊"},
    {"balloons", "Balloons", 4600, "🎈"},
    {"fireworks", "Fireworks", 4200, "🎆"},
    {"celebration", "Celebration", 4200, "🏮"},
    {"hearts", "Hearts", 4000, "💖"},
    {"kisses", "Kisses", 4000, "💋"},
    {"snow", "Snow", 6000, "❄\xEF\xB8\x8F"},
    {"lasers", "Lasers", 3000, "⚡"},
    {"zelkos", "Zelkos", 4600, "👻"},
    {"wow", "Wow", 2600, "🤩"},
    {"thanks", "Thank you", 4200, "💐"},
    {"goodNight", "Good night", 5000, "🌙"},
    {"goodMorning", "Good morning", 4400, "🌞"},
    {"getWell", "Get well soon", 4400, "🩹"},
    {"bye", "Bye bye", 3600, "👋"},
    {"hungry", "Hungry", 4200, "🍕"},
    {"sorry", "Sorry", 4400, "🥺"},
    {"party", "Party time", 4200, "🪩"},
    {"echo", "Echo", 3600, "📣"},
    {"spotlight", "Spotlight", 3400, "🔦"},
};

using E = ScreenEffect;

const std::vector<std::pair<E, std::vector<std::string>>>& phraseTable() {
  static const std::vector<std::pair<E, std::vector<std::string>>> table = {
      {E::balloons, {"happy birthday", "happy bday", "happy b-day"}},
      {E::confetti, {"congratulations", "congrats", "felicitations", "well done", "you did it", "we did it"}},
      {E::celebration,
       {"happy lunar new year", "happy chinese new year", "gong xi fa cai", "happy eid", "eid mubarak"}},
      {E::fireworks, {"happy new year", "happy 4th", "happy fourth of july", "happy diwali"}},
      {E::kisses, {"kisses", "xoxo", "mwah"}},
      {E::hearts, {"i love you", "love you", "love u", "happy valentine", "happy anniversary", "miss you"}},
      {E::snow,
       {"it's snowing", "its snowing", "let it snow", "merry christmas", "happy holidays", "snow day"}},
      {E::lasers, {"pew pew"}},
      {E::zelkos, {"boo", "happy halloween", "trick or treat", "spooky"}},
      {E::wow, {"wow", "woah", "whoa"}},
      {E::thanks, {"thank you so much", "thanks so much", "thank you very much", "many thanks"}},
      {E::goodNight, {"good night", "goodnight", "sweet dreams", "nighty night"}},
      {E::goodMorning, {"good morning", "rise and shine"}},
      {E::getWell, {"get well soon", "feel better soon", "feel better"}},
      {E::bye, {"bye bye", "bye-bye", "goodbye", "see you later"}},
      {E::hungry, {"i'm hungry", "im hungry", "so hungry", "i'm starving", "im starving"}},
      {E::sorry, {"i'm sorry", "im sorry", "so sorry", "i apologize", "i apologise"}},
      {E::party, {"party time", "let's party", "lets party"}},
  };
  return table;
}

const std::vector<std::pair<E, std::vector<std::string>>>& emojiTable() {
  static const std::vector<std::pair<E, std::vector<std::string>>> table = {
      {E::balloons, {"🎂", "🎈", "🥳"}},
      {E::confetti, {"🎉", "🎊", "🏆"}},
      {E::celebration, {"🧧", "🐉", "🏮"}},
      {E::fireworks, {"🎆", "🎇", "🧨"}},
      {E::kisses, {"💋", "😘", "😚"}},
      {E::hearts, {"\u2764", "😍", "🥰", "💕", "💖", "💗", "💘", "💝", "💞"}},
      {E::snow, {"\u2744", "\u2603", "⛄", "🎄"}},
      {E::zelkos, {"👻", "🎃"}},
      {E::wow, {"🤩", "🤯", "😮"}},
      {E::thanks, {"🙏", "💐"}},
      {E::goodNight, {"🌙", "😴", "💤", "🌛"}},
      {E::goodMorning, {"\u2600", "🌅", "🌞", "🌄"}},
      {E::getWell, {"🤒", "🩹", "🤧"}},
      {E::bye, {"👋"}},
      {E::hungry, {"🍕", "🍔", "🌮", "🤤"}},
      {E::sorry, {"🥺", "😢", "😭"}},
      {E::party, {"🪩", "🕺", "💃"}},
  };
  return table;
}

const std::map<std::string, ScreenEffect>& screenNotes() {
  static const std::map<std::string, ScreenEffect> notes = {
      {"echo", E::echo},
      {"spotlight", E::spotlight},
      {"balloons", E::balloons},
      {"confetti", E::confetti},
      {"love", E::hearts},
      {"heart", E::hearts},
      {"lasers", E::lasers},
      {"fireworks", E::fireworks},
      {"celebration", E::celebration},
      {"shooting star", E::celebration},
      {"sparkles", E::celebration},
  };
  return notes;
}

const std::map<std::string, BubbleEffect>& bubbleNotes() {
  static const std::map<std::string, BubbleEffect> notes = {{"slam", BubbleEffect::slam},
                                                            {"loud", BubbleEffect::loud},
                                                            {"gentle", BubbleEffect::gentle},
                                                            {"invisible ink", BubbleEffect::invisibleInk}};
  return notes;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool lowerLetter(char c) {
  return c >= 'a' && c <= 'z';
}

std::string withoutVs16(std::string_view text) {
  std::string out(text);
  for (auto at = out.find("\xEF\xB8\x8F"); at != std::string::npos; at = out.find("\xEF\xB8\x8F"))
    out.erase(at, 3);
  return out;
}

bool emojiBase(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
         (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2900 && c <= 0x297F) ||
         c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
         c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299 || (c >= 0x25A0 && c <= 0x25FF);
}

bool regional(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool joiner(char32_t c) {
  return c == 0xFE0F || c == 0xFE0E || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F);
}

bool keycapBase(char32_t c) {
  return (c >= '0' && c <= '9') || c == '#' || c == '*';
}

}  // namespace

std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    char32_t cp = more <= 0 ? c : more == 1 ? (c & 0x1F) : more == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = more >= 0;
    for (int k = 1; ok && k <= more; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += more + 1;
  }
  return out;
}

std::string utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::vector<ScreenEffect> allScreenEffects() {
  std::vector<ScreenEffect> out;
  for (int i = 0; i < kScreenEffectCount; ++i)
    out.push_back(static_cast<ScreenEffect>(i));
  return out;
}

const char* effectLabel(ScreenEffect effect) {
  return kEffects[static_cast<int>(effect)].label;
}

const char* effectName(ScreenEffect effect) {
  return kEffects[static_cast<int>(effect)].name;
}

std::chrono::milliseconds effectDuration(ScreenEffect effect) {
  return std::chrono::milliseconds(kEffects[static_cast<int>(effect)].ms);
}

const std::vector<std::string>& effectPhrases(ScreenEffect effect) {
  static const std::vector<std::string> none;
  for (const auto& [e, phrases] : phraseTable())
    if (e == effect) return phrases;
  return none;
}

const std::vector<std::string>& effectEmoji(ScreenEffect effect) {
  static const std::vector<std::string> none;
  for (const auto& [e, emoji] : emojiTable())
    if (e == effect) return emoji;
  return none;
}

SentWith sentWith(std::string_view text) {
  SentWith plain{std::string(text), std::nullopt, std::nullopt};
  std::size_t end = text.size();
  while (end > 0 && isSpace(text[end - 1]))
    --end;
  if (end == 0 || text[end - 1] != ')') return plain;
  auto open = text.rfind('(', end - 1);
  if (open == std::string_view::npos) return plain;
  std::string inside = base::asciiLower(text.substr(open + 1, end - 1 - open - 1));
  const std::string lead = "sent with ";
  if (inside.rfind(lead, 0) != 0) return plain;
  std::string name = inside.substr(lead.size());
  if (name.empty()) return plain;
  for (char c : name)
    if (!lowerLetter(c) && c != ' ') return plain;
  constexpr std::string_view kEffect = " effect";
  if (name.size() > kEffect.size() && std::string_view(name).substr(name.size() - kEffect.size()) == kEffect)
    name.resize(name.size() - kEffect.size());
  name = std::string(base::trimmed(name));
  std::optional<ScreenEffect> screen;
  std::optional<BubbleEffect> bubble;
  if (auto it = screenNotes().find(name); it != screenNotes().end()) screen = it->second;
  if (auto it = bubbleNotes().find(name); it != bubbleNotes().end()) bubble = it->second;
  if (!screen && !bubble) return plain;
  std::size_t start = open;
  while (start > 0 && isSpace(text[start - 1]))
    --start;
  return {std::string(text.substr(0, start)), screen, bubble};
}

std::optional<ScreenEffect> effectFor(std::string_view text) {
  auto s = sentWith(text);
  if (s.screen) return s.screen;
  std::string body(base::trimmed(s.text));
  if (body.empty() || base::utf16Length(body) > 300) return std::nullopt;
  std::string lowered = base::asciiLower(body);
  std::string low;
  low.reserve(lowered.size());
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    if (lowered.compare(i, 3, "\xE2\x80\x99") == 0) {
      low.push_back('\'');
      i += 2;
    } else {
      low.push_back(lowered[i]);
    }
  }
  for (const auto& [effect, phrases] : phraseTable())
    for (const auto& phrase : phrases)
      for (auto at = low.find(phrase); at != std::string::npos; at = low.find(phrase, at + 1)) {
        bool before = at == 0 || !lowerLetter(low[at - 1]);
        std::size_t after = at + phrase.size();
        bool behind = after == low.size() || !lowerLetter(low[after]);
        if (before && behind) return effect;
      }
  if (emojiOnly(body) > 0)
    for (const auto& [effect, emoji] : emojiTable())
      for (const auto& one : emoji)
        if (body.find(one) != std::string::npos) return effect;
  return std::nullopt;
}

std::optional<ScreenEffect> effectForReaction(std::string_view emoji) {
  static const E order[] = {E::balloons, E::confetti, E::fireworks,   E::celebration, E::hearts,
                            E::kisses,   E::lasers,   E::zelkos,      E::snow,        E::wow,
                            E::party,    E::thanks,   E::goodMorning, E::goodNight,   E::getWell,
                            E::sorry,    E::hungry,   E::bye,         E::echo,        E::spotlight};
  std::string bare = withoutVs16(emoji);
  for (E effect : order)
    if (withoutVs16(kEffects[static_cast<int>(effect)].reaction) == bare) return effect;
  return std::nullopt;
}

int emojiOnly(std::string_view text) {
  std::vector<char32_t> points;
  for (char32_t c : codePoints(text))
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0 ||
          c == 0x2028 || c == 0x2029 || c == 0x3000 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200A)))
      points.push_back(c);
  if (points.empty() || points.size() > 64) return 0;
  int clusters = 0;
  std::size_t i = 0;
  while (i < points.size()) {
    char32_t c = points[i];
    if (regional(c)) {
      if (i + 1 < points.size() && regional(points[i + 1])) ++i;
    } else if (keycapBase(c)) {
      std::size_t k = i + 1;
      if (k < points.size() && points[k] == 0xFE0F) ++k;
      if (k >= points.size() || points[k] != 0x20E3) return 0;
    } else if (!emojiBase(c)) {
      return 0;
    }
    ++i;
    while (i < points.size()) {
      if (joiner(points[i])) {
        ++i;
      } else if (points[i] == 0x200D && i + 1 < points.size() && emojiBase(points[i + 1])) {
        i += 2;
      } else {
        break;
      }
    }
    ++clusters;
  }
  return clusters;
}

std::string effectTriggers(ScreenEffect effect) {
  std::string phrases;
  const auto& p = effectPhrases(effect);
  for (std::size_t i = 0; i < p.size() && i < 2; ++i)
    phrases += (i ? ", \"" : "\"") + p[i] + "\"";
  std::string emoji;
  const auto& e = effectEmoji(effect);
  for (std::size_t i = 0; i < e.size() && i < 3; ++i)
    emoji += (i ? " " : "") + e[i];
  if (!phrases.empty() || !emoji.empty()) {
    if (phrases.empty()) return emoji;
    if (emoji.empty()) return phrases;
    return phrases + "  " + emoji;
  }
  return std::string("From an iPhone's \"sent with ") + effectLabel(effect) + "\"";
}

}  // namespace looks
