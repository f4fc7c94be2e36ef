#include "app/core/shell/show_choices.h"

#include <algorithm>
#include <memory>

#include "app/core/shell/app_shell.h"
#include "app/core/shell/menu_at.h"
#include "app/core/shell/right_click.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/shrink_wrap_scroll.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {

namespace ui = engine::ui;

namespace {

vendrel::Color kit(ui::Color c) {
  return {c.r, c.g, c.b, c.a};
}

// The overlay owns the entry and the entry's builder owns this record, so a sheet still open when its overlay
// goes away takes the record with it; the record only points back at the entry.
struct Shown {
  std::weak_ptr<ui::OverlayEntry> entry;
  std::function<void()> closed;
  bool gone = false;
  void close() {
    if (gone) return;
    gone = true;
    if (auto live = entry.lock(); live && live->mounted()) live->remove();
    if (closed) closed();
  }
};

ui::Child choiceRow(const ShellInk& ink, const Choice& choice, bool menu, std::shared_ptr<Shown> shown) {
  auto pressable = std::make_shared<vendrel::VendrelPressable>(
      [ink, choice, menu](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::Color color = choice.danger ? ink.danger : ink.ink;
        ui::Child lead = choice.face;
        if (!lead) {
          auto glyph = std::make_shared<vendrel::AppIcon>(iconNamed(choice.icon), menu ? 16 : 20);
          glyph->color = kit(color);
          glyph->filled = true;
          lead = glyph;
        }
        ui::Children lines;
        auto label = std::make_shared<Tr>(choice.label, ink.text(menu ? "sm" : "md", color, "medium"));
        label->maxLines = 1;
        label->ellipsis = true;
        lines.push_back(label);
        if (choice.hint) {
          auto hint = std::make_shared<Tr>(*choice.hint, ink.text(menu ? "xs" : "sm", ink.ink3));
          hint->maxLines = 1;
          hint->ellipsis = true;
          lines.push_back(hint);
        }
        auto texts = std::make_shared<ui::Column>(lines);
        texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
        texts->mainAxisSize = ui::MainAxisSize::min;
        auto row = std::make_shared<ui::Row>(
            ui::Children{lead, std::make_shared<ui::SizedBox>(ink.space(menu ? 2 : 3), std::nullopt),
                         std::make_shared<ui::Expanded>(texts)});
        ui::BoxDecoration decoration;
        if (press.pressed || (menu && press.hovered) || press.focused) decoration.fill = ink.paper3;
        if (menu) decoration.radius = ui::Radius::all(ink.tokens->radius("md"));
        ui::EdgeInsets inset = menu ? ui::EdgeInsets::symmetric(ink.space(2), ink.space(1) + 2)
                                    : ui::EdgeInsets::symmetric(ink.space(4), ink.space(3));
        return std::make_shared<ui::DecoratedBox>(decoration, std::make_shared<ui::Padding>(inset, row));
      });
  std::weak_ptr<Shown> weak = shown;
  pressable->onTap = [weak, run = choice.run] {
    if (auto live = weak.lock()) live->close();
    if (run) run();
  };
  pressable->semanticLabel = Words::instance().say(choice.label);
  ui::Child keyedRow = ui::keyed("choice-" + choice.label, pressable);
  if (menu) keyedRow = std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(1), 0), keyedRow);
  return keyedRow;
}

std::shared_ptr<ui::DecoratedBox> panelOf(const ShellInk& ink, const std::vector<Choice>& choices,
                                          const std::optional<std::string>& title, ui::Child header,
                                          bool menu, std::shared_ptr<Shown> shown) {
  ui::Children rows;
  if (menu) rows.push_back(std::make_shared<ui::SizedBox>(std::nullopt, ink.space(1)));
  if (title) {
    auto heading = std::make_shared<Tr>(*title, ink.text(menu ? "xs" : "sm", ink.ink3));
    heading->maxLines = menu ? 2 : 14;
    heading->ellipsis = true;
    ui::EdgeInsets inset = menu ? ui::EdgeInsets{ink.space(3), ink.space(1), ink.space(3), ink.space(1)}
                                : ui::EdgeInsets{ink.space(4), ink.space(4), ink.space(4), ink.space(2)};
    rows.push_back(std::make_shared<ui::Padding>(inset, heading));
  }
  if (header) rows.push_back(header);
  for (const Choice& choice : choices)
    rows.push_back(choiceRow(ink, choice, menu, shown));
  rows.push_back(std::make_shared<ui::SizedBox>(std::nullopt, menu ? ink.space(1) : ink.space(2)));
  auto column = std::make_shared<ui::Column>(rows);
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration decoration;
  decoration.fill = ink.paper2;
  decoration.radius = ui::Radius::all(ink.tokens->radius(menu ? "lg" : "xl"));
  if (menu) {
    decoration.borderColor = ink.rule;
    decoration.borderWidth = ink.hairline;
    decoration.shadows.push_back({ui::Color::rgb(0, 0x40 / 255.0), {0, 6}, 18});
  }
  return std::make_shared<ui::DecoratedBox>(
      decoration,
      std::make_shared<ui::ClipRRect>(decoration.radius, std::make_shared<ShrinkWrapScroll>(column)));
}

}  // namespace

void showChoices(ui::BuildContext& context, std::vector<Choice> choices, std::optional<std::string> title,
                 ui::Child header, std::function<void()> closed) {
  auto tokens = vendrel::VendrelTheme::maybeOf(context);
  auto* overlay = ui::Overlay::of(context, true);
  if (!tokens || !overlay) return;
  const ShellInk ink = ShellInk::of(*tokens);
  const ui::Size screen = ui::MediaData::of(context).size;
  const ui::EdgeInsets safe = ui::MediaData::of(context).padding;
  std::optional<ui::Offset> at = RightClick::take(context.root().scheduler().now());
  const bool menu = at.has_value() && !ink.bevel;

  auto shown = std::make_shared<Shown>();
  shown->closed = std::move(closed);
  auto entry = std::make_shared<ui::OverlayEntry>([=](ui::BuildContext&) -> ui::Child {
    const ShellInk here = ShellInk::of(*tokens);
    ui::Child panel =
        ui::keyed(menu ? "choice-menu" : "choice-sheet", panelOf(here, choices, title, header, menu, shown));
    std::weak_ptr<Shown> weak = shown;
    ui::GestureCallbacks outside;
    outside.onTap = [weak] {
      if (auto live = weak.lock()) live->close();
    };
    auto barrier = std::make_shared<ui::GestureDetector>(
        outside, std::make_shared<ui::ColoredBox>(menu ? ui::Color{0, 0, 0, 0} : here.scrim),
        ui::HitBehavior::opaque);
    std::shared_ptr<ui::Positioned> placed;
    if (menu) {
      const double width = std::clamp(here.rem(15), here.rem(12), here.rem(18));
      const double rowHeight = here.space(1) * 2 + 4 + 20;
      const double height = std::min(screen.height - 2 * here.space(2),
                                     rowHeight * choices.size() + (title ? 36 : 0) + 2 * here.space(1));
      ui::Offset origin = menuAt(screen, {width, height}, *at, here.space(2));
      placed = std::make_shared<ui::Positioned>(panel);
      placed->left = origin.x;
      placed->top = origin.y;
      placed->width = width;
      placed->height = height;
    } else {
      const double width = std::min(here.rem(30), screen.width - 2 * here.space(3));
      auto limited = std::make_shared<ui::ConstrainedBox>(
          ui::Constraints{0, width, 0, screen.height - safe.top - safe.bottom - here.space(8)}, panel);
      placed = std::make_shared<ui::Positioned>(std::make_shared<ui::Align>(ui::Alignment{0, 1}, limited));
      placed->left = here.space(3);
      placed->right = here.space(3);
      placed->bottom = here.space(3) + safe.bottom;
      placed->top = safe.top;
    }
    auto stack = std::make_shared<ui::Stack>(ui::Children{ui::Positioned::fill(barrier), placed});
    stack->fit = ui::StackFit::expand;
    auto focus = std::make_shared<ui::Focus>(std::make_shared<vendrel::TokensScope>(tokens, stack));
    focus->autofocus = true;
    focus->onKey = [weak](ui::FocusNode&, const ui::KeyEvent& event) {
      if (event.type == ui::KeyType::down && event.key == ui::keys::escape) {
        if (auto live = weak.lock()) live->close();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    // A screen reader stays inside the open sheet, as the pointer does.
    return std::make_shared<ui::BlockSemantics>(focus);
  });
  shown->entry = entry;
  overlay->insert(entry);
}

void showDrawer(ui::BuildContext& context, const std::string& key,
                std::function<ui::Child(ui::BuildContext&, std::function<void()> close)> builder) {
  auto tokens = vendrel::VendrelTheme::maybeOf(context);
  auto* overlay = ui::Overlay::of(context, true);
  if (!tokens || !overlay) return;
  auto shown = std::make_shared<Shown>();
  std::weak_ptr<Shown> weak = shown;
  auto close = [weak] {
    if (auto live = weak.lock()) live->close();
  };
  auto entry = std::make_shared<ui::OverlayEntry>([tokens, key, builder, close,
                                                   shown](ui::BuildContext& here) -> ui::Child {
    const ShellInk ink = ShellInk::of(*tokens);
    const ui::MediaData& media = ui::MediaData::of(here);
    ui::GestureCallbacks outside;
    outside.onTap = close;
    auto barrier = std::make_shared<ui::GestureDetector>(outside, std::make_shared<ui::ColoredBox>(ink.scrim),
                                                         ui::HitBehavior::opaque);
    ui::BoxDecoration panel;
    panel.fill = ink.paper2;
    panel.radius = ui::Radius::all(ink.tokens->radius("xl"));
    const double width = std::min(ink.rem(30), media.size.width - 2 * ink.space(3));
    // At most the window's height less both safe insets and a step of air, above the bottom inset.
    const double tallest =
        std::max(0.0, media.size.height - media.padding.top - media.padding.bottom - ink.space(8));
    auto body = ui::keyed(
        key, std::make_shared<ui::DecoratedBox>(
                 panel, std::make_shared<vendrel::BuildHere>(
                            [builder, close](ui::BuildContext& inside) { return builder(inside, close); })));
    auto limited = std::make_shared<ui::ConstrainedBox>(ui::Constraints{width, width, 0, tallest}, body);
    auto placed = std::make_shared<ui::Positioned>(std::make_shared<ui::Align>(ui::Alignment{0, 1}, limited));
    placed->left = placed->right = ink.space(3);
    placed->bottom = ink.space(3) + media.padding.bottom;
    placed->top = media.padding.top;
    auto stack = std::make_shared<ui::Stack>(ui::Children{ui::Positioned::fill(barrier), placed});
    stack->fit = ui::StackFit::expand;
    auto focus = std::make_shared<ui::Focus>(std::make_shared<vendrel::TokensScope>(tokens, stack));
    focus->onKey = [close](ui::FocusNode&, const ui::KeyEvent& event) {
      if (event.type == ui::KeyType::down && event.key == ui::keys::escape) {
        close();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    (void)shown;
    return std::make_shared<ui::BlockSemantics>(focus);
  });
  shown->entry = entry;
  overlay->insert(entry);
}

void toast(ui::BuildContext& context, const std::string& text, vendrel::VendrelToastTone tone,
           std::optional<vendrel::VendrelToastAction> action) {
  // Sheets and drawers stand in the window's overlay, above the toasts; they toast through the shell.
  vendrel::VendrelToastController* toasts = nullptr;
  try {
    toasts = &vendrel::VendrelToast::of(context);
  } catch (const std::logic_error&) {
    if (!AppShellState::current()) throw;
    toasts = &vendrel::VendrelToast::of(AppShellState::current()->context());
  }
  toasts->toast(std::make_shared<Tr>(text), std::move(action), tone);
}

}  // namespace core
