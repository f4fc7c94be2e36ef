#include "app/looks/custom_theme.h"

#include <cmath>
#include <cstdio>

#include "app/looks/look.h"
#include "base/bytes.h"
#include "base/json.h"
#include "base/text.h"

namespace looks {

namespace {

bool codeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The first share code standing in a text: "QX1" or "QX2" then 18 to 80 code characters.
std::optional<std::string_view> codeIn(std::string_view text) {
  for (std::size_t at = text.find("QX"); at != std::string_view::npos; at = text.find("QX", at + 1)) {
    if (at + 3 > text.size() || (text[at + 2] != '1' && text[at + 2] != '2')) continue;
    std::size_t end = at + 3;
    while (end < text.size() && end - (at + 3) < 80 && codeChar(text[end]))
      ++end;
    if (end - (at + 3) >= 18) return text.substr(at, end - at);
  }
  return std::nullopt;
}

std::string rgba(Rgb c, const char* alpha) {
  return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         alpha + ")";
}

const Rgb kWhite{255, 255, 255};
const Rgb kNearBlack{0x16, 0x18, 0x1D};

std::string codesJson(const std::vector<CustomTheme>& looks) {
  base::Json array = base::Json::array();
  for (const auto& look : looks)
    array.push_back(look.code());
  return base::compact(array);
}

}  // namespace

const std::vector<LookFont>& lookFonts() {
  static const std::vector<LookFont> fonts = {
      {"arimo", "Classic", "Arimo"},
      {"readable", "Readable", "Atkinson Hyperlegible Next Variable"},
      {"mono", "Mono", "JetBrains Mono Variable"},
  };
  return fonts;
}

std::string trimmedName(std::string_view name) {
  return std::string(base::trimmed(name));
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    int more;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

bool hasControl(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

int CustomTheme::fontNumber() const {
  if (!font) return 0;
  const auto& fonts = lookFonts();
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (*font == fonts[i].key) return static_cast<int>(i) + 1;
  return 0;
}

std::string CustomTheme::code() const {
  std::string nameBytes = trimmedName(name);
  if (nameBytes.size() > kMaxNameBytes) nameBytes.resize(kMaxNameBytes);
  int number = fontNumber();
  base::Bytes bytes;
  bytes.push_back(static_cast<std::uint8_t>((dark ? 1 : 0) + 2 * number));
  for (Rgb c : {paper, surface, ink, accent}) {
    bytes.push_back(c.r);
    bytes.push_back(c.g);
    bytes.push_back(c.b);
  }
  bytes.insert(bytes.end(), nameBytes.begin(), nameBytes.end());
  return (number != 0 ? "QX2" : "QX1") + base::toBase64Url(bytes, false);
}

std::optional<CustomTheme> CustomTheme::decode(std::string_view text) {
  auto found = codeIn(base::trimmed(text));
  if (!found) return std::nullopt;
  int version = (*found)[2] == '2' ? 2 : 1;
  auto bytes = base::fromBase64Url(found->substr(3));
  if (!bytes || bytes->size() < 14 || bytes->size() > 53) return std::nullopt;
  const auto& b = *bytes;
  if (version == 1 && b[0] > 1) return std::nullopt;
  int number = b[0] / 2;
  if (version == 2 && (number < 1 || number > 3)) return std::nullopt;
  std::string raw(b.begin() + 13, b.end());
  if (!validUtf8(raw)) return std::nullopt;
  std::string name = trimmedName(raw);
  if (name.empty() || hasControl(name)) return std::nullopt;
  CustomTheme look;
  look.name = name;
  look.dark = (b[0] & 1) != 0;
  look.paper = {b[1], b[2], b[3]};
  look.surface = {b[4], b[5], b[6]};
  look.ink = {b[7], b[8], b[9]};
  look.accent = {b[10], b[11], b[12]};
  if (version == 2) look.font = lookFonts()[number - 1].key;
  if (look.problem()) return std::nullopt;
  return look;
}

std::optional<std::string> CustomTheme::problem() const {
  std::string trimmed = trimmedName(name);
  if (trimmed.empty()) return "Give it a name";
  if (font && fontNumber() == 0) return "That font isn't one of the app's";
  if (trimmed.size() > kMaxNameBytes) return "The name is too long";
  if (contrast(ink, paper) < 3) return "The words can't be read on the background";
  if (contrast(ink, surface) < 3) return "The words can't be read on the surface";
  return std::nullopt;
}

Rgb CustomTheme::onAccent() const {
  return contrast(accent, kWhite) >= contrast(accent, kNearBlack) ? kWhite : kNearBlack;
}

double CustomTheme::inkLevel() const {
  double l = ink.color().luminance();
  return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

std::string CustomTheme::css() const {
  std::vector<Rgb> grays = {paper, mix(paper, surface, 0.5), surface};
  for (double t : {0.08, 0.15, 0.24, 0.34, 0.46, 0.62, 0.72, 0.84})
    grays.push_back(mix(surface, ink, t));
  grays.push_back(ink);
  std::string scrim = dark ? "rgba(0, 0, 0, 0.62)" : rgba(ink, "0.4");
  char level[32];
  std::snprintf(level, sizeof level, "%.3f", inkLevel());
  std::string out = ":root[data-theme-preset='custom'] {\n";
  for (std::size_t i = 0; i < grays.size(); ++i)
    out += "  --vendrel-gray-" + std::to_string(i + 1) + ": " + grays[i].hex() + ";\n";
  out += "}\n";
  out += ":root:root:root:root[data-theme-preset='custom'] {\n";
  out += "  --vendrel-glass-thin: " + rgba(paper, "0.48") + ";\n";
  out += "  --vendrel-glass-regular: " + rgba(paper, "0.68") + ";\n";
  out += "  --vendrel-glass-thick: " + rgba(paper, "0.86") + ";\n";
  out += "  --vendrel-glass-border: " + rgba(ink, "0.12") + ";\n";
  out += std::string("  --vendrel-glass-highlight: ") +
         (dark ? "rgba(255, 255, 255, 0.10)" : "rgba(255, 255, 255, 0.82)") + ";\n";
  out += "  --vendrel-surface-raised: " + (dark ? surface : paper).hex() + ";\n";
  out += "  --vendrel-overlay: " + scrim + ";\n";
  out += "  --vendrel-segment-track: " + rgba(surface, "0.72") + ";\n";
  out += "  --vendrel-slider-thumb: " + (dark ? ink : paper).hex() + ";\n";
  out += std::string("  --app-ink-level: ") + level + ";\n";
  out += std::string("  --app-raised: var(--app-gray-") + (dark ? "3" : "1") + ");\n";
  out += "  --app-scrim: " + scrim + ";\n";
  out += "  --app-mark: " + rgba(accent, "0.34") + ";\n";
  out += "  --app-accent: " + accent.hex() + ";\n";
  out += "  --app-on-accent: " + onAccent().hex() + ";\n";
  out += "  --app-bubble-mine: " + accent.hex() + ";\n";
  out += "  --app-on-bubble-mine: " + onAccent().hex() + ";\n";
  out += "  --vendrel-selection: " + rgba(accent, "0.24") + ";\n";
  out += "  --vendrel-focus-ring: " + accent.hex() + ";\n";
  out += "  --app-unread: " + accent.hex() + ";\n";
  out += "  --app-chosen: " + accent.hex() + ";\n";
  out += "  --app-info: " + accent.hex() + ";\n";
  out += "}\n";
  return out;
}

vendrel::Attrs CustomTheme::attrs(const std::string& platform) const {
  vendrel::Attrs out{{"platform", platform}, {"theme", dark ? "dark" : "light"}, {"theme-preset", "custom"}};
  if (font) out["font"] = *font;
  return out;
}

std::optional<CustomTheme> CustomTheme::used(const Choices& state) {
  auto code = state.choice("custom_theme", "");
  if (code.empty()) return std::nullopt;
  return decode(code);
}

std::vector<CustomTheme> CustomTheme::saved(const Choices& state) {
  std::vector<CustomTheme> out;
  auto json = base::parseJson(state.choice("custom_themes", "[]"));
  if (!json || !json->is_array()) return out;
  for (const auto& item : *json) {
    if (!item.is_string()) continue;
    if (auto look = decode(item.get<std::string>())) out.push_back(*look);
  }
  return out;
}

void CustomTheme::save(Choices& state, const CustomTheme& look, const std::optional<CustomTheme>& replacing) {
  auto list = saved(state);
  bool replaced = false;
  if (replacing) {
    for (auto& item : list)
      if (item == *replacing) {
        item = look;
        replaced = true;
        break;
      }
  }
  if (!replaced) {
    bool present = false;
    for (const auto& item : list)
      present = present || item == look;
    if (!present) list.push_back(look);
  }
  state.set("custom_themes", codesJson(list));
  use(state, look);
}

void CustomTheme::use(Choices& state, const std::optional<CustomTheme>& look) {
  bool inUse = used(state).has_value();
  if (look) {
    auto bubble = state.choice("bubble", "white");
    if (!inUse && Look::of(state) == Look::zelko && bubble != "theme")
      state.set("bubble_before_look", bubble);
    state.set("custom_theme", look->code());
    if (bubble != "theme") setBubble(state, "theme");
    return;
  }
  if (!inUse) return;
  state.set("custom_theme", "");
  if (Look::of(state) == Look::zelko && state.choice("bubble", "white") == "theme")
    setBubble(state, state.choice("bubble_before_look", "white"));
}

void CustomTheme::remove(Choices& state, const CustomTheme& look) {
  auto current = used(state);
  if (current && *current == look) use(state, std::nullopt);
  std::vector<CustomTheme> kept;
  for (const auto& item : saved(state))
    if (item.code() != look.code()) kept.push_back(item);
  state.set("custom_themes", codesJson(kept));
}

}  // namespace looks
