#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/shell/show_choices.h"
#include "app/people/service/people_service.h"
#include "engine/ui/component.h"

namespace people {

std::string vouchedWords(std::size_t count, bool aboutYou);
// "5 Mar 2027": the local day of a time in milliseconds since the epoch.
std::string vouchDay(std::int64_t millis);
std::string yourVouchWords(std::int64_t runsOut);
std::string namesOf(const std::vector<Buddy>& people);

// The vouch actions of a profile card for an accepted friend; none where vouches are not kept.
std::vector<core::Choice> vouchChoices(engine::ui::BuildContext& context, const Buddy& buddy);

// The profile card's "Vouches" block; nothing at all without vouchers and without an own vouch. The host
// frames it as one of its sections.
class VouchesLine : public engine::ui::StatefulComponent {
 public:
  using Frame = std::function<engine::ui::Child(const std::string& title, engine::ui::Child content,
                                                const std::string& key)>;
  VouchesLine(std::optional<Buddy> buddy, Frame section)
      : buddy(std::move(buddy)), section(std::move(section)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::optional<Buddy> buddy;
  Frame section;
};

// The own profile's "Vouches" section: who vouches for the user, and the switch that shows them to friends.
class VouchesSection : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

}  // namespace people
