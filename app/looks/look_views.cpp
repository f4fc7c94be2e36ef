#include "app/looks/look_views.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <cmath>

#include "app/looks/bubble_colors.h"
#include "app/looks/look.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace looks {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ui::TextStyle textOf(const vendrel::Tokens& t, const std::string& size, const vendrel::Color& colour,
                     const std::string& weight) {
  vendrel::TextOptions o;
  o.color = colour;
  o.weight = weight;
  return vendrel::toUi(t.textAt(t.fontSize(size), o));
}

// A picture file decoded at the width that fills the screen, scaled to cover the area and cropped.
ui::Child picture(const std::string& path, double fillWidth) {
  GError* error = nullptr;
  int width = static_cast<int>(std::clamp(std::ceil(fillWidth), 1.0, 8192.0));
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(path.c_str(), width, -1, TRUE, &error);
  if (!pixbuf) {
    if (error) g_error_free(error);
    return nullptr;
  }
  cairo_surface_t* raw = gdk_cairo_surface_create_from_pixbuf(pixbuf, 1, nullptr);
  g_object_unref(pixbuf);
  std::shared_ptr<cairo_surface_t> image(raw, cairo_surface_destroy);
  return make<ui::CustomPaint>(
      [image](ui::Canvas& canvas, ui::Size box) {
        double w = cairo_image_surface_get_width(image.get());
        double h = cairo_image_surface_get_height(image.get());
        if (w <= 0 || h <= 0) return;
        double scale = std::max(box.width / w, box.height / h);
        double dw = w * scale, dh = h * scale;
        canvas.save();
        canvas.clipRect({0, 0, box.width, box.height});
        canvas.drawImage(image.get(), {(box.width - dw) / 2, (box.height - dh) / 2, dw, dh});
        canvas.restore();
      },
      make<ui::SizedBox>(ui::kInfinity, ui::kInfinity));
}

}  // namespace

std::vector<std::string> BubbleSwatches::shownIds(const std::string& chosen, bool includeSame,
                                                  const Choices* state) {
  std::vector<std::string> ids;
  if (includeSame) ids.push_back("");
  bool plainLook = !state || Look::of(*state) == Look::zelko;
  for (const auto& row : bubbleColors()) {
    std::string id = row.id;
    if (id == "wallpaper" && !PhonePalette::current()) continue;
    if (id == "theme" && plainLook && chosen != "theme") continue;
    ids.push_back(id);
  }
  return ids;
}

ui::Child BubbleSwatches::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  ui::Children cells;
  for (const auto& id : shownIds(chosen, includeSame, state)) {
    bool same = id.empty();
    bool isChosen = id == chosen;
    std::string name = same ? "Same" : bubbleColor(id).name;
    auto pair = same ? BubblePair{{0, 0, 0, 0}, t.color("app-ink")} : bubbleOf(t, id);
    auto choose = onChoose;
    auto pressable =
        make<vendrel::VendrelPressable>([=](ui::BuildContext& ctx, const vendrel::PressState& state) {
          const auto& tk = vendrel::VendrelTheme::of(ctx);
          double circle = tk.lenOf("2.75rem");
          ui::BoxDecoration disc;
          if (!same) disc.fill = ui::Brush{vendrel::toUi(pair.first)};
          disc.radius = ui::Radius::all(circle / 2);
          if (isChosen) {
            disc.borderColor = vendrel::toUi(tk.color("app-ink"));
            disc.borderWidth = 2.5;
          } else if (same || bubbleNeedsRim(pair.first, tk.color("app-paper-2"))) {
            disc.borderColor = vendrel::toUi(tk.color("app-ink-4"));
            disc.borderWidth = 1;
          }
          ui::Child inside;
          if (isChosen) {
            const auto* check = corvel_icons::findLucideIcon("check");
            auto icon = make<vendrel::AppIcon>(*check, 20);
            icon->color = same ? tk.color("app-ink") : pair.second;
            inside = icon;
          } else {
            inside = make<ui::Text>(same ? "=" : "Aa",
                                    textOf(tk, "sm", same ? tk.color("app-ink-2") : pair.second, "semibold"));
          }
          auto swatch =
              make<ui::SizedBox>(circle, circle, make<ui::DecoratedBox>(disc, make<ui::Center>(inside)));
          auto label =
              make<ui::Text>(name, textOf(tk, "xs", isChosen ? tk.color("app-ink") : tk.color("app-ink-2"),
                                          isChosen ? "semibold" : "regular"));
          label->options.maxLines = 1;
          label->options.ellipsis = true;
          auto column = make<ui::Column>(
              ui::Children{swatch, make<ui::SizedBox>(0.0, tk.space(1)), make<ui::Center>(label)});
          column->mainAxisSize = ui::MainAxisSize::min;
          return make<vendrel::AnimatedScale>(state.pressed ? 0.92 : 1.0, ui::ms(120), ui::Curve::easeOut(),
                                              make<ui::SizedBox>(tk.lenOf("3.6rem"), std::nullopt, column));
        });
    pressable->onTap = [choose, id] {
      if (choose) choose(id);
    };
    pressable->haptic = vendrel::HapticKind::light;
    pressable->semanticLabel = isChosen ? name + ", chosen" : name;
    pressable->button = true;
    pressable->selected = isChosen;
    cells.push_back(pressable);
  }
  // Rows of six: the cells are narrow enough for six in any settings pane.
  ui::Children rows;
  for (std::size_t i = 0; i < cells.size(); i += 6) {
    ui::Children line(cells.begin() + i, cells.begin() + std::min(cells.size(), i + 6));
    auto row = make<ui::Row>(line);
    row->spacing = t.space(1);
    row->mainAxisSize = ui::MainAxisSize::min;
    if (!rows.empty()) rows.push_back(make<ui::SizedBox>(0.0, t.space(3)));
    rows.push_back(row);
  }
  auto column = make<ui::Column>(rows);
  column->crossAxisAlignment = ui::CrossAxisAlignment::start;
  column->mainAxisSize = ui::MainAxisSize::min;
  return column;
}

ui::Child ChatBackgroundLayer::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  bool dark = darkTheme(t);
  if (background.kind == "image") {
    const auto& media = context.root().media();
    double fill = (media.size.width > 0 ? media.size.width : 1280) *
                  (media.devicePixelRatio > 0 ? media.devicePixelRatio : 2);
    auto image = picture(background.value, fill);
    if (!image) return make<ui::SizedBox>(0.0, 0.0);
    auto veil = t.color("vendrel-bg");
    veil.a *= dark ? 0.42 : 0.28;
    return make<ui::Stack>(ui::Children{ui::Positioned::fill(image),
                                        ui::Positioned::fill(make<ui::ColoredBox>(vendrel::toUi(veil)))});
  }
  auto colours = background.colors(dark);
  if (!colours) return make<ui::SizedBox>(0.0, 0.0);
  auto top = vendrel::toUi(colours->first.color());
  auto bottom = vendrel::toUi(colours->second.color());
  return make<ui::CustomPaint>(
      [top, bottom](ui::Canvas& canvas, ui::Size box) {
        ui::LinearGradient wash{{box.width / 2, 0}, {box.width / 2, box.height}, {{0, top}, {1, bottom}}};
        canvas.fillRect({0, 0, box.width, box.height}, wash);
      },
      make<ui::SizedBox>(ui::kInfinity, ui::kInfinity));
}

ui::Child OnBackground::build(ui::BuildContext& context) const {
  if (!busy) return child;
  const auto& t = vendrel::VendrelTheme::of(context);
  auto ground = t.color("vendrel-bg");
  ground.a *= 0.78;
  ui::BoxDecoration box;
  box.fill = ui::Brush{vendrel::toUi(ground)};
  box.radius = ui::Radius::all(t.lenOf("1rem"));
  return make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets{t.space(2), 2, t.space(2), 2}, child));
}

}  // namespace looks
