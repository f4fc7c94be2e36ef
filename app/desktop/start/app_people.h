#pragma once

#include <filesystem>

#include "base/task.h"

namespace core {
class AppState;
}

namespace desktop {

// Brings the people services up over the app's network (they wait for it to start) with their private
// files under the data folder, and hands them to what the desktop's screens and chats use: the people
// screens' service, the username chats' friends service, and the facade's copy of the people list that
// the chats name their people from.
void startAppPeople(core::AppState& state, std::filesystem::path folder);
// Undoes startAppPeople: takes the services back from the screens and chats, then stops the people
// services, so that none of them is left pointing at what a finished run freed.
base::Task<void> stopAppPeople();

}  // namespace desktop
