#include "app/desktop/start/app_people.h"

#include <memory>

#include "app/core/facade/sms.h"
#include "app/desktop/standalone/friends.h"
#include "app/doviridaz/people/store_people_service.h"
#include "app/doviridaz/start/people_services.h"
#include "app/doviridaz/start/start_people.h"
#include "app/doviridaz/ui/chat_settings/chat_people.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_hooks.h"
#include "app/doviridaz/ui/thread/thread_screen.h"
#include "base/log.h"

namespace desktop {

namespace {

// The services live for the process; the screens and chats hold them without owning them.
template <typename T>
std::shared_ptr<T> unowned(T& service) {
  return std::shared_ptr<T>(std::shared_ptr<void>(), &service);
}

core::Notifier::Listening& mirror() {
  static auto* listening = new core::Notifier::Listening;
  return *listening;
}

// The facade keeps the chats' copy of the people list, written after every change of the list.
void mirrorPeople(doviridaz::Buddies& buddies) {
  auto keep = [&buddies] {
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& person : *buddies.people())
      list.push_back(person.toJson());
    base::Task<void> kept = core::Sms::instance().buddiesKeep(base::compact(list));
    kept.whenDone([kept] {
      try {
        kept.result();
      } catch (const std::exception& failure) {
        base::log::warning("people", std::string("the chats' people list was not kept: ") + failure.what());
      }
    });
  };
  // Only changes are written: until the people list is read at the network's start it stands empty here,
  // while the facade still holds the copy of the last run.
  mirror() = buddies.listen(keep);
}

}  // namespace

void startAppPeople(core::AppState& state, std::filesystem::path folder) {
  doviridaz::startPeople(state, std::move(folder));
  doviridaz::PeopleServices* people = doviridaz::runningPeople();
  if (!people) return;
  Friends::useService(unowned(people->friends()));
  doviridaz::threadFriends(&people->friends());
  std::shared_ptr<doviridaz::FriendRequestsPort> port = unowned(people->peoplePort());
  people::PeopleService::install(std::make_shared<doviridaz::StorePeopleService>(people->buddies(), port));
  // Chat settings read the installed people service and offer friendship through the friends service.
  doviridaz::ChatPeople::install(std::make_shared<doviridaz::ServiceChatPeople>(nullptr, &people->friends()));
  // Chat settings pages bind app groups through the friend-group service; the friends that can join a
  // group are the accepted friends, named as the people list knows them.
  doviridaz::ChatSettingsHooks hooks;
  hooks.groups = std::make_shared<doviridaz::GroupsChatGroups>(people->groups(), [people] {
    std::vector<doviridaz::FriendChoice> out;
    for (const auto& state : people->friends().friends()) {
      std::string label;
      if (auto buddy = doviridaz::ChatPeople::current().standingFor(state.address))
        label = buddy->displayName;
      out.push_back({state.address, std::move(label)});
    }
    return out;
  });
  doviridaz::ChatSettingsHooks::install(std::move(hooks));
  mirrorPeople(people->buddies());
}

base::Task<void> stopAppPeople() {
  mirror().cancel();
  doviridaz::ChatSettingsHooks::install({});
  doviridaz::ChatPeople::install(nullptr);
  people::PeopleService::install(nullptr);
  doviridaz::threadFriends(nullptr);
  Friends::useService(nullptr);
  co_await doviridaz::stopPeople();
}

}  // namespace desktop
