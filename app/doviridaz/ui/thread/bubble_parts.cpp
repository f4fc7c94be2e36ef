#include "app/doviridaz/ui/thread/bubble_parts.h"

#include <cmath>
#include <list>
#include <numbers>

#include "app/core/facade/sms.h"
#include "app/core/shell/when_texts.h"
#include "app/doviridaz/ui/thread/chat_text.h"
#include "app/doviridaz/ui/thread/picture_decode.h"
#include "app/looks/bubble_colors.h"
#include "app/looks/look_views.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace parts {

ui::Child icon(const char* name, double size, ui::Color color) {
  const auto* found = corvel_icons::findLucideIcon(name);
  if (!found) return make<ui::SizedBox>(size, size);
  auto view = make<vendrel::AppIcon>(*found, size);
  view->color = vendrel::Color{color.r, color.g, color.b, color.a};
  return view;
}

ui::Child spinner(double size, ui::Color color) {
  return make<ui::CustomPaint>(
      [color](ui::Canvas& canvas, ui::Size box) {
        cairo_t* cr = canvas.cairo();
        double r = std::min(box.width, box.height) / 2 - 1.5;
        cairo_save(cr);
        cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, box.width / 2, box.height / 2, r, 0, 1.5 * std::numbers::pi);
        cairo_stroke(cr);
        cairo_restore(cr);
      },
      nullptr, ui::Size{size, size});
}

ui::TextStyle text(ui::BuildContext& context, const std::string& size, const std::string& weight,
                   ui::Color color, std::optional<double> height) {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  vendrel::TextOptions options;
  options.weight = weight;
  auto style = vendrel::toUi(tokens.textAt(tokens.fontSize(size), options));
  style.color = color;
  if (height) style.height = height;
  return style;
}

ui::Color fade(ui::Color c, double opacity) {
  return {c.r, c.g, c.b, c.a * opacity};
}

}  // namespace parts

namespace {

struct Shape {
  double across = 0, tall = 0;
};

std::list<std::pair<std::int64_t, Shape>>& shapes() {
  static std::list<std::pair<std::int64_t, Shape>> kept;
  return kept;
}

ui::Child oneLine(std::string text, ui::TextStyle style) {
  auto t = make<ui::Text>(std::move(text), std::move(style));
  t->options.maxLines = 1;
  t->options.ellipsis = true;
  return t;
}

ui::Color tokenColor(ui::BuildContext& context, const char* name) {
  return vendrel::toUi(vendrel::VendrelTheme::of(context).color(name));
}

// Draws a surface covering its box, centred.
ui::Child covering(Surface image, ui::Size box, bool contain = false) {
  return make<ui::CustomPaint>(
      [image, contain](ui::Canvas& canvas, ui::Size size) {
        double w = cairo_image_surface_get_width(image.get());
        double h = cairo_image_surface_get_height(image.get());
        if (w <= 0 || h <= 0) return;
        double scale =
            contain ? std::min(size.width / w, size.height / h) : std::max(size.width / w, size.height / h);
        double dw = w * scale, dh = h * scale;
        canvas.save();
        canvas.clipRect({0, 0, size.width, size.height});
        canvas.drawImage(image.get(), {(size.width - dw) / 2, (size.height - dh) / 2, dw, dh});
        canvas.restore();
      },
      nullptr, box);
}

// Asks for a part's bytes and decodes them aside at a width; the state rebuilds when they are there.
class PartLoad {
 public:
  enum class Stage { asking, decoding, shown, failed, none };
  Stage stage = Stage::asking;
  base::Bytes bytes;
  Surface image;

  template <typename S>
  void start(S& state, core::Sms* sms, std::int64_t part, int widthPx) {
    core::Sms& facade = sms ? *sms : core::Sms::instance();
    auto asked = facade.part(part);
    std::weak_ptr<int> alive = state.life();
    asked.whenDone([this, &state, alive, asked, widthPx] {
      if (alive.expired()) return;
      std::optional<base::Bytes> got;
      try {
        got = asked.result();
      } catch (...) {
        got.reset();
      }
      if (!got || got->empty()) {
        state.setState([&] { stage = Stage::none; });
        return;
      }
      bytes = *got;
      stage = Stage::decoding;
      auto decoding = decodeAside(bytes, widthPx);
      decoding.whenDone([this, &state, alive, decoding] {
        if (alive.expired()) return;
        std::optional<Surface> decoded;
        try {
          decoded = decoding.result();
        } catch (...) {
          decoded.reset();
        }
        state.setState([&] {
          if (decoded) {
            image = *decoded;
            stage = Stage::shown;
          } else {
            stage = Stage::failed;
          }
        });
      });
    });
  }
};

class BubblePictureState : public ui::State<BubblePicture> {
 public:
  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    double dpr = ui::MediaData::of(context()).devicePixelRatio;
    load_.start(*this, component().sms, component().part,
                static_cast<int>(std::lround(component().maxWidth * dpr)));
  }

  ui::Child build(ui::BuildContext& context) override {
    const BubblePicture& c = component();
    if (load_.stage == PartLoad::Stage::failed) return c.fallback ? c.fallback : make<ui::SizedBox>(0, 0);
    if (load_.stage != PartLoad::Stage::shown) {
      ui::Size room = PictureShapes::room(c.part, c.maxWidth);
      ui::BoxDecoration box;
      box.fill = ui::Brush(tokenColor(context, "app-paper-2"));
      box.radius = c.corners;
      auto waiting = make<ui::SizedBox>(room.width, room.height, make<ui::DecoratedBox>(box));
      waiting->key = ui::Key("picture-waiting");
      return waiting;
    }
    double dpr = ui::MediaData::of(context).devicePixelRatio;
    double iw = cairo_image_surface_get_width(load_.image.get()) / dpr;
    double ih = cairo_image_surface_get_height(load_.image.get()) / dpr;
    double w = std::min(iw, c.maxWidth);
    double h = std::min(ih * (iw > 0 ? w / iw : 0), 1.3 * c.maxWidth);
    PictureShapes::keep(c.part, {w, h}, c.maxWidth);
    ui::Child shown = make<ui::ClipRRect>(c.corners, covering(load_.image, {w, h}));
    ui::GestureCallbacks g;
    auto onTap = c.onTap;
    auto onOpen = c.onOpen;
    auto bytes = load_.bytes;
    g.onTap = [onTap, onOpen, bytes] {
      if (onTap)
        onTap();
      else if (onOpen)
        onOpen(bytes);
    };
    ui::SemanticsProperties label;
    label.role = ui::SemanticsRole::image;
    label.label = c.name ? "Picture " + *c.name : "Picture";
    label.onTap = g.onTap;
    return make<ui::Semantics>(label, make<ui::GestureDetector>(g, shown, ui::HitBehavior::opaque));
  }

 private:
  bool started_ = false;
  PartLoad load_;
};

class BubbleStickerState : public ui::State<BubbleSticker> {
 public:
  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    double dpr = ui::MediaData::of(context()).devicePixelRatio;
    load_.start(*this, component().sms, component().part,
                static_cast<int>(std::lround(component().size * dpr)));
  }
  ui::Child build(ui::BuildContext&) override {
    double s = component().size;
    if (load_.stage != PartLoad::Stage::shown) return make<ui::SizedBox>(s, s);
    return make<ui::SizedBox>(s, s, covering(load_.image, {s, s}, true));
  }

 private:
  bool started_ = false;
  PartLoad load_;
};

}  // namespace

void PictureShapes::keep(std::int64_t part, ui::Size size, double maxWidth) {
  if (maxWidth <= 0 || size.width <= 0 || size.height <= 0) return;
  auto& kept = shapes();
  kept.remove_if([&](const auto& e) { return e.first == part; });
  kept.emplace_back(part, Shape{size.width / maxWidth, size.height / maxWidth});
  while (kept.size() > 400)
    kept.pop_front();
}

ui::Size PictureShapes::room(std::int64_t part, double maxWidth) {
  for (auto& [id, shape] : shapes())
    if (id == part) return {maxWidth * shape.across, maxWidth * shape.tall};
  return {0.7 * maxWidth, 0.7 * maxWidth};
}

int PictureShapes::count() {
  return static_cast<int>(shapes().size());
}
void PictureShapes::clear() {
  shapes().clear();
}

std::unique_ptr<ui::StateBase> BubblePicture::createState() const {
  return std::make_unique<BubblePictureState>();
}
std::unique_ptr<ui::StateBase> BubbleSticker::createState() const {
  return std::make_unique<BubbleStickerState>();
}

ui::Child UndeliveredPicture::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  double corner = looks::lookCorner(tokens, "1.1rem", 1.0);
  ui::Child lead = downloading ? parts::spinner(18, ink) : parts::icon("image-off", 20, ink);
  auto headline =
      make<ui::Text>(downloading ? "Downloading picture\u2026" : "This picture couldn't be downloaded",
                     parts::text(context, "sm", "medium", ink, 1.3));
  auto top =
      make<ui::Row>(ui::Children{lead, make<ui::SizedBox>(tokens.space(2), 0), make<ui::Expanded>(headline)});
  ui::Children column{top};
  if (!downloading) {
    column.push_back(make<ui::SizedBox>(0, tokens.space(1)));
    column.push_back(make<ui::Text>("Check mobile data is on: pictures come over it even on Wi-Fi.",
                                    parts::text(context, "xs", "regular", parts::fade(ink, 0.7), 1.35)));
    if (onRetry) {
      column.push_back(make<ui::SizedBox>(0, tokens.space(2)));
      double r = looks::lookCorner(tokens, "1rem", 1.0);
      ui::Color inkCopy = ink;
      auto tokensPtr = &tokens;
      auto retry = make<vendrel::VendrelPressable>(
          [inkCopy, r, tokensPtr](ui::BuildContext& ctx, const vendrel::PressState& s) -> ui::Child {
            ui::BoxDecoration box;
            box.fill = ui::Brush(parts::fade(inkCopy, s.pressed ? 0.24 : 0.14));
            box.radius = ui::Radius::all(r);
            auto row = make<ui::Row>(ui::Children{
                parts::icon("rotate-ccw", 15, inkCopy), make<ui::SizedBox>(tokensPtr->space(2), 0),
                make<ui::Text>("Try again", parts::text(ctx, "sm", "semibold", inkCopy))});
            row->mainAxisSize = ui::MainAxisSize::min;
            return make<ui::DecoratedBox>(
                box,
                make<ui::Padding>(ui::EdgeInsets::symmetric(tokensPtr->space(3), tokensPtr->space(2)), row));
          });
      retry->onTap = onRetry;
      retry->semanticLabel = "Try again";
      auto align = make<ui::Align>(ui::Alignment::topLeft(), retry);
      column.push_back(align);
    }
  }
  auto col = make<ui::Column>(std::move(column));
  col->crossAxisAlignment = ui::CrossAxisAlignment::start;
  col->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration box;
  box.fill = ui::Brush(ground);
  box.radius = ui::Radius::all(corner);
  return make<ui::SizedBox>(
      tokens.lenOf("14rem"), std::nullopt,
      make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), col)));
}

std::string missingPill(const std::string& what) {
  return what + ": open it in Google Messages to see it";
}

ui::Child PartPill::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  auto row = make<ui::Row>(
      ui::Children{parts::icon("file-code", 14, ink), make<ui::SizedBox>(tokens.space(1), 0),
                   make<ui::Flexible>(oneLine(text, parts::text(context, "sm", "regular", ink)))});
  row->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration box;
  box.fill = ui::Brush(ground);
  box.radius = ui::Radius::all(looks::lookCorner(tokens, "1rem", 1.0));
  return make<ui::Padding>(
      ui::EdgeInsets{0, 0, 0, tokens.space(1)},
      make<ui::DecoratedBox>(
          box, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(2)), row)));
}

ui::Child DayHeading::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  auto text = make<ChatText>(core::when::dayHeading(date, now),
                             parts::text(context, "xs", "semibold", tokenColor(context, "app-ink-3")));
  return make<ui::Padding>(ui::EdgeInsets{0, tokens.space(4), 0, tokens.space(2)},
                           make<ui::Center>(make<looks::OnBackground>(busy, text)));
}

ui::Child NoticeLine::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  ui::Color ink3 = tokenColor(context, "app-ink-3");
  auto words = make<ChatText>(text, parts::text(context, "xs", "medium", ink3));
  words->align = ui::TextAlign::center;
  auto row = make<ui::Row>(ui::Children{parts::icon(icon.c_str(), 12, ink3),
                                        make<ui::SizedBox>(tokens.space(1), 0), make<ui::Flexible>(words)});
  row->mainAxisSize = ui::MainAxisSize::min;
  ui::Child line = make<ui::Padding>(ui::EdgeInsets{0, tokens.space(2), 0, tokens.space(2)},
                                     make<ui::Center>(make<looks::OnBackground>(busy, row)));
  if (!onTap && !onMenu) return line;
  ui::GestureCallbacks g;
  if (onTap) g.onTap = onTap;
  if (onMenu) {
    auto menu = onMenu;
    g.onLongPress = [menu](const ui::TapDetails&) { menu(); };
    g.onSecondaryTap = menu;
  }
  return make<ui::GestureDetector>(g, line, ui::HitBehavior::opaque);
}

ui::Child FootGround::build(ui::BuildContext& context) const {
  ui::BoxDecoration ground;
  ground.fill = ui::Brush(tokenColor(context, "vendrel-bg"));
  auto rule = make<ui::SizedBox>(ui::kInfinity, 1.0, make<ui::ColoredBox>(tokenColor(context, "app-rule")));
  auto col = make<ui::Column>(ui::Children{rule, child});
  col->mainAxisSize = ui::MainAxisSize::min;
  col->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return make<ui::DecoratedBox>(ground, col);
}

}  // namespace doviridaz
