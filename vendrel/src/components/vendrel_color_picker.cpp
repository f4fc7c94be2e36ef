#include "vendrel/src/components/vendrel_color_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_theme.h"
#include "vendrel/src/tokens/oklch.h"

namespace vendrel {
namespace {

// The metrics of the md picker.
constexpr double kTrack = 18;
constexpr double kThumb = 26;
constexpr double kText = 13;
constexpr double kNote = 12;
constexpr double kPreview = 40;
constexpr double kSwatch = 28;
constexpr double kThumbEdge = 3;
constexpr int kSamples = 25;
// The largest chroma the slider offers, about the most any screen colour has.
constexpr double kMaxChroma = 0.37;
// A grey's hue track still shows a ramp at this chroma.
constexpr double kGreyHueChroma = 0.12;
// A keyboard step: a hundredth of the range.
constexpr double kKeyStep = 0.01;
// The thumb's edge and shadow as CSS colours.
constexpr const char* kThumbEdgeColor = "oklch(1 0 0)";
constexpr const char* kThumbShadow = "0 1px 4px rgb(0 0 0 / 25%)";

struct Channel {
  std::string label;
  double value, min, max;
  std::string readout;
  std::function<Color(double)> colorAt;
  std::function<void(double, bool)> onChanged;
};

// One slider: its track shows the colours it would give.
class ChannelSlider : public ui::StatefulComponent {
 public:
  explicit ChannelSlider(Channel channel) : channel(std::move(channel)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  Channel channel;
};

class ChannelSliderState : public ui::State<ChannelSlider> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const Channel& ch = component().channel;
    const Tokens& t = VendrelTheme::of(context);
    ui::TextStyle labelStyle = toUi(kitFont(t, t.color("vendrel-text-muted"), kText));
    ui::TextStyle readoutStyle = toUi(kitFont(t, t.color("vendrel-text-subtle"), kText));
    readoutStyle.features.push_back({"tnum", 1});
    auto header = make<ui::Row>(ui::Children{make<ui::Text>(ch.label, labelStyle),
                                             make<ui::Expanded>(make<ui::SizedBox>(0.0, 0.0)),
                                             make<ui::Text>(ch.readout, readoutStyle)});

    ui::LinearGradient gradient;
    for (int i = 0; i < kSamples; ++i) {
      double v = ch.min + i * (ch.max - ch.min) / (kSamples - 1);
      gradient.stops.push_back({static_cast<double>(i) / (kSamples - 1), toUi(ch.colorAt(v))});
    }
    ui::Color border = toUi(t.color("vendrel-border"));
    ui::Color thumbFill = toUi(ch.colorAt(ch.value));
    ui::Color edge = toUi(t.colorOf(kThumbEdgeColor));
    std::vector<ui::BoxShadow> shadow;
    for (const BoxShadow& s : t.shadowOf(kThumbShadow))
      shadow.push_back(toUi(s));
    double share = ch.max > ch.min ? std::clamp((ch.value - ch.min) / (ch.max - ch.min), 0.0, 1.0) : 0;
    bool focused = focused_;
    ui::Color ring = toUi(t.color("vendrel-focus-ring"));
    auto painter = [=](ui::Canvas& canvas, ui::Size size) mutable {
      double usable = std::max(1.0, size.width - kThumb);
      double inset = (kThumb - kTrack) / 2;
      ui::Rect track{inset, (size.height - kTrack) / 2, std::max(0.0, size.width - 2 * inset), kTrack};
      gradient.from = {track.left, 0};
      gradient.to = {track.right(), 0};
      canvas.fillRRect(track, ui::Radius::all(kTrack / 2), gradient);
      canvas.strokeRRect(track.inflate(-0.5), ui::Radius::all(kTrack / 2 - 0.5), border, 1);
      ui::Rect thumb{share * usable, (size.height - kThumb) / 2, kThumb, kThumb};
      for (const ui::BoxShadow& s : shadow)
        ui::paintShadow(canvas, thumb, ui::Radius::all(kThumb / 2), s);
      canvas.fillRRect(thumb, ui::Radius::all(kThumb / 2), edge);
      canvas.fillRRect(thumb.inflate(-kThumbEdge), ui::Radius::all(kThumb / 2 - kThumbEdge), thumbFill);
      if (focused) canvas.strokeRRect(thumb.inflate(2), ui::Radius::all(kThumb / 2 + 2), ring, 2);
    };
    ui::GestureCallbacks g;
    g.onTapDown = [this](const ui::TapDetails& d) { report(d.localPosition.x, false); };
    g.onTapUp = [this](const ui::TapDetails& d) { report(d.localPosition.x, true); };
    g.dragAxis = ui::DragAxis::horizontal;
    g.onDragUpdate = [this](const ui::DragUpdate& u) { report(u.localPosition.x, false); };
    g.onDragEnd = [this](ui::Offset) {
      const Channel& c = component().channel;
      c.onChanged(c.value, true);
    };
    auto slider = make<ui::GestureDetector>(
        g, make<ui::SizedBox>(std::nullopt, kThumb, make<ui::CustomPaint>(painter, nullptr)),
        ui::HitBehavior::opaque);
    auto focus = make<ui::Focus>(slider);
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) { return key(e); };
    focus->onFocusChange = [this](bool has) {
      if (mounted()) setState([this, has] { focused_ = has; });
    };
    ui::SemanticsProperties props;
    props.role = ui::SemanticsRole::slider;
    props.label = ch.label;
    props.value = ch.readout;
    props.focusable = true;
    props.onIncrease = [this] { step(1); };
    props.onDecrease = [this] { step(-1); };
    auto column = make<ui::Column>(ui::Children{header, make<ui::SizedBox>(std::nullopt, t.space(1)),
                                                make<ui::Semantics>(props, make<ui::MouseRegion>(focus))});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

 private:
  // v(x) = min + clamp((x − half a thumb) / usable width, 0, 1) × range.
  void report(double x, bool finished) {
    if (!mounted()) return;
    const Channel& c = component().channel;
    double width = context().size().width;
    double usable = std::max(1.0, width - kThumb);
    double v = c.min + std::clamp((x - kThumb / 2) / usable, 0.0, 1.0) * (c.max - c.min);
    c.onChanged(v, finished);
  }
  void step(int direction) {
    const Channel& c = component().channel;
    c.onChanged(std::clamp(c.value + direction * kKeyStep * (c.max - c.min), c.min, c.max), true);
  }
  ui::KeyResult key(const ui::KeyEvent& e) {
    if (e.type == ui::KeyType::up) return ui::KeyResult::ignored;
    if (e.key == ui::keys::right || e.key == ui::keys::up)
      step(1);
    else if (e.key == ui::keys::left || e.key == ui::keys::down)
      step(-1);
    else
      return ui::KeyResult::ignored;
    return ui::KeyResult::handled;
  }
  bool focused_ = false;
};

std::unique_ptr<ui::StateBase> ChannelSlider::createState() const {
  return std::make_unique<ChannelSliderState>();
}

std::string fixed(double v, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

class ColorPickerState : public ui::State<VendrelColorPicker> {
 public:
  void initState() override {
    std::string first = component().value.value_or(component().defaultValue);
    std::optional<Color> parsed = VendrelColorPicker::parseHex(first);
    if (!parsed) parsed = VendrelColorPicker::parseHex(VendrelColorPicker::kFallback);
    colour_ = Oklch::fromColor(*parsed);
  }
  void didUpdateComponent(const VendrelColorPicker& old) override {
    const auto& value = component().value;
    if (!value || value == lastReported_ || value == old.value) return;
    if (auto parsed = VendrelColorPicker::parseHex(*value)) colour_ = Oklch::fromColor(*parsed);
  }

  ui::Child build(ui::BuildContext& context) override {
    const Tokens& t = VendrelTheme::of(context);
    double s = t.space(3);
    Oklch c = colour_;
    Color shown = c.toColor();
    std::string hex = VendrelColorPicker::hexOf(shown);

    Channel lightness{"Lightness",
                      c.l,
                      0,
                      1,
                      std::to_string(static_cast<int>(std::lround(100 * c.l))) + "%",
                      [c](double v) {
                        return Oklch{v, c.c, c.h, 1}.toColor();
                      },
                      [this, c](double v, bool done) {
                        set({v, c.c, c.h, 1}, done);
                      }};
    Channel chroma{"Chroma",
                   std::clamp(c.c, 0.0, kMaxChroma),
                   0,
                   kMaxChroma,
                   fixed(c.c, 3),
                   [c](double v) {
                     return Oklch{c.l, v, c.h, 1}.toColor();
                   },
                   [this, c](double v, bool done) {
                     set({c.l, v, c.h, 1}, done);
                   }};
    double rampChroma = c.c < 0.04 ? kGreyHueChroma : c.c;
    Channel hue{"Hue",
                c.h,
                0,
                360,
                std::to_string(static_cast<int>(std::lround(c.h))) + "°",
                [c, rampChroma](double v) {
                  return Oklch{c.l, rampChroma, v, 1}.toColor();
                },
                [this, c](double v, bool done) {
                  set({c.l, c.c, v, 1}, done);
                }};

    ui::BoxDecoration preview;
    preview.fill = ui::Brush{toUi(shown)};
    preview.borderColor = toUi(t.color("vendrel-border-strong"));
    preview.borderWidth = 1;
    preview.radius = ui::Radius::all(t.radius("md"));
    auto input = ui::keyed(hex, make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::text));
    input->value = hex;
    input->capitalization = ui::TextCapitalization::characters;
    input->semanticLabel = "Hex colour";
    input->onSubmitted = [this](const std::string& text) {
      if (auto parsed = VendrelColorPicker::parseHex(text)) set(Oklch::fromColor(*parsed), true);
    };
    auto previewRow =
        make<ui::Row>(ui::Children{make<ui::SizedBox>(kPreview, kPreview, make<ui::DecoratedBox>(preview)),
                                   make<ui::SizedBox>(s, 0.0), make<ui::Expanded>(input)});

    ui::Children column{make<ChannelSlider>(lightness),
                        make<ui::SizedBox>(std::nullopt, s),
                        make<ChannelSlider>(chroma),
                        make<ui::SizedBox>(std::nullopt, s),
                        make<ChannelSlider>(hue),
                        make<ui::SizedBox>(std::nullopt, s + t.space(1)),
                        previewRow};
    Oklch back = Oklch::fromColor(shown);
    if (std::abs(back.l - c.l) > 0.01 || std::abs(back.c - c.c) > 0.01) {
      column.push_back(make<ui::SizedBox>(std::nullopt, t.space(1)));
      column.push_back(make<ui::Text>(VendrelColorPicker::kGamutNote,
                                      toUi(kitFont(t, t.color("vendrel-text-muted"), kNote))));
    }
    ui::Children swatches;
    for (const std::string& text : component().swatches) {
      std::optional<Color> swatch = VendrelColorPicker::parseHex(text);
      if (!swatch) continue;
      swatches.push_back(swatchOf(t, *swatch, VendrelColorPicker::hexOf(*swatch) == hex));
    }
    if (!swatches.empty()) {
      column.push_back(make<ui::SizedBox>(std::nullopt, s));
      column.push_back(make<WrapRow>(t.space(2), t.space(2), swatches));
    }
    auto body = make<ui::Column>(column);
    body->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    body->mainAxisSize = ui::MainAxisSize::min;
    return body;
  }

 private:
  ui::Child swatchOf(const Tokens& t, const Color& color, bool current) {
    ui::BoxDecoration circle;
    circle.fill = ui::Brush{toUi(color)};
    circle.radius = ui::Radius::all(kSwatch / 2);
    circle.borderColor = toUi(t.color(current ? "vendrel-text" : "vendrel-border"));
    circle.borderWidth = current ? 2 : 1;
    ui::Child dot = make<ui::SizedBox>(kSwatch, kSwatch, make<ui::DecoratedBox>(circle));
    auto pressable = make<VendrelPressable>([dot](ui::BuildContext&, const PressState& state) -> ui::Child {
      return make<VendrelFocusRing>(state.focused, std::nullopt, 2, 2, std::nullopt, dot);
    });
    pressable->onTap = [this, color] { set(Oklch::fromColor(color), true); };
    pressable->haptic = HapticKind::selection;
    pressable->semanticLabel = VendrelColorPicker::hexOf(color);
    pressable->button = true;
    pressable->focusable = true;
    return ui::keyed("swatch " + VendrelColorPicker::hexOf(color), pressable);
  }

  void set(Oklch colour, bool finished) {
    if (!mounted()) return;
    colour.alpha = 1;
    setState([this, colour] { colour_ = colour; });
    std::string hex = VendrelColorPicker::hexOf(colour.toColor());
    lastReported_ = hex;
    if (component().onChanged) {
      auto changed = component().onChanged;
      changed(hex);
    }
    if (finished && mounted() && component().onCommit) {
      auto commit = component().onCommit;
      commit(hex);
    }
  }

  Oklch colour_;
  std::optional<std::string> lastReported_;
};

}  // namespace

std::string VendrelColorPicker::hexOf(const Color& color) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
  return buffer;
}

std::optional<Color> VendrelColorPicker::parseHex(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\n\r\f\v"), end = text.find_last_not_of(" \t\n\r\f\v");
  if (start == std::string::npos) return std::nullopt;
  std::string s = text.substr(start, end - start + 1);
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if (s.size() != 6 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  unsigned value = static_cast<unsigned>(std::stoul(s, nullptr, 16));
  return Color{((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, 1};
}

ui::Size WrapRow::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  double maxWidth = c.hasBoundedWidth() ? c.maxWidth : ui::kInfinity;
  double x = 0, y = 0, lineHeight = 0, widest = 0;
  for (size_t i = 0; i < self.childCount(); ++i) {
    ui::Size s = self.child(i).layout(ui::Constraints{0, maxWidth, 0, ui::kInfinity});
    if (x > 0 && x + s.width > maxWidth) {
      x = 0;
      y += lineHeight + runSpacing;
      lineHeight = 0;
    }
    self.child(i).setOffset({x, y});
    x += s.width + spacing;
    lineHeight = std::max(lineHeight, s.height);
    widest = std::max(widest, x - spacing);
  }
  return c.constrain({c.hasBoundedWidth() ? c.maxWidth : widest, y + lineHeight});
}

std::unique_ptr<ui::StateBase> VendrelColorPicker::createState() const {
  return std::make_unique<ColorPickerState>();
}

}  // namespace vendrel
