#include "app/core/shell/hover_tip.h"

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {

namespace ui = engine::ui;

namespace {

// Places the tip against the child's rectangle once its own size is known.
class TipLayout : public ui::RenderComponent {
 public:
  TipLayout(ui::Rect anchor, bool below, bool alignRight, bool beside, double gapSide, double gapBelow,
            double gapAbove, ui::Child tip)
      : RenderComponent({std::move(tip)}),
        anchor(anchor),
        below(below),
        alignRight(alignRight),
        beside(beside),
        gapSide(gapSide),
        gapBelow(gapBelow),
        gapAbove(gapAbove) {}
  ui::Rect anchor;
  bool below, alignRight, beside;
  double gapSide, gapBelow, gapAbove;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    ui::Element& tip = self.child(0);
    ui::Size size = tip.layout(c.loosen());
    ui::Offset at;
    if (beside) {
      at = {anchor.right() + gapSide, anchor.top + anchor.height / 2 - size.height / 2};
    } else if (below) {
      at = {alignRight ? anchor.right() - size.width : anchor.left + anchor.width / 2 - size.width / 2,
            anchor.top + anchor.height + gapBelow};
    } else {
      at = {alignRight ? anchor.right() - size.width : anchor.left + anchor.width / 2 - size.width / 2,
            anchor.top - gapAbove - size.height};
    }
    tip.setOffset(at);
    return {c.maxWidth, c.maxHeight};
  }
};

class HoverTipState : public ui::State<HoverTip> {
 public:
  void dispose() override {
    timer_.cancel();
    hide();
  }

  ui::Child build(ui::BuildContext&) override {
    auto region = std::make_shared<ui::MouseRegion>(component().child);
    region->opaque = false;
    region->onEnter = [this](const ui::PointerEvent&) {
      timer_.cancel();
      timer_.start(root().scheduler(), ui::ms(450), [this] { show(); });
    };
    region->onExit = [this](const ui::PointerEvent&) { leave(); };
    auto presses = std::make_shared<ui::Listener>(region);
    presses->behavior = ui::HitBehavior::translucent;
    presses->onDown = [this](const ui::PointerEvent&) { leave(); };
    return presses;
  }

 private:
  void leave() {
    timer_.cancel();
    hide();
  }

  void show() {
    if (!mounted() || entry_) return;
    ui::OverlayState* overlay = ui::Overlay::of(context(), true);
    auto tokens = vendrel::VendrelTheme::maybeOf(context());
    if (!overlay || !tokens) return;
    const ui::Rect anchor = context().globalRect();
    if (anchor.width <= 0 && anchor.height <= 0) return;
    const HoverTip& tip = component();
    const std::string text = Words::instance().say(tip.text);
    entry_ = std::make_shared<ui::OverlayEntry>([tokens, anchor, text, below = tip.below,
                                                 right = tip.alignRight,
                                                 beside = tip.beside](ui::BuildContext&) -> ui::Child {
      const ShellInk ink = ShellInk::of(*tokens);
      ui::TextStyle style = ink.text("xs", ink.paper, "medium");
      style.height = 1.3;
      auto label = std::make_shared<ui::Text>(text, style);
      label->options.singleLine = true;
      ui::BoxDecoration box;
      box.fill = ink.ink;
      box.radius = ui::Radius::all(ink.tokens->radius("sm"));
      auto bubble = std::make_shared<ui::DecoratedBox>(
          box, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(2), ink.space(1)), label));
      auto placed = std::make_shared<TipLayout>(anchor, below, right, beside, ink.space(3), ink.space(2),
                                                ink.space(3), bubble);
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

std::unique_ptr<ui::StateBase> HoverTip::createState() const {
  return std::make_unique<HoverTipState>();
}

}  // namespace core
