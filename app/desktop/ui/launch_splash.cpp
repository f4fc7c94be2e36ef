#include "app/desktop/ui/launch_splash.h"

#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/core/state/zelko_typography.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_progress_bar.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

ui::Child appMark(double side) {
  ui::BoxDecoration look;
  look.radius = ui::Radius::all(side * 0.22);
  look.fill = ui::Brush{ui::Color{0, 0, 0, 1}};
  auto square = make<ui::SizedBox>(
      side, side,
      make<ui::DecoratedBox>(look, make<ui::Center>(settings::settingsIcon("message-circle", side * 0.5,
                                                                           vendrel::Color{1, 1, 1, 1}))));
  ui::SemanticsProperties properties;
  properties.role = ui::SemanticsRole::image;
  properties.label = "Corvel";
  return make<ui::Semantics>(properties, make<ui::ExcludeSemantics>(square));
}

namespace {

class SplashState : public ui::State<LaunchSplash> {
 public:
  void initState() override {
    listening_ = component().note->listen([this] { setState([] {}); });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const SplashNote& note = component().note->value();
    settings::PageTextOptions wordsOptions;
    wordsOptions.color = tokens.color("app-ink-2");
    wordsOptions.weight = "medium";
    auto words = make<ui::Text>(note.words, settings::pageText(tokens, "sm", wordsOptions));
    words->options.align = ui::TextAlign::center;
    ui::Child bar;
    if (note.progress) {
      auto progress = make<vendrel::VendrelProgressBar>(*note.progress * 100, "Downloading the update");
      progress->size = vendrel::VendrelProgressBarSize::md;
      progress->tone = vendrel::VendrelProgressBarTone::accent;
      bar = progress;
    }
    auto barBox = make<ui::SizedBox>(tokens.lenOf("10rem"), tokens.lenOf("0.375rem"), bar);
    auto column = make<ui::Column>(ui::Children{appMark(tokens.lenOf("6rem")),
                                                make<ui::SizedBox>(std::nullopt, tokens.space(6)), words,
                                                make<ui::SizedBox>(std::nullopt, tokens.space(4)), barBox});
    column->mainAxisSize = ui::MainAxisSize::min;
    column->crossAxisAlignment = ui::CrossAxisAlignment::center;
    ui::BoxDecoration paper;
    paper.fill = ui::Brush{settings::uiColor(tokens, "vendrel-bg")};
    return make<ui::DecoratedBox>(paper, make<ui::Center>(column));
  }

 private:
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> LaunchSplash::createState() const {
  return std::make_unique<SplashState>();
}

ui::Child splashApp(std::shared_ptr<const vendrel::TokenSheet> sheet, core::AppState& state,
                    SplashNotifier& note) {
  auto typography = core::zelkoTypography(state.choice("emoji", "system"));
  return make<vendrel::VendrelTheme>(std::nullopt, std::move(sheet), core::zelkoAttrs(state, "desktop"),
                                     std::move(typography), make<LaunchSplash>(note));
}

}  // namespace desktop
