#include "app/doviridaz/ui/composer/suggestion_lists.h"

#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/parts/token_text.h"
#include "app/settings/kit/page_text.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ui::Child oneLine(std::string text, ui::TextStyle style) {
  auto t = make<ui::Text>(std::move(text), std::move(style));
  t->options.maxLines = 1;
  t->options.ellipsis = true;
  return t;
}

// The card both lists sit in, just above the composer box.
ui::Child card(const vendrel::Tokens& tokens, const std::string& key, const std::string& label,
               ui::Children rows) {
  const bool square = settings::bevel(tokens);
  ui::BoxDecoration box;
  box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper")));
  box.borderColor = vendrel::toUi(tokens.color("app-ink-4"));
  box.borderWidth = 1;
  if (!square) {
    box.radius = ui::Radius::all(tokens.lenOf("1rem"));
    box.shadows.push_back({ui::Color{0, 0, 0, 34.0 / 255}, {0, tokens.space(1)}, tokens.space(4), 0});
  }
  auto column = make<ui::Column>(std::move(rows));
  column->mainAxisSize = ui::MainAxisSize::min;
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  ui::SemanticsProperties semantics;
  semantics.label = label;
  semantics.container = true;
  semantics.role = ui::SemanticsRole::list;
  auto view = make<ui::Padding>(
      ui::EdgeInsets{tokens.space(2), 0, tokens.space(2), tokens.space(1)},
      make<ui::Semantics>(semantics,
                          make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::all(4), column))));
  return ui::keyed(ui::Key(key), view);
}

// One row: highlighted when chosen by the keys, hovered or pressed; a tap picks it.
ui::Child row(const vendrel::Tokens& tokens, const std::string& key, const std::string& label,
              bool highlighted, std::function<void()> onTap, std::function<ui::Children()> content) {
  const bool square = settings::bevel(tokens);
  auto pressable =
      make<vendrel::VendrelPressable>([=, &tokens](ui::BuildContext&, const vendrel::PressState& s) {
        ui::BoxDecoration box;
        if (highlighted || s.hovered || s.pressed)
          box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
        if (!square) box.radius = ui::Radius::all(tokens.lenOf("0.75rem"));
        return ui::Child(make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), 4), make<ui::Row>(content()))));
      });
  pressable->onTap = std::move(onTap);
  pressable->semanticLabel = label;
  pressable->selected = highlighted;
  return ui::keyed(ui::Key(key), pressable);
}

class EmojiSuggestionsState : public ui::State<EmojiSuggestions> {
 public:
  void initState() override { listen(); }
  void didUpdateComponent(const EmojiSuggestions& old) override {
    if (old.suggester != component().suggester) {
      old.suggester->removeListener(listener_);
      listen();
    }
  }
  void dispose() override { component().suggester->removeListener(listener_); }

  ui::Child build(ui::BuildContext& context) override {
    auto* suggester = component().suggester;
    const auto found = suggester->found();
    if (found.empty()) return make<ui::SizedBox>(0.0, 0.0);
    const auto& tokens = vendrel::VendrelTheme::of(context);
    ui::Children rows;
    for (size_t i = 0; i < found.size(); ++i) {
      const auto match = found[i];
      const std::string code = toUtf8(match.code);
      const std::string emoji = toUtf8(match.entry.emoji);
      rows.push_back(row(
          tokens, "emoji-suggestion-" + code, toUtf8(match.entry.name) + ", :" + code + ":",
          static_cast<int>(i) == suggester->index(), [suggester, match] { suggester->pick(match); },
          [&tokens, emoji, code] {
            auto face = tokenText(tokens, 20, "regular", tokens.color("app-ink"));
            face.height = 1.1;
            auto glyph = make<ui::Text>(emoji, face);
            glyph->options.align = ui::TextAlign::center;
            return ui::Children{
                make<ui::SizedBox>(26.0, std::nullopt, glyph),
                make<ui::SizedBox>(tokens.space(2), std::nullopt),
                make<ui::Flexible>(oneLine(":" + code + ":", tokenText(tokens, tokens.fontSize("sm"),
                                                                       "medium", tokens.color("app-ink")))),
            };
          }));
    }
    return card(tokens, "emoji-suggestions", std::to_string(found.size()) + " emoji", std::move(rows));
  }

 private:
  void listen() {
    listener_ = component().suggester->addListener([this] { setState([] {}); });
  }
  int listener_ = 0;
};

ui::Child initials(const vendrel::Tokens& tokens, const std::string& name, double side) {
  std::string letter = "?";
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = name[i];
    if (c == ' ' || c == '@') continue;
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    letter = name.substr(i, len);
    break;
  }
  const int hue = static_cast<int>(std::hash<std::string>{}(name) % 360);
  ui::BoxDecoration circle;
  circle.fill = ui::Brush(vendrel::toUi(tokens.colorOf("oklch(0.72 0.09 " + std::to_string(hue) + ")")));
  circle.radius = ui::Radius::all(side / 2);
  return make<ui::SizedBox>(
      side, side,
      make<ui::DecoratedBox>(
          circle, make<ui::Center>(make<ui::Text>(
                      letter, tokenText(tokens, side * 0.45, "semibold", tokens.colorOf("#ffffff"))))));
}

}  // namespace

std::unique_ptr<ui::StateBase> EmojiSuggestions::createState() const {
  return std::make_unique<EmojiSuggestionsState>();
}

std::string mentionListLabel(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " person" : " people") + " to mention";
}

ui::Child MentionSuggestions::build(ui::BuildContext& context) const {
  if (people.empty()) return make<ui::SizedBox>(0.0, 0.0);
  const auto& tokens = vendrel::VendrelTheme::of(context);
  ui::Children rows;
  for (size_t i = 0; i < people.size(); ++i) {
    const MentionPerson person = people[i];
    const std::string name = toUtf8(person.name);
    const auto ink = colorOf ? colorOf(person).value_or(tokens.color("app-ink")) : tokens.color("app-ink");
    auto pick = onPick;
    rows.push_back(row(
        tokens, "mention-" + person.id, "Mention " + name, static_cast<int>(i) == index,
        [pick, person] {
          if (pick) pick(person);
        },
        [&tokens, person, name, ink] {
          const auto ink3 = tokens.color("app-ink-3");
          const double gap = tokens.space(2);
          ui::Children parts{
              initials(tokens, name, 26), make<ui::SizedBox>(gap, std::nullopt),
              make<ui::Flexible>(oneLine(name, tokenText(tokens, tokens.fontSize("sm"), "semibold", ink)))};
          if (person.handle && !person.handle->empty()) {
            parts.push_back(make<ui::SizedBox>(gap, std::nullopt));
            parts.push_back(make<ui::Flexible>(oneLine(
                "@" + toUtf8(*person.handle), tokenText(tokens, tokens.fontSize("xs"), "regular", ink3))));
          }
          if (person.present) {
            parts.push_back(make<ui::SizedBox>(gap, std::nullopt));
            parts.push_back(
                make<ui::Text>("Here now", tokenText(tokens, tokens.fontSize("xs"), "regular", ink3)));
          }
          return parts;
        }));
  }
  return card(tokens, "mention-suggestions", mentionListLabel(people.size()), std::move(rows));
}

SpanStyle mentionStyle(const vendrel::Tokens& tokens, std::optional<vendrel::Color> on) {
  const auto accent = tokens.color("app-accent");
  SpanStyle style;
  style.color = vendrel::toUi(on.value_or(accent));
  style.weight = 600;
  style.background = vendrel::toUi(accent).withAlpha(0.16);
  return style;
}

}  // namespace doviridaz
