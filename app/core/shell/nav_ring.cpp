#include "app/core/shell/nav_ring.h"

#include "app/core/shell/hover_tip.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/menu.h"
#include "vendrel/src/components/pressable.h"

namespace core {

namespace ui = engine::ui;

namespace {

vendrel::Color kit(ui::Color c) {
  return {c.r, c.g, c.b, c.a};
}

// The product's mark for the Home ring: a ringed Z, drawn rather than loaded so no picture file is needed.
ui::Child logoMark(double size, ui::Color color) {
  return std::make_shared<ui::CustomPaint>(
      [color](ui::Canvas& canvas, ui::Size box) {
        const double s = std::min(box.width, box.height);
        const double stroke = s * 0.09;
        ui::Path ring;
        ring.addOval({stroke / 2, stroke / 2, s - stroke, s - stroke});
        canvas.strokePath(ring, color, stroke);
        ui::Path zed;
        zed.moveTo(s * 0.32, s * 0.33);
        zed.lineTo(s * 0.68, s * 0.33);
        zed.lineTo(s * 0.32, s * 0.67);
        zed.lineTo(s * 0.68, s * 0.67);
        canvas.strokePath(zed, color, stroke);
      },
      nullptr, ui::Size{size, size});
}

class NavRingState : public ui::State<NavRing> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const NavRing& ring = component();
    const ShellInk ink = ShellInk::of(context);
    const double size = ring.rail ? ink.railRing : ink.ring;
    const bool plain = ring.rail && ink.tokens->raw("app-rail-marks").value_or("") == "plain";

    auto pressable = std::make_shared<vendrel::VendrelPressable>(
        [ring, ink, size, plain](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          ui::Color iconColor =
              plain ? (ring.active ? ink.ink : ink.ink2) : (ring.active ? ink.onAccent : ink.ink);
          ui::Child glyph;
          if (ring.item.logo) {
            glyph = logoMark(size * 0.62, ring.active || press.hovered ? ink.ink : ink.ink2);
          } else {
            auto icon =
                std::make_shared<vendrel::AppIcon>(iconNamed(ring.item.icon), ring.active ? 18 : 18.4);
            icon->color = kit(iconColor);
            icon->filled = ring.active;
            glyph = icon;
          }
          ui::BoxDecoration disc;
          disc.radius = ui::Radius::all(size / 2);
          if (ring.item.logo) {
            if (press.hovered || press.pressed) disc.fill = ink.paper2;
          } else if (ring.active) {
            disc.fill = plain ? ink.paper3 : ink.accent;
          } else {
            if (press.hovered || press.pressed)
              disc.fill = ink.paper2;
            else if (!plain)
              disc.fill = ink.bg;
            disc.borderColor = plain ? ink.border : ink.borderStrong;
            disc.borderWidth = ink.line;
          }
          ui::Child face = std::make_shared<ui::SizedBox>(
              size, size, std::make_shared<ui::DecoratedBox>(disc, std::make_shared<ui::Center>(glyph)));
          ui::Children layers{face};
          if (auto text = badgeText(ring.item.badge)) {
            ui::BoxDecoration pill;
            pill.fill = ink.danger;
            pill.radius = ui::Radius::all(10);
            pill.borderColor = ink.bg;
            pill.borderWidth = 2;
            ui::TextStyle style = ink.text("xs", ui::Color{1, 1, 1, 1}, "bold");
            style.size = 12;
            style.height = 1.15;
            auto badge = std::make_shared<ui::ConstrainedBox>(
                ui::Constraints{20, ui::kInfinity, 20, 20},
                std::make_shared<ui::DecoratedBox>(
                    pill, std::make_shared<ui::Padding>(
                              ui::EdgeInsets::symmetric(5, 0),
                              std::make_shared<ui::Center>(std::make_shared<ui::Text>(*text, style)))));
            auto placed = std::make_shared<ui::Positioned>(
                ui::keyed("badge-" + ring.item.id, std::make_shared<ui::ExcludeSemantics>(badge)));
            placed->top = -4.0;
            placed->right = -4.0;
            layers.push_back(placed);
          }
          auto stack = std::make_shared<ui::Stack>(layers);
          return std::make_shared<vendrel::VendrelFocusRing>(press.focused, size / 2, ring.active ? 3 : 2, 2,
                                                             kit(ink.ink), stack);
        });
    pressable->onTap = ring.onTap;
    std::string label = Words::instance().say(ring.item.label);
    if (ring.item.badge >= 1) label += ", " + *badgeText(ring.item.badge);
    pressable->semanticLabel = label;
    pressable->selected = ring.active;
    auto tipped = std::make_shared<HoverTip>(ring.item.label, pressable);
    tipped->beside = ring.rail;
    tipped->alignRight = ring.vertical;
    if (!ring.menu || !ring.item.hasMenu) return tipped;

    pressable->onMenu = [this] { openMenu(); };
    if (open_) rows_ = ring.menu(context, ring.item.id);
    vendrel::VendrelMenuStyle style{ink.rem(12.5), ink.rem(15),
                                    std::max(ink.rem(10), std::min(ink.rem(26), 600.0))};
    auto menu = std::make_shared<vendrel::VendrelMenu>(
        [pressable](ui::BuildContext&, const vendrel::VendrelTrigger&) -> ui::Child { return pressable; },
        open_, [this](bool open) { setState([&] { open_ = open; }); }, Words::instance().say(ring.item.label),
        style, rows_);
    menu->placement = ring.rail       ? vendrel::Placement::rightEnd
                      : ring.vertical ? vendrel::Placement::leftEnd
                                      : vendrel::Placement::topEnd;
    return menu;
  }

  void openMenu() {
    ui::Children rows = component().menu(context(), component().item.id);
    if (rows.empty()) return;
    setState([&] {
      rows_ = std::move(rows);
      open_ = true;
    });
  }

 private:
  bool open_ = false;
  ui::Children rows_;
};

}  // namespace

std::unique_ptr<ui::StateBase> NavRing::createState() const {
  return std::make_unique<NavRingState>();
}

}  // namespace core
