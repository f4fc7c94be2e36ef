#pragma once

#include <filesystem>

namespace core {
class AppState;
}

namespace desktop {

// Brings the people services up over the app's network (they wait for it to start) with their private
// files under the data folder, and hands them to what the desktop's screens and chats use: the people
// screens' service, the username chats' friends service, and the facade's copy of the people list that
// the chats name their people from.
void startAppPeople(core::AppState& state, std::filesystem::path folder);

}  // namespace desktop
