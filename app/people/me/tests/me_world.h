#pragma once

// A profile service over a relay link the test drives, with a fake clock and settings in memory.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/people/me/me.h"
#include "app/people/me/tests/fake_link.h"
#include "base/main_loop.h"

namespace me::test {

template <typename T>
std::string failureOf(const base::Task<T>& task) {
  try {
    task.result();
  } catch (const MeError& e) {
    return e.message();
  }
  return "no failure";
}

struct World {
  World() : me(clock) {}
  void start(bool withLink = true) {
    Me::NetHooks hooks;
    hooks.setMode = [this](const std::string& mode) { modes.push_back(mode); };
    hooks.changes = &netChanges;
    hooks.homeHub = "ws://home.test/hub";
    me.usage = [this](const std::string& event, const base::Json& props) {
      events.push_back({event, props});
    };
    me.secretRead = [this](std::string name) -> base::Task<std::optional<std::string>> {
      const auto it = secrets.find(name);
      if (it == secrets.end()) co_return std::nullopt;
      co_return it->second;
    };
    me.start(
        store, hooks, [this, withLink]() -> DirectoryLink* { return withLink && attached ? &link : nullptr; },
        [this](bool on) { wants.push_back(on); });
    base::drain();
  }
  // Lets the link come up and the directory greet.
  void greet(base::Json hello = base::Json{{"dir", "hello"}, {"links", base::Json::array()}}) {
    me.wake();
    link.hear(hello);
  }
  ~World() {
    clock.advance(base::Millis(700'000));
    base::drain();
  }

  base::FakeClock clock;
  net::MemoryMeStore store;
  FakeLink link;
  bool attached = true;
  base::Stream<int> netChanges;
  std::vector<std::string> modes;
  std::vector<bool> wants;
  std::vector<std::pair<std::string, base::Json>> events;
  std::map<std::string, std::string> secrets;
  Me me;
};

}  // namespace me::test
