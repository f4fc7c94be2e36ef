#include "app/core/state/ink_overrides.h"

#include "base/text.h"

namespace core {
namespace {

RetroSegmentBuilder& retroSegment() {
  static RetroSegmentBuilder builder;
  return builder;
}

// The app's sheets name these colours; under the kit's sheet alone the kit keeps its own.
std::optional<vendrel::Color> paper(const vendrel::Tokens& tokens) {
  if (!tokens.raw("app-paper")) return std::nullopt;
  return tokens.color("app-paper");
}

vendrel::Color onAccent(const vendrel::Tokens& tokens) {
  return tokens.color(tokens.raw("app-on-segment") ? "app-on-segment" : "vendrel-accent-contrast");
}

std::vector<vendrel::BoxShadow> none(const vendrel::Tokens&) {
  return {};
}

}  // namespace

bool isBevelChrome(const vendrel::Tokens& tokens) {
  const auto style = tokens.raw("app-chrome-style");
  return style && base::trimmed(*style) == "bevel";
}

void setRetroSegmentBuilder(RetroSegmentBuilder builder) {
  retroSegment() = std::move(builder);
}

engine::ui::Child InkOverrides::build(engine::ui::BuildContext& context) const {
  vendrel::VendrelOverrides::SegmentHook segment;
  const auto tokens = vendrel::VendrelTheme::maybeOf(context);
  if (tokens && isBevelChrome(*tokens) && retroSegment()) segment = retroSegment();
  return std::make_shared<vendrel::VendrelOverrides>(paper, onAccent, none, std::move(segment), child);
}

}  // namespace core
