#include "app/people/ui/blocking/blocking.h"

#include <memory>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/names.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "app/people/ui/person_reach/person_reach.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

core::Words& words() {
  return core::Words::instance();
}

// A context that may go away while a call is out: the element's life token says whether it is still there.
struct Asker {
  ui::BuildContext* context;
  std::weak_ptr<int> alive;
  bool here() const { return !alive.expired(); }
};

Asker askerOf(ui::BuildContext& context) {
  // Elements have no life token of their own; the nearest state's stands for the screen that asked.
  for (ui::Element* element = &context; element; element = element->parent()) {
    if (auto* stateful = dynamic_cast<ui::StatefulElement*>(element))
      return {&context, stateful->state().life()};
  }
  return {&context, {}};
}

base::Task<void> setBlock(Asker asker, BlockTarget target, bool on, std::function<void()> done) {
  try {
    core::Sms& sms = core::Sms::instance();
    co_await sms.setBlocked(target.address, on);
    if (on && target.thread) co_await sms.archive(*target.thread, true);
    if (asker.here()) core::toast(*asker.context, on ? "Blocked and archived" : "Unblocked");
  } catch (const std::exception& failure) {
    if (asker.here()) {
      core::toast(*asker.context,
                  words().say(on ? "Couldn't block:" : "Couldn't unblock:") + " " + failure.what(),
                  vendrel::VendrelToastTone::danger);
    }
  }
  if (done) done();
}

base::Task<void> personBlock(Asker asker, BlockTarget target) {
  bool blocked = false;
  try {
    const std::string key = blockKey(target.address);
    for (const core::Person& person : co_await core::Sms::instance().blockedNumbers()) {
      if (blockKey(person.address) == key) blocked = true;
    }
  } catch (const std::exception&) {
    // Unknown: offered as not blocked.
  }
  if (!asker.here()) co_return;
  std::vector<core::Reach> ways;
  try {
    ways = otherReaches(target.address, target.name);
  } catch (const std::exception&) {
    // No other ways then.
  }
  std::vector<core::Choice> choices = reachChoices(*asker.context, target.name, ways);
  choices.push_back(blockChoice(*asker.context, target, blocked));
  core::showChoices(*asker.context, std::move(choices),
                    target.name + " \u00b7 " + words().say(target.where()));
}

base::Task<void> blockBuddy(Asker asker, Buddy buddy) {
  try {
    co_await PeopleService::instance().block(buddy);
    if (asker.here()) core::toast(*asker.context, "Blocked");
  } catch (const std::exception&) {
    // The people service says nothing of its own on this path.
  }
}

base::Task<void> unblockBuddy(Asker asker, Buddy buddy, std::function<void()> done) {
  try {
    co_await PeopleService::instance().unblock(buddy);
    if (asker.here()) core::toast(*asker.context, "Unblocked");
  } catch (const std::exception& failure) {
    if (asker.here())
      core::toast(*asker.context, words().say("Couldn't unblock:") + " " + failure.what(),
                  vendrel::VendrelToastTone::danger);
  }
  if (done) done();
}

}  // namespace

std::string BlockTarget::does() const {
  const bool onThePhoneItself = !core::Sms::instance().remote();
  return words().say(onThePhoneItself ? "Android" : "Your phone") + " " +
         words().say("will stop their texts and calls before they reach you.");
}

std::string blockKey(const std::string& number) {
  std::string digits;
  for (char c : number) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

core::Choice blockChoice(ui::BuildContext& context, const BlockTarget& target, bool blocked,
                         std::function<void()> done) {
  ui::BuildContext* here = &context;
  if (blocked)
    return core::Choice("Unblock", "ban", [here, target, done] { confirmUnblock(*here, target, done); });
  return core::Choice(
      "Block", "ban", [here, target, done] { confirmBlock(*here, target, done); }, true);
}

void confirmBlock(ui::BuildContext& context, const BlockTarget& target, std::function<void()> done) {
  Asker asker = askerOf(context);
  core::showChoices(
      context,
      {core::Choice(
          "Block", "ban", [asker, target, done] { setBlock(asker, target, true, done); }, true)},
      words().say("Block") + " " + target.name + "? " + target.does());
}

void confirmUnblock(ui::BuildContext& context, const BlockTarget& target, std::function<void()> done) {
  Asker asker = askerOf(context);
  core::showChoices(
      context,
      {core::Choice("Unblock", "check", [asker, target, done] { setBlock(asker, target, false, done); })},
      words().say("Unblock") + " " + target.name + "? " +
          words().say("Their messages and calls will reach you again."));
}

void showPersonBlock(ui::BuildContext& context, const BlockTarget& target) {
  personBlock(askerOf(context), target);
}

void askBlockZelko(ui::BuildContext& context, const Buddy& buddy) {
  const std::string name = buddy.username.empty() ? buddy.displayName : "@" + buddy.username;
  std::string title = words().say(
      "Block {name}? You stop being friends, and their friend requests and messages to you are dropped. "
      "Unblock them in Settings \u203a Blocked.");
  if (auto at = title.find("{name}"); at != std::string::npos) title.replace(at, 6, name);
  Asker asker = askerOf(context);
  core::showChoices(context,
                    {core::Choice(
                        "Block", "ban", [asker, buddy] { blockBuddy(asker, buddy); }, true)},
                    title);
}

void askUnblockZelko(ui::BuildContext& context, const Buddy& buddy, std::function<void()> done) {
  const std::string name = buddy.username.empty() ? shownName(buddy) : "@" + buddy.username;
  Asker asker = askerOf(context);
  core::showChoices(
      context, {core::Choice("Unblock", "check", [asker, buddy, done] { unblockBuddy(asker, buddy, done); })},
      words().say("Unblock") + " " + name + "? " + words().say("They can ask to be friends again."));
}

namespace {

class BlockedListState : public ui::State<BlockedList> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
    load();
  }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    core::Sms& sms = core::Sms::instance();
    const bool texts = sms.can("setBlocked");
    ui::Children items;
    auto explanation = [&] {
      const bool phoneTexts = !sms.remote() || sms.paired();
      auto text = std::make_shared<core::Tr>(
          phoneTexts ? "Blocked where they are: a number on your phone, a Telegram or Signal person on that "
                       "network itself, so it holds "
                       "in their apps too. Block someone with a long press on their name in a chat; an "
                       "Corvel person when you report them."
                     : "Corvel people you've blocked: you aren't friends, and their friend requests and "
                       "messages to you are dropped. Block "
                       "someone from the settings of your conversation with them, or from their card.",
          ink.text("sm", ink.ink3));
      return std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(4)), text);
    };
    auto section = [&](const std::string& title) {
      items.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), ink.space(1)},
          std::make_shared<core::Tr>(title, ink.text("xs", ink.ink3, "semibold"))));
    };
    auto row = [&](const std::string& key, core::Person face, const std::string& title,
                   const std::string& detail, std::function<void()> onTap) {
      auto pressable = std::make_shared<vendrel::VendrelPressable>(
          [ink, face, title, detail](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            auto name = std::make_shared<ui::Text>(title, ink.text("md", ink.ink, "medium"));
            ui::Children lines{name};
            if (!detail.empty())
              lines.push_back(std::make_shared<ui::Text>(detail, ink.text("sm", ink.ink3)));
            auto texts = std::make_shared<ui::Column>(lines);
            texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
            texts->mainAxisSize = ui::MainAxisSize::min;
            ui::BoxDecoration fill;
            if (press.hovered || press.pressed || press.focused) fill.fill = ink.paper2;
            return std::make_shared<ui::DecoratedBox>(
                fill,
                std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                              std::make_shared<ui::Row>(ui::Children{
                                                  std::make_shared<core::PersonFace>(face, 30),
                                                  std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                                                  std::make_shared<ui::Expanded>(texts)})));
          });
      pressable->onTap = onTap;
      pressable->onMenu = onTap;
      pressable->semanticLabel = title;
      items.push_back(ui::keyed(key, pressable));
    };

    int sections = 0;
    bool lastCouldntRead = false;
    const std::vector<Buddy> buddies = PeopleService::instance().blocked();
    if (!buddies.empty()) {
      if (sections++ == 0) items.push_back(explanation());
      section("Corvel");
      for (const Buddy& buddy : buddies) {
        const std::string shown = shownName(buddy);
        core::Person face;
        face.address = "@" + buddy.username;
        face.name = shown;
        ui::BuildContext* here = &context;
        row("blocked-zelko-" + buddy.id, face, buddy.username.empty() ? shown : "@" + buddy.username, "",
            [this, here, buddy] { askUnblockZelko(*here, buddy, [this] { load(); }); });
      }
    }
    if (texts && ((numbers_ && !numbers_->empty()) || failed_)) {
      if (sections++ == 0) items.push_back(explanation());
      section("Texts");
      for (const core::Person& person : numbers_.value_or(std::vector<core::Person>{})) {
        BlockTarget target{person.address, person.label(), std::nullopt};
        ui::BuildContext* here = &context;
        const bool named = person.name && !person.name->empty();
        row("blocked-number-" + person.address, person, target.name, named ? person.address : "",
            [this, here, target] { confirmUnblock(*here, target, [this] { load(); }); });
      }
      if (failed_) {
        items.push_back(std::make_shared<ui::Padding>(
            ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
            std::make_shared<core::Tr>("The phone's list couldn't be read.", ink.text("sm", ink.danger))));
        lastCouldntRead = true;
      }
    }
    if (sections == 0) {
      items.push_back(explanation());
      section("Blocked");
      const bool reading = texts && !numbers_ && !failed_;
      items.push_back(
          ui::keyed("blocked-nobody",
                    std::make_shared<ui::Padding>(
                        ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                        std::make_shared<core::Tr>(reading ? "Reading the list\u2026" : "No one is blocked",
                                                   ink.text("md", ink.ink3)))));
    } else if (!lastCouldntRead) {
      items.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets::all(ink.space(4)),
          std::make_shared<core::Tr>("Tap someone to unblock them.", ink.text("sm", ink.ink3))));
    }
    auto column = std::make_shared<ui::Column>(items);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return std::make_shared<ui::ScrollView>(column);
  }

 private:
  base::Task<void> load() {
    if (!core::Sms::instance().can("setBlocked")) co_return;
    std::weak_ptr<int> alive = life();
    try {
      std::vector<core::Person> numbers = co_await core::Sms::instance().blockedNumbers();
      if (alive.expired()) co_return;
      setState([&] {
        numbers_ = std::move(numbers);
        failed_ = false;
      });
    } catch (const std::exception&) {
      if (alive.expired()) co_return;
      setState([&] { failed_ = true; });
    }
  }

  std::optional<std::vector<core::Person>> numbers_;
  bool failed_ = false;
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> BlockedList::createState() const {
  return std::make_unique<BlockedListState>();
}

ui::Child BlockedScreen::build(ui::BuildContext&) const {
  auto page = std::make_shared<core::ZelkoPage>("Blocked", std::make_shared<BlockedList>());
  page->back = true;
  page->onBack = onBack;
  return page;
}

}  // namespace people
