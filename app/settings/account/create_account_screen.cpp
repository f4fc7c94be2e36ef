#include "app/settings/account/create_account_screen.h"

#include "app/core/shell/page_push.h"
#include "app/core/state/app_state.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/account_views.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/kit_extras.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/services/usage_views.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ui::Child headed(ui::BuildContext& context, std::shared_ptr<PaneSection> section, const std::string& header,
                 bool problem) {
  // The section's header line: the problem in the danger colour, or the plain hint.
  const auto& tokens = vendrel::VendrelTheme::of(context);
  PageTextOptions options;
  options.color = problem ? AppColors::danger(tokens) : tokens.color("app-ink-3");
  options.height = "vendrel-leading-sm";
  auto line = make<ui::Text>(header, pageText(tokens, "sm", options));
  auto column = make<ui::Column>(ui::Children{
      make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(3), 0), ui::keyed("account-header", line)),
      section});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  return column;
}

std::shared_ptr<SettingRow> actionRow(const std::string& title, const std::string& icon,
                                      std::function<void()> onPress) {
  auto row = make<SettingRow>(title);
  row->icon = settingsIcon(icon);
  row->onPress = std::move(onPress);
  return row;
}

class CreateAccountState : public ui::State<CreateAccountScreen> {
 public:
  void initState() override {
    const auto& screen = component();
    model_.emplace(screen.start, screen.draft ? *screen.draft : screen.account->draft(), screen.wordsLater,
                   screen.seed);
    for (std::size_t i = 0; i < three_.size(); ++i) {
      three_[i].addListener([this, i] { model_->three[i] = three_[i].text(); });
    }
  }

  ui::Child build(ui::BuildContext& context) override {
    CreateAccountModel& m = *model_;
    ui::Children children;
    std::string title;
    switch (m.step()) {
      case CreateStep::password:
        title = "Create an account";
        passwordStep(context, children);
        break;
      case CreateStep::words:
        title = "Your recovery words";
        wordsStep(context, children);
        break;
      case CreateStep::confirm:
        title = "Check your words";
        confirmStep(context, children);
        break;
      case CreateStep::working:
        title = "Create an account";
        workingStep(context, children);
        break;
      case CreateStep::done:
        title = "Your account";
        doneStep(context, children);
        break;
    }
    return make<services::UsageScreen>(std::string("account/create/") + createStepName(m.step()),
                                       make<AccountPage>(title, std::move(children)));
  }

 private:
  void passwordStep(ui::BuildContext& context, ui::Children& children) {
    auto section = make<PaneSection>(
        "Choose a password",
        ui::Children{accountField(password_, "Password", "Password", {true, "new-password", {}, {}}),
                     accountField(again_, "The same again", "The same password again",
                                  {true, "new-password", {}, [this](const std::string&) { toWords(); }})});
    section->note =
        "With your username and this password you can sign in on another device. Make it long: anyone who "
        "got hold of your backup could try passwords against it.";
    children.push_back(headed(context, section, model_->header(), model_->problem().has_value()));
    children.push_back(accountGap(context, 8));
    children.push_back(accountButton("Next", "arrow-right", [this] { toWords(); }));
  }

  void wordsStep(ui::BuildContext& context, ui::Children& children) {
    auto section =
        make<PaneSection>("Write these down",
                          ui::Children{make<SettingRowBox>(make<RecoveryWordsGrid>(model_->draft().words))});
    section->note =
        "On paper, in this order, and keep it somewhere safe. These 12 words are your account: with them you "
        "can sign in without your password, and nobody can give them back to you if they are lost.";
    children.push_back(section);
    children.push_back(accountGap(context, 6));
    children.push_back(make<SettingsCallout>(
        "shield-check",
        "Never type them into a website or tell them to anyone. Corvel will never ask for them except here, "
        "to sign in."));
    children.push_back(accountGap(context, 8));
    const bool later = model_->wordsLater();
    children.push_back(
        ui::keyed("words-written", accountButton("I've written them down", later ? "check" : "arrow-right",
                                                 [this] { follow(model_->written()); })));
    if (later) {
      children.push_back(accountGap(context, 2));
      children.push_back(ui::keyed("words-later", accountButton(
                                                      "Skip, do this later", "clock",
                                                      [this] {
                                                        setWordsLater(true);
                                                        close();
                                                      },
                                                      false)));
    }
  }

  void confirmStep(ui::BuildContext& context, ui::Children& children) {
    CreateAccountModel& m = *model_;
    const auto& tokens = vendrel::VendrelTheme::of(context);
    if (!m.typed()) {
      const auto& order = m.shuffled();
      // The chips flow in as many columns as the grid has, so they line up under it.
      ui::Children chipRows;
      const std::size_t perRow = 4;
      for (std::size_t start = 0; start < order.size(); start += perRow) {
        ui::Children chips;
        for (std::size_t i = start; i < start + perRow; ++i) {
          if (i > start) chips.push_back(make<ui::SizedBox>(tokens.space(2), std::nullopt));
          if (i >= order.size()) {
            chips.push_back(make<ui::Expanded>(make<ui::SizedBox>(std::nullopt, std::nullopt)));
            continue;
          }
          const int index = static_cast<int>(i);
          chips.push_back(make<ui::Expanded>(ui::keyed(
              "chip-" + std::to_string(index), make<WordChip>(
                                                   order[i], [this, index] { tap(index); }, m.used(index)))));
        }
        if (!chipRows.empty()) chipRows.push_back(make<ui::SizedBox>(std::nullopt, tokens.space(2)));
        chipRows.push_back(make<ui::Row>(std::move(chips)));
      }
      auto chipColumn = make<ui::Column>(std::move(chipRows));
      chipColumn->mainAxisSize = ui::MainAxisSize::min;
      chipColumn->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
      auto inner = make<ui::Column>(
          ui::Children{make<RecoveryWordsGrid>(m.tappedWords()), accountGap(context, 4), chipColumn});
      inner->mainAxisSize = ui::MainAxisSize::min;
      inner->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
      auto section = make<PaneSection>("Tap them in order", ui::Children{make<SettingRowBox>(inner)});
      children.push_back(headed(context, section, m.header(), m.problem().has_value()));
    } else {
      ui::Children rows;
      const auto& asked = m.asked();
      for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::string label = "Word " + std::to_string(asked[i] + 1);
        rows.push_back(accountField(three_[i], label, label));
      }
      auto section = make<PaneSection>("Type three of them", std::move(rows));
      children.push_back(headed(context, section, m.header(), m.problem().has_value()));
    }
    children.push_back(accountGap(context, 3));
    auto flip = m.typed() ? actionRow("Tap all twelve instead", "pencil",
                                      [this] { update([this] { model_->flipTyped(); }); })
                          : actionRow("Type three of them instead", "pencil-line",
                                      [this] { update([this] { model_->flipTyped(); }); });
    auto again = actionRow("See the words again", "rotate-ccw",
                           [this] { update([this] { model_->seeWordsAgain(); }); });
    auto skip = actionRow("Skip this check", "chevron-right", [this] { follow(model_->skipCheck()); });
    skip->detail = "See your words again any time in Settings \u203a Me";
    children.push_back(make<PaneSection>(
        "", ui::Children{ui::keyed("flip-check", flip), again, ui::keyed("skip-word-check", skip)}));
    children.push_back(accountGap(context, 8));
    std::function<void()> create;
    if (m.confirmed()) create = [this] { follow(model_->make()); };
    children.push_back(ui::keyed(
        "create-account", accountButton(m.wordsLater() ? "Done" : "Create my account", "check", create)));
  }

  void workingStep(ui::BuildContext& context, ui::Children& children) {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    PageTextOptions big;
    big.weight = "medium";
    PageTextOptions small;
    small.color = tokens.color("app-ink-3");
    auto first = make<ui::Text>("Sealing your backup\u2026", pageText(tokens, "lg", big));
    first->options.align = ui::TextAlign::center;
    auto second = make<ui::Text>("Your password is stretched on this device first; it takes a moment.",
                                 pageText(tokens, "sm", small));
    second->options.align = ui::TextAlign::center;
    children.push_back(accountGap(context, 10));
    children.push_back(first);
    children.push_back(accountGap(context, 2));
    children.push_back(second);
  }

  void doneStep(ui::BuildContext& context, ui::Children& children) {
    auto copy = actionRow("Copy address", "copy", [this] { copyAddress(); });
    auto section = make<PaneSection>("Your account is ready",
                                     ui::Children{make<AddressBlock>(model_->draft().address), copy});
    section->note =
        "This is its address. It is yours alone, and it is the same in any wallet that takes your recovery "
        "words.";
    children.push_back(section);
    children.push_back(accountGap(context, 8));
    if (model_->fresh()) {
      children.push_back(ui::keyed("start-as-account", accountButton("Start Corvel as your account",
                                                                     "rotate-ccw", [this] { restart(); })));
    } else {
      children.push_back(ui::keyed("start-as-account", accountButton("Done", "check", [this] { close(); })));
    }
  }

  void update(const std::function<void()>& change) {
    setState([&change] { change(); });
  }

  void toWords() {
    update([this] { model_->toWords(password_.text(), again_.text()); });
  }

  void tap(int index) {
    update([this, index] { model_->tap(index); });
  }

  void follow(CreateOutcome outcome) {
    switch (outcome) {
      case CreateOutcome::stay:
        setState();
        return;
      case CreateOutcome::close:
        if (model_->wordsLater()) setWordsLater(false);
        close();
        return;
      case CreateOutcome::work:
        setState();
        create();
        return;
    }
  }

  void create() {
    std::weak_ptr<int> life = this->life();
    auto account = component().account;
    base::Task<bool> work = account->create(model_->draft(), password_.text());
    work.whenDone([this, life, work] {
      if (life.expired() || !mounted()) return;
      std::optional<bool> fresh;
      std::optional<std::string> message;
      try {
        fresh = work.result();
      } catch (const net::AccountError& error) {
        message = error.what();
      } catch (...) {
      }
      setState([&] {
        if (fresh) {
          model_->created(*fresh);
        } else {
          model_->failed(message);
        }
      });
    });
  }

  void restart() {
    std::weak_ptr<int> life = this->life();
    base::Task<bool> work = component().account->restart();
    work.whenDone([this, life, work] {
      bool restarted = false;
      try {
        restarted = work.result();
      } catch (...) {
      }
      if (restarted || life.expired() || !mounted()) return;
      core::push(context(), [](ui::BuildContext&) { return restartPage(); });
    });
  }

  void copyAddress() {
    root().host().setClipboardText(model_->draft().address);
    try {
      vendrel::VendrelToast::of(context()).toast(make<ui::Text>("Address copied"));
    } catch (const std::logic_error&) {
      // No toast host above this page: the copy still happened.
    }
  }

  void setWordsLater(bool on) {
    if (auto* state = core::AppState::maybeOf(context())) state->setFlag("words_later", on);
  }

  void close() {
    if (auto* navigator = ui::Navigator::maybeOf(context()); navigator && navigator->canPop())
      navigator->pop();
  }

  std::optional<CreateAccountModel> model_;
  ui::TextEditingController password_, again_;
  std::array<ui::TextEditingController, 3> three_;
};

}  // namespace

std::unique_ptr<ui::StateBase> CreateAccountScreen::createState() const {
  return std::make_unique<CreateAccountState>();
}

}  // namespace settings
