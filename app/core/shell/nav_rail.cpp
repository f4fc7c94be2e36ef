#include "app/core/shell/nav_rail.h"

#include "app/core/shell/shell_ink.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"

namespace core {

namespace ui = engine::ui;

namespace {

ui::Child container(const std::string& label, ui::Child child) {
  ui::SemanticsProperties properties;
  properties.role = ui::SemanticsRole::group;
  properties.label = label;
  properties.container = true;
  properties.explicitChildNodes = true;
  return std::make_shared<ui::Semantics>(properties, std::move(child));
}

}  // namespace

double NavRail::width(const ShellInk& ink) {
  return ink.railRing + 2 * ink.space(3);
}

ui::Child NavRail::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const ui::EdgeInsets safe = ui::MediaData::of(context).padding;
  auto ringFor = [&](const NavItem& item, const std::string& key) -> ui::Child {
    auto ring = std::make_shared<NavRing>(item, item.id == active, [go = onGo, id = item.id] { go(id); });
    ring->rail = true;
    ring->menu = menu;
    return ui::keyed(key, ring);
  };
  auto rule = [&] {
    return std::make_shared<ui::Padding>(
        ui::EdgeInsets::symmetric(0, ink.space(2)),
        std::make_shared<ui::SizedBox>(0.6 * ink.railRing, ink.line,
                                       std::make_shared<ui::ColoredBox>(ink.rule)));
  };
  ui::Children footRings;
  for (const NavItem& item : foot)
    footRings.push_back(ringFor(item, "rail-" + item.id));
  auto footColumn = std::make_shared<ui::Column>(footRings);
  footColumn->mainAxisSize = ui::MainAxisSize::min;
  footColumn->spacing = ink.space(2);

  // The circles' list fills the free height; until circles exist it stays empty.
  auto column = std::make_shared<ui::Column>(
      ui::Children{ringFor(home, "rail-home"), rule(),
                   std::make_shared<ui::Expanded>(
                       ui::keyed("rail-circles", std::make_shared<ui::SizedBox>(std::nullopt, std::nullopt))),
                   rule(), footColumn});
  auto padded = std::make_shared<ui::Padding>(
      ui::EdgeInsets{safe.left, safe.top + ink.space(3), 0, safe.bottom + ink.space(3)}, column);
  return container("Navigation", std::make_shared<ui::ColoredBox>(ink.bg, padded));
}

double NavPill::inset(const ShellInk& ink) {
  return ink.space(4);
}

double NavPill::clearance(const ShellInk& ink) {
  return ink.ring + 2 * (ink.space(2) + ink.hairline) + 2 * inset(ink);
}

double NavPill::railWidth(const ShellInk& ink) {
  return ink.ring + 2 * (ink.space(2) + ink.hairline) + 2 * ink.space(2);
}

double NavPill::railHeight(const ShellInk& ink, int rings) {
  return rings * ink.ring + (rings - 1) * ink.space(2) + 2 * (ink.space(2) + ink.hairline) + 2 * inset(ink);
}

ui::Child NavPill::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  ui::Children rings;
  for (const NavItem& item : items) {
    auto ring = std::make_shared<NavRing>(item, item.id == active, [tap = onTap, id = item.id] { tap(id); });
    ring->vertical = vertical;
    ring->menu = menu;
    rings.push_back(ui::keyed("nav-" + item.id, ring));
  }
  std::shared_ptr<ui::Flex> line;
  if (vertical) {
    line = std::make_shared<ui::Column>(rings);
    line->mainAxisSize = ui::MainAxisSize::min;
    line->spacing = ink.space(2);
  } else {
    line = std::make_shared<ui::Row>(rings);
    line->mainAxisAlignment = ui::MainAxisAlignment::spaceBetween;
  }
  ui::BoxDecoration shape;
  ui::Color fill = ink.bg;
  fill.a *= 0.94;
  shape.fill = fill;
  shape.radius = ui::Radius::all(ink.ring);
  shape.borderColor = ink.borderSubtle;
  shape.borderWidth = ink.hairline;
  auto body = std::make_shared<ui::DecoratedBox>(
      shape, std::make_shared<ui::ClipRRect>(
                 shape.radius,
                 std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(2) + ink.hairline), line)));
  ui::EdgeInsets margin = vertical ? ui::EdgeInsets{ink.space(2), inset(ink), ink.space(2), inset(ink)}
                                   : ui::EdgeInsets{inset(ink), 0, inset(ink), inset(ink)};
  return container("Navigation", std::make_shared<ui::Padding>(margin, body));
}

}  // namespace core
