#include "app/people/ui/safety_number/safety_number.h"

#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/state/app_state.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "base/json.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/qr_view.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

constexpr const char* kPrefix = "corvel-safety:1:";
constexpr const char* kVerifiedKey = "safety_verified";

core::Words& words() {
  return core::Words::instance();
}

std::string named(const Buddy& buddy) {
  return buddy.displayName.empty() ? buddy.username : buddy.displayName;
}

std::string fill(std::string text, const std::string& name) {
  if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
  return text;
}

base::Json verifiedMarks(const core::AppState& state) {
  base::Json marks = base::Json::parse(state.choice(kVerifiedKey, "{}"), nullptr, false);
  return marks.is_object() ? marks : base::Json::object();
}

base::Task<void> settle(std::weak_ptr<int> alive, ui::BuildContext* context, Buddy buddy, Claim claim) {
  try {
    co_await PeopleService::instance().chooseMove(buddy, claim);
    if (!alive.expired())
      core::toast(*context, fill(words().say("{name} is on the keys you compared. The others are blocked."),
                                 named(buddy)));
  } catch (const std::exception& failure) {
    if (!alive.expired()) core::toast(*context, failure.what(), vendrel::VendrelToastTone::danger);
  }
}

std::weak_ptr<int> lifeOf(ui::BuildContext& context) {
  for (ui::Element* element = &context; element; element = element->parent()) {
    if (auto* stateful = dynamic_cast<ui::StatefulElement*>(element)) return stateful->state().life();
  }
  return {};
}

}  // namespace

std::vector<std::string> safetyGroups(const std::string& number) {
  std::vector<std::string> groups;
  for (size_t at = 0; at + 5 <= number.size() && groups.size() < 12; at += 5)
    groups.push_back(number.substr(at, 5));
  return groups;
}

std::string safetyCode(const std::string& number) {
  return kPrefix + number;
}

SafetyMatch compareSafety(const std::string& scanned, const std::string& number) {
  const char* blanks = " \t\r\n";
  size_t first = scanned.find_first_not_of(blanks);
  std::string text =
      first == std::string::npos ? "" : scanned.substr(first, scanned.find_last_not_of(blanks) - first + 1);
  if (text.rfind(kPrefix, 0) != 0) return SafetyMatch::notOne;
  return text.substr(std::string(kPrefix).size()) == number ? SafetyMatch::same : SafetyMatch::other;
}

bool safetyVerified(const core::AppState& state, const std::string& id, const std::string& key) {
  base::Json marks = verifiedMarks(state);
  auto found = marks.find(id);
  return found != marks.end() && found->is_string() && found->get<std::string>() == key;
}

void setSafetyVerified(core::AppState& state, const std::string& id, const std::string& key, bool on) {
  base::Json marks = verifiedMarks(state);
  if (on)
    marks[id] = key;
  else
    marks.erase(id);
  state.set(kVerifiedKey, marks.dump());
}

ui::Child FriendSafetyNumber::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const std::vector<std::string> groups = safetyGroups(number);
  ui::TextStyle digits = ink.text("md", ink.ink, "semibold");
  digits.family = "DejaVu Sans Mono";
  digits.size = ink.rem(1.125);
  digits.height = 1.5;
  ui::Children lines;
  for (size_t line = 0; line < 3; ++line) {
    std::string text;
    for (size_t i = line * 4; i < line * 4 + 4 && i < groups.size(); ++i)
      text += (text.empty() ? "" : "  ") + groups[i];
    auto row = std::make_shared<ui::Text>(text, digits);
    row->options.align = ui::TextAlign::center;
    row->options.direction = ui::TextDirection::ltr;
    lines.push_back(row);
  }
  auto column = std::make_shared<ui::Column>(lines);
  column->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration box;
  box.fill = ink.paper3;
  box.radius = ui::Radius::all(ink.tokens->radius("lg"));
  std::string spoken = words().say("Safety number") + ": ";
  for (size_t i = 0; i < groups.size(); ++i)
    spoken += (i ? ", " : "") + groups[i];
  ui::SemanticsProperties reading;
  reading.label = spoken;
  auto digitsBox = std::make_shared<ui::Semantics>(
      reading, std::make_shared<ui::ExcludeSemantics>(std::make_shared<ui::DecoratedBox>(
                   box, std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(3)), column))));
  auto text =
      std::make_shared<ui::Text>(fill(words().say("Compare it with {name}'s, in person or on a call you "
                                                  "trust, or scan their code. They find it in your "
                                                  "conversation's settings. The same digits on both phones "
                                                  "mean nobody swapped a key on the way."),
                                      name),
                                 ink.text("sm", ink.ink3));
  text->style.height = 1.4;
  auto code = std::make_shared<vendrel::QrView>(safetyCode(number), 168, 14,
                                                words().say("The safety number, as a QR code"));
  code->ink = ink.ink;
  code->paper = ink.paper;
  auto centred = std::make_shared<ui::Align>(ui::Alignment::center(), ui::keyed("safety-number-code", code));
  centred->heightFactor = 1;
  auto block = std::make_shared<ui::Column>(
      ui::Children{digitsBox, std::make_shared<ui::SizedBox>(std::nullopt, ink.space(3)), centred,
                   std::make_shared<ui::SizedBox>(std::nullopt, ink.space(3)), text});
  block->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  block->mainAxisSize = ui::MainAxisSize::min;
  return ui::keyed("safety-number", std::make_shared<ui::Padding>(
                                        ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)), block));
}

void showFriendSafetyNumber(ui::BuildContext& context, const Buddy& buddy, std::function<void()> onChanged,
                            std::function<void()> onPick) {
  std::optional<std::string> number = PeopleService::instance().safetyNumber(buddy);
  if (!number) return;
  core::AppState* state = core::AppState::maybeOf(context);
  if (!state) return;
  const std::string name = named(buddy);
  const bool verified = safetyVerified(*state, buddy.id, buddy.key);
  std::vector<core::Choice> rows;
  if (onPick) {
    rows.emplace_back(fill(words().say("They match: these are {name}'s"), name), "shield-check", onPick);
  } else if (verified) {
    rows.emplace_back("Mark as not verified", "x", [state, buddy, onChanged] {
      setSafetyVerified(*state, buddy.id, buddy.key, false);
      if (onChanged) onChanged();
    });
  } else {
    rows.emplace_back("They match: mark as verified", "shield-check", [state, buddy, onChanged] {
      setSafetyVerified(*state, buddy.id, buddy.key, true);
      if (onChanged) onChanged();
    });
  }
  // "Scan their code" needs a camera code scanner, which the desktop does not offer.
  core::showChoices(context, std::move(rows), fill(words().say("Safety number with {name}"), name),
                    std::make_shared<FriendSafetyNumber>(*number, name));
}

void showContestedFriend(ui::BuildContext& context, const Buddy& buddy) {
  const std::vector<Claim> claims = PeopleService::instance().claimsFor(buddy);
  std::vector<core::Choice> rows;
  ui::BuildContext* here = &context;
  std::weak_ptr<int> alive = lifeOf(context);
  for (size_t i = 0; i < claims.size(); ++i) {
    Claim claim = claims[i];
    rows.emplace_back(
        words().say("Compare new keys") + " " + std::to_string(i + 1), "hash", [here, alive, buddy, claim] {
          if (alive.expired()) return;
          Buddy claimant = buddy;
          claimant.id = claim.id;
          claimant.key = claim.key;
          showFriendSafetyNumber(*here, claimant, {},
                                 [here, alive, buddy, claim] { settle(alive, here, buddy, claim); });
        });
  }
  core::showChoices(context, std::move(rows),
                    fill(words().say("{name}'s old keys were moved twice"), named(buddy)));
}

}  // namespace people
