#include "app/people/ui/vouches/vouches.h"

#include <ctime>

#include "app/core/shell/shell_ink.h"
#include "app/core/state/names.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

core::Words& words() {
  return core::Words::instance();
}

std::weak_ptr<int> lifeOf(ui::BuildContext& context) {
  for (ui::Element* element = &context; element; element = element->parent()) {
    if (auto* stateful = dynamic_cast<ui::StatefulElement*>(element)) return stateful->state().life();
  }
  return {};
}

base::Task<void> vouching(std::weak_ptr<int> alive, ui::BuildContext* context, Buddy buddy, bool yes) {
  const std::string handle = "@" + buddy.username;
  try {
    co_await PeopleService::instance().vouch(buddy, yes);
    if (!alive.expired())
      core::toast(*context,
                  words().say(yes ? "You vouched for" : "You took back your vouch for") + " " + handle);
  } catch (const std::exception& failure) {
    if (!alive.expired()) core::toast(*context, failure.what(), vendrel::VendrelToastTone::danger);
  }
}

}  // namespace

std::string vouchedWords(std::size_t count, bool aboutYou) {
  if (count == 0)
    return aboutYou ? "No friends vouch for you yet" : "None of your friends vouch for them yet";
  return "Vouched for by " + std::to_string(count) + " of your friends";
}

std::string vouchDay(std::int64_t millis) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return std::to_string(local.tm_mday) + " " + months[local.tm_mon] + " " +
         std::to_string(local.tm_year + 1900);
}

std::string yourVouchWords(std::int64_t runsOut) {
  return "You vouch for them, until " + vouchDay(runsOut);
}

std::string namesOf(const std::vector<Buddy>& people) {
  std::string text;
  for (size_t i = 0; i < people.size(); ++i) {
    std::string name =
        core::bareName(people[i].displayName.empty() ? people[i].username : people[i].displayName);
    if (i > 0) text += i + 1 == people.size() ? " and " : ", ";
    text += name;
  }
  return text;
}

std::vector<core::Choice> vouchChoices(ui::BuildContext& context, const Buddy& buddy) {
  PeopleService& service = PeopleService::instance();
  if (!service.vouchesHere() || buddy.standing != "yes") return {};
  const std::string handle = "@" + buddy.username;
  ui::BuildContext* here = &context;
  std::weak_ptr<int> alive = lifeOf(context);
  std::vector<core::Choice> rows;
  std::optional<std::int64_t> runsOut = service.vouchRunsOut(buddy);
  if (!runsOut) {
    core::Choice vouch(words().say("Vouch for") + " " + handle, "user-check",
                       [alive, here, buddy] { vouching(alive, here, buddy, true); });
    vouch.hint =
        "Say this account is really them, for a year. Their friends receive it; only those who are your "
        "friends too count it.";
    rows.push_back(std::move(vouch));
    return rows;
  }
  core::Choice again(words().say("Vouch for") + " " + handle + " " + words().say("again"), "user-check",
                     [alive, here, buddy] { vouching(alive, here, buddy, true); });
  again.hint = "Yours runs out " + vouchDay(*runsOut) + ". Again, it lasts a year from today";
  core::Choice takeBack(words().say("Take back your vouch for") + " " + handle, "undo-2",
                        [alive, here, buddy] { vouching(alive, here, buddy, false); });
  takeBack.hint = "Their friends who saw it are told; it stops counting";
  rows.push_back(std::move(again));
  rows.push_back(std::move(takeBack));
  return rows;
}

namespace {

class VouchesLineState : public ui::State<VouchesLine> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
  }
  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    PeopleService& service = PeopleService::instance();
    const std::optional<Buddy>& buddy = component().buddy;
    const std::vector<Buddy> vouchers = service.vouchersOf(buddy);
    const std::optional<std::int64_t> runsOut = buddy ? service.vouchRunsOut(*buddy) : std::nullopt;
    if (vouchers.empty() && !runsOut) return std::make_shared<ui::SizedBox>(0.0, 0.0);
    ui::Children lines;
    if (!vouchers.empty()) {
      const std::string count = vouchedWords(vouchers.size(), !buddy);
      auto tap = std::make_shared<vendrel::VendrelPressable>(
          [ink, count](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
            return std::make_shared<core::Tr>(count, ink.text("sm", ink.ink, "semibold"));
          });
      tap->onTap = [this] { setState([&] { open_ = !open_; }); };
      tap->semanticLabel = words().say(count);
      tap->toggled = open_;
      lines.push_back(ui::keyed("vouch-count", tap));
      if (open_) lines.push_back(std::make_shared<ui::Text>(namesOf(vouchers), ink.text("sm", ink.ink3)));
    }
    if (runsOut)
      lines.push_back(std::make_shared<ui::Text>(yourVouchWords(*runsOut), ink.text("sm", ink.ink3)));
    auto column = std::make_shared<ui::Column>(lines);
    column->crossAxisAlignment = ui::CrossAxisAlignment::start;
    column->mainAxisSize = ui::MainAxisSize::min;
    return component().section("Vouches", column, "profile-vouches");
  }

 private:
  bool open_ = false;
  core::Notifier::Listening listening_;
};

class VouchesSectionState : public ui::State<VouchesSection> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
  }
  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    PeopleService& service = PeopleService::instance();
    const std::vector<Buddy> vouchers = service.vouchersOf(std::nullopt);
    auto row = [&](const std::string& icon, ui::Child texts, ui::Child trailing) {
      auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed(icon), 20);
      ui::Children parts{glyph, std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                         std::make_shared<ui::Expanded>(texts)};
      if (trailing) parts.push_back(trailing);
      return std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                           std::make_shared<ui::Row>(parts));
    };
    auto lines = [&](const std::string& title, std::optional<std::string> below) {
      ui::Children parts{std::make_shared<core::Tr>(title, ink.text("md", ink.ink, "medium"))};
      if (below) parts.push_back(std::make_shared<core::Tr>(*below, ink.text("sm", ink.ink3)));
      auto column = std::make_shared<ui::Column>(parts);
      column->crossAxisAlignment = ui::CrossAxisAlignment::start;
      column->mainAxisSize = ui::MainAxisSize::min;
      return column;
    };
    auto toggle = std::make_shared<vendrel::VendrelSwitch>(!service.vouchesHidden());
    toggle->onChanged = [](bool on) { PeopleService::instance().hideVouches(!on); };
    toggle->semanticLabel = words().say("Show friends who vouches for me");
    auto column = std::make_shared<ui::Column>(ui::Children{
        std::make_shared<ui::Padding>(
            ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), 0},
            std::make_shared<core::Tr>("Vouches", ink.text("lg", ink.ink, "semibold"))),
        std::make_shared<ui::Padding>(
            ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
            std::make_shared<core::Tr>(
                "A friend can vouch that this account is really you, for a year. Your friends receive the "
                "vouches you hold, "
                "and each counts only those by their own friends: never a count of everyone.",
                ink.text("sm", ink.ink3))),
        row("user-check",
            lines(vouchedWords(vouchers.size(), true),
                  vouchers.empty() ? std::nullopt : std::optional<std::string>(namesOf(vouchers))),
            nullptr),
        row("eye-off",
            lines("Show friends who vouches for me",
                  std::string("Off, your friends see no vouches on your profile.")),
            ui::keyed("vouches-shown", toggle))});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return ui::keyed("me-vouches", column);
  }

 private:
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> VouchesLine::createState() const {
  return std::make_unique<VouchesLineState>();
}
std::unique_ptr<ui::StateBase> VouchesSection::createState() const {
  return std::make_unique<VouchesSectionState>();
}

}  // namespace people
