#include "app/looks/accent_sheets.h"

#include <set>

#include "app/looks/bubble_colors.h"
#include "app/looks/custom_css.h"
#include "app/looks/custom_theme.h"
#include "app/looks/phone_palette.h"
#include "base/text.h"
#include "vendrel/src/tokens/app_sheet.h"
#include "vendrel/src/tokens/tokens.h"

namespace looks {

std::string_view inkSheetText();
std::string_view appSheetText();

vendrel::Attrs zelkoAttrs(const Choices& state, const std::string& platform) {
  vendrel::Attrs attrs;
  if (auto custom = CustomTheme::used(state)) {
    attrs = custom->attrs(platform);
  } else {
    auto theme = state.choice("theme", "system");
    attrs =
        Look::of(state).attrs(platform, theme == "system" ? std::nullopt : std::optional<std::string>(theme));
  }
  if (state.choice("font", "default") == "readable") attrs["font"] = "readable";
  return attrs;
}

std::pair<AccentPair, AccentPair> accentPair(const std::string& bubble, Rgb darkPage, Rgb lightPage) {
  auto one = [&](bool dark) -> AccentPair {
    if (bubble == "ink" || bubble == "theme") return std::nullopt;
    std::pair<Rgb, Rgb> pair = dark ? std::pair<Rgb, Rgb>{{0x51, 0xFC, 0xFB}, {0x00, 0x30, 0x2F}}
                                    : std::pair<Rgb, Rgb>{{0x00, 0x8B, 0x8A}, {0xFF, 0xFF, 0xFF}};
    if (bubble == "wallpaper") {
      const auto& palette = PhonePalette::current();
      if (palette)
        if (auto own = palette->bubble(dark)) pair = *own;
    } else if (bubble != "zelko") {
      const auto& row = bubbleColor(bubble);
      if (row.colour) pair = {*row.colour, Rgb::of(inkOn(row.colour->color()))};
    }
    if (contrast(pair.first, dark ? darkPage : lightPage) < 1.5) return std::nullopt;
    return pair;
  };
  return {one(true), one(false)};
}

std::optional<std::string> accentCss(const std::string& bubble, Rgb darkPage, Rgb lightPage) {
  auto [dark, light] = accentPair(bubble, darkPage, lightPage);
  if (!dark && !light) return std::nullopt;
  auto block = [](const std::string& mode, const std::pair<Rgb, Rgb>& pair) {
    std::string accent = pair.first.lowerHex();
    std::string on = pair.second.lowerHex();
    return ":root:root:root:root:root[data-theme='" + mode + "'] { --app-accent: " + accent +
           "; --app-on-accent: " + on + "; }\n" +
           ":root:root:root:root:root:not([data-theme-preset])[data-theme='" + mode +
           "'] { --vendrel-segment-thumb: " + accent + "; --app-on-segment: " + on + "; }\n" +
           ":root:root:root:not([data-theme-preset])[data-theme='" + mode +
           "'] .app-side { --vendrel-segment-thumb: " + accent + "; }\n";
  };
  std::string out;
  if (light) out += block("light", *light);
  if (dark) out += block("dark", *dark);
  return out;
}

std::vector<std::string> AccentSheets::builtInTexts() {
  return {std::string(vendrel::appTokenSheetText()), std::string(inkSheetText()),
          std::string(appSheetText())};
}

std::unique_ptr<AccentSheets> AccentSheets::load(Styles styles) {
  return std::make_unique<AccentSheets>(builtInTexts(), std::move(styles));
}

AccentSheets::AccentSheets(std::vector<std::string> texts, Styles styles)
    : texts_(std::move(texts)), styles_(std::move(styles)) {
  std::vector<std::string_view> views(texts_.begin(), texts_.end());
  auto base = std::make_shared<vendrel::TokenSheet>(vendrel::TokenSheet::parseAll(views));
  if (styles_) styles_(*base);
  base_ = base;
  std::set<std::string> names;
  for (const auto& rule : base_->rules())
    for (const auto& [name, value] : *rule.declarations)
      names.insert(name);
  CustomCss::known.assign(names.begin(), names.end());
}

std::pair<Rgb, Rgb> AccentSheets::pagesOf(Look look) {
  auto found = pages_.find(look.id());
  if (found != pages_.end()) return found->second;
  std::pair<Rgb, Rgb> pages{{0x14, 0x14, 0x14}, {0xF8, 0xF8, 0xF8}};
  if (look != Look::zelko) {
    for (bool dark : {true, false}) {
      auto attrs = look.attrs("mobile", dark ? "dark" : "light");
      attrs["theme"] = dark ? "dark" : "light";
      try {
        Rgb page = Rgb::of(vendrel::Tokens::root(base_, attrs)->color("app-paper"));
        (dark ? pages.first : pages.second) = page;
      } catch (const std::exception&) {
      }
    }
  }
  pages_[look.id()] = pages;
  return pages;
}

std::shared_ptr<const vendrel::TokenSheet> AccentSheets::under(const Choices& state) {
  auto pages = pagesOf(Look::of(state));
  std::optional<std::string> themeCss;
  if (auto custom = CustomTheme::used(state)) themeCss = custom->css();
  auto accent = accentCss(state.choice("bubble", "white"), pages.first, pages.second);
  if (!themeCss && !accent) return base_;
  std::string extra = themeCss.value_or("") + accent.value_or("");
  if (extra != extraText_) {
    extraText_ = extra;
    std::vector<std::string_view> views(texts_.begin(), texts_.end());
    views.push_back(*extraText_);
    auto sheet = std::make_shared<vendrel::TokenSheet>(vendrel::TokenSheet::parseAll(views));
    if (styles_) styles_(*sheet);
    extra_ = sheet;
  }
  return extra_;
}

std::shared_ptr<const vendrel::TokenSheet> AccentSheets::of(const Choices& state) {
  auto sheet = under(state);
  auto css = CustomCss::used(state);
  if (base::trimmed(css).empty()) {
    CustomCss::lastCheck.reset();
    checkKey_.reset();
    return sheet;
  }
  std::vector<vendrel::Attrs> sets;
  for (const char* platform : {"mobile", "desktop"})
    for (const char* mode : {"light", "dark"}) {
      auto attrs = zelkoAttrs(state, platform);
      attrs["theme"] = mode;
      sets.push_back(attrs);
    }
  std::string attrsText;
  for (const auto& [key, value] : sets.front())
    attrsText += key + "=" + value + ";";
  std::string key =
      std::to_string(reinterpret_cast<std::uintptr_t>(sheet.get())) + "\n" + attrsText + "\n" + css;
  if (key == checkKey_ && checked_) return checked_;
  checkKey_ = key;
  auto result = CustomCss::check(css, sheet, sets);
  CustomCss::lastCheck = result;
  if (result.css.empty()) {
    checked_ = sheet;
  } else {
    std::vector<vendrel::TokenRule> rules = sheet->rules();
    auto added = vendrel::TokenSheet::parse(result.css);
    for (const auto& rule : added.rules())
      rules.push_back(rule);
    checked_ = std::make_shared<const vendrel::TokenSheet>(std::move(rules));
  }
  return checked_;
}

}  // namespace looks
