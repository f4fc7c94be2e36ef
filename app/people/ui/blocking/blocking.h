#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/shell/show_choices.h"
#include "app/people/service/people_service.h"
#include "engine/ui/component.h"

namespace people {

// Who a block of a phone number is about. Outside networks join once the inbox exists; until then every
// target is a number of the phone's texts.
struct BlockTarget {
  std::string address;
  std::string name;
  std::optional<std::int64_t> thread;  // archived with the block when known

  std::string where() const { return "Texts"; }
  // What blocking does, in one sentence.
  std::string does() const;
};

// The last ten digits of a number, for telling whether two numbers are one.
std::string blockKey(const std::string& number);

core::Choice blockChoice(engine::ui::BuildContext& context, const BlockTarget& target, bool blocked,
                         std::function<void()> done = {});
void confirmBlock(engine::ui::BuildContext& context, const BlockTarget& target,
                  std::function<void()> done = {});
void confirmUnblock(engine::ui::BuildContext& context, const BlockTarget& target,
                    std::function<void()> done = {});
// The sheet of a person's number: whether it is blocked, and Block or Unblock.
void showPersonBlock(engine::ui::BuildContext& context, const BlockTarget& target);
// App users, through the people service.
void askBlockZelko(engine::ui::BuildContext& context, const Buddy& buddy);
void askUnblockZelko(engine::ui::BuildContext& context, const Buddy& buddy, std::function<void()> done = {});

// Everyone blocked: app users, then the phone's blocked numbers.
class BlockedList : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// The page around the list; the contacts screen gives it a way back.
class BlockedScreen : public engine::ui::StatelessComponent {
 public:
  explicit BlockedScreen(std::function<void()> onBack = {}) : onBack(std::move(onBack)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::function<void()> onBack;
};

}  // namespace people
