#include "vendrel/src/components/menu.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/ui/animation.h"
#include "engine/ui/focus.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/glass.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {

ui::Constraints menuConstraints(const VendrelMenuStyle& style) {
  return {style.minWidth, std::max(style.minWidth, style.maxWidth), 0,
          style.maxHeight ? *style.maxHeight : ui::kInfinity};
}

namespace {

class MenuPanelState;
class MenuRowState;

class MenuScope : public ui::InheritedComponent {
 public:
  MenuScope(std::function<void()> close, bool open, VendrelLayerStack* stack, ui::Child child)
      : InheritedComponent(std::move(child)), close(std::move(close)), open(open), stack(stack) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    auto& o = static_cast<const MenuScope&>(old);
    return o.open != open || o.stack != stack;
  }
  std::function<void()> close;
  bool open;
  VendrelLayerStack* stack;
};

class PanelScope : public ui::InheritedComponent {
 public:
  PanelScope(MenuPanelState* panel, ui::Child child) : InheritedComponent(std::move(child)), panel(panel) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const PanelScope&>(old).panel != panel;
  }
  MenuPanelState* panel;
};

// The rows of a panel, each as wide as the widest one (within the panel's limits), 1 px apart.
class MenuColumn : public ui::RenderComponent {
 public:
  explicit MenuColumn(ui::Children children) : RenderComponent(std::move(children)) {}
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    double widest = 0;
    for (size_t i = 0; i < self.childCount(); ++i) {
      widest = std::max(widest, self.child(i).layout({0, c.maxWidth, 0, ui::kInfinity}).width);
    }
    double w = std::clamp(widest, c.minWidth, c.maxWidth);
    double y = 0;
    for (size_t i = 0; i < self.childCount(); ++i) {
      if (i > 0) y += 1;
      ui::Size s = self.child(i).layout({w, w, 0, ui::kInfinity});
      self.child(i).setOffset({0, y});
      y += s.height;
    }
    return c.constrain({w, y});
  }
};

// Leading slot, label (one line, cut with an ellipsis) and an optional trailing hint.
class MenuRowLayout : public ui::RenderComponent {
 public:
  MenuRowLayout(ui::Children children, double gap, double trailingGap, double minHeight, bool rightToLeft)
      : RenderComponent(std::move(children)), gap(gap), trailingGap(trailingGap), minHeight(minHeight),
        rightToLeft(rightToLeft) {}
  double gap, trailingGap, minHeight;
  bool rightToLeft;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    ui::Size lead = self.child(0).layout({});
    bool hasTrailing = self.childCount() > 2;
    ui::Size trail = hasTrailing ? self.child(2).layout({}) : ui::Size{};
    double fixed = lead.width + gap + (hasTrailing ? trailingGap + trail.width : 0);
    double room = c.hasBoundedWidth() ? std::max(0.0, c.maxWidth - fixed) : ui::kInfinity;
    ui::Size label = self.child(1).layout({0, room, 0, ui::kInfinity});
    double height = std::max({minHeight, lead.height, label.height, trail.height});
    ui::Size size = c.constrain({fixed + label.width, height});
    // Leading first in reading order: right to left, the row is mirrored.
    auto place = [&](size_t i, double x, ui::Size s) {
      double left = rightToLeft ? size.width - x - s.width : x;
      self.child(i).setOffset({left, (height - s.height) / 2});
    };
    place(0, 0, lead);
    place(1, lead.width + gap, label);
    if (hasTrailing) place(2, size.width - trail.width, trail);
    return size;
  }
};

// A rounded fill whose colour moves to its target over a duration and curve.
class AnimatedFill : public ui::StatefulComponent {
 public:
  AnimatedFill(ui::Color color, double radius, ui::Micros duration, ui::Curve curve, ui::Child child)
      : color(color), radius(radius), duration(duration), curve(curve), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Color color;
  double radius;
  ui::Micros duration;
  ui::Curve curve;
  ui::Child child;
};

class AnimatedFillState : public ui::State<AnimatedFill> {
 public:
  void initState() override {
    from_ = to_ = component().color;
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), component().duration, 0, 1, 1);
    controller_->addListener([this] {
      if (mounted()) setState();
    });
  }
  void didUpdateComponent(const AnimatedFill& old) override {
    if (old.color == component().color) return;
    from_ = current();
    to_ = component().color;
    controller_->duration = std::max<ui::Micros>(1, component().duration);
    controller_->setValue(0);
    controller_->forward();
  }
  void dispose() override { controller_.reset(); }
  ui::Child build(ui::BuildContext&) override {
    ui::BoxDecoration d;
    d.fill = ui::Brush{current()};
    d.radius = ui::Radius::all(component().radius);
    return make<ui::DecoratedBox>(d, component().child);
  }

 private:
  ui::Color current() const {
    double t = component().curve.transform(controller_->value());
    return {from_.r + (to_.r - from_.r) * t, from_.g + (to_.g - from_.g) * t, from_.b + (to_.b - from_.b) * t,
            from_.a + (to_.a - from_.a) * t};
  }
  std::unique_ptr<ui::AnimationController> controller_;
  ui::Color from_, to_;
};

std::unique_ptr<ui::StateBase> AnimatedFill::createState() const { return std::make_unique<AnimatedFillState>(); }

class MenuPanel : public ui::StatefulComponent {
 public:
  using KeyHandler = std::function<ui::KeyResult(const ui::KeyEvent&, MenuPanelState&)>;
  MenuPanel(std::string identifier, std::string label, VendrelMenuStyle style, KeyHandler onKey, ui::Children items)
      : identifier(std::move(identifier)), label(std::move(label)), style(style), onKey(std::move(onKey)),
        items(std::move(items)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string identifier, label;
  VendrelMenuStyle style;
  KeyHandler onKey;
  ui::Children items;
};

class MenuRow : public ui::StatefulComponent {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Child leading, label, trailing;
  std::optional<std::string> semanticLabel;
  std::function<void()> onSelect;
};

class MenuRowState : public ui::State<MenuRow> {
 public:
  void didChangeDependencies() override;
  void dispose() override;
  ui::Child build(ui::BuildContext& context) override;
  void focus();
  ui::FocusNode& node() { return *node_; }

 private:
  std::shared_ptr<ui::FocusNode> node_ = std::make_shared<ui::FocusNode>("VendrelMenu row");
  MenuPanelState* panel_ = nullptr;
};

// Keeps a focus node alive as long as the element that uses it.
class HeldNode : public ui::StatelessComponent {
 public:
  HeldNode(std::shared_ptr<ui::FocusNode> node, ui::Child child) : node(std::move(node)), child(std::move(child)) {}
  ui::Child build(ui::BuildContext&) const override { return child; }
  std::shared_ptr<ui::FocusNode> node;
  ui::Child child;
};

class MenuPanelState : public ui::State<MenuPanel> {
 public:
  void initState() override {
    node_->skipTraversal = true;
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted()) focusItem(0);
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const MenuPanel& c = component();
    const Tokens& t = VendrelTheme::of(context);
    ui::Child column = make<MenuColumn>(c.items);
    if (c.style.maxHeight) column = ui::keyed(scrollKey_, make<ui::ScrollView>(column, &scroll_));
    ui::Child body = make<ui::Padding>(ui::EdgeInsets::all(t.space(1) + t.len("vendrel-hairline")), column);
    body = make<VendrelMenuGlass>(body);
    auto absorb = make<ui::Listener>(body);
    absorb->behavior = ui::HitBehavior::opaque;
    auto focus = make<ui::Focus>(make<PanelScope>(this, absorb), node_.get());
    focus->skipTraversal = true;
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) { return component().onKey(e, *this); };
    ui::SemanticsProperties props;
    props.role = c.items.empty() ? ui::SemanticsRole::none : ui::SemanticsRole::menu;
    props.identifier = c.identifier;
    props.label = c.label;
    props.container = true;
    props.explicitChildNodes = true;
    return make<ui::Semantics>(props, make<HeldNode>(node_, focus));
  }

  void add(MenuRowState* row) {
    if (std::find(rows_.begin(), rows_.end(), row) == rows_.end()) rows_.push_back(row);
  }
  void remove(MenuRowState* row) { rows_.erase(std::remove(rows_.begin(), rows_.end(), row), rows_.end()); }

  std::vector<MenuRowState*> rows() const {
    std::vector<MenuRowState*> live;
    for (MenuRowState* r : rows_) {
      if (r->mounted()) live.push_back(r);
    }
    auto top = [](MenuRowState* r) {
      ui::Element& e = r->context();
      return e.hasSize() ? e.globalRect().top : ui::kInfinity;
    };
    std::stable_sort(live.begin(), live.end(), [&](MenuRowState* a, MenuRowState* b) { return top(a) < top(b); });
    return live;
  }

  bool navigate(const ui::KeyEvent& e) {
    auto list = rows();
    int i = -1;
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k]->node().hasPrimaryFocus()) i = static_cast<int>(k);
    }
    switch (e.key) {
      case ui::keys::down: i += 1; break;
      case ui::keys::up: i -= 1; break;
      case ui::keys::home: i = 0; break;
      case ui::keys::end: i = static_cast<int>(list.size()) - 1; break;
      default: return false;
    }
    focusItem(i);
    return true;
  }

  void focusItem(int i) {
    auto list = rows();
    if (list.empty()) {
      node_->requestFocus();
      return;
    }
    int n = static_cast<int>(list.size());
    list[((i % n) + n) % n]->focus();
  }

  // Scrolls without animation just far enough that the row is in view.
  void reveal(ui::Element& row) {
    ui::Element* view = scrollKey_.currentElement();
    if (!view || !view->hasSize() || !row.hasSize()) return;
    ui::Rect v = view->globalRect(), r = row.globalRect();
    if (r.bottom() > v.bottom()) scroll_.scrollBy(r.bottom() - v.bottom());
    r = row.globalRect();
    if (r.top < v.top) scroll_.scrollBy(r.top - v.top);
  }

 private:
  std::shared_ptr<ui::FocusNode> node_ = std::make_shared<ui::FocusNode>("VendrelMenu panel");
  ui::ScrollController scroll_;
  ui::GlobalKey scrollKey_{"VendrelMenu scroll"};
  std::vector<MenuRowState*> rows_;
};

std::unique_ptr<ui::StateBase> MenuPanel::createState() const { return std::make_unique<MenuPanelState>(); }
std::unique_ptr<ui::StateBase> MenuRow::createState() const { return std::make_unique<MenuRowState>(); }

void MenuRowState::didChangeDependencies() {
  auto* scope = context().dependOn<PanelScope>();
  MenuPanelState* panel = scope ? scope->panel : nullptr;
  if (panel == panel_) return;
  if (panel_) panel_->remove(this);
  panel_ = panel;
  if (panel_) panel_->add(this);
}

void MenuRowState::dispose() {
  if (panel_) panel_->remove(this);
  panel_ = nullptr;
}

void MenuRowState::focus() {
  node_->requestFocus();
  if (panel_) {
    root().flushLayout();
    panel_->reveal(context());
  }
}

ui::Child MenuRowState::build(ui::BuildContext& context) {
  const MenuRow& c = component();
  const Tokens& t = VendrelTheme::of(context);
  ui::TextStyle T = vendrelPanelTextStyle(t);
  T = toUi(t.text("sm", t.color("vendrel-text")), T);
  double f = T.size;
  double line = T.height ? *T.height : t.len("vendrel-leading-sm");
  ui::Child leading = make<ui::SizedBox>(f, f, make<ui::Center>(c.leading ? c.leading : make<ui::SizedBox>(0.0, 0.0)));
  ui::Child label = c.label;
  if (auto* text = dynamic_cast<const ui::Text*>(c.label.get())) {
    auto one = make<ui::Text>(text->text, T);
    one->options.maxLines = 1;
    one->options.ellipsis = true;
    one->options.singleLine = true;
    label = one;
  }
  ui::Children parts{leading, label};
  if (c.trailing) {
    ui::Child trailing = c.trailing;
    if (auto* text = dynamic_cast<const ui::Text*>(c.trailing.get())) {
      ui::TextStyle hint = T;
      hint.color = toUi(t.color("vendrel-text-subtle"));
      hint.size = t.fontSize("xs");
      hint.features.push_back({"tnum", 1});
      trailing = make<ui::Text>(text->text, hint);
    }
    parts.push_back(trailing);
  }
  ui::Child content = make<MenuRowLayout>(parts, t.space(3), t.space(3) + t.space(4), f * line,
                                          VendrelDirectionality::isRightToLeft(context));
  if (c.semanticLabel) content = make<ui::ExcludeSemantics>(content);

  ui::Color hover = toUi(t.color("vendrel-hover"));
  double radius = t.radius("md");
  ui::EdgeInsets pad{t.space(3), t.space(2), t.space(3), t.space(2)};
  auto select = c.onSelect;
  ui::Micros fast = toUi(t.duration("vendrel-duration-fast"));
  ui::Curve easeOut = toUi(t.curve("vendrel-ease-out"));
  auto pressable = make<VendrelPressable>([=](ui::BuildContext&, const PressState& s) -> ui::Child {
    ui::Color fill = s.hovered || s.pressed || s.focused ? hover : hover.withAlpha(0);
    return make<AnimatedFill>(fill, radius, fast, easeOut, make<ui::Padding>(pad, content));
  });
  pressable->onTap = select;
  pressable->haptic = HapticKind::light;
  pressable->button = true;
  pressable->focusNode = node_.get();
  pressable->focusable = true;
  pressable->skipSemantics = true;
  ui::SemanticsProperties props;
  props.role = ui::SemanticsRole::menuItem;
  props.enabled = true;
  props.label = c.semanticLabel.value_or("");
  props.onTap = select;
  return make<HeldNode>(node_, make<ui::MergeSemantics>(make<ui::Semantics>(props, pressable)));
}

class MenuState : public ui::State<VendrelMenu> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const VendrelMenu& c = component();
    VendrelTrigger trigger{[this] { setOpenState(!component().open); }};
    ui::SemanticsProperties expanded;
    expanded.value = c.open ? "expanded" : "collapsed";
    if (c.open) expanded.hint = "controls " + identifier();
    ui::Child triggerChild =
        make<ui::Semantics>(expanded, ui::keyed(triggerKey_, make<KeyedSubtree>(c.trigger(context, trigger))));
    auto layer = make<VendrelAnchoredLayer>(
        c.open,
        [this](ui::BuildContext&, const std::optional<AnchoredPosition>&) -> ui::Child {
          const VendrelMenu& m = component();
          auto panel = make<MenuPanel>(identifier(), m.label, m.style,
                                       [this](const ui::KeyEvent& e, MenuPanelState& p) { return onKey(e, p); },
                                       m.items);
          return make<MenuScope>([this] { close(); }, m.open, &stack_, panel);
        },
        triggerChild);
    layer->anchor = c.anchor;
    layer->placement = c.placement;
    layer->gap = 8;
    layer->constraints = menuConstraints(c.style);
    layer->layers = &stack_;
    layer->fade = false;
    layer->onDismiss = [this] { setOpenState(false); };
    layer->onBack = [this] { setOpenState(false); };
    return layer;
  }

 private:
  std::string identifier() const { return "vendrel-menu-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }
  void setOpenState(bool value) {
    if (!mounted() || value == component().open) return;
    auto change = component().onOpenChange;
    if (change) change(value);
  }
  void close() {
    setOpenState(false);
    if (!mounted()) return;
    if (component().anchor) {
      component().anchor->focus();
    } else {
      KeyAnchor(triggerKey_).focus();
    }
  }
  ui::KeyResult onKey(const ui::KeyEvent& e, MenuPanelState& panel) {
    if (e.type == ui::KeyType::up) return ui::KeyResult::ignored;
    if (panel.navigate(e)) return ui::KeyResult::handled;
    switch (e.key) {
      case ui::keys::escape: close(); return ui::KeyResult::handled;
      case ui::keys::tab: case ui::keys::isoLeftTab: setOpenState(false); return ui::KeyResult::ignored;
      case ui::keys::left: case ui::keys::right: return ui::KeyResult::handled;
      default: return ui::KeyResult::ignored;
    }
  }

  ui::GlobalKey triggerKey_{"VendrelMenu trigger"};
  VendrelLayerStack stack_;
};

std::string upper(std::string text) {
  for (char& ch : text) {
    if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return text;
}

}  // namespace

std::unique_ptr<ui::StateBase> VendrelMenu::createState() const { return std::make_unique<MenuState>(); }

ui::Child VendrelMenuItem::build(ui::BuildContext& context) const {
  auto row = make<MenuRow>();
  row->leading = leading;
  row->label = label;
  row->trailing = trailing;
  row->semanticLabel = semanticLabel;
  auto select = onSelect;
  bool closes = closeOnSelect;
  // The close action is looked up in the item's place when the row is chosen, without depending on it;
  // rebuilds wait for the next frame, so the item is still in the tree then.
  ui::Element* here = &context;
  row->onSelect = [select, closes, here] {
    if (select) select();
    if (!closes) return;
    if (auto* scope = here->read<MenuScope>()) {
      auto close = scope->close;
      if (close) close();
    }
  };
  return row;
}

ui::Child VendrelMenuLabel::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  ui::TextStyle base = vendrelPanelTextStyle(t);
  ui::TextStyle style;
  style.family = base.family;
  style.fallbacks = base.fallbacks;
  style.features = base.features;
  style.color = toUi(t.color("vendrel-text-subtle"));
  style.size = t.fontSize("xs");
  style.weight = t.weight("semibold");
  style.variations = {{"wght", t.len("vendrel-font-weight-semibold")}};
  style.letterSpacing = 0.04 * style.size;
  ui::SemanticsProperties props;
  props.label = text;
  auto shown = make<ui::ExcludeSemantics>(make<ui::Text>(upper(text), style));
  return make<ui::Semantics>(props, make<ui::Padding>(ui::EdgeInsets{t.space(3), t.space(1), t.space(3), t.space(1)}, shown));
}

ui::Child VendrelMenuSeparator::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  auto line = make<ui::ColoredBox>(toUi(t.color("vendrel-border-subtle")),
                                   make<ui::SizedBox>(std::nullopt, t.len("vendrel-hairline")));
  return make<ui::Padding>(ui::EdgeInsets{t.space(2), t.space(1), t.space(2), t.space(1)}, line);
}

}  // namespace vendrel
