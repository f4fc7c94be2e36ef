#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/task.h"

namespace core {
class AppState;
}

namespace desktop {

// The services that concern people, each started with the app's settings. A service this build does not
// have yet is left empty and is skipped; `missing()` names them.
struct PeopleServices {
  using Step = std::function<base::Task<void>(core::AppState&)>;
  Step notesDoc, friendDevices, moves;
  // The chain, each after the previous one has completed; a failing step stops the steps after it, except
  // the username watcher's, whose failures are swallowed.
  Step net, friends, checkRelay, groups, voice, circles, watchStrangers, relayOffers;
  // Started beside the chain.
  Step autoRelay, me, account, recovery, scheduled, snoozed, hearBuddies;

  std::vector<std::string> missing() const;
};

// Starts the people services of a computer without a phone in their fixed order; returns at once while the
// chain goes on.
void startPeople(core::AppState& state, const PeopleServices& services);

// Runs `action`, waits for it and swallows every failure.
base::Task<void> quietly(std::function<base::Task<void>()> action);

}  // namespace desktop
