#include "app/settings/account/account_section.h"

#include "app/core/shell/page_push.h"
#include "app/core/shell/show_choices.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/account_views.h"
#include "app/settings/account/create_account_screen.h"
#include "app/settings/account/devices_model.h"
#include "app/settings/account/devices_screen.h"
#include "app/settings/account/password_screens.h"
#include "app/settings/account/sign_in_screen.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "base/clock.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

void open(ui::BuildContext& context, ui::Child screen) {
  core::push(context, [screen](ui::BuildContext&) { return screen; });
}

class AccountSectionState : public ui::State<AccountSection> {
 public:
  void initState() override {
    changes_ = component().account->watch([this] {
      if (mounted()) setState([] {});
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    auto& account = component().account;
    follow(account->strangers());
    const AccountFacts facts = account->facts();
    const AccountSectionSpec spec = accountSectionOf(facts);
    const std::int64_t now = base::Clock::current().epochMs();
    ui::Children rows;
    for (const auto& rowSpec : spec.rows) {
      if (rowSpec.action == AccountAction::devices) {
        if (auto moved = movedRow(now)) rows.push_back(moved);
        if (auto stranger = strangerRow(now)) rows.push_back(stranger);
      }
      rows.push_back(ui::keyed(rowSpec.key, rowOf(rowSpec, facts)));
    }
    auto section = make<PaneSection>("Account", std::move(rows));
    section->note = spec.note;
    if (!spec.header) return section;
    auto header = make<ui::Padding>(ui::EdgeInsets{tokens.space(2), 0, tokens.space(2), tokens.space(2)},
                                    make<ui::Text>(tr(*spec.header), pageText(tokens, "sm")));
    auto column = make<ui::Column>(ui::Children{header, section});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

 private:
  // The stranger row follows the watch's list, which may start after the section is first shown.
  void follow(net::StrangerDevices* strangers) {
    if (strangers == followed_) return;
    followed_ = strangers;
    strangerChanges_ = strangers ? strangers->changed().listen([this](const int&) {
      if (mounted()) setState([] {});
    })
                                 : base::Subscription();
  }

  std::shared_ptr<SettingRow> rowOf(const AccountRowSpec& spec, const AccountFacts& facts) {
    auto row = make<SettingRow>(spec.title);
    row->icon = settingsIcon(spec.icon);
    row->detail = spec.detail;
    if (spec.copy && facts.address) row->control = make<AddressCopyButton>(*facts.address);
    auto account = component().account;
    switch (spec.action) {
      case AccountAction::signInAsPhone:
        row->onPress = [this, account, name = facts.phoneUsername] {
          open(context(), make<SignInScreen>(account, name));
        };
        break;
      case AccountAction::signIn:
        row->onPress = [this, account] { open(context(), make<SignInScreen>(account)); };
        break;
      case AccountAction::create:
        row->onPress = [this, account] {
          open(context(), make<CreateAccountScreen>(account, CreateStep::password));
        };
        break;
      case AccountAction::listAgain:
        row->onPress = [this, account] { open(context(), make<ListHereAgainScreen>(account)); };
        break;
      case AccountAction::password:
        row->onPress = [this, account] { open(context(), make<ChangePasswordScreen>(account)); };
        break;
      case AccountAction::words:
        row->onPress = [this, account] { open(context(), make<ShowWordsScreen>(account)); };
        break;
      case AccountAction::devices:
        row->onPress = [this, account] { open(context(), make<DevicesScreen>(account)); };
        break;
      case AccountAction::signOut:
        row->onPress = [this, account] { askSignOut(context(), account, life()); };
        break;
      case AccountAction::none:
        break;
    }
    return row;
  }

  ui::Child movedRow(std::int64_t now) {
    const auto moved = component().account->movedAt();
    if (!moved) return nullptr;
    auto row = make<SettingRow>("Your account moved to new keys");
    row->icon = dangerRowIcon(context(), "key-round");
    row->detail = movedDetail(*moved, now);
    auto account = component().account;
    if (moveStillDisownable(*moved, now))
      row->onPress = [this, account] { askWasntMe(context(), account, life()); };
    return ui::keyed("account-moved", row);
  }

  ui::Child strangerRow(std::int64_t now) {
    auto* strangers = component().account->strangers();
    if (!strangers) return nullptr;
    const auto warned = strangers->warned();
    if (warned.empty()) return nullptr;
    auto row = make<SettingRow>("A device that isn't on your list is using your account");
    row->icon = dangerRowIcon(context(), "triangle-alert");
    row->detail = strangerHint(warned.front().firstHeard, now);
    auto account = component().account;
    row->onPress = [this, account] { open(context(), make<DevicesScreen>(account)); };
    return ui::keyed("account-strangers", row);
  }

  base::Subscription changes_, strangerChanges_;
  net::StrangerDevices* followed_ = nullptr;
};

class AddressCopyState : public ui::State<AddressCopyButton> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    auto pressable =
        make<vendrel::VendrelPressable>([&tokens](ui::BuildContext&, const vendrel::PressState&) {
          return make<ui::Padding>(ui::EdgeInsets::all(tokens.space(2)), settingsIcon("copy", 18));
        });
    pressable->semanticLabel = tr("Copy address");
    pressable->haptic = vendrel::HapticKind::light;
    pressable->onTap = [this] { copy(); };
    return pressable;
  }

 private:
  // The whole address, never the shortened one the row shows.
  void copy() {
    root().host().setClipboardText(component().address);
    core::toast(context(), "Address copied");
  }
};

// `context` is the section's, alive while `shown` is.
base::Task<void> signOutStep(std::shared_ptr<AccountSeam> account, bool everything, std::weak_ptr<int> shown,
                             ui::NavigatorState* navigator, ui::BuildContext* context) {
  const bool restarted = co_await account->signOut(everything);
  if (restarted || shown.expired() || !navigator) co_return;
  core::pushOn(*navigator, *context, [](ui::BuildContext&) { return restartPage(); });
}

base::Task<void> disown(std::shared_ptr<AccountSeam> account, std::weak_ptr<int> shown,
                        ui::BuildContext* context) {
  std::optional<std::string> failure;
  try {
    co_await account->wasntMe();
  } catch (const net::AccountError& error) {
    failure = error.what();
  }
  if (shown.expired()) co_return;
  if (failure)
    core::toast(*context, *failure, vendrel::VendrelToastTone::danger);
  else
    core::toast(*context, "Said. Your friends will be asked to check with you in person.");
}

// Keeps a task running to its end after the view that started it has gone.
void runDetached(base::Task<void> task) {
  task.whenDone([task] {});
}

}  // namespace

std::unique_ptr<ui::StateBase> AccountSection::createState() const {
  return std::make_unique<AccountSectionState>();
}

std::unique_ptr<ui::StateBase> AddressCopyButton::createState() const {
  return std::make_unique<AddressCopyState>();
}

ui::Child accountSection(std::shared_ptr<AccountSeam> account) {
  return make<AccountSection>(std::move(account));
}

void askSignOut(ui::BuildContext& context, std::shared_ptr<AccountSeam> account, std::weak_ptr<int> shown,
                std::function<void()> closed) {
  const bool standalone = account->standalone();
  const bool paired = account->paired();
  const std::string title = signOutTitle(standalone, paired, account->relayOn());
  auto* navigator = ui::Navigator::maybeOf(context);
  ui::BuildContext* where = &context;
  auto step = [account, shown, navigator, where](bool everything) {
    return [account, shown, navigator, where, everything] {
      runDetached(signOutStep(account, everything, shown, navigator, where));
    };
  };
  std::vector<core::Choice> choices;
  if (standalone) {
    choices.emplace_back("Sign out", "log-out", step(false));
    choices.emplace_back("Sign out and delete everything here", "trash", step(true), true);
  } else {
    choices.emplace_back("Sign out", "log-out", step(false), true);
  }
  core::showChoices(context, std::move(choices), title, nullptr, std::move(closed));
}

void askWasntMe(ui::BuildContext& context, std::shared_ptr<AccountSeam> account, std::weak_ptr<int> shown) {
  ui::BuildContext* where = &context;
  core::showChoices(
      context,
      {core::Choice(
          "This wasn't me", "triangle-alert",
          [account, shown, where] {
            if (!shown.expired()) runDetached(disown(account, shown, where));
          },
          true)},
      std::string("Did you start over with new keys on another device? If you didn't, say so now: your "
                  "friends will see that two new keys were claimed for your account, and should check with "
                  "you in person which is yours."));
}

}  // namespace settings
