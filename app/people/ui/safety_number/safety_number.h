#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/people/service/people_service.h"
#include "engine/ui/component.h"

namespace core {
class AppState;
}

namespace people {

// The twelve groups of five digits, and the text of the QR code.
std::vector<std::string> safetyGroups(const std::string& number);
std::string safetyCode(const std::string& number);
enum class SafetyMatch { same, other, notOne };
SafetyMatch compareSafety(const std::string& scanned, const std::string& number);

// Verified marks: "safety_verified" maps a person's id to the key that was verified; a new key drops it.
bool safetyVerified(const core::AppState& state, const std::string& id, const std::string& key);
void setSafetyVerified(core::AppState& state, const std::string& id, const std::string& key, bool on);

// The digits, laid out as three lines of four groups, read to screen readers as one list.
class FriendSafetyNumber : public engine::ui::StatelessComponent {
 public:
  FriendSafetyNumber(std::string number, std::string name)
      : number(std::move(number)), name(std::move(name)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string number, name;
};

// The safety-number sheet of one friend; nothing shows without a number. With `onPick` the verified
// toggle becomes the confirmation of a contested claim.
void showFriendSafetyNumber(engine::ui::BuildContext& context, const Buddy& buddy,
                            std::function<void()> onChanged = {}, std::function<void()> onPick = {});
// The claims of a friend whose old keys were moved twice.
void showContestedFriend(engine::ui::BuildContext& context, const Buddy& buddy);

}  // namespace people
