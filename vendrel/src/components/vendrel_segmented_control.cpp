#include "vendrel/src/components/vendrel_segmented_control.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/animated_colors.h"
#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/spring_motion.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

// The thumb is there when it is within this share of a segment of its target.
constexpr double kThumbTolerance = 0.0005;

struct SizeMetrics {
  int paddingStep;
  const char* textWord;
  const char* name;
};
SizeMetrics metricsOf(VendrelSegmentedSize size) {
  switch (size) {
    case VendrelSegmentedSize::sm:
      return {3, "xs", "sm"};
    case VendrelSegmentedSize::md:
      return {4, "sm", "md"};
    case VendrelSegmentedSize::lg:
      return {5, "md", "lg"};
  }
  return {4, "sm", "md"};
}

// Places the thumb, one segment wide, at a position measured in segments from the start edge.
class ThumbLayer : public ui::RenderComponent {
 public:
  ThumbLayer(int count, double position, bool rtl, ui::Child thumb)
      : RenderComponent({std::move(thumb)}), count(count), position(position), rtl(rtl) {}
  int count;
  double position;
  bool rtl;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    ui::Size size = c.biggest();
    if (self.childCount() == 0 || count <= 0) return size;
    double width = size.width / count;
    self.child(0).layout(ui::Constraints::tight({width, size.height}));
    double x = count > 1 ? position / (count - 1) : 0;
    double left = (size.width - width) * (rtl ? 1 - x : x);
    self.child(0).setOffset({left, 0});
    return size;
  }
};

std::string textOf(const ui::Child& label) {
  auto* text = dynamic_cast<const ui::Text*>(label.get());
  return text ? text->text : std::string{};
}

class SegmentedState : public ui::State<VendrelSegmentedControl> {
 public:
  void initState() override {
    int selected = selectedIndex();
    if (selected >= 0) target_ = selected;
    from_ = to_ = std::max(selected, 0);
    move_ = std::make_unique<SpringMotion>(root().scheduler(), 1, [this] {
      if (mounted()) setState();
    });
    syncNodes();
  }
  void didUpdateComponent(const VendrelSegmentedControl&) override {
    syncNodes();
    syncThumb();
  }
  void dispose() override {
    move_.reset();
    nodes_.clear();
  }

  ui::Child build(ui::BuildContext& context) override {
    const VendrelSegmentedControl& c = component();
    const Tokens& t = VendrelTheme::of(context);
    bool rtl = VendrelDirectionality::isRightToLeft(context);
    SizeMetrics m = metricsOf(c.size);
    double padding = t.space(m.paddingStep);
    double thumbHeight =
        t.lenOf(std::string("calc(var(--vendrel-control-height-") + m.name + ") - 0.375rem)");
    double controlHeight = t.len(std::string("vendrel-control-height-") + m.name);
    double radius = t.len("vendrel-control-radius");
    double hairline = t.len("vendrel-hairline");
    Color track = t.color("vendrel-segment-track");
    const VendrelOverrides* overrides = VendrelOverrides::maybeOf(context);
    bool custom = overrides && overrides->segment;
    int selected = selectedIndex();
    int count = static_cast<int>(c.options.size());

    ui::Children segments;
    for (int i = 0; i < count; ++i)
      segments.push_back(
          segment(context, t, i, i == selected, padding, thumbHeight, controlHeight, radius, custom));
    ui::Child row = make<EqualRow>(c.fill, rtl, segments);

    if (!custom) {
      ui::Children layers;
      if (target_ && selected >= 0) {
        ui::BoxDecoration thumbBox;
        thumbBox.fill = ui::Brush{toUi(t.color("vendrel-segment-thumb"))};
        thumbBox.radius = ui::Radius::all(radius);
        std::vector<CssShadow> shadowLayers = cssShadowsOf(
            t, "inset 0 var(--vendrel-hairline) 0 var(--vendrel-glass-highlight), var(--vendrel-shadow-2)");
        std::vector<CssShadow> outer, inset;
        for (const CssShadow& s : shadowLayers)
          (s.inset ? inset : outer).push_back(s);
        ui::Child thumb;
        if (overrides) {
          for (const BoxShadow& s :
               overrides->thumbShadows ? overrides->thumbShadows(t) : std::vector<BoxShadow>{})
            thumbBox.shadows.push_back(toUi(s));
          thumb = make<ui::DecoratedBox>(thumbBox);
        } else {
          thumb = make<VendrelOuterShadows>(
              outer, radius, make<ui::DecoratedBox>(thumbBox, make<VendrelInsetShadows>(inset, radius)));
        }
        double position = from_ + (to_ - from_) * move_->value();
        layers.push_back(
            ui::Positioned::fill(make<ui::ExcludeSemantics>(make<ThumbLayer>(count, position, rtl, thumb))));
      }
      layers.push_back(row);
      auto stack = make<ui::Stack>(layers);
      ui::BoxDecoration trackBox;
      trackBox.fill = ui::Brush{toUi(track)};
      trackBox.borderColor = toUi(t.color("vendrel-glass-border"));
      trackBox.borderWidth = hairline;
      trackBox.radius = ui::Radius::all(radius);
      ui::Child boxed = make<ui::DecoratedBox>(
          trackBox, make<ui::Padding>(ui::EdgeInsets::all(hairline + t.lenOf("0.1875rem")), stack));
      row = make<VendrelBackdrop>(radius, track.a < 1, boxed);
    }

    // Arrow keys reach this node from the focused segment.
    auto keys = make<ui::Focus>(row, &keyNode_);
    keys->canRequestFocus = false;
    keys->skipTraversal = true;
    keys->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) { return onKey(e); };

    ui::SemanticsProperties group;
    group.role = ui::SemanticsRole::radioGroup;
    group.container = true;
    group.explicitChildNodes = true;
    group.label = c.label.value_or("");
    ui::Child body = make<ui::Semantics>(group, keys);
    if (!c.fill) {
      auto start = make<ui::Align>(ui::Alignment{rtl ? 1.0 : -1.0, 0}, body);
      start->widthFactor = 1.0;
      start->heightFactor = 1.0;
      body = start;
    }
    return body;
  }

 private:
  int selectedIndex() const {
    const auto& options = component().options;
    for (size_t i = 0; i < options.size(); ++i)
      if (component().value && options[i].value == *component().value) return static_cast<int>(i);
    return -1;
  }

  ui::Child segment(ui::BuildContext& context, const Tokens& t, int i, bool selected, double padding,
                    double thumbHeight, double controlHeight, double radius, bool custom) {
    const VendrelSegmentedOption& option = component().options[i];
    Color ink = t.color(selected ? "vendrel-text" : "vendrel-text-muted");
    const VendrelOverrides* overrides = VendrelOverrides::maybeOf(context);
    if (overrides && selected && overrides->onAccent) ink = overrides->onAccent(t);
    TextStyle style = t.text(metricsOf(component().size).textWord, ink, selected ? "semibold" : "medium");
    style.height = 1;
    ui::TextStyle uiStyle = toUi(style);
    ui::Child label = option.label;
    double gap = t.space(1) + 1;
    ui::Micros fade = toUi(t.duration("vendrel-duration-fast"));
    ui::Curve curve = toUi(t.curve("vendrel-ease-out"));
    auto pressable =
        make<VendrelPressable>([=](ui::BuildContext& here, const PressState& state) -> ui::Child {
          if (custom) {
            SegmentLook look;
            look.label = textOf(label);
            look.labelElement = label;
            look.textStyle = uiStyle;
            look.padding = padding;
            look.selected = selected;
            look.pressed = state.pressed;
            look.focused = state.focused;
            look.hovered = state.hovered;
            const VendrelOverrides* o = VendrelOverrides::maybeOf(here);
            return make<ui::SizedBox>(std::nullopt, controlHeight,
                                      o && o->segment ? o->segment(here, look) : label);
          }
          auto colored = make<AnimatedColors>(std::vector<ui::Color>{uiStyle.color}, fade, curve,
                                              [=](const std::vector<ui::Color>& c) {
                                                ui::TextStyle s = uiStyle;
                                                s.color = c[0];
                                                ui::Child shown = styledLabel(label, s);
                                                if (auto* text = dynamic_cast<const ui::Text*>(shown.get())) {
                                                  auto single = make<ui::Text>(text->text, s);
                                                  single->options.singleLine = true;
                                                  shown = single;
                                                }
                                                return shown;
                                              });
          auto ring = make<VendrelFocusRing>(state.focused, radius, gap, 2, std::nullopt, colored);
          return make<ui::SizedBox>(
              std::nullopt, thumbHeight,
              make<ui::Padding>(ui::EdgeInsets::symmetric(padding, 0), make<ui::Center>(ring)));
        });
    pressable->onTap = [this, i] { select(i); };
    pressable->haptic = HapticKind::selection;
    if (!custom) pressable->pressScale = PressScale::chip;
    pressable->button = true;
    pressable->focusNode = nodes_[i].get();
    pressable->focusable = true;
    pressable->skipTraversal = i != focusTarget();
    pressable->skipSemantics = true;
    ui::SemanticsProperties props;
    props.role = ui::SemanticsRole::radio;
    props.container = true;
    props.inMutuallyExclusiveGroup = true;
    props.checked = selected;
    props.enabled = true;
    props.focusable = true;
    props.label = textOf(label);
    props.onTap = [this, i] { select(i); };
    return make<ui::Semantics>(props, pressable);
  }

  int focusTarget() const { return std::max(selectedIndex(), 0); }

  void select(int i) {
    if (!mounted() || i < 0 || i >= static_cast<int>(component().options.size())) return;
    const std::string& picked = component().options[i].value;
    if (component().value && *component().value == picked) return;
    if (component().onChanged) {
      auto changed = component().onChanged;
      changed(picked);
    }
    if (!mounted()) return;
    syncNodes();
    syncThumb();
  }

  void syncThumb() {
    int selected = selectedIndex();
    std::optional<int> next = selected >= 0 ? std::optional<int>(selected) : std::nullopt;
    if (next == target_) return;
    std::optional<int> previous = target_;
    target_ = next;
    move_->stop();
    if (!next) return;
    if (previous && !VendrelTheme::of(context()).reducedMotion()) {
      from_ = from_ + (to_ - from_) * move_->value();
      to_ = *next;
      move_->jumpTo(0);
      move_->springTo(1, component().spring, kThumbTolerance);
    } else {
      from_ = to_ = *next;
      move_->jumpTo(1);
    }
  }

  void syncNodes() {
    size_t count = component().options.size();
    while (nodes_.size() > count)
      nodes_.pop_back();
    while (nodes_.size() < count)
      nodes_.push_back(std::make_unique<ui::FocusNode>("VendrelSegment"));
  }

  ui::KeyResult onKey(const ui::KeyEvent& e) {
    if (e.type == ui::KeyType::up) return ui::KeyResult::ignored;
    int count = static_cast<int>(component().options.size());
    int i = -1;
    for (int n = 0; n < count; ++n)
      if (nodes_[n]->hasPrimaryFocus()) i = n;
    if (i < 0) return ui::KeyResult::ignored;
    bool rtl = VendrelDirectionality::readRightToLeft(context());
    int step = 0;
    if (e.key == ui::keys::down || e.key == (rtl ? ui::keys::left : ui::keys::right)) step = 1;
    if (e.key == ui::keys::up || e.key == (rtl ? ui::keys::right : ui::keys::left)) step = -1;
    if (step == 0) return ui::KeyResult::ignored;
    if (count < 2) return ui::KeyResult::handled;
    int next = ((i + step) % count + count) % count;
    select(next);
    if (mounted() && next < static_cast<int>(nodes_.size())) nodes_[next]->requestFocus();
    return ui::KeyResult::handled;
  }

  std::unique_ptr<SpringMotion> move_;
  double from_ = 0, to_ = 0;
  std::optional<int> target_;
  std::vector<std::unique_ptr<ui::FocusNode>> nodes_;
  ui::FocusNode keyNode_{"VendrelSegmentedControl"};
};

}  // namespace

ui::Size EqualRow::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  size_t n = self.childCount();
  if (n == 0) return c.smallest();
  double widest = 0, tallest = 0;
  for (size_t i = 0; i < n; ++i) {
    ui::Size s = self.child(i).layout(ui::Constraints{0, ui::kInfinity, 0, c.maxHeight});
    widest = std::max(widest, s.width);
    tallest = std::max(tallest, s.height);
  }
  double cell = fill && c.hasBoundedWidth() ? c.maxWidth / n : widest;
  tallest = std::max(tallest, c.minHeight);
  for (size_t i = 0; i < n; ++i) {
    self.child(i).layout(ui::Constraints::tight({cell, tallest}));
    self.child(i).setOffset({cell * (rtl ? n - 1 - i : i), 0});
  }
  return {cell * n, tallest};
}

std::unique_ptr<ui::StateBase> VendrelSegmentedControl::createState() const {
  return std::make_unique<SegmentedState>();
}

}  // namespace vendrel
