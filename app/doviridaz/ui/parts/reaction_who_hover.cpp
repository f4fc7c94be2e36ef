#include "app/doviridaz/ui/parts/reaction_who_hover.h"

#include <algorithm>

#include "app/core/shell/shell_ink.h"
#include "engine/ui/layout.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/render_component.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

constexpr size_t kNamesShown = 12;

// Puts the card just above the chip, centred on it.
class CardAbove : public ui::RenderComponent {
 public:
  CardAbove(ui::Rect anchor, double gap, double maxWidth, ui::Child card)
      : RenderComponent({std::move(card)}), anchor(anchor), gap(gap), maxWidth(maxWidth) {}
  ui::Rect anchor;
  double gap, maxWidth;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    ui::Element& card = self.child(0);
    ui::Constraints loose = c.loosen();
    loose.maxWidth = std::min(loose.maxWidth, maxWidth);
    const ui::Size size = card.layout(loose);
    const double left = std::clamp(anchor.left + anchor.width / 2 - size.width / 2, 0.0,
                                   std::max(0.0, c.maxWidth - size.width));
    card.setOffset({left, std::max(0.0, anchor.top - gap - size.height)});
    return {c.maxWidth, c.maxHeight};
  }
};

class WhoHoverState : public ui::State<ReactionWhoHover> {
 public:
  void dispose() override {
    timer_.cancel();
    hide();
  }

  ui::Child build(ui::BuildContext&) override {
    const auto& entries = component().entries;
    const bool anyone =
        std::any_of(entries.begin(), entries.end(), [](const ReactionWho& e) { return !e.names.empty(); });
    if (!anyone) {
      timer_.cancel();
      hide();
      return component().child;
    }
    auto region = std::make_shared<ui::MouseRegion>(component().child);
    region->opaque = false;
    region->onEnter = [this](const ui::PointerEvent&) {
      timer_.cancel();
      timer_.start(root().scheduler(), ui::ms(500), [this] { show(); });
    };
    region->onExit = [this](const ui::PointerEvent&) {
      timer_.cancel();
      hide();
    };
    return region;
  }

 private:
  void show() {
    if (!mounted() || entry_) return;
    ui::OverlayState* overlay = ui::Overlay::of(context(), true);
    auto tokens = vendrel::VendrelTheme::maybeOf(context());
    if (!overlay || !tokens) return;
    const ui::Rect anchor = context().globalRect();
    std::vector<ReactionWho> lines;
    for (const auto& e : component().entries)
      if (!e.names.empty()) lines.push_back(e);
    entry_ = std::make_shared<ui::OverlayEntry>([tokens, anchor, lines](ui::BuildContext&) -> ui::Child {
      const core::ShellInk ink = core::ShellInk::of(*tokens);
      ui::Children rows;
      for (const auto& line : lines) {
        auto text = std::make_shared<ui::Text>(line.emoji + "\u2002" + whoReacted(line.names),
                                               ink.text("xs", ink.paper, "medium"));
        rows.push_back(text);
      }
      auto column = std::make_shared<ui::Column>(std::move(rows));
      column->mainAxisSize = ui::MainAxisSize::min;
      column->crossAxisAlignment = ui::CrossAxisAlignment::start;
      ui::BoxDecoration box;
      box.fill = ink.ink;
      box.radius = ui::Radius::all(ink.tokens->radius("sm"));
      auto card = ui::keyed(ui::Key("reaction-who-card"),
                            std::make_shared<ui::DecoratedBox>(
                                box, std::make_shared<ui::Padding>(
                                         ui::EdgeInsets::symmetric(ink.space(2), ink.space(1)), column)));
      auto placed = std::make_shared<CardAbove>(anchor, ink.space(1), ink.tokens->lenOf("16rem"), card);
      return std::make_shared<ui::IgnorePointer>(true, std::make_shared<ui::ExcludeSemantics>(placed));
    });
    overlay->insert(entry_);
  }

  void hide() {
    if (entry_ && entry_->mounted()) entry_->remove();
    entry_.reset();
  }

  ui::Timer timer_;
  std::shared_ptr<ui::OverlayEntry> entry_;
};

}  // namespace

std::string whoReacted(const std::vector<std::string>& names) {
  std::string out;
  const size_t shown = std::min(names.size(), kNamesShown);
  for (size_t i = 0; i < shown; ++i)
    out += (i ? ", " : "") + names[i];
  if (names.size() > shown) out += " +" + std::to_string(names.size() - shown);
  return out;
}

std::unique_ptr<ui::StateBase> ReactionWhoHover::createState() const {
  return std::make_unique<WhoHoverState>();
}

}  // namespace doviridaz
