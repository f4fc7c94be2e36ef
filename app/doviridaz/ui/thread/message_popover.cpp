#include "app/doviridaz/ui/thread/message_popover.h"

#include <algorithm>
#include <memory>

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/render_component.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using core::ShellInk;
using looks::ScreenEffect;

std::string reactionEmojiOf(ScreenEffect effect) {
  static const std::map<ScreenEffect, std::string> emoji = {
      {ScreenEffect::confetti, "🎊"},    {ScreenEffect::balloons, "🎈"},   {ScreenEffect::fireworks, "🎆"},
      {ScreenEffect::celebration, "🏮"}, {ScreenEffect::hearts, "💖"},     {ScreenEffect::kisses, "💋"},
      {ScreenEffect::snow, "❄️"},   {ScreenEffect::lasers, "⚡"},     {ScreenEffect::zelkos, "👻"},
      {ScreenEffect::wow, "🤩"},      {ScreenEffect::thanks, "💐"},     {ScreenEffect::goodNight, "🌙"},
      {ScreenEffect::goodMorning, "🌞"}, {ScreenEffect::getWell, "🩹"}, {ScreenEffect::bye, "👋"},
      {ScreenEffect::hungry, "🍕"},      {ScreenEffect::sorry, "🥺"},   {ScreenEffect::party, "🪩"},
      {ScreenEffect::echo, "📣"},        {ScreenEffect::spotlight, "🔦"}};
  return emoji.at(effect);
}

ui::Offset besideAnchor(ui::Size page, ui::EdgeInsets margin, ui::Rect anchor, ui::Size child, bool mine,
                        double gap) {
  double x = mine ? anchor.right() - child.width : anchor.left;
  x = std::clamp(x, margin.left, std::max(margin.left, page.width - margin.right - child.width));
  double y = anchor.bottom() + gap;
  if (y > page.height - margin.bottom - child.height) {
    y = anchor.top - gap - child.height;
    if (y < margin.top) y = std::max(margin.top, page.height - margin.bottom - child.height);
  }
  return {x, y};
}

namespace {

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

ui::Child glyph(const std::string& name, double size, ui::Color color) {
  auto g = make<vendrel::AppIcon>(core::iconNamed(name), size);
  g->color = vendrel::Color{color.r, color.g, color.b, color.a};
  return g;
}

// Places its one child beside the anchor, inside the margins.
class Beside : public ui::RenderComponent {
 public:
  Beside(ui::Rect anchor, bool mine, ui::EdgeInsets margin, double gap, ui::Child child)
      : RenderComponent({std::move(child)}), anchor(anchor), mine(mine), margin(margin), gap(gap) {}
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    const ui::Size page{c.maxWidth, c.maxHeight};
    ui::Size child = self.child(0).layout(ui::Constraints{0, std::max(0.0, page.width - margin.horizontal()),
                                                          0, std::max(0.0, page.height - margin.vertical())});
    self.child(0).setOffset(besideAnchor(page, margin, anchor, child, mine, gap));
    return page;
  }
  ui::Rect anchor;
  bool mine;
  ui::EdgeInsets margin;
  double gap;
};

struct Open {
  std::weak_ptr<ui::OverlayEntry> entry;
  bool gone = false;
  void close() {
    if (gone) return;
    gone = true;
    if (auto live = entry.lock(); live && live->mounted()) live->remove();
  }
};

ui::BoxDecoration decorationOf(const ShellInk& ink, double radius) {
  ui::BoxDecoration d;
  d.fill = ink.paper2;
  d.borderColor = ink.rule;
  d.borderWidth = 1;
  d.radius = ui::Radius::all(radius);
  d.shadows.push_back({ui::Color{0, 0, 0, 0.22}, {0, 8}, 28});
  return d;
}

ui::Child menuRow(const ShellInk& ink, ui::Child lead, const std::string& label, bool danger, ui::Child trail,
                  std::function<void()> onPress, std::optional<std::string> says, const std::string& key) {
  auto press = make<vendrel::VendrelPressable>(
      [ink, lead, label, danger, trail](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
        ui::Children row;
        if (lead) {
          row.push_back(lead);
          row.push_back(make<ui::SizedBox>(ink.space(3), std::nullopt));
        }
        auto text = make<ui::Text>(core::Words::instance().say(label),
                                   ink.text("md", danger ? ink.danger : ink.ink, "medium"));
        text->options.maxLines = 1;
        text->options.ellipsis = true;
        row.push_back(make<ui::Expanded>(text));
        if (trail) {
          row.push_back(make<ui::SizedBox>(ink.space(3), std::nullopt));
          row.push_back(trail);
        }
        auto line = make<ui::Row>(row);
        line->crossAxisAlignment = ui::CrossAxisAlignment::center;
        ui::BoxDecoration d;
        if (s.pressed || s.focused || s.hovered) d.fill = ink.paper3;
        return make<ui::DecoratedBox>(d,
                                      make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), 11.2), line));
      });
  press->onTap = std::move(onPress);
  press->semanticLabel = says.value_or(label);
  press->key = ui::Key(key);
  return press;
}

class PopoverMenu : public ui::StatefulComponent {
 public:
  PopoverMenu(MessagePopover popover, std::function<void()> close)
      : popover(std::move(popover)), close(std::move(close)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  MessagePopover popover;
  std::function<void()> close;
};

class PopoverMenuState : public ui::State<PopoverMenu> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const auto& p = component().popover;
    auto close = component().close;
    ui::Children rows;
    if (!effectsOpen_) {
      auto entry = [&](const core::Choice& c) {
        auto run = c.run;
        rows.push_back(menuRow(
            ink, glyph(c.icon, 18, c.danger ? ink.danger : ink.ink), c.label, c.danger, nullptr,
            [close, run] {
              close();
              if (run) run();
            },
            std::nullopt, "menu-" + c.label));
      };
      for (const auto& c : p.choices)
        if (!c.danger) entry(c);
      if (!p.screenEffects.empty()) {
        auto trail =
            make<ui::Row>(ui::Children{glyph("sparkles", 18, ink.ink), make<ui::SizedBox>(ink.space(1), 0.0),
                                       glyph("chevron-right", 16, ink.ink3)});
        trail->mainAxisSize = ui::MainAxisSize::min;
        rows.push_back(menuRow(
            ink, nullptr, "Effects", false, trail, [this] { flip(true); },
            "Effects: react with one over the whole screen", "menu-Effects"));
      }
      for (const auto& c : p.choices)
        if (c.danger) entry(c);
    } else {
      rows.push_back(menuRow(
          ink, glyph("chevron-left", 18, ink.ink3), "Effects", false, nullptr, [this] { flip(false); },
          "Back to the menu", "menu-back"));
      rows.push_back(make<ui::ColoredBox>(ink.rule, make<ui::SizedBox>(std::nullopt, 1.0)));
      ui::Children effects;
      for (ScreenEffect e : p.screenEffects) {
        const std::string emoji = reactionEmojiOf(e);
        const std::string label = looks::effectLabel(e);
        const bool chosen = p.chosen.count(emoji) > 0;
        ui::TextStyle face = ink.text("md", ink.ink);
        face.size = 18.4;
        auto lead = make<ui::SizedBox>(24.0, std::nullopt, make<ui::Center>(make<ui::Text>(emoji, face)));
        auto onEffect = p.onEffect;
        effects.push_back(menuRow(
            ink, lead, label, false, chosen ? glyph("check", 16, ink.accent) : nullptr,
            [close, onEffect, e] {
              close();
              if (onEffect) onEffect(e);
            },
            chosen ? "Take back " + label : "React with " + label + ", over the whole screen",
            std::string("effect-") + looks::effectName(e)));
      }
      auto list = make<ui::Column>(effects);
      list->mainAxisSize = ui::MainAxisSize::min;
      list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
      rows.push_back(
          make<ui::ConstrainedBox>(ui::Constraints{0, ui::kInfinity, 0, 240}, make<ui::ScrollView>(list)));
    }
    auto column = make<ui::Column>(rows);
    column->mainAxisSize = ui::MainAxisSize::min;
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    const ui::BoxDecoration d = decorationOf(ink, ink.tokens->radius("lg"));
    return make<ui::ConstrainedBox>(ui::Constraints{0, 260, 0, ui::kInfinity},
                                    make<ui::DecoratedBox>(d, make<ui::ClipRRect>(d.radius, column)));
  }

 private:
  void flip(bool open) {
    effectsOpen_ = open;
    setState();
  }
  bool effectsOpen_ = false;
};

std::unique_ptr<ui::StateBase> PopoverMenu::createState() const {
  return std::make_unique<PopoverMenuState>();
}

ui::Child pill(const ShellInk& ink, const MessagePopover& p, std::function<void()> close) {
  ui::Children buttons;
  for (const auto& emoji : p.quick) {
    const bool chosen = p.chosen.count(emoji) > 0;
    auto onReact = p.onReact;
    auto press = make<vendrel::VendrelPressable>(
        [ink, emoji, chosen](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
          ui::BoxDecoration d;
          if (chosen) {
            d.fill = ui::Color{ink.accent.r, ink.accent.g, ink.accent.b, 0.16};
            d.borderColor = ink.accent;
            d.borderWidth = 2;
          }
          d.radius = ui::Radius::all(20);
          ui::TextStyle face = ink.text("md", ink.ink);
          face.size = 22.4;
          face.height = 1.15;
          ui::Child circle = make<ui::SizedBox>(
              40.0, 40.0, make<ui::DecoratedBox>(d, make<ui::Center>(make<ui::Text>(emoji, face))));
          return make<ui::Padding>(
              ui::EdgeInsets::symmetric(1.6, 0),
              make<vendrel::VendrelFocusRing>(s.focused, 20.0, 2, 2, std::nullopt, circle));
        });
    press->semanticLabel = (chosen ? "Remove " : "React ") + emoji;
    press->key = ui::Key("quick-" + emoji);
    press->onTap = [close, onReact, emoji] {
      close();
      if (onReact) onReact(emoji);
    };
    buttons.push_back(press);
  }
  auto row = make<ui::Row>(buttons);
  row->mainAxisSize = ui::MainAxisSize::min;
  const ui::BoxDecoration d = decorationOf(ink, 40);
  return make<ui::DecoratedBox>(
      d, make<ui::ClipRRect>(
             d.radius, make<ui::Padding>(
                           ui::EdgeInsets::all(ink.space(1)),
                           make<ui::SizedBox>(std::nullopt, 40.0,
                                              make<ui::ScrollView>(row, nullptr, ui::Axis::horizontal)))));
}

}  // namespace

void showMessagePopover(ui::BuildContext& context, MessagePopover popover) {
  auto tokens = vendrel::VendrelTheme::maybeOf(context);
  auto* overlay = ui::Overlay::of(context, true);
  if (!tokens || !overlay) return;
  const ui::EdgeInsets safe = ui::MediaData::of(context).padding;
  auto open = std::make_shared<Open>();
  auto entry = make<ui::OverlayEntry>([tokens, popover, open, safe](ui::BuildContext&) -> ui::Child {
    const ShellInk ink = ShellInk::of(*tokens);
    std::weak_ptr<Open> weak = open;
    auto close = [weak] {
      if (auto live = weak.lock()) live->close();
    };
    const ui::Rect hole = popover.anchor.inflate(4);
    const double radius = ink.tokens->radius("lg") + 4;
    // The menu's own scrim, a little lighter than a sheet's, unless the look names one.
    ui::Color scrimColour{0, 0, 0, 0x73 / 255.0};
    if (ink.tokens->raw("app-menu-scrim")) {
      const vendrel::Color c = ink.tokens->color("app-menu-scrim");
      scrimColour = ui::Color{c.r, c.g, c.b, c.a};
    }
    auto scrim = make<ui::CustomPaint>([hole, radius, scrimColour](ui::Canvas& canvas, ui::Size size) {
      ui::Path path;
      path.evenOdd = true;
      path.addRect({0, 0, size.width, size.height});
      path.addRRect(hole, ui::Radius::all(radius));
      canvas.fillPath(path, scrimColour);
    });
    ui::GestureCallbacks outside;
    outside.onTap = close;
    auto barrier = make<ui::GestureDetector>(outside, scrim, ui::HitBehavior::opaque);

    ui::Children column;
    if (!popover.quick.empty()) column.push_back(pill(ink, popover, close));
    if (!popover.choices.empty() || !popover.screenEffects.empty()) {
      if (!column.empty()) column.push_back(make<ui::SizedBox>(std::nullopt, ink.space(2)));
      column.push_back(make<PopoverMenu>(popover, close));
    }
    auto content = make<ui::Column>(column);
    content->mainAxisSize = ui::MainAxisSize::min;
    content->crossAxisAlignment = popover.mine ? ui::CrossAxisAlignment::end : ui::CrossAxisAlignment::start;
    auto limited = make<ui::ConstrainedBox>(ui::Constraints{0, 360, 0, ui::kInfinity}, content);
    auto placed =
        make<Beside>(popover.anchor, popover.mine, ui::EdgeInsets{8, 8 + safe.top, 8, 8 + safe.bottom},
                     ink.space(2), ui::keyed("message-popover", limited));
    auto stack = make<ui::Stack>(ui::Children{ui::Positioned::fill(barrier), ui::Positioned::fill(placed)});
    stack->fit = ui::StackFit::expand;
    auto focus = make<ui::Focus>(make<vendrel::TokensScope>(tokens, stack));
    focus->autofocus = true;
    focus->onKey = [close](ui::FocusNode&, const ui::KeyEvent& event) {
      if (event.type == ui::KeyType::down && event.key == ui::keys::escape) {
        close();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    // The window behind the scrim is out of reach, so a screen reader stays in the menu too.
    return make<ui::BlockSemantics>(focus);
  });
  open->entry = entry;
  overlay->insert(entry);
}

}  // namespace doviridaz
