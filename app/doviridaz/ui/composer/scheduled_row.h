#pragma once

// One message waiting in the strip over a composer: when it goes (or that it did not), and its words on one
// line. A press or the context menu offers sending it now, another time, or not at all.

#include <cstdint>
#include <functional>

#include "app/doviridaz/scheduled/scheduled_message.h"
#include "app/doviridaz/ui/composer/send_later.h"
#include "base/clock.h"
#include "engine/ui/component.h"

namespace doviridaz {

class Scheduled;

// What the row's menu acts through; the strip that shows the rows gives it.
struct ScheduledRowTools {
  Scheduled* store = nullptr;
  base::Clock* clock = nullptr;
  PickScheduleTime pickTime;
  std::function<bool()> shown;  // whether the place that toasts is still on screen
};

class ScheduledRow : public engine::ui::StatelessComponent {
 public:
  ScheduledRow(ScheduledMessage message, std::int64_t nowMs, std::function<void()> onMenu)
      : message(std::move(message)), nowMs(nowMs), onMenu(std::move(onMenu)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  ScheduledMessage message;
  std::int64_t nowMs;  // what the send time is worded against
  std::function<void()> onMenu;

  // Three failed tries: the timer gave up on it and it waits for the user.
  static bool failed(const ScheduledMessage& message);
  // "Scheduled for Tomorrow, 9:00 AM: See you"
  static std::string spoken(const ScheduledMessage& message, std::int64_t nowMs);
  // The choice sheet of a row: "Send now", "Change the time", "Cancel". `place` sheets and toasts.
  static void menu(engine::ui::BuildContext& place, const ScheduledMessage& message, ScheduledRowTools tools);
};

}  // namespace doviridaz
