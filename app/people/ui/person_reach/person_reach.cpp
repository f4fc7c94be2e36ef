#include "app/people/ui/person_reach/person_reach.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/words/words.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/contacts/contact_rows.h"
#include "engine/ui/element.h"

namespace people {

namespace ui = engine::ui;

namespace {

core::Words& words() {
  return core::Words::instance();
}

std::string folded(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\n");
  std::string out =
      first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string networkName(const std::string& id) {
  for (const NetworkContacts& network : PeopleService::instance().networks()) {
    if (network.id == id) return network.name;
  }
  return {};
}

std::weak_ptr<int> lifeOf(ui::BuildContext& context) {
  for (ui::Element* element = &context; element; element = element->parent()) {
    if (auto* stateful = dynamic_cast<ui::StatefulElement*>(element)) return stateful->state().life();
  }
  return {};
}

base::Task<void> openNumber(std::weak_ptr<int> alive, ui::BuildContext* context, std::string number,
                            std::string name) {
  try {
    std::vector<std::string> addresses(1, number);
    std::int64_t thread = co_await core::Sms::instance().threadFor(std::move(addresses));
    if (alive.expired()) co_return;
    core::Person person;
    person.address = number;
    person.name = name;
    if (core::AppShellState* shell = core::AppShell::maybeOf(*context))
      shell->openThread(thread, std::vector<core::Person>(1, person));
  } catch (const std::exception& failure) {
    if (!alive.expired())
      core::toast(*context, words().say("Couldn't start that chat:") + " " + failure.what());
  }
}

}  // namespace

std::vector<core::Reach> otherReaches(const std::string& address, const std::string& name) {
  std::vector<core::InboxContact> inbox;
  for (const NetworkContacts& network : PeopleService::instance().networks()) {
    inbox.insert(inbox.end(), network.contacts.begin(), network.contacts.end());
  }
  std::vector<core::PhoneContact> phone;
  if (!address.empty()) phone.push_back({address, name, std::nullopt, std::nullopt, false});
  core::People people = core::gather(phone, inbox);
  const std::string key = core::numberKey(address);
  auto isHere = [&](const core::Reach& way) {
    return way.number && !key.empty() && core::numberKey(*way.number) == key;
  };

  const core::Someone* chosen = nullptr;
  for (const core::Someone& person : *people) {
    if (std::any_of(person.reaches.begin(), person.reaches.end(), isHere)) {
      chosen = &person;
      break;
    }
  }
  if (!chosen) {
    for (const core::Someone& person : *people) {
      if (folded(person.name) == folded(name)) {
        chosen = &person;
        break;
      }
    }
  }
  if (!chosen) return {};
  std::vector<core::Reach> ways;
  for (const core::Reach& way : chosen->reaches) {
    if (!isHere(way)) ways.push_back(way);
  }
  return ways;
}

std::vector<core::Choice> reachChoices(ui::BuildContext& context, const std::string& name,
                                       const std::vector<core::Reach>& ways) {
  std::set<std::string> friends;
  for (const core::E2eState& state : PeopleService::instance().e2eFriends())
    friends.insert(matchingKey(state.address));
  std::vector<core::Choice> choices;
  ui::BuildContext* here = &context;
  for (const core::Reach& way : ways) {
    auto open = [here, name, way] { openReach(*here, name, way); };
    if (way.number) {
      const bool onTheApp = friends.count(matchingKey(*way.number)) > 0;
      core::Choice choice(onTheApp ? "New chat on Corvel" : "New text message",
                          onTheApp ? "user-check" : "message-square", open);
      choice.hint = onTheApp ? *way.number + " \u00b7 " + words().say("over the internet") : *way.number;
      choices.push_back(std::move(choice));
    } else if (way.contact) {
      std::string network = networkName(way.contact->network);
      core::Choice choice(
          words().say("New chat on") + " " + (network.empty() ? way.contact->network : network),
          "message-square", open);
      choice.hint = way.contact->handle   ? *way.contact->handle
                    : way.contact->number ? *way.contact->number
                                          : way.contact->name;
      choices.push_back(std::move(choice));
    }
  }
  return choices;
}

void openReach(ui::BuildContext& context, const std::string& name, const core::Reach& way) {
  if (way.number) {
    openNumber(lifeOf(context), &context, *way.number, name);
    return;
  }
  if (way.contact) {
    // Chats on outside networks open through the inbox, which this app does not have yet.
    core::toast(context, words().say("Couldn't start a chat with") + " " + name + " " + words().say("on") +
                             " " + networkName(way.contact->network));
  }
}

}  // namespace people
