#include "vendrel/src/components/toast.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"
#include "vendrel/src/haptics/haptics.h"

namespace vendrel {

ui::Micros toastDuration(VendrelToastTone tone) {
  switch (tone) {
    case VendrelToastTone::success: return ui::ms(3500);
    case VendrelToastTone::danger: return ui::ms(7000);
    default: return ui::ms(4500);
  }
}

namespace {

const char* toneName(VendrelToastTone tone) {
  switch (tone) {
    case VendrelToastTone::neutral: return "neutral";
    case VendrelToastTone::info: return "info";
    case VendrelToastTone::success: return "success";
    case VendrelToastTone::warning: return "warning";
    case VendrelToastTone::danger: return "danger";
  }
  return "neutral";
}

class ToastScope : public ui::InheritedComponent {
 public:
  ToastScope(VendrelToastController* controller, ui::Child child)
      : InheritedComponent(std::move(child)), controller(controller) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const ToastScope&>(old).controller != controller;
  }
  VendrelToastController* controller;
};

// The entrance and exit of one hosted toast: a snappy spring, faded and lifted by 12 px.
class ToastItem : public ui::StatefulComponent {
 public:
  ToastItem(bool shown, std::function<void()> onGone, ui::Child child)
      : shown(shown), onGone(std::move(onGone)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  bool shown;
  std::function<void()> onGone;
  ui::Child child;
};

class ToastItemState : public ui::State<ToastItem> {
 public:
  void initState() override {
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), 0, -1e9, 1e9, 0);
    controller_->bounded = false;
    controller_->addListener([this] {
      if (mounted()) setState();
    });
    controller_->addStatusListener([this](ui::AnimationStatus s) {
      if (s != ui::AnimationStatus::completed) return;
      controller_->setValue(target_);
      if (mounted() && !component().shown) gone();
    });
  }
  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    animate();
  }
  void didUpdateComponent(const ToastItem& old) override {
    if (old.shown != component().shown) animate();
  }
  void dispose() override { controller_.reset(); }

  ui::Child build(ui::BuildContext& context) override {
    double v = controller_->value();
    bool reduced = VendrelTheme::of(context).reducedMotion();
    ui::Child body = make<ui::Opacity>(std::clamp(v, 0.0, 1.0), component().child);
    if (!reduced) body = make<ui::Transform>(ui::Matrix::translation({0, (1 - v) * 12}), body);
    if (!component().shown) {
      return make<ui::ExcludeSemantics>(make<IgnorePointer>(body));
    }
    return body;
  }

  // Lays out and paints its child but is never hit.
  class IgnorePointer : public ui::RenderComponent {
   public:
    explicit IgnorePointer(ui::Child child) : RenderComponent({std::move(child)}) {}
    bool hitsOnlyInside() const override { return true; }
    bool hitShapeContains(const ui::RenderElement&, ui::Offset) const override { return false; }
  };

 private:
  void animate() {
    target_ = component().shown ? 1 : 0;
    if (VendrelTheme::of(context()).reducedMotion()) {
      controller_->stop();
      controller_->setValue(target_);
      if (target_ == 0) {
        std::weak_ptr<int> alive = life();
        root().addPostFrameCallback([this, alive] {
          if (!alive.expired() && mounted() && !component().shown) gone();
        });
      }
      return;
    }
    ui::SpringDescription spring{Spring::snappy.mass, Spring::snappy.stiffness, Spring::snappy.damping};
    controller_->animateWith(std::make_unique<ui::SpringSimulation>(spring, controller_->value(), target_, 0, 0.005));
  }
  void gone() {
    if (goneReported_) return;
    goneReported_ = true;
    auto fn = component().onGone;
    if (fn) fn();
  }

  std::unique_ptr<ui::AnimationController> controller_;
  double target_ = 0;
  bool started_ = false;
  bool goneReported_ = false;
};

std::unique_ptr<ui::StateBase> ToastItem::createState() const { return std::make_unique<ToastItemState>(); }

struct Entry {
  VendrelToastTone tone;
  ui::Child content;
  std::optional<VendrelToastAction> action;
  int id = 0;
  bool shown = true;
};

}  // namespace

class ToastProviderState : public ui::State<VendrelToastProvider> {
 public:
  void initState() override {
    controller_.reset(new VendrelToastController(this));
    portal_.show();
  }
  void dispose() override { timer_.cancel(); }

  void show(Entry entry) {
    if (!mounted()) return;
    if (root().inFrame()) {
      std::weak_ptr<int> alive = life();
      root().runOutsideFrame([this, alive, entry] {
        if (!alive.expired()) show(entry);
      });
      return;
    }
    entry.id = ++counter_;
    // State changes may wait for the end of a frame: everything they need is copied in.
    setState([this, entry] {
      for (Entry& e : entries_) e.shown = false;
      entries_.push_back(entry);
    });
    arm();
  }

  void dismiss() {
    if (!mounted()) return;
    if (root().inFrame()) {
      std::weak_ptr<int> alive = life();
      root().runOutsideFrame([this, alive] {
        if (!alive.expired()) dismiss();
      });
      return;
    }
    timer_.cancel();
    if (Entry* c = current()) {
      int id = c->id;
      setState([this, id] {
        for (Entry& e : entries_) {
          if (e.id == id) e.shown = false;
        }
      });
    }
  }

  ui::Child build(ui::BuildContext& context) override {
    ui::Child scoped = std::make_shared<ToastScope>(controller_.get(), component().child);
    tokens_ = VendrelTheme::maybeOf(context);
    media_ = ui::MediaData::of(context);
    rightToLeft_ = VendrelDirectionality::isRightToLeft(context);
    if (ui::Overlay::of(context, true)) {
      return std::make_shared<ui::OverlayPortal>(portal_, [this](ui::BuildContext&) { return viewport(); }, scoped);
    }
    ui::Children layers{scoped};
    if (!entries_.empty()) layers.push_back(ui::Positioned::fill(viewport()));
    auto stack = make<ui::Stack>(layers);
    stack->fit = ui::StackFit::passthrough;
    return stack;
  }

 private:
  Entry* current() { return !entries_.empty() && entries_.back().shown ? &entries_.back() : nullptr; }

  void arm() {
    timer_.cancel();
    Entry* c = current();
    if (!c) return;
    ui::Micros time = toastDuration(c->tone);
    if (time <= 0) return;
    int id = c->id;
    std::weak_ptr<int> alive = life();
    timer_.start(root().scheduler(), time, [this, alive, id] {
      if (alive.expired()) return;
      Entry* now = current();
      if (now && now->id == id) dismiss();
    });
  }

  void gone(int id) {
    if (!mounted()) return;
    setState([this, id] {
      entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                     entries_.end());
    });
  }

  ui::Child viewport() {
    if (!tokens_) return make<ui::SizedBox>(0.0, 0.0);
    const Tokens& t = *tokens_;
    ui::Children items;
    for (const Entry& e : entries_) {
      int id = e.id;
      auto toast = make<VendrelToast>(e.tone, e.content, nullptr, e.action, [this] { dismiss(); });
      auto item = make<ToastItem>(e.shown, [this, id] { gone(id); }, toast);
      auto pos = make<ui::Positioned>(make<ui::Align>(ui::Alignment{0, 1}, item));
      pos->left = t.len("vendrel-space-4");
      pos->right = t.len("vendrel-space-4");
      pos->top = 0.0;
      // The desktop has no on-screen keyboard; the view padding is what covers the bottom edge.
      pos->bottom = t.len("vendrel-space-6") + media_.padding.bottom;
      items.push_back(ui::keyed(ui::Key(std::to_string(id)), pos));
    }
    auto stack = make<ui::Stack>(items);
    stack->fit = ui::StackFit::expand;
    return make<TokensScope>(tokens_, make<VendrelDirectionality>(rightToLeft_, stack));
  }

  std::unique_ptr<VendrelToastController> controller_;
  ui::OverlayPortalController portal_;
  std::vector<Entry> entries_;
  int counter_ = 0;
  ui::Timer timer_;
  std::shared_ptr<const Tokens> tokens_;
  ui::MediaData media_;
  bool rightToLeft_ = false;
};

void VendrelToastController::toast(ui::Child content, std::optional<VendrelToastAction> action, VendrelToastTone tone) {
  state_->show(Entry{tone, std::move(content), std::move(action), 0, true});
}

std::unique_ptr<ui::StateBase> VendrelToastProvider::createState() const {
  return std::make_unique<ToastProviderState>();
}

VendrelToastController& VendrelToast::of(ui::BuildContext& context) {
  const ToastScope* scope = context.read<ToastScope>();
  if (!scope) throw std::logic_error("VendrelToast.of must be used within a VendrelToastProvider");
  return *scope->controller;
}

namespace {

// The dismiss button's cross, on a 14-unit grid scaled to the painted width.
void paintCross(ui::Canvas& canvas, ui::Size size, ui::Color color) {
  canvas.save();
  double k = size.width / 14;
  canvas.scale(k, k);
  cairo_set_line_cap(canvas.cairo(), CAIRO_LINE_CAP_ROUND);
  ui::Path p;
  p.moveTo(3, 3).lineTo(11, 11).moveTo(11, 3).lineTo(3, 11);
  canvas.strokePath(p, color, 1.75);
  canvas.restore();
}

}  // namespace

ui::Child VendrelToast::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  std::string name = toneName(tone);
  bool neutral = tone == VendrelToastTone::neutral;
  Color fill = t.color(neutral ? "vendrel-surface-raised" : "vendrel-" + name + "-soft");
  Color border = t.color(neutral ? "vendrel-border-subtle" : "vendrel-" + name + "-border");
  Color ink = t.color(neutral ? "vendrel-text" : "vendrel-" + name + "-text");
  double hairline = t.len("vendrel-hairline");
  double R = t.radius("full");

  TextStyle textStyle = t.text("sm", ink, "medium");
  textStyle.height = t.len("vendrel-leading-md");
  ui::TextStyle style = toUi(textStyle);
  std::vector<CssShadow> shadows = cssShadowsOf(t, "var(--vendrel-shadow-4)");

  ui::Children row;
  if (icon) row.push_back(icon);
  ui::Child message = content;
  if (auto* text = dynamic_cast<const ui::Text*>(content.get())) {
    auto restyled = make<ui::Text>(text->text, style);
    restyled->options = text->options;
    message = restyled;
  }
  row.push_back(make<ui::Flexible>(message));

  if (action) {
    auto onPressed = action->onPressed;
    auto dismissFn = onDismiss;
    std::string label = action->label;
    Color accent = t.color("vendrel-accent-text");
    ui::TextStyle actionStyle = style;
    actionStyle.color = toUi(accent);
    actionStyle.weight = 600;
    actionStyle.variations = {{"wght", 650}};
    double rs = t.radius("sm");
    ui::Color hoverFill = toUi(t.colorOf("color-mix(in oklab, currentColor 12%, transparent)", accent));
    ui::EdgeInsets pad{t.space(2), t.space(1), t.space(2), t.space(1)};
    auto button = make<VendrelPressable>([=](ui::BuildContext&, const PressState& s) -> ui::Child {
      auto text = make<ui::Text>(label, actionStyle);
      text->options.maxLines = 1;
      ui::BoxDecoration d;
      if (s.hovered) d.fill = ui::Brush{hoverFill};
      d.radius = ui::Radius::all(rs);
      auto box = make<ui::DecoratedBox>(d, make<ui::Padding>(pad, text));
      return make<VendrelFocusRing>(s.focused, rs, -1, 2, std::nullopt, box);
    });
    button->onTap = [onPressed, dismissFn] {
      if (onPressed) onPressed();
      if (dismissFn) dismissFn();
    };
    button->haptic = HapticKind::light;
    button->button = true;
    button->focusable = true;
    button->skipSemantics = false;
    button->semanticLabel = label;
    row.push_back(make<ui::Padding>(ui::EdgeInsets{t.space(1), 0, 0, 0}, make<ui::MergeSemantics>(button)));
  }

  {
    double side = t.lenOf("1.25rem");
    ui::Color inkUi = toUi(ink);
    auto dismissFn = onDismiss;
    auto button = make<VendrelPressable>([=](ui::BuildContext&, const PressState& s) -> ui::Child {
      auto cross = make<ui::CustomPaint>([inkUi](ui::Canvas& c, ui::Size sz) { paintCross(c, sz, inkUi); }, nullptr,
                                         ui::Size{12, 12});
      auto square = make<ui::SizedBox>(side, side, make<ui::Center>(make<ui::Opacity>(s.hovered || s.focused ? 1.0 : 0.6, cross)));
      if (!s.focused) return square;
      auto ring = make<ui::CustomPaint>(nullptr, square);
      ring->foregroundPainter = [inkUi, hairline](ui::Canvas& c, ui::Size sz) {
        ui::Rect r = ui::Rect{0, 0, sz.width, sz.height}.inflate(hairline / 2 + 2);
        c.strokeRRect(r, ui::Radius::all(std::min(r.width, r.height) / 2), inkUi, hairline);
      };
      return ring;
    });
    button->onTap = [dismissFn] {
      if (dismissFn) dismissFn();
    };
    button->haptic = HapticKind::light;
    button->semanticLabel = dismissLabel;
    button->button = true;
    button->focusable = true;
    button->skipSemantics = false;
    row.push_back(make<ui::Padding>(ui::EdgeInsets{t.space(2), 0, 0, 0}, make<ui::MergeSemantics>(button)));
  }

  auto flex = make<ui::Row>(row);
  flex->spacing = t.space(3);
  flex->mainAxisSize = ui::MainAxisSize::min;
  ui::Child body = make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(4), t.space(2)), flex);
  body = make<VendrelInsetShadows>(shadows, R, body);
  body = make<ui::Padding>(ui::EdgeInsets::all(hairline), body);
  ui::BoxDecoration surface;
  surface.fill = ui::Brush{toUi(fill)};
  surface.borderColor = toUi(border);
  surface.borderWidth = hairline;
  surface.radius = ui::Radius::all(R);
  body = make<ui::DecoratedBox>(surface, body);
  body = make<VendrelOuterShadows>(shadows, R, body);
  body = make<VendrelBackdrop>(R, false, body);

  ui::GestureCallbacks tap;
  auto dismissFn = onDismiss;
  tap.onTap = [dismissFn] {
    if (dismissFn) dismissFn();
  };
  auto region = make<ui::MouseRegion>(make<ui::GestureDetector>(tap, body, ui::HitBehavior::opaque));
  region->cursor = ui::Cursor::click;
  region->opaque = false;
  auto limited = make<ui::ConstrainedBox>(ui::Constraints{0, t.lenOf("28rem"), 0, ui::kInfinity}, region);
  ui::SemanticsProperties live;
  live.container = true;
  // A failure interrupts what the screen reader is saying; any other toast waits its turn.
  live.liveRegion = tone == VendrelToastTone::danger ? ui::LiveRegion::assertive : ui::LiveRegion::polite;
  return make<ui::Semantics>(live, limited);
}

}  // namespace vendrel
