#include "app/doviridaz/ui/thread/message_hover_bar.h"

#include <cmath>

#include "app/core/shell/icon_tap.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "engine/ui/events.h"
#include "engine/ui/layout.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/render_component.h"
#include "engine/ui/scheduler.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

HoverPlace hoverPlace(bool right, double bubbleLeft, double bubbleRight, double rowLeft, double rowRight,
                      double barWidth, double fitWidth, double gap, double margin) {
  if (right) {
    bool fits = bubbleRight - gap + fitWidth <= rowRight - margin;
    return fits ? HoverPlace{bubbleRight - gap, false} : HoverPlace{bubbleRight - gap - barWidth, true};
  }
  bool fits = bubbleLeft + gap - fitWidth >= rowLeft + margin;
  return fits ? HoverPlace{bubbleLeft + gap - barWidth, false} : HoverPlace{bubbleLeft + gap, true};
}

namespace {

class HoverBarState;

// Builds its child from the context where it stands (below the token scope it is put under).
class Built : public ui::StatelessComponent {
 public:
  explicit Built(std::function<ui::Child(ui::BuildContext&)> fn) : fn(std::move(fn)) {}
  std::function<ui::Child(ui::BuildContext&)> fn;
  ui::Child build(ui::BuildContext& context) const override { return fn(context); }
};

class HoverScope : public ui::InheritedComponent {
 public:
  HoverScope(HoverBarState* state, ui::Child child) : InheritedComponent(std::move(child)), state(state) {}
  HoverBarState* state;
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const HoverScope&>(old).state != state;
  }
};

// True when every parent up the tree draws the element (a row scrolled out of a list's view is not drawn).
bool onScreen(ui::Element& e) {
  for (ui::Element* c = &e; c->parent(); c = c->parent())
    if (!c->parent()->showsChild(*c)) return false;
  return true;
}

// Fills the overlay and draws its child where `place` says at paint time, so the bar follows the row as the
// list scrolls without the row laying anything out for it; nothing while `place` gives none.
class Follower : public ui::RenderComponent {
 public:
  Follower(std::function<std::optional<ui::Offset>(ui::Size)> place, ui::Child child)
      : RenderComponent({std::move(child)}), place(std::move(place)) {}
  std::function<std::optional<ui::Offset>(ui::Size)> place;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    self.child(0).layout(c.loosen());
    return c.biggest();
  }
  std::optional<ui::Offset> at(const ui::RenderElement& self) const { return place(self.child(0).size()); }
  ui::Matrix childTransform(const ui::RenderElement& self, const ui::Element&) const override {
    auto p = at(self);
    return ui::Matrix::translation(p ? *p : ui::Offset{-1e6, -1e6});
  }
  void paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const override {
    auto p = at(self);
    if (p) self.child(0).paint(canvas, origin + *p);
  }
  bool hitsOnlyInside() const override { return false; }
};

class HoverBarState : public ui::State<MessageHoverBar> {
 public:
  void dispose() override {
    showTimer_.cancel();
    hideTimer_.cancel();
    if (portal_.isShowing()) portal_.hide();
  }

  void anchorBuilt(ui::Element* anchor, bool mine) {
    anchor_ = anchor;
    mine_ = mine;
  }
  void anchorGone(ui::Element* anchor) {
    if (anchor_ == anchor) anchor_ = nullptr;
  }

  ui::Child build(ui::BuildContext& context) override {
    const MessageHoverBar& c = component();
    if (!c.enabled) return c.child;
    // The overlay lies above the app's theme: the bar takes the row's token set and direction along.
    tokens_ = vendrel::VendrelTheme::maybeOf(context);
    rtl_ = vendrel::VendrelDirectionality::isRightToLeft(context);
    auto region = make<ui::MouseRegion>(make<HoverScope>(this, c.child));
    region->opaque = false;
    region->onEnter = [this](const ui::PointerEvent& e) {
      overRow_ = e.kind == ui::PointerKind::mouse;
      update();
    };
    region->onHover = [this](const ui::PointerEvent& e) {
      if (e.kind == ui::PointerKind::mouse && !overRow_) {
        overRow_ = true;
        update();
      }
    };
    region->onExit = [this](const ui::PointerEvent&) {
      overRow_ = false;
      update();
    };
    return make<ui::OverlayPortal>(
        portal_,
        [this](ui::BuildContext&) -> ui::Child {
          if (!tokens_) return make<ui::SizedBox>(0, 0);
          return make<vendrel::TokensScope>(
              tokens_, make<vendrel::VendrelDirectionality>(
                           rtl_, make<Built>([this](ui::BuildContext& ctx) { return bar(ctx); })));
        },
        region);
  }

 private:
  void update() {
    hideTimer_.cancel();
    ui::Scheduler& scheduler = context().root().scheduler();
    std::weak_ptr<int> alive = life();
    if (!overRow_ && !overBar_) {
      showTimer_.cancel();
      hideTimer_.start(scheduler, ui::ms(120), [this, alive] {
        if (!alive.expired() && !overRow_ && !overBar_) hide();
      });
      return;
    }
    if (!portal_.isShowing() && !showTimer_.active()) {
      showTimer_.start(scheduler, ui::ms(500), [this, alive] {
        if (!alive.expired() && (overRow_ || overBar_)) show();
      });
    }
  }
  void show() {
    if (!portal_.isShowing()) portal_.show();
  }
  void hide() {
    if (portal_.isShowing()) portal_.hide();
  }
  void close() {
    showTimer_.cancel();
    hideTimer_.cancel();
    overRow_ = overBar_ = false;
    hide();
  }

  int buttonCount() const {
    const MessageHoverBar& c = component();
    int n = c.onReact ? static_cast<int>(c.reactions.size()) : 0;
    return n + (c.onReply ? 1 : 0) + (c.onThread ? 1 : 0) + (c.onEdit ? 1 : 0) + 1;
  }

  std::optional<ui::Offset> place(ui::Size bar, double gap, double margin, double fitWidth) {
    ui::Element& row = context();
    if (!row.active() || !row.hasSize() || !onScreen(row)) return std::nullopt;
    ui::Rect r = row.globalRect();
    double top;
    double left;
    if (anchor_ && anchor_->active() && anchor_->hasSize()) {
      ui::Rect b = anchor_->globalRect();
      ui::Size window = context().root().media().size;
      double rowLeft = std::max(r.left, 0.0), rowRight = std::min(r.right(), window.width);
      // Towards the open middle: right of others' bubbles in left-to-right text, left of them in
      // right-to-left text, and the other way round for own bubbles.
      bool right = mine_ == rtl_;
      left = hoverPlace(right, b.left, b.right(), rowLeft, rowRight, bar.width, fitWidth, gap, margin).left;
      top = b.top - bar.height / 2;
    } else {
      // At the row's top corner on the trailing side of the text.
      left = rtl_ ? r.left + gap : r.right() - gap - bar.width;
      top = r.top - bar.height / 2;
    }
    return ui::Offset{left, top};
  }

  ui::Child bar(ui::BuildContext& ctx) {
    const MessageHoverBar& c = component();
    const auto& tokens = vendrel::VendrelTheme::of(ctx);
    double square = tokens.lenOf("1.75rem");
    ui::Children buttons;
    auto closing = [this](std::function<void()> action) {
      return [this, action] {
        close();
        if (action) action();
      };
    };
    if (c.onReact) {
      for (const auto& emoji : c.reactions) {
        auto react = c.onReact;
        double corner = tokens.lenOf("0.375rem");
        auto ground = vendrel::toUi(tokens.color("app-paper-3"));
        double size = tokens.lenOf("1rem");
        auto button = make<vendrel::VendrelPressable>([emoji, square, corner, ground, size](
                                                          ui::BuildContext&,
                                                          const vendrel::PressState& s) -> ui::Child {
          ui::BoxDecoration box;
          if (s.hovered || s.pressed) box.fill = ui::Brush(ground);
          box.radius = ui::Radius::all(corner);
          ui::TextStyle style;
          style.size = size;
          style.height = 1.15;
          return make<ui::SizedBox>(
              square, square, make<ui::DecoratedBox>(box, make<ui::Center>(make<ui::Text>(emoji, style))));
        });
        button->key = ui::Key("hover-react-" + emoji);
        button->semanticLabel = "React " + emoji;
        button->onTap = closing([react, emoji] { react(emoji); });
        buttons.push_back(button);
      }
    }
    auto iconButton = [&](const char* icon, const char* label, const char* key,
                          std::function<void()> action) {
      auto tap = make<core::IconTap>(icon, label, closing(std::move(action)), 16);
      tap->box = square;
      tap->key = ui::Key(key);
      buttons.push_back(tap);
    };
    if (c.onReply) iconButton("reply", "Reply", "hover-reply", c.onReply);
    if (c.onThread) iconButton("message-square", "Reply in thread", "hover-thread", c.onThread);
    if (c.onEdit) iconButton("pencil", "Edit", "hover-edit", c.onEdit);
    iconButton("ellipsis", "More", "hover-more", c.onMore);
    auto row = make<ui::Row>(std::move(buttons));
    row->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration box;
    box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
    box.radius = ui::Radius::all(tokens.lenOf("0.5rem"));
    box.borderColor = vendrel::toUi(tokens.color("app-rule"));
    box.borderWidth = 1;
    box.shadows.push_back(ui::BoxShadow{ui::Color{0, 0, 0, 0x33 / 255.0}, {0, 2}, 8, 0});
    auto face = make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::all(tokens.space(1) / 2), row));
    face->key = ui::Key("message-hover-bar");
    auto region = make<ui::MouseRegion>(face);
    region->onEnter = [this](const ui::PointerEvent&) {
      overBar_ = true;
      update();
    };
    region->onExit = [this](const ui::PointerEvent&) {
      overBar_ = false;
      update();
    };
    double gap = tokens.space(3), margin = tokens.space(2);
    double fit = MessageHoverBar::widthFor(buttonCount(), square, tokens.space(1));
    std::weak_ptr<int> alive = life();
    return make<Follower>(
        [this, alive, gap, margin, fit](ui::Size bar) -> std::optional<ui::Offset> {
          // The overlay may paint once more after the row went away.
          if (alive.expired()) return std::nullopt;
          return place(bar, gap, margin, fit);
        },
        region);
  }

  ui::OverlayPortalController portal_;
  std::shared_ptr<const vendrel::Tokens> tokens_;
  ui::Element* anchor_ = nullptr;
  bool mine_ = false;
  bool rtl_ = false;
  bool overRow_ = false, overBar_ = false;
  ui::Timer showTimer_, hideTimer_;
};

class HoverAnchorState : public ui::State<MessageHoverAnchor> {
 public:
  void dispose() override {
    if (bar_ && !barLife_.expired()) bar_->anchorGone(&context());
  }
  ui::Child build(ui::BuildContext& context) override {
    const HoverScope* scope = context.read<HoverScope>();
    HoverBarState* bar = scope ? scope->state : nullptr;
    if (bar_ && bar_ != bar && !barLife_.expired()) bar_->anchorGone(&context);
    bar_ = bar;
    if (bar_) {
      barLife_ = bar_->life();
      bar_->anchorBuilt(&context, component().mine);
    }
    return component().child;
  }

 private:
  HoverBarState* bar_ = nullptr;
  std::weak_ptr<int> barLife_;
};

}  // namespace

std::unique_ptr<ui::StateBase> MessageHoverBar::createState() const {
  return std::make_unique<HoverBarState>();
}
std::unique_ptr<ui::StateBase> MessageHoverAnchor::createState() const {
  return std::make_unique<HoverAnchorState>();
}

}  // namespace doviridaz
