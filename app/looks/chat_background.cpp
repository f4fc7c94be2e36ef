#include "app/looks/chat_background.h"

#include "base/text.h"
#include "vendrel/src/tokens/css_values.h"

namespace looks {

namespace {

const ChatPreset* presetNamed(std::string_view id) {
  for (const auto& preset : chatPresets())
    if (id == preset.id) return &preset;
  return nullptr;
}

std::vector<std::string> commaParts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto comma = text.find(',', start);
    parts.emplace_back(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

const std::vector<ChatPreset>& chatPresets() {
  static const std::vector<ChatPreset> presets = {
      {"zelko", "Corvel", {0xE2, 0xFA, 0xFA}, {0xD0, 0xF1, 0xF4}, {0x00, 0x1F, 0x1E}, {0x06, 0x2B, 0x30}},
      {"mist", "Mist", {0xEE, 0xF2, 0xF7}, {0xDC, 0xE5, 0xF0}, {0x0F, 0x14, 0x1B}, {0x17, 0x22, 0x30}},
      {"sky", "Sky", {0xE3, 0xF1, 0xFD}, {0xD3, 0xE5, 0xFB}, {0x0B, 0x19, 0x29}, {0x10, 0x24, 0x3D}},
      {"dusk", "Dusk", {0xF2, 0xE9, 0xF8}, {0xE1, 0xDC, 0xF6}, {0x19, 0x13, 0x26}, {0x24, 0x1B, 0x3A}},
      {"rose", "Rose", {0xFD, 0xE9, 0xEF}, {0xF7, 0xDB, 0xE8}, {0x28, 0x12, 0x1A}, {0x32, 0x15, 0x26}},
      {"dawn", "Dawn", {0xFF, 0xEF, 0xE2}, {0xFB, 0xE0, 0xE6}, {0x29, 0x17, 0x12}, {0x2C, 0x14, 0x20}},
      {"sand", "Sand", {0xF8, 0xF1, 0xE2}, {0xEE, 0xE5, 0xD0}, {0x20, 0x1B, 0x11}, {0x2A, 0x22, 0x14}},
      {"mint", "Mint", {0xE6, 0xF6, 0xEE}, {0xD6, 0xEF, 0xF0}, {0x0C, 0x1E, 0x19}, {0x0E, 0x26, 0x2A}},
  };
  return presets;
}

std::optional<Rgb> backgroundHex(std::string_view text) {
  std::string s(base::trimmed(text));
  auto hash = s.find('#');
  if (hash != std::string::npos) s.erase(hash, 1);
  if (s.size() != 6) return std::nullopt;
  return Rgb::parseHex("#" + s);
}

ChatBackground ChatBackground::parse(std::string_view text) {
  ChatBackground none;
  if (text.empty() || text == "none") return none;
  if (text == "wallpaper") return {"wallpaper", ""};
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return none;
  std::string kind(text.substr(0, colon));
  std::string value(text.substr(colon + 1));
  if (kind == "preset" && presetNamed(value)) return {kind, value};
  if (kind == "color" && backgroundHex(value)) return {kind, value};
  if (kind == "wash") {
    auto parts = commaParts(value);
    bool ok = parts.size() == 4;
    for (const auto& part : parts)
      ok = ok && backgroundHex(part).has_value();
    if (ok) return {kind, value};
  }
  if (kind == "image" && !value.empty()) return {kind, value};
  return none;
}

std::string ChatBackground::raw() const {
  if (kind == "none" || kind == "wallpaper") return kind;
  return kind + ":" + value;
}

std::string ChatBackground::label() const {
  if (kind == "wallpaper") return "My wallpaper's colours";
  if (kind == "preset") {
    auto preset = presetNamed(value);
    return preset ? preset->name : chatPresets().front().name;
  }
  if (kind == "color") return "A colour";
  if (kind == "wash") return "Shared colours";
  if (kind == "image") return "A picture";
  return "None";
}

std::optional<ColourPair> ChatBackground::colors(bool dark) const {
  if (kind == "preset") {
    auto preset = presetNamed(value);
    if (!preset) preset = &chatPresets().front();
    return dark ? ColourPair{preset->darkTop, preset->darkBottom}
                : ColourPair{preset->lightTop, preset->lightBottom};
  }
  if (kind == "color") {
    auto c = backgroundHex(value);
    if (!c) return std::nullopt;
    return ColourPair{*c, *c};
  }
  if (kind == "wash") {
    auto parts = commaParts(value);
    if (parts.size() != 4) return std::nullopt;
    std::vector<Rgb> colours;
    for (const auto& part : parts) {
      auto c = backgroundHex(part);
      if (!c) return std::nullopt;
      colours.push_back(*c);
    }
    return dark ? ColourPair{colours[2], colours[3]} : ColourPair{colours[0], colours[1]};
  }
  if (kind == "wallpaper") {
    const auto& palette = PhonePalette::current();
    if (palette)
      if (auto pair = palette->wash(dark)) return pair;
    return dark ? ColourPair{{0x10, 0x15, 0x1C}, {0x18, 0x22, 0x30}}
                : ColourPair{{0xEE, 0xF2, 0xF7}, {0xDF, 0xE7, 0xF1}};
  }
  return std::nullopt;
}

std::optional<ChatBackground> ChatBackground::shareable() const {
  if (kind != "wallpaper") return *this;
  const auto& palette = PhonePalette::current();
  if (!palette) return std::nullopt;
  auto light = palette->wash(false);
  auto dark = palette->wash(true);
  if (!light || !dark) return std::nullopt;
  return ChatBackground{"wash", light->first.hex() + "," + light->second.hex() + "," + dark->first.hex() +
                                    "," + dark->second.hex()};
}

ChatBackground ChatBackground::everyChat(const Choices& state) {
  return parse(state.choice("chat_bg", "none"));
}

std::optional<ChatBackground> ChatBackground::own(const Choices& state, std::int64_t thread) {
  auto text = state.choice(threadKey(thread), "");
  if (text.empty()) return std::nullopt;
  return parse(text);
}

ChatBackground ChatBackground::of(const Choices& state, std::int64_t thread) {
  auto mine = own(state, thread);
  return mine ? *mine : everyChat(state);
}

std::string ChatBackground::threadKey(std::int64_t thread) {
  return "chat_bg_" + std::to_string(thread);
}

}  // namespace looks
