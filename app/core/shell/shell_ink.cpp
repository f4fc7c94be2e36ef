#include "app/core/shell/shell_ink.h"

#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {
namespace {

engine::ui::Color ui(const vendrel::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

engine::ui::Color colour(const vendrel::Tokens& tokens, std::string_view app, std::string_view kit) {
  return ui(tokens.colorOf("var(--" + std::string(app) + ", var(--" + std::string(kit) + "))"));
}

std::string trimmed(std::string text) {
  size_t first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

}  // namespace

ShellInk ShellInk::of(engine::ui::BuildContext& context) {
  return of(vendrel::VendrelTheme::of(context));
}

ShellInk ShellInk::of(const vendrel::Tokens& tokens) {
  ShellInk ink;
  ink.tokens = &tokens;
  ink.bg = ui(tokens.color("vendrel-bg"));
  ink.ink = colour(tokens, "app-ink", "vendrel-text");
  ink.ink2 = colour(tokens, "app-ink-2", "vendrel-text-muted");
  ink.ink3 = colour(tokens, "app-ink-3", "vendrel-text-muted");
  ink.ink4 = colour(tokens, "app-ink-4", "vendrel-text-subtle");
  ink.paper = colour(tokens, "app-paper", "vendrel-bg");
  ink.paper2 = colour(tokens, "app-paper-2", "vendrel-surface-sunken");
  ink.paper3 = colour(tokens, "app-paper-3", "vendrel-hover");
  ink.accent = colour(tokens, "app-accent", "vendrel-accent-solid");
  ink.onAccent = colour(tokens, "app-on-accent", "vendrel-accent-contrast");
  ink.rule = colour(tokens, "app-rule", "vendrel-border-subtle");
  ink.railRule = colour(tokens, "app-rail-rule", "vendrel-border-subtle");
  ink.danger = colour(tokens, "app-danger", "vendrel-danger-solid");
  ink.border = ui(tokens.color("vendrel-border"));
  ink.borderStrong = ui(tokens.color("vendrel-border-strong"));
  ink.borderSubtle = ui(tokens.color("vendrel-border-subtle"));
  ink.scrim = colour(tokens, "app-sheet-scrim", "vendrel-overlay");
  ink.ring = tokens.lenOf("var(--app-ring, 2.75rem)");
  ink.railRing = tokens.lenOf("var(--app-rail-ring, 2.75rem)");
  ink.line = tokens.lenOf("var(--app-line, 1px)");
  ink.hairline = tokens.len("vendrel-hairline");
  ink.bevel = trimmed(tokens.raw("app-chrome-style").value_or("")) == "bevel";
  auto theme = tokens.attrs().find("theme");
  ink.dark = theme != tokens.attrs().end() && theme->second == "dark";
  return ink;
}

engine::ui::TextStyle ShellInk::text(std::string_view size, engine::ui::Color color,
                                     std::string_view weight) const {
  engine::ui::TextStyle style = vendrel::toUi(tokens->text(size, std::nullopt, weight));
  style.color = color;
  return style;
}

const corvel_icons::LucideIcon& iconNamed(std::string_view name) {
  if (const auto* icon = corvel_icons::findLucideIcon(name)) return *icon;
  return *corvel_icons::findLucideIcon("circle");
}

}  // namespace core
