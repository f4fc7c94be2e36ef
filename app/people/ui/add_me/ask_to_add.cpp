#include "app/people/ui/add_me/ask_to_add.h"

#include <optional>

#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/people/service/people_service.h"
#include "base/failure.h"
#include "engine/ui/text_components.h"

namespace people {

namespace ui = engine::ui;

namespace {

std::shared_ptr<AddMeRelays>& installed() {
  static std::shared_ptr<AddMeRelays> relays = std::make_shared<AddMeRelays>();
  return relays;
}

// Toasts while a shell is there to show them; a flow whose window went says nothing.
void say(const std::string& text, vendrel::VendrelToastTone tone = vendrel::VendrelToastTone::neutral) {
  if (core::AppShellState* shell = core::AppShellState::current(); shell && shell->mounted())
    core::toast(shell->context(), text, tone);
}

base::Task<void> sendRequest(std::string name, AddPlan plan, std::optional<std::string> key) {
  PeopleService& service = PeopleService::instance();
  try {
    std::optional<Buddy> answered;
    try {
      std::string first = plan.first;
      std::optional<std::string> prefix = key;
      Buddy person = co_await service.addByLink(std::move(first), std::move(prefix));
      answered = person;
    } catch (const zelko::Failure&) {
      // Only the people service's own refusals earn the second place to look.
      if (!plan.second) throw;
    }
    if (!answered) {
      std::string second = *plan.second;
      std::optional<std::string> prefix = key;
      Buddy person = co_await service.addByLink(std::move(second), std::move(prefix));
      answered = person;
    }
    say(answered->standing == "yes" ? "You and @" + name + " are friends" : "Asked @" + name);
  } catch (const std::exception& failure) {
    say(failure.what(), vendrel::VendrelToastTone::danger);
  }
}

}  // namespace

AddMeRelays& AddMeRelays::instance() {
  return *installed();
}

void AddMeRelays::install(std::shared_ptr<AddMeRelays> relays) {
  installed() = relays ? std::move(relays) : std::make_shared<AddMeRelays>();
}

void askToAdd(ui::BuildContext& context, const std::string& link) {
  const std::optional<std::string> name = addLinkUsername(link);
  if (!name) {
    core::toast(context, "That add-me link isn't complete. Ask for it again.",
                vendrel::VendrelToastTone::danger);
    return;
  }
  PeopleService& service = PeopleService::instance();
  const std::optional<std::string> own = service.ownUsername();
  if (own && *own == *name) {
    core::toast(context, "That's your own add-me link.");
    return;
  }
  for (const Buddy& known : service.known()) {
    if (known.username != *name) continue;
    if (known.standing == "yes") {
      core::toast(context, "You and @" + *name + " are friends already.");
      return;
    }
    break;
  }
  if (!own || own->empty()) {
    core::toast(context, "Choose a username first (Settings › Me › Profile), then open the link again.");
    return;
  }
  const std::optional<std::string> key = addLinkKey(link);
  const AddPlan plan = addPlan(*name, key.has_value(), AddMeRelays::instance().now(), addLinkRelay(link));
  ui::Child header;
  if (plan.note) {
    const core::ShellInk ink = core::ShellInk::of(context);
    header = std::make_shared<ui::Text>(*plan.note, ink.text("sm", ink.ink2));
  }
  const std::string who = *name;
  std::vector<core::Choice> choices;
  choices.emplace_back("Send a friend request", "user-plus",
                       [who, plan, key] { sendRequest(who, plan, key); });
  core::showChoices(context, std::move(choices), "Send @" + who + " a friend request?", header);
}

}  // namespace people
