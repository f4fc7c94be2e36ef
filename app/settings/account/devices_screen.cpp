#include "app/settings/account/devices_screen.h"

#include "app/core/shell/show_choices.h"
#include "app/core/state/app_state.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/account_text.h"
#include "app/settings/account/account_views.h"
#include "app/settings/account/devices_model.h"
#include "app/settings/kit/kit_extras.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "app/settings/services/usage_views.h"
#include "base/clock.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

std::string messageOf(std::exception_ptr failure, const std::string& otherwise) {
  try {
    std::rethrow_exception(failure);
  } catch (const net::AccountError& error) {
    return error.what();
  } catch (...) {
  }
  return otherwise;
}

ui::Child headerOver(ui::BuildContext& context, ui::Child header, ui::Child section) {
  auto column = make<ui::Column>(ui::Children{std::move(header), std::move(section)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  (void)context;
  return column;
}

class DevicesState : public ui::State<DevicesScreen> {
 public:
  void initState() override {
    // The list of strangers follows the watch; the device list is loaded once and after each removal.
    if (auto* strangers = component().account->strangers())
      strangerChanges_ = strangers->changed().listen([this](const int&) {
        if (mounted()) setState([] {});
      });
    load(component().account->devices());
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    ui::Children children;
    ui::Child header;
    if (problem_) {
      header = accountProblem(context, problem_);
    } else if (!list_) {
      PageTextOptions options;
      options.color = tokens.color("app-ink-3");
      header = make<ui::Text>(tr("Asking the relay server\u2026"), pageText(tokens, "sm", options));
    } else {
      header = make<ui::SizedBox>(0.0, 0.0);
    }
    const std::int64_t now = base::Clock::current().epochMs();
    if (auto strangers = strangersSection(context, now)) {
      children.push_back(strangers);
      children.push_back(accountGap(context, 6));
    }
    ui::Children rows;
    if (list_) {
      for (const auto& device : thisDeviceFirst(*list_)) {
        auto row = make<SettingRow>(device.name.empty() ? "A device" : device.name);
        row->icon = settingsIcon(deviceIcon(device.platform));
        row->detail = deviceHint(device, now);
        if (!device.isThis) row->onPress = [this, device] { askRemove(device); };
        rows.push_back(ui::keyed("device-" + device.id, row));
      }
    }
    auto section = make<PaneSection>("Signed in on these devices", std::move(rows));
    section->note =
        "Each one is your account. Remove one you no longer have. A browser is signed out within a few "
        "minutes, "
        "or as soon as it is next opened; a phone or a computer the next time it starts. A browser, an "
        "iPhone "
        "or a computer of its own then deletes everything of your account from itself, its other networks' "
        "sign-ins and call recordings included. An Android phone, or a computer linked to one, is signed out "
        "and forgets your recovery words and its keys for circles and forward secrecy, and keeps its "
        "username, "
        "friends and conversations.";
    children.push_back(headerOver(context, header, section));
    const auto* state = core::AppState::maybeOf(context);
    const std::string history = state ? state->choice("history_note", "") : std::string();
    if (!history.empty()) {
      children.push_back(accountGap(context, 6));
      children.push_back(make<SettingsCallout>(
          "info",
          history + ". Your conversations with friends go to each device signed in on your account, once. If "
                    "you don't know that device, remove it and change your password."));
    }
    children.push_back(accountGap(context, 6));
    children.push_back(make<SettingsCallout>(
        "info",
        "Every device signed in is connected as your account at once, and each gets what is sent to you. "
        "Each "
        "browser you sign in on, and each private window, is a device of its own here until it signs out or "
        "you remove it; an account has room for 20."));
    return make<services::UsageScreen>("account/devices", make<AccountPage>("Devices", std::move(children)));
  }

 private:
  // Absent without a running watch, and while no stranger was warned about.
  ui::Child strangersSection(ui::BuildContext& context, std::int64_t now) {
    auto* strangers = component().account->strangers();
    if (!strangers) return nullptr;
    const auto warned = strangers->warned();
    if (warned.empty()) return nullptr;
    ui::Children rows;
    for (const auto& stranger : warned) {
      auto row = make<SettingRow>("A device not on your list");
      row->icon = dangerRowIcon(context, "triangle-alert");
      row->detail = strangerHint(stranger.firstHeard, now);
      row->onPress = [this, key = stranger.deviceKey] { askMine(key); };
      rows.push_back(ui::keyed("stranger-" + stranger.deviceKey, row));
    }
    auto section = make<PaneSection>("Not on your list", std::move(rows));
    section->note =
        "These use your account but aren't signed in to it. A computer linked to your phone that isn't "
        "signed in can be one: if it's yours, sign in to your account on it, or tap it and choose It's mine. "
        "If it isn't yours, someone may have copied your recovery words or one of your devices, and can "
        "read what is sent to you. Removing a device doesn't shut them out, as they hold your keys.";
    return ui::keyed("devices-strangers", section);
  }

  void askMine(const std::string& key) {
    auto account = component().account;
    core::showChoices(context(),
                      {core::Choice("It's mine", "check",
                                    [account, key] {
                                      if (auto* strangers = account->strangers()) strangers->mine(key);
                                    })},
                      std::string("Is this device yours?"));
  }

  void load(base::Task<std::vector<net::AccountDevice>> fetch) {
    if (mounted()) setState([this] { problem_.reset(); });
    std::weak_ptr<int> life = this->life();
    fetch.whenDone([this, life, fetch] {
      if (life.expired() || !mounted()) return;
      try {
        auto list = fetch.result();
        setState([&] { list_ = std::move(list); });
      } catch (...) {
        const std::string problem = messageOf(std::current_exception(), "The list could not be read.");
        setState([&] { problem_ = problem; });
      }
    });
  }

  void askRemove(const net::AccountDevice& device) {
    const std::string title =
        "Remove " + (device.name.empty() ? std::string("this device") : device.name) + " from your account?";
    std::weak_ptr<int> life = this->life();
    const std::string id = device.id;
    core::showChoices(context(),
                      {core::Choice(
                          "Remove", "trash",
                          [this, life, id] {
                            if (!life.expired() && mounted()) load(component().account->removeDevice(id));
                          },
                          true)},
                      title);
  }

  std::optional<std::vector<net::AccountDevice>> list_;
  std::optional<std::string> problem_;
  base::Subscription strangerChanges_;
};

class ListHereAgainState : public ui::State<ListHereAgainScreen> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    auto row = make<SettingRow>("Your account");
    row->icon = settingsIcon("shield-check");
    row->detail = shortAddress(component().account->address().value_or(""));
    auto section = make<PaneSection>("On this relay", ui::Children{row});
    section->note =
        "Your account is put on this relay server from this device, with your profile, friends and circles "
        "as "
        "they are here, and this device is listed under it. Nothing here changes.";
    ui::Children children{
        headerOver(context, accountProblem(context, problem_), section), accountGap(context, 8),
        ui::keyed("list-again", accountButton(
                                    busy_ ? "Listing\u2026" : "List this device", "refresh-cw",
                                    busy_ ? std::function<void()>() : [this] { go(); }))};
    return make<services::UsageScreen>("account/list-here",
                                       make<AccountPage>("List this device again", std::move(children)));
  }

 private:
  void go() {
    if (busy_) return;
    setState([this] {
      busy_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> life = this->life();
    base::Task<void> work = component().account->listHereAgain();
    work.whenDone([this, life, work] {
      if (life.expired() || !mounted()) return;
      std::optional<std::string> problem;
      try {
        work.result();
      } catch (...) {
        problem = messageOf(std::current_exception(), "That did not work.");
      }
      setState([&] {
        busy_ = false;
        problem_ = problem;
      });
      if (problem) return;
      core::toast(context(), "This device is listed under your account again");
      if (auto* navigator = ui::Navigator::maybeOf(context()); navigator && navigator->canPop())
        navigator->pop();
    });
  }

  bool busy_ = false;
  std::optional<std::string> problem_;
};

}  // namespace

std::unique_ptr<ui::StateBase> DevicesScreen::createState() const {
  return std::make_unique<DevicesState>();
}

std::unique_ptr<ui::StateBase> ListHereAgainScreen::createState() const {
  return std::make_unique<ListHereAgainState>();
}

}  // namespace settings
