#include "app/settings/kit/setting_row.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/settings/kit/page_text.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/kit/translated.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

ui::Child settingsIcon(const std::string& name, double size, std::optional<vendrel::Color> colour) {
  const auto* icon = corvel_icons::findLucideIcon(name);
  if (!icon) return make<ui::SizedBox>(size, size);
  auto view = make<vendrel::AppIcon>(*icon, size);
  view->color = colour;
  return view;
}

ui::Child settingsChevron(ui::BuildContext& context, double size) {
  const auto& t = vendrel::VendrelTheme::of(context);
  const auto* icon = corvel_icons::findLucideIcon("chevron-right");
  if (!icon) return make<ui::SizedBox>(size, size);
  auto chevron = make<vendrel::AppIcon>(*icon, size);
  chevron->color = t.color("app-ink-4");
  return make<ui::ExcludeSemantics>(chevron);
}

namespace {

// Recolours an app icon to the given colour, leaving other views alone.
ui::Child tinted(const ui::Child& icon, const vendrel::Color& colour, double size) {
  if (auto app = std::dynamic_pointer_cast<const vendrel::AppIcon>(icon)) {
    auto copy = make<vendrel::AppIcon>(app->icon, size);
    copy->color = colour;
    copy->filled = app->filled;
    return copy;
  }
  return icon;
}

// The width a row's main line was given, read by its value slot while the line lays it out: a line's
// children are measured without a bound on their width, and the value must keep to a share of it.
class LineWidth : public ui::RenderComponent {
 public:
  LineWidth(std::shared_ptr<double> width, ui::Child child)
      : RenderComponent({std::move(child)}), width(std::move(width)) {}
  std::shared_ptr<double> width;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    *width = c.maxWidth;
    ui::Size size = self.child(0).layout(c);
    self.child(0).setOffset({0, 0});
    return size;
  }
};

class HeldToShare : public ui::RenderComponent {
 public:
  HeldToShare(double share, std::shared_ptr<const double> width, ui::Child child)
      : RenderComponent({std::move(child)}), share(share), width(std::move(width)) {}
  double share;
  std::shared_ptr<const double> width;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    ui::Constraints held = c;
    if (*width < ui::kInfinity) {
      held.maxWidth = std::min(held.maxWidth, std::max(0.0, share * *width));
      held.minWidth = std::min(held.minWidth, held.maxWidth);
    }
    ui::Size size = self.child(0).layout(held);
    self.child(0).setOffset({0, 0});
    return size;
  }
};

// A title and a view set right after it with their first baselines level, as one inline run. The extra
// keeps its own width; the title wraps in what is left.
class TitleWithExtra : public ui::RenderComponent {
 public:
  TitleWithExtra(bool rtl, ui::Child title, ui::Child extra)
      : RenderComponent({std::move(title), std::move(extra)}), rtl(rtl) {}
  bool rtl;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    ui::Size extra = self.child(1).layout({0, c.maxWidth, 0, c.maxHeight});
    double room = c.maxWidth < ui::kInfinity ? std::max(0.0, c.maxWidth - extra.width) : ui::kInfinity;
    ui::Size title = self.child(0).layout({0, room, 0, c.maxHeight});
    double titleBase = self.child(0).firstBaseline();
    double extraBase = self.child(1).firstBaseline();
    // An extra without text sits with its bottom on the title's baseline.
    if (extraBase < 0) extraBase = extra.height;
    if (titleBase < 0) titleBase = title.height;
    double rise = std::max(0.0, extraBase - titleBase);
    double titleTop = rise, extraTop = titleBase + rise - extraBase;
    double width = title.width + extra.width;
    self.child(0).setOffset({rtl ? extra.width : 0, titleTop});
    self.child(1).setOffset({rtl ? 0 : title.width, extraTop});
    double height = std::max(titleTop + title.height, extraTop + extra.height);
    return c.constrain({width, height});
  }
  double baseline(const ui::RenderElement& self) const override {
    double b = self.child(0).firstBaseline();
    return b < 0 ? -1 : b + self.child(0).offset().y;
  }
};

}  // namespace

ui::Child SettingRow::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  const SettingsPaneScope* scope = SettingsPaneScope::maybeOf(context);
  double s = t.space(3);
  bool isOffRow = isOff();
  std::string shownTitle = tr(title);

  ui::Children line;
  if (icon) {
    if (scope) {
      double tile = t.lenOf("1.85rem");
      double scale = 1;
      try {
        scale = t.len("vendrel-radius-scale");
      } catch (const std::exception&) {
      }
      ui::BoxDecoration ground;
      ground.fill = ui::Brush{vendrel::toUi(iconWash ? *iconWash : settingsHueWash(t))};
      ground.radius = ui::Radius::all(t.lenOf("0.55rem") * std::max(0.0, scale));
      double glyph = t.lenOf("1.05rem");
      line.push_back(make<ui::SizedBox>(
          tile, tile, make<ui::DecoratedBox>(ground, make<ui::Center>(tinted(icon, settingsHue(t), glyph)))));
    } else {
      line.push_back(icon);
    }
    line.push_back(make<ui::SizedBox>(s, 0.0));
  }

  ui::Children texts;
  PageTextOptions titleStyle;
  titleStyle.weight = "medium";
  if (titleColor) titleStyle.color = *titleColor;
  ui::Child titleText = make<ui::Text>(shownTitle, pageText(t, "md", titleStyle));
  if (titleExtra) {
    auto styled = make<vendrel::VendrelDefaultTextStyle>(pageText(t, "md", titleStyle), titleExtra);
    titleText =
        make<TitleWithExtra>(vendrel::VendrelDirectionality::isRightToLeft(context), titleText, styled);
  }
  texts.push_back(titleText);
  if (detailView || !detail.empty()) {
    texts.push_back(make<ui::SizedBox>(0.0, t.lenOf("0.15rem")));
    if (detailView) {
      texts.push_back(detailView);
    } else {
      PageTextOptions o;
      o.height = "vendrel-leading-sm";
      o.color = t.color("app-ink-2");
      texts.push_back(make<ui::Text>(detail, pageText(t, "sm", o)));
    }
  }
  if (!offNote.empty()) {
    texts.push_back(make<ui::SizedBox>(0.0, t.lenOf("0.15rem")));
    PageTextOptions o;
    o.color = t.color("app-ink-3");
    o.italic = true;
    texts.push_back(make<ui::Text>(tr(offNote), pageText(t, "xs", o)));
  }
  auto column = make<ui::Column>(texts);
  column->crossAxisAlignment = ui::CrossAxisAlignment::start;
  column->mainAxisSize = ui::MainAxisSize::min;
  line.push_back(make<ui::Expanded>(column));
  auto lineWidth = std::make_shared<double>(ui::kInfinity);
  if (!value.empty()) {
    PageTextOptions o;
    o.color = t.color("app-ink-3");
    o.tabular = true;
    auto text = make<ui::Text>(value, pageText(t, "sm", o));
    text->options.maxLines = 1;
    text->options.ellipsis = true;
    text->options.align = ui::TextAlign::end;
    line.push_back(make<ui::SizedBox>(s, 0.0));
    line.push_back(make<HeldToShare>(kValueShare, lineWidth, text));
  }
  if (control && layout == SettingRowLayout::trailing) {
    line.push_back(make<ui::SizedBox>(s, 0.0));
    line.push_back(control);
  }
  if (onPress) {
    line.push_back(make<ui::SizedBox>(s, 0.0));
    line.push_back(settingsChevron(context));
  }
  ui::Child content = make<LineWidth>(lineWidth, make<ui::Row>(line));
  // The stacked layout is for rows without a press action: a pressable row shows no stacked control.
  if (control && layout == SettingRowLayout::stacked && !onPress) {
    auto stacked = make<ui::Column>(ui::Children{content, make<ui::SizedBox>(0.0, s), control});
    stacked->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    stacked->mainAxisSize = ui::MainAxisSize::min;
    content = stacked;
  }

  ui::Child row;
  if (onPress) {
    auto press = onPress;
    auto menu = onMenu ? onMenu : (pressOnMenu ? onPress : nullptr);
    auto pressable = make<vendrel::VendrelPressable>(
        [content, s](ui::BuildContext& ctx, const vendrel::PressState& state) -> ui::Child {
          const auto& tk = vendrel::VendrelTheme::of(ctx);
          ui::BoxDecoration ground;
          if (state.pressed) ground.fill = ui::Brush{uiColor(tk, "app-paper-3")};
          auto box = make<ui::DecoratedBox>(ground, make<ui::Padding>(ui::EdgeInsets::all(s), content));
          return make<vendrel::VendrelFocusRing>(state.focused, tk.radius("sm"), -3, 2, std::nullopt, box);
        });
    if (!isOffRow) pressable->onTap = press;
    if (!isOffRow) pressable->onMenu = menu;
    pressable->semanticLabel = shownTitle;
    row = pressable;
  } else {
    row = make<ui::Padding>(ui::EdgeInsets::all(s), content);
    if (isOffRow) row = make<ui::ExcludeSemantics>(row);
  }
  if (isOffRow) row = make<ui::Opacity>(0.5, row);
  return make<SettingsFindableMark>(shownTitle, row);
}

ui::Child SettingRowBox::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  return make<ui::Padding>(ui::EdgeInsets::all(t.space(3)), child);
}

ui::Child SettingsFootnote::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  PageTextOptions o;
  o.height = "vendrel-leading-sm";
  o.color = t.color("app-ink-3");
  return make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(2), 0),
                           make<ui::Text>(text, pageText(t, "sm", o)));
}

}  // namespace settings
