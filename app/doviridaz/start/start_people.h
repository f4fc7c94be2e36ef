#pragma once

#include <filesystem>

#include "base/task.h"

namespace core {
class AppState;
}

namespace doviridaz {

class PeopleServices;

// Brings every people service up over the app's started network, its state and the own profile and
// account, with the people's private files under `dataFolder`. Returns at once while the steps go on;
// runs once until stopPeople (a second call does nothing).
void startPeople(core::AppState& state, std::filesystem::path dataFolder);
// The running services, once startPeople made them.
PeopleServices* runningPeople();
// Undoes startPeople in reverse order: stops the snoozed and scheduled messages, the account and the own
// profile it started over their stores, lets go of the network's hooks before the network shuts down, and
// frees what it made, so that nothing keeps a pointer into the settings and a start again starts clean.
base::Task<void> stopPeople();

}  // namespace doviridaz
