#include "app/core/shell/dialup_colors.h"

#include <string>

#include "app/core/shell/when_texts.h"
#include "vendrel/src/tokens/tokens.h"

namespace core {

DialupColors DialupColors::of(const vendrel::Tokens& tokens) {
  // The looks that use the retro chrome define the app's colours; under a sheet without them the kit's own
  // text or background stands in, so the palette never fails to resolve.
  auto read = [&](const std::string& expression, bool ink = true) {
    vendrel::Color c;
    try {
      c = tokens.colorOf(expression);
    } catch (const std::exception&) {
      c = tokens.color(ink ? "vendrel-text" : "vendrel-bg");
    }
    return engine::ui::Color{c.r, c.g, c.b, c.a};
  };
  DialupColors colors;
  colors.chrome = read("var(--app-chrome, var(--app-paper-2))", false);
  colors.onChrome = read("var(--app-on-chrome, var(--app-ink))");
  colors.bevelHi = read("var(--app-bevel-hi, var(--app-paper))", false);
  colors.bevelLo = read("var(--app-bevel-lo, var(--app-paper-2))", false);
  colors.bevelShadow = read("var(--app-bevel-shadow, var(--app-ink-4))");
  colors.bevelDark = read("var(--app-bevel-dark, var(--app-ink))");
  colors.titlebar = read("var(--app-titlebar, var(--app-ink))");
  colors.titlebarEnd = read("var(--app-titlebar-end, var(--app-titlebar, var(--app-ink)))");
  colors.titlebarInk = read("var(--app-titlebar-ink, var(--app-paper))", false);
  colors.paper = read("var(--app-paper)", false);
  colors.ink = read("var(--app-ink)");
  colors.ink3 = read("var(--app-ink-3)");
  colors.ink4 = read("var(--app-ink-4)");
  colors.nameMine = read("var(--app-name-mine, var(--app-ink))");
  colors.nameTheirs = read("var(--app-name-theirs, var(--app-ink))");
  for (int i = 0; i < 6; ++i) {
    colors.names[i] =
        read("var(--app-name-" + std::to_string(i + 1) + ", var(--app-name-theirs, var(--app-ink)))");
  }
  colors.lineMine = read("var(--app-line-mine, var(--app-ink))");
  colors.lineTheirs = read("var(--app-line-theirs, var(--app-ink))");
  colors.titlebarClose = read("var(--app-titlebar-close, var(--app-on-chrome, var(--app-ink)))");
  colors.tooltip = read("var(--app-tooltip, var(--app-paper))", false);
  colors.onTooltip = read("var(--app-on-tooltip, var(--app-ink))");
  colors.highlight = read("var(--app-highlight, var(--app-ink))");
  colors.onHighlight = read("var(--app-on-highlight, var(--app-paper))", false);
  auto theme = tokens.attrs().find("theme");
  colors.dark = theme != tokens.attrs().end() && theme->second == "dark";
  return colors;
}

engine::ui::Color DialupColors::nameFor(std::string_view id) const {
  return names[when::shortIdHash(id) % 6];
}

}  // namespace core
