#include "app/doviridaz/ui/thread/composer_menu.h"

#include <algorithm>
#include <memory>

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "app/doviridaz/ui/composer/markdown_controller.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using core::ShellInk;

std::vector<ComposerMenuItem> composerMenuItems(ui::EditableTextState& field, MarkdownController& text,
                                                bool formatting) {
  std::vector<ComposerMenuItem> items;
  for (auto& item : field.contextMenuItems()) {
    std::string label = item.label;
    if (label.empty()) {
      switch (item.kind) {
        case ui::ContextMenuItemKind::cut:
          label = "Cut";
          break;
        case ui::ContextMenuItemKind::copy:
          label = "Copy";
          break;
        case ui::ContextMenuItemKind::paste:
          label = "Paste";
          break;
        case ui::ContextMenuItemKind::selectAll:
          label = "Select all";
          break;
      }
    }
    items.push_back({label, item.onPressed});
  }
  auto& editing = text.editing();
  if (!formatting || editing.selectionStart() == editing.selectionEnd() || !text.markupApplies())
    return items;
  MarkdownController* md = &text;
  auto wrap = [md](std::u16string marker) { return [md, marker] { md->wrapSelection(marker); }; };
  items.push_back({"Bold", wrap(u"**")});
  items.push_back({"Italic", wrap(u"*")});
  items.push_back({"Code", wrap(u"`")});
  items.push_back({"Strikethrough", wrap(u"~~")});
  items.push_back({"Spoiler", wrap(u"||")});
  items.push_back({"Quote", [md] { md->quoteSelection(); }});
  return items;
}

ComposerMenuPlace composerMenuPlace(double width, ui::Offset anchor) {
  ComposerMenuPlace place;
  place.left = std::clamp(anchor.x - 120, 8.0, std::max(width - 248, 8.0));
  place.top = std::max(anchor.y - 56, 8.0);
  place.maxWidth = std::max(0.0, width - place.left - 8);
  return place;
}

void showComposerMenu(ui::BuildContext& context, ui::Offset anchor, std::vector<ComposerMenuItem> items) {
  auto tokens = vendrel::VendrelTheme::maybeOf(context);
  auto* overlay = ui::Overlay::of(context, true);
  if (!tokens || !overlay || items.empty()) return;
  const double width = ui::MediaData::of(context).size.width;
  const ComposerMenuPlace place = composerMenuPlace(width, anchor);
  auto entry = std::make_shared<ui::OverlayEntry>(nullptr);
  std::weak_ptr<ui::OverlayEntry> weak = entry;
  auto close = [weak] {
    if (auto live = weak.lock(); live && live->mounted()) live->remove();
  };
  entry->builder = [tokens, items, place, close](ui::BuildContext&) -> ui::Child {
    const ShellInk ink = ShellInk::of(*tokens);
    ui::Children buttons;
    for (const auto& item : items) {
      auto press = std::make_shared<vendrel::VendrelPressable>(
          [ink, label = item.label](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
            ui::BoxDecoration d;
            if (s.pressed || s.focused || s.hovered) d.fill = ink.ink2;
            d.radius = ui::Radius::all(ink.tokens->radius("md"));
            return std::make_shared<ui::DecoratedBox>(
                d, std::make_shared<ui::Padding>(
                       ui::EdgeInsets::symmetric(ink.space(3), ink.space(2)),
                       std::make_shared<ui::Text>(core::Words::instance().say(label),
                                                  ink.text("sm", ink.paper, "medium"))));
          });
      auto run = item.run;
      press->onTap = [close, run] {
        close();
        if (run) run();
      };
      press->semanticLabel = item.label;
      press->key = ui::Key("composer-menu-" + item.label);
      buttons.push_back(press);
    }
    auto row = std::make_shared<ui::Row>(buttons);
    row->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration d;
    d.fill = ink.ink;
    d.radius = ui::Radius::all(ink.tokens->radius("md"));
    auto strip = std::make_shared<ui::DecoratedBox>(
        d,
        std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(1)),
                                      std::make_shared<ui::ScrollView>(row, nullptr, ui::Axis::horizontal)));
    auto limited = std::make_shared<ui::ConstrainedBox>(ui::Constraints{0, place.maxWidth, 0, 48}, strip);
    limited->key = ui::Key("composer-menu");
    auto placed = std::make_shared<ui::Positioned>(limited);
    placed->left = place.left;
    placed->top = place.top;
    ui::GestureCallbacks outside;
    outside.onTap = close;
    auto barrier = std::make_shared<ui::GestureDetector>(
        outside, std::make_shared<ui::ColoredBox>(ui::Color{0, 0, 0, 0}), ui::HitBehavior::opaque);
    auto stack = std::make_shared<ui::Stack>(ui::Children{ui::Positioned::fill(barrier), placed});
    stack->fit = ui::StackFit::expand;
    auto focus = std::make_shared<ui::Focus>(std::make_shared<vendrel::TokensScope>(tokens, stack));
    focus->autofocus = true;
    focus->onKey = [close](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.type == ui::KeyType::down && e.key == ui::keys::escape) {
        close();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    return std::make_shared<ui::BlockSemantics>(focus);
  };
  overlay->insert(entry);
}

}  // namespace doviridaz
