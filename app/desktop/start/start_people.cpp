#include "app/desktop/start/start_people.h"

#include <exception>
#include <utility>

#include "base/log.h"

namespace desktop {

namespace {

using Step = PeopleServices::Step;

base::Task<void> run(Step step, core::AppState* state) {
  if (step) co_await step(*state);
}

// The chain of the network and what needs it; a missing service is no failure and the chain goes on.
base::Task<void> chain(PeopleServices services, core::AppState* state) {
  try {
    co_await run(services.net, state);
    co_await run(services.friends, state);
    Step checkRelay = services.checkRelay;
    std::function<base::Task<void>()> watcher = [checkRelay, state]() { return run(checkRelay, state); };
    co_await quietly(std::move(watcher));
    co_await run(services.groups, state);
    co_await run(services.voice, state);
    co_await run(services.circles, state);
    co_await run(services.watchStrangers, state);
    co_await run(services.relayOffers, state);
  } catch (const std::exception& failure) {
    base::log::warning("people", std::string("the people services stopped starting: ") + failure.what());
  }
}

void startAlone(const Step& step, core::AppState& state, const char* name) {
  if (!step) return;
  base::Task<void> started = step(state);
  started.whenDone([started, name] {
    try {
      started.result();
    } catch (const std::exception& failure) {
      base::log::warning("people", std::string(name) + " did not start: " + failure.what());
    }
  });
}

}  // namespace

std::vector<std::string> PeopleServices::missing() const {
  std::vector<std::string> names;
  const std::pair<const Step*, const char*> all[] = {{&notesDoc, "notes document"},
                                                     {&friendDevices, "friends' devices"},
                                                     {&moves, "identity moves"},
                                                     {&net, "network"},
                                                     {&friends, "friends"},
                                                     {&checkRelay, "username watcher"},
                                                     {&groups, "groups"},
                                                     {&voice, "voice"},
                                                     {&circles, "circles"},
                                                     {&watchStrangers, "stranger watch"},
                                                     {&relayOffers, "relay offers"},
                                                     {&autoRelay, "relay choice"},
                                                     {&me, "own profile"},
                                                     {&account, "account"},
                                                     {&recovery, "recovery"},
                                                     {&scheduled, "scheduled messages"},
                                                     {&snoozed, "snoozed chats"},
                                                     {&hearBuddies, "buddies"}};
  for (const auto& [step, name] : all)
    if (!*step) names.emplace_back(name);
  return names;
}

base::Task<void> quietly(std::function<base::Task<void>()> action) {
  try {
    co_await action();
  } catch (...) {
  }
}

void startPeople(core::AppState& state, const PeopleServices& services) {
  startAlone(services.notesDoc, state, "the notes document");
  startAlone(services.friendDevices, state, "the friends' devices");
  startAlone(services.moves, state, "the identity moves");
  base::Task<void> chained = chain(services, &state);
  (void)chained;
  startAlone(services.autoRelay, state, "the relay choice");
  startAlone(services.me, state, "the own profile");
  startAlone(services.account, state, "the account");
  startAlone(services.recovery, state, "recovery");
  startAlone(services.scheduled, state, "the scheduled messages");
  startAlone(services.snoozed, state, "the snoozed chats");
  startAlone(services.hearBuddies, state, "the buddies");
}

}  // namespace desktop
