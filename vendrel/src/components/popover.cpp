#include "vendrel/src/components/popover.h"

#include <algorithm>
#include <vector>

#include "engine/ui/animation.h"
#include "engine/ui/gesture_arena.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/glass.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_anchored.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {

MotionTiming panelTransition(const Tokens& tokens) {
  return {tokens.duration("vendrel-duration-fast"), tokens.curve("vendrel-ease-out")};
}

namespace {

// The set of the outermost theme above: floating layers read the root tokens, not those around the trigger.
std::shared_ptr<const Tokens> rootTokensOf(ui::BuildContext& context) {
  std::shared_ptr<const Tokens> found;
  context.findAncestor([&](ui::Element& e) {
    if (auto* scope = dynamic_cast<const TokensScope*>(&e.component())) found = scope->tokens;
    return false;
  });
  return found ? found : VendrelTheme::maybeOf(context);
}

struct Pose {
  double opacity, scale, shift;
  static Pose lerp(const Pose& a, const Pose& b, double t) {
    return {a.opacity + (b.opacity - a.opacity) * t, a.scale + (b.scale - a.scale) * t, a.shift + (b.shift - a.shift) * t};
  }
};
constexpr Pose kShown{1, 1, 0};
constexpr Pose kEntry{0, 0.96, -4};
constexpr Pose kEntryReduced{0, 1, 0};
constexpr Pose kExit{0, 0.98, -2};

class PresenceOpacity : public ui::InheritedComponent {
 public:
  PresenceOpacity(double opacity, ui::Child child) : InheritedComponent(std::move(child)), opacity(opacity) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const PresenceOpacity&>(old).opacity != opacity;
  }
  double opacity;
};

// Fades, scales and shifts a panel in and out, and reports when its exit has finished.
class Presence : public ui::StatefulComponent {
 public:
  Presence(bool shown, ui::Alignment alignment, bool fade, std::function<void()> onExitComplete, ui::Child child)
      : shown(shown), alignment(alignment), fade(fade), onExitComplete(std::move(onExitComplete)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  bool shown;
  ui::Alignment alignment;
  bool fade;
  std::function<void()> onExitComplete;
  ui::Child child;
};

class PresenceState : public ui::State<Presence> {
 public:
  void initState() override {
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), 0);
    controller_->addListener([this] {
      if (mounted()) setState();
    });
    controller_->addStatusListener([this](ui::AnimationStatus s) {
      if (s != ui::AnimationStatus::completed || component().shown) return;
      std::weak_ptr<int> alive = life();
      root().addPostFrameCallback([this, alive] {
        if (alive.expired() || !mounted() || component().shown) return;
        auto done = component().onExitComplete;
        if (done) done();
      });
    });
  }
  void didChangeDependencies() override {
    if (ran_) return;
    ran_ = true;
    start_ = VendrelTheme::of(context()).reducedMotion() ? kEntryReduced : kEntry;
    run();
  }
  void didUpdateComponent(const Presence& old) override {
    if (old.shown == component().shown) return;
    start_ = current();
    run();
  }
  void dispose() override { controller_.reset(); }

  ui::Child build(ui::BuildContext&) override {
    Pose pose = current();
    double opacity = std::clamp(pose.opacity, 0.0, 1.0);
    ui::Child body = component().child;
    if (component().fade) body = make<ui::Opacity>(opacity, body);
    ui::Matrix m = ui::Matrix::scaling(pose.scale, pose.scale).then(ui::Matrix::translation({0, pose.shift}));
    body = make<ui::Transform>(m, body, component().alignment);
    return make<PresenceOpacity>(opacity, body);
  }

 private:
  Pose current() const { return Pose::lerp(start_, target_, curve_.transform(controller_->value())); }
  void run() {
    MotionTiming timing = panelTransition(VendrelTheme::of(context()));
    curve_ = toUi(timing.curve);
    target_ = component().shown ? kShown : kExit;
    controller_->duration = std::max<ui::Micros>(1, toUi(timing.duration));
    controller_->setValue(0);
    controller_->forward();
  }

  std::unique_ptr<ui::AnimationController> controller_;
  ui::Curve curve_ = ui::Curve::linear();
  Pose start_ = kShown;
  Pose target_ = kShown;
  bool ran_ = false;
};

std::unique_ptr<ui::StateBase> Presence::createState() const { return std::make_unique<PresenceState>(); }

class LayerState;
// The layers that are mounted and open, in the order they opened: the last one hears the back action.
std::vector<LayerState*>& backs() {
  static std::vector<LayerState*> list;
  return list;
}

class LayerState : public ui::State<VendrelAnchoredLayer> {
 public:
  void initState() override {
    backListener_ = root().addBackListener([this] {
      if (backs().empty() || backs().back() != this || !component().open) return false;
      auto back = component().onBack;
      if (back) back();
      return true;
    });
    if (component().layers) component().layers->add(panelKey_);
    if (component().open) mountPanel();
    sync();
  }
  void didUpdateComponent(const VendrelAnchoredLayer& old) override {
    if (old.layers != component().layers) {
      if (old.layers) old.layers->remove(panelKey_);
      if (component().layers) component().layers->add(panelKey_);
    }
    if (component().open && !panelMounted_) mountPanel();
    sync();
  }
  void dispose() override {
    root().removeBackListener(backListener_);
    if (component().layers) component().layers->remove(panelKey_);
    if (routeId_) root().router().removeGlobalRoute(routeId_);
    routeId_ = 0;
    auto& list = backs();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  ui::Child build(ui::BuildContext& context) override {
    rootTokens_ = rootTokensOf(context);
    rightToLeft_ = VendrelDirectionality::isRightToLeft(context);
    ui::Child trigger = ui::keyed(childKey_, make<KeyedSubtree>(component().child));
    return make<ui::OverlayPortal>(portal_, [this](ui::BuildContext&) { return overlay(); }, trigger);
  }

 private:
  void mountPanel() {
    panelMounted_ = true;
    portal_.show();
  }

  void sync() {
    bool listening = routeId_ != 0;
    if (listening != panelMounted_) {
      if (panelMounted_) {
        routeId_ = root().router().addGlobalRoute([this](const ui::PointerEvent& e) { outsidePress(e); });
      } else {
        root().router().removeGlobalRoute(routeId_);
        routeId_ = 0;
      }
    }
    auto& list = backs();
    auto it = std::find(list.begin(), list.end(), this);
    if (panelMounted_ && component().open) {
      if (it == list.end()) list.push_back(this);
    } else if (it != list.end()) {
      list.erase(it);
    }
  }

  void outsidePress(const ui::PointerEvent& e) {
    if (e.type != ui::PointerType::down || !panelMounted_ || !mounted()) return;
    ui::HitTestResult hits;
    root().hitTest(hits, e.position);
    if (VendrelLayerStack::pathHas(hits.path, panelKey_)) return;
    if (anchor()->holds(hits.path)) return;
    if (component().layers && component().layers->holds(hits.path)) return;
    auto dismiss = component().onDismiss;
    if (dismiss) dismiss();
  }

  std::shared_ptr<const VendrelAnchor> anchor() const {
    return component().anchor ? component().anchor : std::make_shared<KeyAnchor>(childKey_);
  }

  void positioned(const AnchoredPosition& p) {
    if (!mounted() || (lastPosition_ && *lastPosition_ == p)) return;
    setState([this, p] { lastPosition_ = p; });
  }

  void exitComplete() {
    if (!mounted() || component().open || !panelMounted_) return;
    panelMounted_ = false;
    lastPosition_.reset();
    portal_.hide();
    sync();
    setState();
  }

  ui::Child overlay() {
    if (!panelMounted_ || !rootTokens_) return make<ui::SizedBox>(0.0, 0.0);
    const VendrelAnchoredLayer& c = component();
    ui::Alignment alignment = ui::Alignment::center();
    if (lastPosition_) {
      switch (lastPosition_->side) {
        case PhysicalSide::top: alignment = {0, 1}; break;
        case PhysicalSide::bottom: alignment = {0, -1}; break;
        case PhysicalSide::left: alignment = {1, 0}; break;
        case PhysicalSide::right: alignment = {-1, 0}; break;
      }
    }
    auto builder = c.panelBuilder;
    auto position = lastPosition_;
    ui::Child panel = make<BuildHere>([builder, position](ui::BuildContext& ctx) { return builder(ctx, position); });
    ui::Child presence = make<Presence>(c.open, alignment, c.fade, [this] { exitComplete(); }, panel);
    auto anchored = make<VendrelAnchored>(anchor(), c.placement, c.gap, c.constraints,
                                          [this](const AnchoredPosition& p) { positioned(p); }, rightToLeft_, presence);
    return make<TokensScope>(rootTokens_, make<VendrelDirectionality>(rightToLeft_, ui::keyed(panelKey_, anchored)));
  }

  ui::OverlayPortalController portal_;
  ui::GlobalKey childKey_{"VendrelAnchoredLayer child"};
  ui::GlobalKey panelKey_{"VendrelAnchoredLayer panel"};
  bool panelMounted_ = false;
  int routeId_ = 0;
  int backListener_ = 0;
  std::optional<AnchoredPosition> lastPosition_;
  std::shared_ptr<const Tokens> rootTokens_;
  bool rightToLeft_ = false;
};

// Keeps a focus node alive as long as the panel that uses it: the panel lives in the root overlay and can
// outlast the popover that made the node.
class HeldFocus : public ui::StatelessComponent {
 public:
  HeldFocus(std::shared_ptr<ui::FocusNode> node, std::shared_ptr<ui::Focus> focus) : node(std::move(node)), focus(std::move(focus)) {}
  ui::Child build(ui::BuildContext&) const override { return focus; }
  std::shared_ptr<ui::FocusNode> node;
  std::shared_ptr<ui::Focus> focus;
};

// While the popover's panel exists: Escape anywhere closes it, and focus moves into the panel.
class PopoverEars : public ui::StatefulComponent {
 public:
  PopoverEars(std::function<void()> dismiss, std::shared_ptr<ui::FocusNode> panelNode, ui::Child child)
      : dismiss(std::move(dismiss)), panelNode(panelNode), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  std::function<void()> dismiss;
  std::shared_ptr<ui::FocusNode> panelNode;
  ui::Child child;
};

class PopoverEarsState : public ui::State<PopoverEars> {
 public:
  void initState() override {
    handler_ = root().focus().addGlobalKeyHandler([this](const ui::KeyEvent& e) {
      if (e.key == ui::keys::escape && e.type != ui::KeyType::up && mounted()) {
        auto fn = component().dismiss;
        if (fn) fn();
      }
      return false;
    });
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted() && component().panelNode->attached()) component().panelNode->requestFocus();
    });
  }
  void dispose() override { root().focus().removeGlobalKeyHandler(handler_); }
  ui::Child build(ui::BuildContext&) override { return component().child; }

 private:
  int handler_ = 0;
};

std::unique_ptr<ui::StateBase> PopoverEars::createState() const { return std::make_unique<PopoverEarsState>(); }

class PopoverState : public ui::State<VendrelPopover> {
 public:
  void initState() override {
    panelNode_->skipTraversal = true;
  }
  void dispose() override { hideTimer_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const VendrelPopover& c = component();
    const Tokens& t = VendrelTheme::of(context);
    double minW = c.minWidth ? *c.minWidth : t.lenOf("12rem");
    double maxW = c.maxWidth ? *c.maxWidth : t.lenOf("min(24rem, calc(100vw - 2rem))");
    maxW = std::max(maxW, minW);
    bool open = isOpen();

    VendrelTrigger trigger{[this] { setOpenState(!isOpen()); }};
    ui::SemanticsProperties expanded;
    expanded.value = open ? "expanded" : "collapsed";
    if (open) expanded.hint = "controls " + identifier();
    ui::Child triggerChild =
        make<ui::Semantics>(expanded, ui::keyed(triggerKey_, make<KeyedSubtree>(c.trigger(context, trigger))));

    auto layer = make<VendrelAnchoredLayer>(
        open, [this](ui::BuildContext& ctx, const std::optional<AnchoredPosition>& p) { return panel(ctx, p); },
        triggerChild);
    layer->placement = c.placement;
    layer->gap = 12;
    layer->constraints = ui::Constraints{minW, maxW, 0, ui::kInfinity};
    layer->fade = true;
    layer->onDismiss = [this] { setOpenState(false); };
    layer->onBack = [this] { setOpenState(false); };
    return layer;
  }

 private:
  bool isOpen() const { return component().open ? *component().open : ownOpen_; }
  std::string identifier() const { return "vendrel-popover-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }

  void setOpenState(bool value) {
    if (!mounted() || value == isOpen()) return;
    if (!component().open) setState([this, value] { ownOpen_ = value; });
    auto change = component().onOpenChange;
    if (change) change(value);
  }
  void dismiss() {
    setOpenState(false);
    KeyAnchor(triggerKey_).focus();
  }
  void hideSoon() {
    hideTimer_.cancel();
    std::weak_ptr<int> alive = life();
    hideTimer_.start(root().scheduler(), ui::ms(150), [this, alive] {
      if (!alive.expired()) setOpenState(false);
    });
  }
  void holdOpen() { hideTimer_.cancel(); }

  ui::Child panel(ui::BuildContext& context, const std::optional<AnchoredPosition>& position) {
    const VendrelPopover& c = component();
    ui::Child content = make<ui::Padding>(c.padding, c.child);
    std::optional<Placement> placement;
    std::optional<double> arrow;
    if (position) {
      placement = position->placement;
      arrow = position->arrowOffset;
    }
    (void)context;
    auto absorb = make<ui::Listener>(make<VendrelArrowGlass>(placement, arrow, content));
    absorb->behavior = ui::HitBehavior::opaque;
    if (c.openOn == PopoverOpenOn::hover) {
      absorb->onDown = [this](const ui::PointerEvent& e) {
        if (e.kind == ui::PointerKind::touch) holdOpen();
      };
      absorb->onUp = [this](const ui::PointerEvent& e) {
        if (e.kind == ui::PointerKind::touch) hideSoon();
      };
      absorb->onCancel = [this](const ui::PointerEvent& e) {
        if (e.kind == ui::PointerKind::touch) hideSoon();
      };
    }
    ui::Child body = absorb;
    if (c.openOn == PopoverOpenOn::hover) {
      auto hover = make<ui::MouseRegion>(body);
      hover->opaque = false;
      hover->onEnter = [this](const ui::PointerEvent&) { holdOpen(); };
      hover->onExit = [this](const ui::PointerEvent&) { hideSoon(); };
      body = hover;
    }
    body = make<PopoverEars>([this] { dismiss(); }, panelNode_, body);
    auto focus = make<ui::Focus>(body, panelNode_.get());
    focus->skipTraversal = true;
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.key != ui::keys::escape) return ui::KeyResult::ignored;
      if (e.type != ui::KeyType::up) dismiss();
      return ui::KeyResult::handled;
    };
    ui::SemanticsProperties dialog;
    dialog.role = ui::SemanticsRole::dialog;
    dialog.identifier = identifier();
    dialog.label = c.label;
    dialog.container = true;
    dialog.explicitChildNodes = true;
    return make<ui::Semantics>(dialog, make<HeldFocus>(panelNode_, focus));
  }

  ui::GlobalKey triggerKey_{"VendrelPopover trigger"};
  std::shared_ptr<ui::FocusNode> panelNode_ = std::make_shared<ui::FocusNode>("VendrelPopover panel");
  bool ownOpen_ = false;
  ui::Timer hideTimer_;
};

}  // namespace

double VendrelAnchoredLayer::opacityOf(ui::BuildContext& context) {
  auto* p = context.dependOn<PresenceOpacity>();
  return p ? p->opacity : 1;
}

std::unique_ptr<ui::StateBase> VendrelAnchoredLayer::createState() const { return std::make_unique<LayerState>(); }
std::unique_ptr<ui::StateBase> VendrelPopover::createState() const { return std::make_unique<PopoverState>(); }

}  // namespace vendrel
