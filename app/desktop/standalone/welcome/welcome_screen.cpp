#include "app/desktop/standalone/welcome/welcome_screen.h"

#include "app/core/shell/page_push.h"
#include "app/core/shell/show_choices.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/desktop/standalone/welcome/welcome_model.h"
#include "app/desktop/ui/launch_splash.h"
#include "app/settings/account/create_account_screen.h"
#include "app/settings/account/sign_in_screen.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/kit_extras.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "app/settings/lock/lock_button.h"
#include "app/settings/services/analytics.h"
#include "app/settings/services/usage_views.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace desktop {

namespace ui = engine::ui;
using settings::pageText;
using settings::PageTextOptions;
using settings::uiColor;
using vendrel::make;

namespace {

ui::Child gap(const vendrel::Tokens& tokens, int step) {
  return make<ui::SizedBox>(std::nullopt, tokens.space(step));
}

ui::Child rule(const vendrel::Tokens& tokens) {
  ui::BoxDecoration look;
  look.fill = ui::Brush{uiColor(tokens, "app-rule")};
  return make<ui::SizedBox>(std::nullopt, 1.0, make<ui::DecoratedBox>(look, nullptr));
}

std::shared_ptr<settings::LockButton> wideButton(const std::string& label, const std::string& icon,
                                                 std::function<void()> onTap, bool primary) {
  auto button = make<settings::LockButton>(label, icon, primary);
  button->onTap = std::move(onTap);
  return button;
}

class WelcomeState : public ui::State<StandaloneWelcome> {
 public:
  void initState() override {
    std::weak_ptr<int> life = this->life();
    WelcomeFlow::Hooks hooks;
    hooks.shown = [this, life] { return !life.expired() && mounted(); };
    hooks.changed = [this, life] {
      if (!life.expired() && mounted()) setState([] {});
    };
    hooks.toast = [this, life](std::string text) {
      if (!life.expired() && mounted()) core::toast(context(), text);
    };
    auto profile = component().profile;
    hooks.showWords = [this, life, profile](net::AccountDraft draft) {
      // The app's navigator when the welcome is gone by now, else the one it is on.
      ui::NavigatorState* navigator = core::rootNavigator().currentState<ui::NavigatorState>();
      ui::BuildContext* from = navigator ? &navigator->context() : nullptr;
      if (!life.expired() && mounted())
        if (auto* own = ui::Navigator::maybeOf(context())) {
          navigator = own;
          from = &context();
        }
      if (!navigator) return;
      auto screen = make<settings::CreateAccountScreen>(profile->accountScreens(),
                                                        settings::CreateStep::words, draft, true);
      core::pushOn(*navigator, *from, [screen](ui::BuildContext&) -> ui::Child { return screen; });
    };
    hooks.done = [this, life] {
      if (!life.expired() && mounted() && component().done) component().done();
    };
    hooks.record = [](std::string event, base::OrderedJson properties) {
      services::Analytics::instance().capture(event, std::move(properties));
    };
    flow_ = std::make_shared<WelcomeFlow>(*component().profile, std::move(hooks));
    listening_ = component().profile->listen([this] { setState([] {}); });
    component().profile->wake();
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    ui::Children children;
    children.push_back(make<ui::Align>(ui::Alignment{-1, 0}, appMark(tokens.lenOf("2.75rem"))));
    children.push_back(gap(tokens, 4));
    PageTextOptions titleOptions;
    titleOptions.weight = "bold";
    ui::SemanticsProperties heading;
    heading.role = ui::SemanticsRole::heading;
    heading.label = "Corvel";
    children.push_back(make<ui::Semantics>(heading, make<ui::ExcludeSemantics>(make<ui::Text>(
                                                        "Corvel", pageText(tokens, "2xl", titleOptions)))));
    children.push_back(gap(tokens, 2));
    PageTextOptions introOptions;
    introOptions.color = tokens.color("app-ink-2");
    children.push_back(
        make<ui::Text>(settings::tr("Pick a username. It is how people find you, and the name they see."),
                       pageText(tokens, "md", introOptions)));
    children.push_back(gap(tokens, 6));

    auto* state = core::AppState::maybeOf(context);
    if (auto note = welcomeNote(state ? state->choice("acct_note", "") : std::string())) {
      children.push_back(ui::keyed("welcome-note", make<settings::SettingsCallout>("info", *note)));
      children.push_back(gap(tokens, 4));
    }
    children.push_back(usernameSection(context, tokens));
    children.push_back(gap(tokens, 6));
    std::function<void()> go;
    if (flow_->mainEnabled()) go = [this] { start(); };
    auto main = wideButton(flow_->mainLabel(), "arrow-right", go, true);
    children.push_back(ui::keyed("welcome-continue", main));

    if (flow_->signInShown()) {
      children.push_back(gap(tokens, 8));
      children.push_back(rule(tokens));
      children.push_back(gap(tokens, 6));
      PageTextOptions headOptions;
      headOptions.weight = "semibold";
      children.push_back(make<ui::Text>("Already have an account?", pageText(tokens, "md", headOptions)));
      children.push_back(gap(tokens, 1));
      PageTextOptions lineOptions;
      lineOptions.color = tokens.color("app-ink-3");
      children.push_back(make<ui::Text>("Sign in with your username and password, or your recovery words.",
                                        pageText(tokens, "sm", lineOptions)));
      children.push_back(gap(tokens, 4));
      std::function<void()> signIn;
      if (flow_->signInEnabled()) signIn = [this] { openSignIn(); };
      children.push_back(ui::keyed("welcome-sign-in", wideButton("Sign in", "key-round", signIn, false)));
    }

    auto column = make<ui::Column>(std::move(children));
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    ui::Constraints narrow;
    narrow.maxWidth = tokens.lenOf("36rem");
    auto centred = make<ui::Center>(make<ui::ConstrainedBox>(
        narrow, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(6), tokens.space(10)), column)));
    ui::BoxDecoration paper;
    paper.fill = ui::Brush{uiColor(tokens, "vendrel-bg")};
    return make<services::UsageScreen>("welcome",
                                       make<ui::DecoratedBox>(paper, make<ui::ScrollView>(centred)));
  }

 private:
  ui::Child usernameSection(ui::BuildContext& context, const vendrel::Tokens& tokens) {
    auto input = make<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md, vendrel::VendrelInputType::text);
    input->controller = &username_;
    input->placeholder = "Username";
    input->semanticLabel = settings::tr("Username");
    input->autocomplete = "username";
    input->capitalization = ui::TextCapitalization::none;
    input->onSubmitted = [this](const std::string&) { start(); };
    ui::Children rows{ui::keyed("welcome-username", make<settings::SettingRowBox>(input))};
    auto section = make<settings::PaneSection>(std::string(), std::move(rows));
    if (!flow_->error()) return section;
    PageTextOptions errorOptions;
    errorOptions.color = settings::AppColors::danger(tokens);
    ui::SemanticsProperties live;
    live.liveRegion = ui::LiveRegion::polite;
    live.label = *flow_->error();
    auto error = make<ui::Semantics>(live, make<ui::ExcludeSemantics>(make<ui::Text>(
                                               *flow_->error(), pageText(tokens, "sm", errorOptions))));
    auto column = make<ui::Column>(ui::Children{error, gap(tokens, 2), section});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    (void)context;
    return column;
  }

  void start() {
    // Enter in the field goes even before the greeting; only a running attempt stops it.
    if (flow_->busy()) return;
    base::Task<void> running = flow_->go(username_.text());
    (void)running;
  }

  void openSignIn() {
    auto screen = make<settings::SignInScreen>(component().profile->accountScreens());
    core::push(context(), [screen](ui::BuildContext&) -> ui::Child { return screen; });
  }

  std::shared_ptr<WelcomeFlow> flow_;
  core::Notifier::Listening listening_;
  ui::TextEditingController username_;
};

}  // namespace

std::unique_ptr<ui::StateBase> StandaloneWelcome::createState() const {
  return std::make_unique<WelcomeState>();
}

}  // namespace desktop
