#include "app/doviridaz/start/start_people.h"

#include <memory>

#include "app/core/state/app_state.h"
#include "app/core/words/words.h"
#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/people/me_profile.h"
#include "app/doviridaz/scheduled/scheduled.h"
#include "app/doviridaz/snoozed/snoozed.h"
#include "app/doviridaz/start/people_services.h"
#include "app/net/account/account.h"
#include "app/net/account/moves.h"
#include "app/net/account/stranger_devices.h"
#include "app/net/sealing/net_signer.h"
#include "app/people/me/app_me_store.h"
#include "app/people/me/me.h"
#include "app/people/me/me_start.h"
#include "base/bytes.h"
#include "base/log.h"

namespace doviridaz {
namespace {

// The friends' settings are the app's own.
class StateSettings : public FriendsSettings {
 public:
  explicit StateSettings(core::AppState& state) : state_(state) {}
  std::string choice(const std::string& key, const std::string& fallback) const override {
    return state_.choice(key, fallback);
  }
  void set(const std::string& key, const std::string& value) override { state_.set(key, value); }
  void keep(const std::string& key, const std::string& value) override { state_.keep(key, value); }

 private:
  core::AppState& state_;
};

class StateChoices : public ChoiceStore {
 public:
  explicit StateChoices(core::AppState& state) : state_(state) {}
  std::string choice(std::string_view key, std::string_view fallback) const override {
    return state_.choice(key, fallback);
  }
  void set(std::string_view key, std::string_view value) override { state_.set(key, value); }

 private:
  core::AppState& state_;
};

struct Running {
  std::unique_ptr<StateSettings> settings;
  std::unique_ptr<StateChoices> choices;
  std::unique_ptr<me::AppMeStore> devices;
  std::unique_ptr<me::AppMeStore> profileStore;
  std::unique_ptr<me::AppMeStore> accountStore;
  std::unique_ptr<PeopleServices> people;
  std::unique_ptr<me::AppMeStore> strangerStore;
  std::unique_ptr<net::StrangerDevices> strangers;
  std::unique_ptr<net::StrangerWatch> strangerWatch;
  std::unique_ptr<net::MoveLedger> moves;
  base::Subscription movesHeard;
  base::Task<void> starting;
  // Whether this start began the own profile (a profile some other start-up began is left to it).
  bool startedMe = false;
  // The name the account lists this device under, learnt from the last device list.
  std::shared_ptr<std::string> deviceName = std::make_shared<std::string>();
};

Running*& running() {
  static Running* shared = nullptr;
  return shared;
}

NetFriendsPort::OwnDevices accountDevices(std::shared_ptr<std::string> name) {
  NetFriendsPort::OwnDevices own;
  own.here = [name]() -> std::optional<std::pair<std::string, std::string>> {
    net::Account& account = net::Account::instance();
    if (!account.signedIn()) return std::nullopt;
    return std::make_pair(account.device(), *name);
  };
  own.vouch = [](std::string device, std::string hub) -> base::Task<std::optional<std::string>> {
    net::Account& account = net::Account::instance();
    const auto address = account.address();
    if (!address) co_return std::nullopt;
    co_return co_await account.vouchesFor(*address, std::move(device), std::move(hub));
  };
  own.listed = [name]() -> base::Task<std::optional<std::vector<std::string>>> {
    net::Account& account = net::Account::instance();
    if (!account.signedIn()) co_return std::nullopt;
    std::vector<net::AccountDevice> devices;
    try {
      devices = co_await account.devices();
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const auto& device : devices) {
      ids.push_back(device.id);
      if (device.isThis) *name = device.name;
    }
    co_return ids;
  };
  return own;
}

// The identity-move ledger, kept in the settings; the user hears once of this account's own move.
void startMoves(Running& run, core::AppState& state, net::Net& net) {
  run.moves = std::make_unique<net::MoveLedger>();
  run.moves->restore(state.choice("net_moves", ""));
  run.moves->save = [&state](const std::string& text) { state.set("net_moves", text); };
  run.moves->serveCarriers();
  auto told = [&state, &net, moves = run.moves.get()] {
    const auto& id = net.myId();
    if (!id || !moves->retired(*id) || state.choice("net_moved_told", "") == *id) return;
    state.set("net_moved_told", *id);
    const core::Words& words = core::Words::instance();
    core::Sms::instance()
        .notifyInbox("account:devices",
                     words.say("Sign in again on this device with your new recovery words."), "Corvel",
                     words.say("Your account moved to new keys"))
        .whenDone([] {});
  };
  run.movesHeard = run.moves->changed().listen([told](int) { told(); });
  told();
}

// Devices using the account that its device list does not name; the user is told where to look.
void watchStrangers(Running& run, core::AppState& state, net::Net& net) {
  if (run.strangerWatch) return;
  run.strangerStore = std::make_unique<me::AppMeStore>(state);
  run.strangers = std::make_unique<net::StrangerDevices>(*run.strangerStore);
  net::StrangerWatch::Suppliers suppliers;
  suppliers.heard = [&net]() -> std::optional<net::StrangerDevices::Heard> {
    if (!net::Account::instance().signedIn()) return std::nullopt;
    const auto prekeys = net.siblingPrekeys();
    if (!prekeys) return std::nullopt;
    return net::StrangerDevices::Heard(prekeys->begin(), prekeys->end());
  };
  suppliers.own = [&net] { return net.deviceId().value_or(""); };
  suppliers.devices = [] { return net::Account::instance().devices(); };
  suppliers.warn = [](const net::Stranger&) {
    const core::Words& words = core::Words::instance();
    core::Sms::instance()
        .notifyInbox("account:devices",
                     words.say("Check the devices signed in on your account in Settings › Me."), "Corvel",
                     words.say("A device that isn't on your list is using your account"))
        .whenDone([] {});
  };
  run.strangerWatch = std::make_unique<net::StrangerWatch>(*run.strangers, std::move(suppliers));
  run.strangerWatch->start();
}

}  // namespace

void startPeople(core::AppState& state, std::filesystem::path dataFolder) {
  if (running()) return;
  auto* run = new Running();
  running() = run;
  net::Net& net = net::Net::instance();
  me::Me& profile = me::Me::instance();
  run->settings = std::make_unique<StateSettings>(state);
  run->devices = std::make_unique<me::AppMeStore>(state);

  startMoves(*run, state, net);

  PeopleParts parts;
  parts.net = &net;
  parts.moves = run->moves.get();
  parts.sms = &core::Sms::instance();
  parts.settings = run->settings.get();
  parts.deviceStore = run->devices.get();
  parts.folder = dataFolder / "people";
  parts.own = [&net, &profile]() -> std::optional<OwnAccount> {
    const auto signer = net.signer();
    if (!signer) return std::nullopt;
    return OwnAccount{signer->id(), base::toBase64(signer->publicKey()), profile.username()};
  };
  parts.profile = std::make_shared<MeProfile>(profile);
  parts.profileChanged = &profile.ownChanged();
  parts.signer = [&net](base::Bytes message) -> base::Task<base::Bytes> {
    const auto signer = net.signer();
    if (!signer) throw zelko::Failure("The account is not known on this device yet.");
    co_return co_await signer->sign(std::move(message));
  };
  parts.ownDevices = accountDevices(run->deviceName);
  parts.me = &profile;
  parts.watchStrangers = [run, &state, &net] { watchStrangers(*run, state, net); };
  std::error_code made;
  std::filesystem::create_directories(parts.folder, made);
  run->people = std::make_unique<PeopleServices>(std::move(parts));
  run->starting = run->people->start();
  // The own profile and the account start beside the chain, each over its own view of the settings; a
  // profile some other start-up began already is left as it is.
  run->profileStore = std::make_unique<me::AppMeStore>(state);
  run->accountStore = std::make_unique<me::AppMeStore>(state);
  if (!profile.started()) {
    me::startMe(profile, *run->profileStore, net);
    run->startedMe = true;
  }
  net::Account::instance().start(*run->accountStore);
  // Scheduled and snoozed messages do not wait for the network; the conversation list installs the
  // snoozed wake-up notes when it shows.
  run->choices = std::make_unique<StateChoices>(state);
  Scheduled::instance().start(*run->choices);
  Snoozed::instance().start(*run->choices);
  // The record may be gone by the time the start ends: the callback holds the task, not the record.
  base::Task<void> starting = run->starting;
  starting.whenDone([starting] {
    if (!starting.hasError()) return;
    try {
      starting.result();
    } catch (const std::exception& e) {
      base::log::warning("people", std::string("The people services did not start: ") + e.what());
    }
  });
}

PeopleServices* runningPeople() {
  return running() ? running()->people.get() : nullptr;
}

base::Task<void> stopPeople() {
  Running* run = running();
  if (!run) co_return;
  running() = nullptr;
  std::unique_ptr<Running> owned(run);
  Snoozed::instance().stop();
  Scheduled::instance().stop();
  net::Account::instance().stop();
  if (run->startedMe) me::stopMe(me::Me::instance());
  run->strangerWatch.reset();
  if (run->people) co_await run->people->shutdown();
  run->movesHeard.cancel();
  net::Moves::install(nullptr);
}

}  // namespace doviridaz
