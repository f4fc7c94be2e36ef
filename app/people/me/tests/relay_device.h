#pragma once

// The tests that run the profile service against a real zelko_relay open alike: a scratch folder for the
// relay, devices of an account greeting it, and waits on their answers.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/people/me/me.h"

namespace me::testing {

template <typename T>
auto wait(const base::Task<T>& task) {
  return base::runUntilDone(task, std::chrono::seconds(30));
}

// What a task fails with, in the words `tell` gives its `Error`; "no failure" when it succeeds.
template <typename Error, typename T, typename Tell>
std::string failureOf(const base::Task<T>& task, Tell tell) {
  try {
    wait(task);
  } catch (const Error& e) {
    return tell(e);
  }
  return "no failure";
}

// A folder of its own under /tmp, removed with all in it when the test is done.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder under /tmp");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One device of an account on the relay: its carrier, directory link, settings and profile service. The
// profile service reads its secrets from `secrets`.
struct RelayDevice {
  explicit RelayDevice(const std::string& url, net::NetKeys keys = net::NetKeys::generate(),
                       Me::NetHooks hooks = {})
      : signer(std::make_shared<net::KeysSigner>(keys)),
        carrier(signer, url, net::HubCarrier::Dial(), base::Clock::system()),
        link(carrier),
        me(base::Clock::system()) {
    me.secretRead = [this](std::string name) -> base::Task<std::optional<std::string>> {
      const auto it = secrets.find(name);
      if (it == secrets.end()) co_return std::nullopt;
      co_return it->second;
    };
    me.start(
        store, hooks, [this] { return &link; }, [](bool) {});
    base::Task<void> starting = carrier.start();
    (void)starting;
  }
  ~RelayDevice() { base::runUntilDone(carrier.stop(), std::chrono::seconds(5)); }
  RelayDevice(const RelayDevice&) = delete;
  RelayDevice& operator=(const RelayDevice&) = delete;

  // Wakes the profile service; true once it has greeted the relay and is ready.
  bool greet() {
    me.wake();
    return base::runUntil([this] { return me.ready(); }, std::chrono::seconds(20));
  }

  std::map<std::string, std::string> secrets;
  std::shared_ptr<net::KeysSigner> signer;
  net::HubCarrier carrier;
  HubDirectoryLink link;
  net::MemoryMeStore store;
  Me me;
};

}  // namespace me::testing
