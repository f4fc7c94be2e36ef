#include "app/settings/account/account_views.h"

#include <algorithm>
#include <cmath>

#include "app/core/shell/zelko_page.h"
#include "app/settings/account/account_text.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/kit_extras.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/lock/lock_button.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

ui::Child accountGap(ui::BuildContext& context, int step) {
  return make<ui::SizedBox>(std::nullopt, vendrel::VendrelTheme::of(context).space(step));
}

ui::Child accountField(ui::TextEditingController& controller, const std::string& placeholder,
                       const std::string& label, AccountFieldOptions options) {
  auto input = make<vendrel::VendrelInput>(
      vendrel::VendrelFieldSize::md,
      options.secret ? vendrel::VendrelInputType::password : vendrel::VendrelInputType::text);
  input->controller = &controller;
  input->placeholder = placeholder;
  input->semanticLabel = label;
  input->autocomplete = options.autofill;
  input->capitalization = ui::TextCapitalization::none;
  input->keyboardType = options.keyboard;
  input->onSubmitted = std::move(options.onSubmitted);
  return make<SettingRowBox>(input);
}

ui::Child accountProblem(ui::BuildContext& context, const std::optional<std::string>& text) {
  if (!text) return make<ui::SizedBox>(0.0, 0.0);
  const auto& tokens = vendrel::VendrelTheme::of(context);
  PageTextOptions options;
  options.color = AppColors::danger(tokens);
  options.height = "vendrel-leading-sm";
  return make<ui::Text>(*text, pageText(tokens, "sm", options));
}

ui::Child AccountPage::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto& media = ui::MediaData::of(context);
  auto column = make<ui::Column>(children);
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  auto list =
      make<ui::ScrollView>(make<ui::Padding>(ui::EdgeInsets{tokens.space(4), tokens.space(4), tokens.space(4),
                                                            tokens.space(8) + media.padding.bottom},
                                             column));
  auto body = make<SettingsPaneScope>(std::make_shared<SettingsFinder>(), false, std::nullopt, list);
  auto page = make<core::ZelkoPage>(title, body);
  page->back = true;
  return page;
}

int recoveryGridColumns(double width, double columnLength) {
  if (columnLength <= 0) return 2;
  return std::clamp(static_cast<int>(std::floor(width / columnLength)), 2, 4);
}

ui::Child RecoveryWordsGrid::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  // The page's margins, the card's and the row's: what is left of the window for the cells.
  const double available =
      width.value_or(ui::MediaData::of(context).size.width - 2 * (tokens.space(4) + tokens.space(3) * 2));
  const int columns = recoveryGridColumns(available, tokens.lenOf("9rem"));
  const double spacing = tokens.space(2);
  PageTextOptions numberOptions;
  numberOptions.mono = true;
  numberOptions.color = tokens.color("app-ink-3");
  PageTextOptions wordOptions;
  wordOptions.mono = true;
  wordOptions.weight = "medium";
  ui::Children rows;
  for (std::size_t start = 0; start < words.size(); start += static_cast<std::size_t>(columns)) {
    ui::Children cells;
    for (std::size_t i = start; i < start + static_cast<std::size_t>(columns); ++i) {
      if (i > start) cells.push_back(make<ui::SizedBox>(spacing, std::nullopt));
      if (i >= words.size()) {
        cells.push_back(make<ui::Expanded>(make<ui::SizedBox>(std::nullopt, std::nullopt)));
        continue;
      }
      auto word = make<ui::Text>(words[i], pageText(tokens, "md", wordOptions));
      word->options.maxLines = 1;
      word->options.ellipsis = true;
      auto cell = make<ui::Row>(ui::Children{
          make<ui::SizedBox>(tokens.lenOf("1.6rem"), std::nullopt,
                             make<ui::Text>(std::to_string(i + 1), pageText(tokens, "xs", numberOptions))),
          make<ui::Expanded>(word)});
      ui::BoxDecoration look;
      look.radius = ui::Radius::all(tokens.radius("md"));
      look.fill = ui::Brush{uiColor(tokens, "app-paper-3")};
      cells.push_back(make<ui::Expanded>(make<ui::DecoratedBox>(
          look, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), tokens.space(2)), cell))));
    }
    if (!rows.empty()) rows.push_back(make<ui::SizedBox>(std::nullopt, spacing));
    rows.push_back(make<ui::Row>(std::move(cells)));
  }
  auto column = make<ui::Column>(std::move(rows));
  column->mainAxisSize = ui::MainAxisSize::min;
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return column;
}

ui::Child WordChip::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const std::string text = word;
  const bool isUsed = used;
  auto pressable = make<vendrel::VendrelPressable>(
      [&tokens, text, isUsed](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        PageTextOptions options;
        options.mono = true;
        ui::BoxDecoration look;
        look.radius = ui::Radius::all(tokens.radius("full"));
        look.borderColor = uiColor(tokens, "app-rule");
        look.borderWidth = 1;
        if (press.pressed) look.fill = ui::Brush{uiColor(tokens, "app-paper-3")};
        auto label = make<ui::Center>(make<ui::Text>(text, pageText(tokens, "md", options)));
        return make<ui::Opacity>(
            isUsed ? 0.3 : 1.0,
            make<ui::DecoratedBox>(
                look, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(2)), label)));
      });
  if (!used) pressable->onTap = onTap;
  pressable->haptic = vendrel::HapticKind::light;
  pressable->semanticLabel = word;
  return pressable;
}

ui::Child AddressBlock::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  PageTextOptions lead;
  lead.mono = true;
  lead.color = tokens.color("app-ink-3");
  PageTextOptions groups;
  groups.mono = true;
  groups.weight = "medium";
  auto groupStyle = pageText(tokens, "lg", groups);
  groupStyle.height = 1.5;
  auto leadStyle = pageText(tokens, "lg", lead);
  leadStyle.height = 1.5;
  auto row =
      make<ui::Row>(ui::Children{make<ui::Text>("0x ", leadStyle),
                                 make<ui::Flexible>(make<ui::Text>(addressLines(address), groupStyle))});
  row->crossAxisAlignment = ui::CrossAxisAlignment::start;
  ui::SemanticsProperties properties;
  properties.label = "Address " + address;
  return make<ui::Semantics>(properties, make<SettingRowBox>(make<ui::ExcludeSemantics>(row)));
}

std::shared_ptr<ui::StatelessComponent> accountButton(const std::string& label, const std::string& icon,
                                                      std::function<void()> onTap, bool primary) {
  auto button = make<LockButton>(label, icon, primary);
  button->onTap = std::move(onTap);
  return button;
}

ui::Child dangerRowIcon(ui::BuildContext& context, const std::string& name) {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  return make<ui::SizedBox>(18.0, 18.0, settingsIcon(name, 18, AppColors::danger(tokens)));
}

ui::Child restartPage() {
  ui::Children children;
  children.push_back(make<SettingsCallout>(
      "rotate-ccw", "Corvel could not start again by itself. Quit it and open it again to finish."));
  return make<AccountPage>("Start again", std::move(children));
}

}  // namespace settings
