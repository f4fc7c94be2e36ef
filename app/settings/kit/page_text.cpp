#include "app/settings/kit/page_text.h"

#include "base/text.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {

namespace {

bool sizeWord(const std::string& s) {
  for (const char* w : {"xs", "sm", "md", "lg", "xl", "2xl", "3xl", "4xl"})
    if (s == w) return true;
  return false;
}

}  // namespace

engine::ui::TextStyle pageText(const vendrel::Tokens& tokens, double size, const PageTextOptions& options) {
  vendrel::TextOptions o;
  o.color = options.color;
  if (options.height) o.height = tokens.len(*options.height);
  o.mono = options.mono;
  o.tracking = options.tracking;
  o.weight = options.weight;
  auto style = vendrel::toUi(tokens.textAt(size, o));
  if (!options.color) style.color = vendrel::toUi(tokens.color("app-ink"));
  if (options.italic) style.style = engine::ui::FontStyle::italic;
  if (options.tabular) style.features.push_back({"tnum", 1});
  return style;
}

engine::ui::TextStyle pageText(const vendrel::Tokens& tokens, const std::string& size,
                               const PageTextOptions& options) {
  double px = sizeWord(size) ? tokens.fontSize(size) : tokens.lenOf(size);
  return pageText(tokens, px, options);
}

bool bevel(const vendrel::Tokens& tokens) {
  auto raw = tokens.raw("app-chrome-style");
  return raw && base::trimmed(*raw) == "bevel";
}

vendrel::Color settingsHue(const vendrel::Tokens& tokens) {
  return tokens.colorOf("var(--hue, var(--app-ink))");
}

vendrel::Color settingsHueWash(const vendrel::Tokens& tokens) {
  if (bevel(tokens)) return {0, 0, 0, 0};
  return tokens.colorOf("color-mix(in srgb, var(--hue, var(--app-ink)) 16%, transparent)");
}

engine::ui::Color uiColor(const vendrel::Tokens& tokens, const std::string& name) {
  return vendrel::toUi(tokens.color(name));
}

}  // namespace settings
