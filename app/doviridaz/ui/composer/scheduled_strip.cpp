#include "app/doviridaz/ui/composer/scheduled_strip.h"

#include "app/core/shell/shell_ink.h"
#include "app/core/state/notifier.h"
#include "app/doviridaz/scheduled/scheduled.h"
#include "app/doviridaz/ui/composer/schedule_time_page.h"
#include "app/doviridaz/ui/composer/scheduled_row.h"
#include "engine/ui/layout.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

class ScheduledStripState : public ui::State<ScheduledStrip> {
 public:
  void initState() override { follow(); }

  void didUpdateComponent(const ScheduledStrip& old) override {
    if (old.store != component().store) follow();
  }

  void dispose() override { listening_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& target = component().target;
    std::vector<ScheduledMessage> waiting;
    if (target) waiting = store().forConversation(target->kind, target->target);
    if (waiting.empty()) return std::make_shared<ui::SizedBox>(ui::kInfinity, 0.0);
    const core::ShellInk ink = core::ShellInk::of(context);
    const std::int64_t now = clock().epochMs();
    ui::Children rows;
    for (const auto& message : waiting) {
      if (!rows.empty()) rows.push_back(std::make_shared<ui::SizedBox>(0.0, ink.space(1)));
      const ScheduledMessage m = message;
      rows.push_back(std::make_shared<ScheduledRow>(
          m, now, [this, m] { ScheduledRow::menu(this->context(), m, tools()); }));
    }
    auto column = std::make_shared<ui::Column>(rows);
    column->mainAxisSize = ui::MainAxisSize::min;
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    return ui::keyed(ui::Key("scheduled-strip"),
                     std::make_shared<ui::Padding>(ui::EdgeInsets{0, ink.space(1), 0, ink.space(2)}, column));
  }

 private:
  Scheduled& store() const { return component().store ? *component().store : Scheduled::instance(); }
  base::Clock& clock() const { return component().clock ? *component().clock : base::Clock::current(); }

  void follow() {
    listening_ = store().listen([this] { setState(); });
  }

  ScheduledRowTools tools() {
    ScheduledRowTools out;
    out.store = &store();
    out.clock = &clock();
    auto alive = life();
    out.shown = [this, alive] { return !alive.expired() && mounted(); };
    out.pickTime = component().pickTime;
    if (!out.pickTime) {
      base::Clock* c = &clock();
      out.pickTime = [c](ui::BuildContext& place, std::optional<std::int64_t> from,
                         std::function<void(std::optional<std::int64_t>)> done) {
        pickScheduleTime(place, from, std::move(done), c);
      };
    }
    return out;
  }

  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ScheduledStrip::createState() const {
  return std::make_unique<ScheduledStripState>();
}

}  // namespace doviridaz
