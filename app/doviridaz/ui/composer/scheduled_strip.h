#pragma once

// The messages waiting to be sent to the composer's conversation, one row each, over the composer. It
// follows the schedule and shows nothing without a target or without anything waiting there.

#include <optional>

#include "app/doviridaz/scheduled/scheduled_message.h"
#include "app/doviridaz/ui/composer/send_later.h"
#include "base/clock.h"
#include "engine/ui/component.h"

namespace doviridaz {

class Scheduled;

class ScheduledStrip : public engine::ui::StatefulComponent {
 public:
  explicit ScheduledStrip(std::optional<ScheduleTarget> target) : target(std::move(target)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::optional<ScheduleTarget> target;  // none: nothing can wait here
  Scheduled* store = nullptr;            // the app's when none
  base::Clock* clock = nullptr;          // the current clock when none
  PickScheduleTime pickTime;             // the time page when none
};

}  // namespace doviridaz
