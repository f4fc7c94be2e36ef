#include "app/doviridaz/ui/thread/jump_to_latest.h"

#include <cmath>
#include <limits>

#include "app/core/shell/dialup_colors.h"
#include "app/core/state/ink_overrides.h"
#include "app/doviridaz/ui/conversations/dialup_pieces.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/looks/bubble_colors.h"
#include "app/settings/kit/app_colors.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr double kNear = 48;

double luminance(const vendrel::Color& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// Fades the arrow in and out (160 ms, ease-out) while it grows from 0.8 (180 ms, ease-out-back); both take
// their end at once when motion is reduced.
class ArrowMotion : public ui::StatefulComponent {
 public:
  ArrowMotion(bool shown, ui::Child child) : shown(shown), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  bool shown;
  ui::Child child;
};

class ArrowMotionState : public ui::State<ArrowMotion> {
 public:
  void initState() override {
    const bool shown = component().shown;
    opacity_ =
        std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(160), 0, 1, shown ? 1 : 0);
    scale_ =
        std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(180), 0, 2, shown ? 1 : 0.8);
    auto alive = life();
    auto redraw = [this, alive] {
      if (!alive.expired() && mounted()) setState();
    };
    opacity_->addListener(redraw);
    scale_->addListener(redraw);
  }
  void didUpdateComponent(const ArrowMotion& old) override {
    const bool shown = component().shown;
    if (old.shown == shown) return;
    if (ui::MediaData::of(context()).reduceMotion || vendrel::VendrelTheme::of(context()).reducedMotion()) {
      opacity_->stop();
      scale_->stop();
      opacity_->setValue(shown ? 1 : 0);
      scale_->setValue(shown ? 1 : 0.8);
      return;
    }
    opacity_->animateTo(shown ? 1 : 0, ui::ms(160), ui::Curve::easeOut());
    scale_->animateTo(shown ? 1 : 0.8, ui::ms(180), ui::Curve(0.175, 0.885, 0.32, 1.275));
  }
  void dispose() override {
    opacity_.reset();
    scale_.reset();
  }
  ui::Child build(ui::BuildContext&) override {
    const double s = scale_->value();
    return make<ui::Opacity>(opacity_->value(),
                             make<ui::Transform>(ui::Matrix::scaling(s, s), component().child));
  }

 private:
  std::unique_ptr<ui::AnimationController> opacity_, scale_;
};

std::unique_ptr<ui::StateBase> ArrowMotion::createState() const {
  return std::make_unique<ArrowMotionState>();
}

ui::Child arrow(ui::BuildContext& context, int count, std::function<void()> jump) {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const bool dialup = core::isBevelChrome(tokens);
  ui::Child button;
  if (dialup) {
    button = ui::keyed(ui::Key("jump-to-latest"),
                       make<vendrel::KeyedSubtree>(raisedIconButton(
                           tokens, "arrow-down", "Jump to the newest message", std::move(jump))));
  } else {
    double radius = looks::lookCorner(tokens, "22px", 1.0);
    auto face = make<vendrel::VendrelPressable>([&tokens, radius](ui::BuildContext&,
                                                                  const vendrel::PressState& s) {
      ui::BoxDecoration box;
      box.fill = ui::Brush(vendrel::toUi(tokens.color(s.pressed ? "app-paper-3" : "app-paper-2")));
      box.radius = ui::Radius::all(radius);
      box.borderColor = vendrel::toUi(tokens.color("app-rule"));
      box.borderWidth = 1;
      for (auto& sh : tokens.shadow("vendrel-shadow-2"))
        box.shadows.push_back(vendrel::toUi(sh));
      ui::Child glyph = make<ui::SizedBox>(20, 20);
      if (const auto* icon = corvel_icons::findLucideIcon("arrow-down")) {
        auto view = make<vendrel::AppIcon>(*icon, 20);
        view->color = tokens.color("app-ink");
        view->strokeWidth = 2.2;
        glyph = view;
      }
      ui::Child body = make<ui::SizedBox>(44, 44, make<ui::DecoratedBox>(box, make<ui::Center>(glyph)));
      auto ring = make<vendrel::VendrelFocusRing>(s.focused, radius, 2, 2, std::nullopt, body);
      return make<vendrel::AnimatedScale>(s.pressed ? 0.92 : 1.0, ui::ms(120), ui::Curve::easeOut(), ring);
    });
    face->onTap = std::move(jump);
    face->semanticLabel = "Jump to the newest message";
    face->key = ui::Key("jump-to-latest");
    button = face;
  }
  if (count < 1) return button;
  auto danger = settings::AppColors::danger(tokens);
  vendrel::Color onDanger = tokens.colorOf("#ffffff");
  if (luminance(danger) > 0.25) {
    auto theme = tokens.attrs().find("theme");
    onDanger =
        tokens.color(theme != tokens.attrs().end() && theme->second == "dark" ? "app-paper" : "app-ink");
  }
  auto style = vendrel::toUi(tokens.textAt(12, {}));
  style.weight = 700;
  style.height = 1.15;
  style.color = vendrel::toUi(onDanger);
  ui::BoxDecoration pill;
  pill.fill = ui::Brush(vendrel::toUi(danger));
  if (dialup) {
    pill.borderColor = core::DialupColors::of(tokens).chrome;
    pill.borderWidth = 1;
  } else {
    pill.radius = ui::Radius::all(looks::lookCorner(tokens, "11px", 1.0));
    pill.borderColor = vendrel::toUi(tokens.color("vendrel-bg"));
    pill.borderWidth = 2;
  }
  auto label = make<ui::Text>(JumpToLatest::badgeText(count), style);
  auto badge = make<ui::ConstrainedBox>(
      ui::Constraints{22, ui::kInfinity, 22, ui::kInfinity},
      make<ui::DecoratedBox>(pill, make<ui::Padding>(ui::EdgeInsets{6, 0, 6, 0}, make<ui::Center>(label))));
  badge->key = ui::Key("jump-to-latest-badge");
  auto placed = make<ui::Positioned>(make<ui::ExcludeSemantics>(badge));
  placed->top = -6;
  placed->right = dialup ? -6 : -4;
  auto stack = make<ui::Stack>(ui::Children{button, placed});
  stack->clip = false;
  return stack;
}

class JumpToLatestState : public ui::State<JumpToLatest> {
 public:
  void initState() override {
    listen(component().controller);
    begin();
  }

  void didUpdateComponent(const JumpToLatest& old) override {
    if (old.controller != component().controller) {
      unlisten(old.controller);
      listen(component().controller);
    }
    if (old.spot == component().spot) {
      if (offset_ <= kNear && !resumed_) markSeen();
      afterFrame();
      return;
    }
    ScrollMemory::keep(old.spot, fit_, seen_, pending_.value_or(offset_));
    ChatScrollController& c = *component().controller;
    if (c.hasPixels()) {
      auto next = ScrollMemory::of(component().spot);
      c.setPixelsQuietly(next && (!next->fit || *next->fit == fit_) ? next->offset : 0);
      force_ = true;
    }
    begin();
  }

  void dispose() override {
    unlisten(component().controller);
    ScrollMemory::keep(component().spot, fit_, seen_, pending_.value_or(offset_));
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& media = ui::MediaData::of(context);
    const auto& tokens = vendrel::VendrelTheme::of(context);
    auto preset = tokens.attrs().find("theme-preset");
    preset_ = preset == tokens.attrs().end() ? "zelko" : preset->second;
    textScale_ = media.textScale;
    int count = shown_ ? unread() : 0;
    ui::Child button = arrow(context, count, [this] { jump(); });
    ui::SemanticsProperties value;
    if (count >= 1) value.value = std::to_string(count) + " new";
    ui::Child arrowView = make<ui::Semantics>(value, button);
    arrowView = make<ui::IgnorePointer>(!shown_, make<ui::ExcludeSemantics>(arrowView, !shown_));
    arrowView = make<ArrowMotion>(shown_, arrowView);
    auto placed = make<ui::Positioned>(arrowView);
    placed->right = component().padding.right;
    placed->bottom = component().padding.bottom;
    auto stack = make<ui::Stack>(ui::Children{component().child, placed});
    stack->fit = ui::StackFit::passthrough;
    return stack;
  }

  int unread() const {
    if (!seenKnown_) return 0;
    auto& incoming = component().incoming;
    if (!incoming) return 0;
    int n = 0;
    for (; n < 100; ++n) {
      auto item = incoming(n);
      if (!item) break;
      if (seen_ && *item == *seen_) return n;
    }
    if (!seen_) return n;
    // Walked 100 items without meeting the mark: it is further back than the badge counts.
    return n >= 100 ? 100 : 0;
  }

 private:
  void listen(ChatScrollController* c) {
    listener_ = c->addListener([this] { scrolled(); });
    moveListener_ = c->addMoveListener([this](bool drag) { moved(drag); });
  }
  void unlisten(ChatScrollController* c) {
    c->removeListener(listener_);
    c->removeMoveListener(moveListener_);
  }

  void markSeen() {
    std::optional<std::string> n;
    if (component().incoming) n = component().incoming(0);
    if (n || seenKnown_) {
      seen_ = n;
      seenKnown_ = true;
    }
  }

  void begin() {
    auto p = ScrollMemory::of(component().spot);
    pending_ = p ? p->offset : 0.0;
    offset_ = *pending_;
    resumed_ = shown_ = seenKnown_ = checkFit_ = p.has_value();
    seen_ = p ? p->seen : std::nullopt;
    extentSeen_ = -std::numeric_limits<double>::infinity();
    grewAt_.reset();
    stillFrames_ = 0;
    viewSeen_ = 0;
    if (!p) markSeen();
    afterFrame();
  }

  void afterFrame() {
    if (frameQueued_) return;
    frameQueued_ = true;
    std::weak_ptr<int> alive = life();
    context().root().addPostFrameCallback([this, alive] {
      if (alive.expired()) return;
      frameQueued_ = false;
      check();
    });
    context().root().scheduleFrame();
  }

  // The fit is known once the list has been laid out: a place remembered under another one is not trusted.
  void checkTheFit() {
    ChatScrollController& c = *component().controller;
    if (c.crossExtent() <= 0) return;
    fit_ = JumpToLatest::fitOf(c.crossExtent(), preset_, textScale_);
    if (!checkFit_) return;
    checkFit_ = false;
    auto spot = ScrollMemory::of(component().spot);
    if (spot && spot->fit && *spot->fit != fit_) {
      ScrollMemory::forget(component().spot);
      pending_ = 0.0;
      offset_ = 0;
      resumed_ = false;
      shown_ = false;
      force_ = true;
      setState();
    }
  }

  void check() {
    checkTheFit();
    ChatScrollController& c = *component().controller;
    if (pending_ && c.hasPixels()) {
      auto m = c.maxExtent();
      double v = m ? std::min(*pending_, *m) : *pending_;
      if (v >= *pending_ - 1) {
        pending_.reset();
      } else if (m) {
        ui::Micros now = context().root().scheduler().now();
        if (!grewAt_) grewAt_ = now;
        if (*m > extentSeen_ + 1) {
          extentSeen_ = *m;
          grewAt_ = now;
          stillFrames_ = 0;
        } else if (++stillFrames_ >= 3 && now - *grewAt_ >= 1'500'000) {
          pending_.reset();
        }
        // Keep looking while the list loads.
        if (pending_) afterFrame();
      }
      if (!force_ && std::abs(c.pixels() - v) <= 1) {
        scrolled();
        return;
      }
      force_ = false;
      jumping_ = true;
      c.jumpTo(v);
      jumping_ = false;
    }
    scrolled();
  }

  void scrolled() {
    ChatScrollController& c = *component().controller;
    if (!c.hasPixels()) return;
    offset_ = c.pixels();
    bool near = offset_ <= kNear;
    if (near && !pending_) {
      resumed_ = false;
      markSeen();
    }
    if (!pending_) ScrollMemory::keep(component().spot, fit_, seen_, offset_);
    viewSeen_ = std::max(viewSeen_, c.viewport());
    double screen = viewSeen_ > 0 ? viewSeen_ : 600;
    bool show = !near && (shown_ || resumed_ || unread() >= 1 || offset_ > std::max(screen, 400.0));
    if (show != shown_) setState([&] { shown_ = show; });
  }

  void moved(bool drag) {
    if (jumping_) return;
    ChatScrollController& c = *component().controller;
    bool outOfRange = c.maxExtent() && (c.pixels() < 0 || c.pixels() > *c.maxExtent());
    if (!drag && outOfRange) return;
    pending_.reset();
  }

  void jump() {
    ChatScrollController& c = *component().controller;
    if (!c.hasPixels()) return;
    double screen = c.viewport() > 0 ? c.viewport() : 600;
    pending_.reset();
    if (c.pixels() > 3 * screen) c.jumpTo(screen);
    c.animateTo(0, ui::ms(260), ui::Curve(0.215, 0.61, 0.355, 1));
    resumed_ = false;
    markSeen();
    setState();
  }

  int listener_ = 0, moveListener_ = 0;
  double offset_ = 0;
  bool resumed_ = false;
  std::optional<std::string> seen_;
  bool seenKnown_ = false;
  std::optional<double> pending_;
  bool shown_ = false;
  std::string fit_;
  bool checkFit_ = false;
  double extentSeen_ = 0;
  std::optional<ui::Micros> grewAt_;
  int stillFrames_ = 0;
  bool jumping_ = false;
  bool frameQueued_ = false;
  bool force_ = false;
  double viewSeen_ = 0;
  std::string preset_ = "zelko";
  double textScale_ = 1;
};

}  // namespace

std::string JumpToLatest::fitOf(double width, const std::string& preset, double textScale) {
  return std::to_string(static_cast<long long>(std::llround(width))) + "|" + preset + "|" +
         std::to_string(static_cast<long long>(std::llround(textScale * 100)));
}

std::string JumpToLatest::badgeText(int count) {
  return count >= 100 ? "99+" : std::to_string(count);
}

std::unique_ptr<ui::StateBase> JumpToLatest::createState() const {
  return std::make_unique<JumpToLatestState>();
}

}  // namespace doviridaz
