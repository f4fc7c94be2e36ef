#pragma once

// A device for the account tests: its relay carrier, the account's ports over the facade's in-memory
// backend, and its settings.

#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/net/account/account.h"
#include "app/net/account/account_error.h"
#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/sealing/keys_signer.h"
#include "base/main_loop.h"

namespace net::account_test {

// Secrets through the facade's in-memory backend; the network identity held here.
class TestPort : public AccountPort {
 public:
  TestPort() : calls(std::make_shared<core::MemoryCalls>()), facade(sms), identity(NetKeys::generate()) {
    sms.install(calls);
    sms.setStandalone(true);
  }
  base::Task<std::optional<std::string>> secretRead(std::string name) override {
    return facade.secretRead(std::move(name));
  }
  base::Task<void> secretKeep(std::string name, std::string value) override {
    return facade.secretKeep(std::move(name), std::move(value));
  }
  base::Task<base::Bytes> identityExport() override { co_return identity.scalar(); }
  base::Task<void> identityImport(base::Bytes scalar, base::Bytes) override {
    identity = NetKeys::fromScalar(scalar);
    co_return;
  }
  base::Task<bool> identityForget() override { co_return false; }
  base::Task<void> wipeHere(std::string) override { co_return; }
  base::Task<bool> restart() override { co_return restarts; }
  bool restarts = true;

  std::shared_ptr<core::MemoryCalls> calls;
  core::Sms sms;
  SmsAccountPort facade;
  NetKeys identity;
};

// One device: its relay carrier, the account's ports and its settings.
struct Device {
  explicit Device(const std::string& url)
      : url_(url),
        carrierHolder(std::make_unique<HubCarrier>(std::make_shared<KeysSigner>(NetKeys::generate()), url,
                                                   HubCarrier::Dial(), base::Clock::system())),
        relay([this] { return carrierHolder.get(); }, base::Clock::system()),
        account(relay, port, profiles, base::Clock::system()) {
    profiles.hostName = [] { return std::string("test"); };
    account.start(settings);
    carrierHolder->start();
  }
  ~Device() { stopCarrier(); }

  void stopCarrier() {
    if (carrierHolder) base::runUntilDone(carrierHolder->stop(), std::chrono::seconds(5));
  }
  // What a restart of the app does to the link: the relay sees the identity the platform now holds.
  void restartApp() {
    stopCarrier();
    carrierHolder = std::make_unique<HubCarrier>(std::make_shared<KeysSigner>(port.identity), url_,
                                                 HubCarrier::Dial(), base::Clock::system());
    carrierHolder->start();
  }
  HubCarrier& carrier() { return *carrierHolder; }

  std::string url_;
  std::unique_ptr<HubCarrier> carrierHolder;
  HubAccountRelay relay;
  TestPort port;
  AppAccountProfiles profiles;
  MemoryMeStore settings;
  Account account;
};

template <typename T>
auto wait(const base::Task<T>& task) {
  return base::runUntilDone(task, std::chrono::seconds(60));
}

inline std::string failureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const AccountError& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace net::account_test
