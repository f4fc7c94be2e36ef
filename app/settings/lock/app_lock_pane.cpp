#include "app/settings/lock/app_lock_pane.h"

#include "app/core/shell/page_push.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_model.h"
#include "app/settings/kit/translated.h"
#include "app/settings/lock/app_lock.h"
#include "app/settings/lock/pin_set_screen.h"
#include "app/settings/settings_section.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_segmented_control.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr const char* kSetDetail =
    "4 to 8 digits, asked for when you open the app and when you come back to it.";
constexpr const char* kChangeDetail = "After your PIN now";
constexpr const char* kBioTitle = "Unlock with fingerprint or face";
constexpr const char* kBioDetail = "The one this device already knows. Your PIN always works too.";
constexpr const char* kNote =
    "The lock keeps people out of the app on this device. It does not scramble what the app keeps: someone "
    "who "
    "can read this device's files is not stopped by it. Notifications still arrive. The PIN is kept only as "
    "a "
    "scrambled check that can't be read back, so a forgotten one can't be reset: the way back in is to "
    "delete "
    "what the app keeps on this device.";

void openPinSet(ui::BuildContext& context, PinSetMode mode) {
  auto lock = AppLock::shared();
  core::push(context,
             [lock, mode](ui::BuildContext&) -> ui::Child { return make<PinSetScreen>(lock, mode); });
}

class PaneState : public ui::State<AppLockPane> {
 public:
  void initState() override {
    std::weak_ptr<int> life = this->life();
    listening_ = AppLock::instance().listen([this, life] {
      if (!life.expired() && mounted()) setState();
    });
    base::Task<bool> asked = AppLock::instance().askCanBiometric();
    asked.whenDone([this, life] {
      if (!life.expired() && mounted()) setState();
    });
  }

  ui::Child build(ui::BuildContext&) override {
    AppLock& lock = AppLock::instance();
    ui::Children rows;
    if (!lock.record()) {
      auto set = make<SettingRow>("Set a PIN");
      set->icon = settingsIcon("lock");
      set->detail = kSetDetail;
      set->onPress = [this] { openPinSet(this->context(), PinSetMode::set); };
      rows.push_back(ui::keyed("lock-set", set));
    } else {
      const LockRecord& record = *lock.record();
      auto onOff = make<SettingRow>("Lock the app");
      onOff->icon = settingsIcon("lock");
      onOff->detail = "On.";
      // It shows on until the lock is really removed by the screen it opens.
      auto lockSwitch = make<vendrel::VendrelSwitch>(true);
      lockSwitch->semanticLabel = tr("Lock the app");
      lockSwitch->onChanged = [this](bool on) {
        if (!on) openPinSet(this->context(), PinSetMode::off);
      };
      onOff->control = lockSwitch;
      rows.push_back(onOff);

      auto change = make<SettingRow>("Change PIN");
      change->icon = settingsIcon("key-round");
      change->detail = kChangeDetail;
      change->onPress = [this] { openPinSet(this->context(), PinSetMode::change); };
      rows.push_back(ui::keyed("lock-change", change));

      auto after = make<SettingRow>("Lock after");
      after->icon = settingsIcon("clock");
      after->detail =
          "How long the app is hidden, or behind another window, before it locks. Behind another window it "
          "takes at "
          "least ten seconds.";
      after->layout = SettingRowLayout::stacked;
      auto choice = make<vendrel::VendrelSegmentedControl>(
          std::vector<vendrel::VendrelSegmentedOption>{{"0", make<ui::Text>(tr("At once"))},
                                                       {"60", make<ui::Text>(tr("1 minute"))},
                                                       {"300", make<ui::Text>(tr("5 minutes"))},
                                                       {"3600", make<ui::Text>(tr("1 hour"))}},
          std::to_string(record.after), [](const std::string& value) {
            long long seconds = 60;
            try {
              std::size_t used = 0;
              seconds = std::stoll(value, &used);
              if (used != value.size()) seconds = 60;
            } catch (...) {
              seconds = 60;
            }
            AppLock::instance().setAfter(seconds);
          });
      choice->label = tr("Lock after");
      after->control = choice;
      rows.push_back(ui::keyed("lock-after", after));

      if (lock.biometricReady()) {
        auto bio = make<SettingRow>(kBioTitle);
        bio->icon = settingsIcon("shield-check");
        bio->detail = kBioDetail;
        auto bioSwitch = make<vendrel::VendrelSwitch>(record.bio);
        bioSwitch->semanticLabel = tr(kBioTitle);
        std::weak_ptr<int> life = this->life();
        bioSwitch->onChanged = [this, life](bool on) { setBiometric(on, life); };
        bio->control = bioSwitch;
        rows.push_back(bio);
      }

      auto now = make<SettingRow>("Lock now");
      now->icon = settingsIcon("log-out");
      now->onPress = [] { AppLock::instance().lockNow(); };
      rows.push_back(ui::keyed("lock-now", now));
    }
    auto section = make<PaneSection>("Lock the app", std::move(rows));
    section->note = kNote;
    auto column = make<ui::Column>(ui::Children{section});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

 private:
  void setBiometric(bool on, std::weak_ptr<int> life) {
    if (!on) {
      AppLock::instance().setBiometric(false);
      return;
    }
    base::Task<bool> asked = AppLock::instance().askBiometric();
    asked.whenDone([this, life, asked] {
      bool taken = false;
      try {
        taken = asked.result();
      } catch (...) {
      }
      if (taken) {
        AppLock::instance().setBiometric(true);
      } else if (!life.expired() && mounted()) {
        try {
          vendrel::VendrelToast::of(context()).toast(
              make<ui::Text>(tr("Your fingerprint or face wasn't taken, so this stays off.")));
        } catch (const std::logic_error&) {
        }
      }
    });
  }

  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> AppLockPane::createState() const {
  return std::make_unique<PaneState>();
}

std::vector<std::pair<std::string, std::string>> AppLockPane::findable() {
  AppLock& lock = AppLock::instance();
  std::vector<std::pair<std::string, std::string>> found = {{tr("Lock the app"), ""}};
  if (!lock.record()) {
    found.push_back({tr("Set a PIN"), tr(kSetDetail)});
    return found;
  }
  found.push_back({tr("Change PIN"), tr(kChangeDetail)});
  found.push_back({tr("Lock after"), ""});
  if (lock.biometricReady()) found.push_back({tr(kBioTitle), tr(kBioDetail)});
  found.push_back({tr("Lock now"), ""});
  return found;
}

std::string appLockAfterWords(long long seconds) {
  if (seconds == 0) return tr("Locks at once");
  if (seconds == 60) return tr("Locks after 1 minute");
  if (seconds == 300) return tr("Locks after 5 minutes");
  return tr("Locks after 1 hour");
}

std::string appLockSummary() {
  const auto& record = AppLock::instance().record();
  if (!record) return "Off";
  return "On \u00b7 " + appLockAfterWords(record->after);
}

SettingsSection appLockSection() {
  SettingsSection section;
  section.id = "app-lock";
  section.title = "Lock the app";
  section.icon = "lock";
  section.hue = "indigo";
  section.group = "privacy";
  section.pane = [](ui::BuildContext&, SettingsModel&) -> ui::Children { return {make<AppLockPane>()}; };
  section.summary = [](SettingsModel&) -> std::optional<std::string> { return appLockSummary(); };
  return section;
}

}  // namespace settings
